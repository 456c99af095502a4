#pragma once

#include "isoCodeListElement.h"

#include <QHash>
#include <QList>

namespace kelmo::platform {
class Database;
}

namespace kelmo {

// An ordered list of coded values, keyed by their Catalan names without regard to case. Positions
// are 1-based. The list hands out its own elements, not copies.
class isoCodeList {
public:
    // Throws RuntimeError 457 when the Catalan name is already a key of the list.
    void Add(const CodeElementPtr &elem);
    void Remove(int Index);
    int Count() const { return int(m_items.size()); }
    // Throws RuntimeError 9 for a position outside the list.
    CodeElementPtr getByPos(int Index) const;
    CodeElementPtr Item(int Index) const { return getByPos(Index); }
    CodeElementPtr getbyId(qint64 key) const;
    // The element whose name in the language (a metaset language) is name; a new unset element
    // for the empty text; null when none. The lists are shared by every edit context, so the
    // caller names its own metaset language.
    CodeElementPtr getByName(const QString &name, const isoCodeListElement &language) const;
    const QList<CodeElementPtr> &items() const { return m_items; }

    void Inicialitzar(isoVariablesGlobals *var_globals) { m_globals = var_globals; }
    // Appends one element per row of the statement (columns ID, NAME, DEF, NAME_CA, DEF_CA,
    // NAME_SP, DEF_SP, none NULL).
    void init(const QString &sql, platform::Database &conn);
    // Appends the values that the link table tableRel holds for one owner.
    void Load(const QString &tableRel, const QString &columnOrig, const QString &columnDest, qint64 clauOrig,
        const QString &tableCodeList);
    void Gravar(const QString &tableRel, const QString &columnOrig, const QString &columnDest, qint64 columnOrig_id);
    void Borrar(const QString &tableRel, const QString &column, qint64 column_id);
    void RemoveAll();

    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName, const QString &tagCodelist) const;
    void fillXMLElementAsNodeText(
        const platform::XmlElement &pare, const QString &tagName, const QString &tagCodelist) const;

private:
    platform::Database &connection() const;

    isoVariablesGlobals *m_globals = nullptr;
    QList<CodeElementPtr> m_items;
    QHash<QString, CodeElementPtr> m_byKey; // by case-folded Catalan name
};

using CodeListPtr = std::shared_ptr<isoCodeList>;

} // namespace kelmo
