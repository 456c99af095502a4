#pragma once

#include "CI_Contact.h"
#include "core/EditorUse.h"
#include "core/isoCodeListElement.h"
#include "core/isoVariablesGlobals.h"
#include "platform/XmlDocument.h"

#include <QHash>
#include <QString>
#include <functional>
#include <memory>

namespace kelmo {

// A person or organisation of the shared contact directory (CI_RESPONSIBLEPARTY), with its
// contact information. Model objects refer to a party by its identifier and keep beside it the
// role the party plays for them; only the directory operations (Gravar, Update, Modificar,
// Borrar) write a party, each in a transaction of its own (a savepoint inside a caller's), and
// never on a secondary connection.
class CI_ResponsibleParty {
public:
    CI_ResponsibleParty();

    qint64 id = 0; // CI_RESPONSIBLEPARTY.ID; 0 for a party not stored in the directory
    QString individualName;
    QString organisationName;
    QString positionName;
    ContactPtr contactInfo;
    CodeElementPtr role; // not stored with the party: the referring object keeps it; id -1: not set

    // Keeps the globals object and initialises the contact and the role; the data stay.
    void Inicialitzar(GlobalsPtr var_globals);
    const GlobalsPtr &globals() const { return m_globals; }

    // Deletes the party with its lists, texts and online resource when nothing refers to it, the
    // record an open editor holds included: True when deleted (the object is then a party not
    // stored), False when it is referred to. Throws RuntimeError 513 on failure, 70 on a secondary
    // connection.
    bool Borrar();
    // Tells whether the record an open editor holds, saved or not, refers to the directory entry of
    // that id; null for none.
    static void setHeldByEditor(std::function<bool(qint64)> held);
    // True when the record an open editor holds refers to the entry: its save would store a link
    // to a row deleted meanwhile.
    static bool heldByEditor(qint64 id);
    // While the answer lives, the parties `shows` finds count as held by the editor: a dialog
    // shows them chosen and has not handed them back to the record yet.
    [[nodiscard]] static EditorUse::Shown holdWhileShown(std::function<bool(qint64)> shows);
    // Inserts the party as a new directory row and answers its identifier. Throws RuntimeError 513
    // on failure, leaving the identifiers as they were, and 70 on a secondary connection.
    qint64 Gravar();
    // Validates, then inserts a new party or rewrites a stored one; False when invalid.
    bool Modificar();
    // Rewrites the stored party of `id` in place; always False. Throws RuntimeError 513 on failure
    // (a party whose row is missing included) and 70 on a secondary connection.
    bool Update();
    // A party needs an individual or an organisation name (pop-up "RESPONSIBLEPARTY_1"); its
    // contact's rules follow, also after a failure, each told at once as that one is.
    bool Validar();
    // The rules of the party's contact, as a record that names the party validates them: each
    // failure told against the record's field const_del_camp, where the party stands.
    bool ValidarContacte(const QString &const_del_camp);
    // Reads the directory party RP_ID; the lists are appended to. The role is not read.
    void Load(qint64 RP_ID);
    // Every party of the directory, each as Load reads it, in the order of the individual names
    // (then of the identifiers), read through a few statements for the whole directory.
    static QList<std::shared_ptr<CI_ResponsibleParty>> LoadDirectory(const GlobalsPtr &globals);
    // "individual-[organisation]", one of the names, or the interface's text for a party without a
    // name (empty before any texts are loaded).
    QString getDescription() const;
    // tagName / CI_ResponsibleParty with what is given; written even for an empty party.
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;

    bool setindividualName(const QString &str);
    bool setorganisationName(const QString &str);
    bool setpositionName(const QString &str);

    // A copy that shares nothing mutable, with the same globals object, identifier and role.
    std::shared_ptr<CI_ResponsibleParty> Clone() const;

    static constexpr long ErrorDirectory = 513;
    static constexpr const char *Table = "CI_RESPONSIBLEPARTY";
    // The TEXTIDIOMES table name of the contact's two multilingual texts.
    static constexpr const char *ContactTextTable = "CI_CONTACT";
    // A party belongs to every metaset: the columns HOURSOFSERVICE and CONTACTINSTRUCTIONS hold its
    // Catalan texts whichever metaset is open, the other languages' are rows of TEXTIDIOMES. A
    // directory written by earlier versions, which kept there the open metaset's language, is read
    // the same way (see isoVersioIdiomatica::takeStoredTexts) and rewritten so by the next save.
    static constexpr const char *TextColumnLanguage = "ca";

    // True when no process step, metaset, distributor or ROLEREL row, nor the editor's record,
    // refers to the party.
    bool esPotBorrar();

private:
    struct StoredRow {
        qint64 resourceId = 0; // ONLINERES_ID
        QString hours, instructions; // the two text columns, taken with their language rows
    };
    // The positions of the columns of a CI_RESPONSIBLEPARTY row, found once per statement.
    struct Columns {
        explicit Columns(const platform::Cursor &row);
        int id, individualName, organisationName, positionName, country, postalCode, administrativeArea, city, resource,
            hours, instructions;
    };
    // Takes the values of a CI_RESPONSIBLEPARTY row (SELECT *) but the multilingual texts.
    StoredRow readRow(const platform::Cursor &row, const Columns &columns);
    StoredRow readRow(const platform::Cursor &row) { return readRow(row, Columns(row)); }
    void deleteLists(platform::Database &db) const;
    void loadList(isoStringCollection &list, const QString &table, const QString &column);

    GlobalsPtr m_globals;
};

using ResponsiblePartyPtr = std::shared_ptr<CI_ResponsibleParty>;

// While one lives, each directory party is read from the database once: a later Load of the same
// party copies the first. For reading work that ends with it, such as one export, in which the
// same contact stands for the metaset, its resource and its distributors.
class PartyReadCache {
public:
    PartyReadCache();
    ~PartyReadCache();
    PartyReadCache(const PartyReadCache &) = delete;
    PartyReadCache &operator=(const PartyReadCache &) = delete;

private:
    friend class CI_ResponsibleParty;
    PartyReadCache *m_outer;
    QHash<qint64, ResponsiblePartyPtr> m_parties;
};

} // namespace kelmo
