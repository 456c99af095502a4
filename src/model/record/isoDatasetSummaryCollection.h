#pragma once

#include "core/isoVariablesGlobals.h"
#include "isoDatasetSummary.h"

#include <QHash>
#include <QList>
#include <QVariantList>

namespace kelmo::platform {
class Database;
}

namespace kelmo {

// The summaries behind the metaset list, positions 1 to Count: every stored metaset, or those that
// one of the list's three searches finds. Every loader replaces the whole list; a loader that fails
// leaves the summaries read before the failure. The collection never writes the database.
//
// A metaset is listed once per identification; one whose identification is missing or names no
// stored citation is listed with an empty title, so that it can still be opened and deleted.
class isoDatasetSummaryCollection {
public:
    // The name of each hierarchy level as the lists of metasets show it, in the interface language:
    // a dataset and a series by the lists' own words, every other level by its name as the editor
    // offers it.
    static QHash<int, QString> levelTexts(const isoVariablesGlobals &globals);

    void Add(const isoDatasetSummary &elem);
    // Throws RuntimeError 9 for a position outside the list.
    void Remove(int Index);
    int Count() const { return int(m_items.size()); }
    // Throws RuntimeError 9 for a position outside the list.
    const isoDatasetSummary &Item(int Index) const;
    const QList<isoDatasetSummary> &items() const { return m_items; }
    // True when the summaries came from one of the loaders, which list each metaset once.
    bool eachMetasetOnce() const { return m_eachMetasetOnce; }
    // True when the summaries came from a loader that orders them by title (Load and the search
    // by contact): in the interface language's order without regard to case, as the list sorts.
    bool byTitle() const { return m_byTitle; }

    // The globals object whose connection the searches use. It is held weakly: the globals object
    // keeps its list (sum), and a list that kept its globals object alive would keep a replaced
    // globals object and its database open for good.
    void Inicialitzar(const GlobalsPtr &var_globals) { m_globals = var_globals; }
    void RemoveAll();

    // The searches throw RuntimeError when the globals object is gone or has no connection.
    // Every metaset of the database behind conn (not necessarily the globals object's), by title.
    void Load(platform::Database &conn);
    // The metasets with a keyword whose Catalan, Spanish or English text contains the text, in the
    // order of their file identifiers.
    void LoadFiltreKeyword(const QString &keywordString);
    // The metasets whose metadata contact is the party, by title.
    void LoadFiltreResponsibleParty(qint64 resparty_id);
    // The metasets with a series sheet whose title contains the text, in the order of their file
    // identifiers.
    void LoadFiltreTitolFull(const QString &titolString);

private:
    // Replaces the list with one summary per row of the statement, whose columns are the file
    // identifier, the scope code, the title and the date stamp, in this order.
    // expected: the number of rows the statement gives, when known beforehand.
    void loadRows(
        platform::Database &db, const QString &sql, const QVariantList &params, bool byTitle, qsizetype expected = 0);
    std::shared_ptr<platform::Database> connection() const;
    void sortByTitle();

    std::weak_ptr<isoVariablesGlobals> m_globals;
    QList<isoDatasetSummary> m_items;
    bool m_eachMetasetOnce = true;
    bool m_byTitle = false;
};

using DatasetSummaryCollectionPtr = std::shared_ptr<isoDatasetSummaryCollection>;

} // namespace kelmo
