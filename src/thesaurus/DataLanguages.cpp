/*
 * Lists, stores and deletes the LANGUAGE rows with ONLYFORDATA = 1, and refreshes the language
 * lists kept in memory. The functions that touch the table, apart from the reload, fetch the
 * connection from the current globals object at each call. save and remove make no check of their
 * own, so the caller asks inUse, catalanNameTaken and isMetadataLanguageCode first. They also
 * leave the lists in memory alone: a change shows there after reloadLanguageLists.
 */
#include "DataLanguages.h"

#include "core/EditorUse.h"
#include "core/RootGlobals.h"
#include "core/isoCodeList.h"
#include "platform/Database.h"
#include "platform/RuntimeError.h"

namespace kelmo::DataLanguages {

namespace {

// The reference does not keep the connection alive, so it is used within the call and not stored.
platform::Database &connection()
{
    const GlobalsPtr globals = objecteArrelGlobals();
    if (!globals->conn || !globals->conn->isOpen())
        throw platform::RuntimeError(platform::ErrorNumber::DatabaseFailure, QStringLiteral("Kelmo.DataLanguages"),
            QStringLiteral("No database is open"));
    return *globals->conn;
}

// A COUNT(*) gives a row even when nothing matches, so no match reads as 0 and answers false.
bool counts(const QString &sql, const QVariantList &values)
{
    return connection().scalar(sql, values).toLongLong() > 0;
}

EditorUse &editorUse()
{
    static EditorUse uses;
    return uses;
}

std::function<void()> &listsReloaded()
{
    static std::function<void()> reloaded;
    return reloaded;
}

} // namespace

QList<Language> list()
{
    QList<Language> languages;
    // The column order follows the members of Language, which are filled by position: NAME, the
    // English name, comes last.
    platform::Cursor rows = connection().query(
        QStringLiteral("SELECT ID, DEF, NAME_CA, NAME_SP, NAME FROM \"LANGUAGE\" WHERE ONLYFORDATA = 1 ORDER BY ID"));
    while (rows.next())
        languages.append({rows.value(0).toLongLong(), rows.value(1).toString(), rows.value(2).toString(),
            rows.value(3).toString(), rows.value(4).toString()});
    return languages;
}

bool isMetadataLanguageCode(const QString &code)
{
    return counts(QStringLiteral("SELECT COUNT(*) FROM \"LANGUAGE\" WHERE ONLYFORDATA = 0 AND DEF = ?"), {code});
}

bool inUse(qint64 id)
{
    // The editor's save would store a language deleted or changed meanwhile.
    if (heldByEditor(id))
        return true;
    return counts(QStringLiteral("SELECT COUNT(*) FROM LANGUAGE_MD_DATAIDENTIFICATION WHERE LANGUAGE_ID = ?"), {id});
}

void setHeldByEditor(std::function<bool(qint64)> held)
{
    editorUse().set(std::move(held));
}

bool heldByEditor(qint64 id)
{
    return editorUse()(id);
}

bool catalanNameTaken(const QString &ca, qint64 exceptId)
{
    // Leaving out exceptId lets a language be saved again under its own unchanged name.
    return counts(QStringLiteral("SELECT COUNT(*) FROM \"LANGUAGE\" WHERE NAME_CA = ? COLLATE UNICODE_NOCASE "
                                 "AND ID <> ?"),
        {ca, exceptId});
}

qint64 save(qint64 id, const QString &code, const QString &ca, const QString &es, const QString &en)
{
    platform::Database &db = connection();
    platform::Transaction transaction(db);
    if (id != 0) {
        // Values bind by position, English name first; the one code fills all three DEF columns.
        db.execute(QStringLiteral("UPDATE \"LANGUAGE\" SET NAME = ?, NAME_CA = ?, NAME_SP = ?, DEF = ?, DEF_CA = ?, "
                                  "DEF_SP = ?, ONLYFORDATA = 1 WHERE ID = ?"),
            {en, ca, es, code, code, code, id});
    } else {
        id = objecteArrelGlobals()->SelectMax(QStringLiteral("ID"), QStringLiteral("\"LANGUAGE\""));
        db.execute(QStringLiteral("INSERT INTO \"LANGUAGE\" (ID, NAME, NAME_CA, NAME_SP, DEF, DEF_CA, DEF_SP, "
                                  "ONLYFORDATA) VALUES (?, ?, ?, ?, ?, ?, ?, 1)"),
            {id, en, ca, es, code, code, code});
    }
    transaction.commit();
    return id;
}

void remove(qint64 id)
{
    platform::Database &db = connection();
    platform::Transaction transaction(db);
    // For the ID of a metadata language this matches no row, and the call ends without an error.
    db.execute(QStringLiteral("DELETE FROM \"LANGUAGE\" WHERE ID = ? AND ONLYFORDATA = 1"), {id});
    transaction.commit();
}

void reloadLanguageLists(const GlobalsPtr &globals)
{
    // Both lists are read before either is taken: a read refused (another program holding the
    // database) leaves the lists as they were read before, which every edit context relies on.
    isoCodeList metadata;
    metadata.init(QStringLiteral("SELECT * FROM \"LANGUAGE\" WHERE ONLYFORDATA = 0 ORDER BY ID"), *globals->conn);
    isoCodeList data;
    // With no ONLYFORDATA condition this list holds both kinds, so a metadata language stands in
    // both lists.
    data.init(QStringLiteral("SELECT * FROM \"LANGUAGE\" ORDER BY ID"), *globals->conn);
    // Taking elements already read into a list of the same keys cannot fail.
    const auto take = [](isoCodeList &list, const isoCodeList &read) {
        list.RemoveAll();
        for (const CodeElementPtr &element : read.items())
            list.Add(element);
    };
    // The list objects stay and their contents are replaced, so whoever holds a list sees the new
    // languages.
    take(*globals->languageCode, metadata);
    take(*globals->languageDataCode, data);
    // Called last, so that the callback finds both lists renewed; calling an empty std::function
    // would throw.
    if (listsReloaded())
        listsReloaded()();
}

void setListsReloaded(std::function<void()> reloaded)
{
    listsReloaded() = std::move(reloaded);
}

} // namespace kelmo::DataLanguages
