#include "md_metadata.h"
#include "model/citation/ModelSupport.h"
#include "model/citation/isoKeyword.h"
#include "platform/Database.h"
#include "platform/RuntimeError.h"

#include <QDir>
#include <QFile>
#include <QHash>

namespace kelmo {

namespace {

const QString kFormSource = QStringLiteral("md_metadata.storedForm");

// The statements that make the program's own tables and indexes, in the order the default
// database is made from them.
QStringList ownSchemaScripts()
{
    QStringList scripts {QStringLiteral(":/schema/schema.sql")};
    const QDir parts(QStringLiteral(":/schema/schema"));
    for (const QString &name : parts.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        scripts << parts.filePath(name);
    return scripts;
}

// A private database in memory made from the program's own schema, so that a save run on it
// writes exactly the columns it would write on the connection. Nothing is read from the file:
// what other tools add to it (views, triggers, virtual tables, tables without rowid or using a
// collation of their own) never changes what a save stores there, nor makes it fail.
std::shared_ptr<platform::Database> formDatabaseOf(isoVariablesGlobals &globals)
{
    if (!globals.conn)
        throw platform::RuntimeError(platform::ErrorNumber::DatabaseFailure, kFormSource,
            QStringLiteral("No database connection: the object was not initialised"));
    isoVariablesGlobals::FormDatabase &form = globals.formDatabase();
    if (form.db && form.db->isOpen() && form.of.lock() == globals.conn)
        return form.db;
    auto db = std::make_shared<platform::Database>(QStringLiteral(":memory:"), platform::Database::OpenMode::Create);
    for (const QString &name : ownSchemaScripts()) {
        QFile script(name);
        if (!script.open(QIODevice::ReadOnly))
            throw platform::RuntimeError(platform::ErrorNumber::DatabaseFailure, kFormSource,
                QStringLiteral("The program's schema '%1' cannot be read").arg(name));
        db->executeScript(QString::fromUtf8(script.readAll()));
    }
    // Closed with the connection, while Qt's registry of connections is still there to close it.
    globals.conn->closeAlong(db);
    form = {globals.conn, db};
    return db;
}

// Every row of every table, table by table in the order of their names and in each table in the
// order the rows were written, each value with its kind: two databases that hold the same rows give
// the same bytes.
QByteArray rowsOf(platform::Database &db)
{
    QStringList tables = db.tables();
    tables.sort(Qt::CaseInsensitive);
    QByteArray form;
    for (const QString &table : std::as_const(tables)) {
        platform::Cursor rows
            = db.query(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(platform::Database::quotedName(table)));
        bool named = false;
        while (rows.next()) {
            if (!named) {
                form += '\n' + table.toUtf8();
                named = true;
            }
            form += "\n ";
            for (int column = 0; column < rows.columnCount(); ++column) {
                switch (rows.kind(column)) {
                case platform::Cursor::Kind::Null:
                    form += " n";
                    break;
                case platform::Cursor::Kind::Integer:
                    form += " i" + QByteArray::number(rows.integer(column));
                    break;
                case platform::Cursor::Kind::Real:
                    form += " r" + QByteArray::number(rows.real(column), 'g', 17);
                    break;
                // A text goes in as the database holds it, in UTF-8, not made a string and back.
                case platform::Cursor::Kind::Text: {
                    const QByteArrayView text = rows.bytes(column);
                    form += " t" + QByteArray::number(text.size()) + ':';
                    form += text;
                    break;
                }
                case platform::Cursor::Kind::Blob: {
                    const QByteArrayView bytes = rows.bytes(column);
                    form += " b" + QByteArray::number(bytes.size()) + ':';
                    form += bytes;
                    break;
                }
                }
            }
        }
    }
    return form;
}

// What the record brings is stored as it is: the private database holds no entry to reuse, and the
// rule of the import that brought it would look in the connection's.
class FormRule : public SharedEntryRule {
public:
    explicit FormRule(platform::Database &db)
        : m_db(db)
    {
    }
    qint64 party(CI_ResponsibleParty &party) override { return party.Gravar(); }
    qint64 thesaurus(const GlobalsPtr &globals, const QString &title) override
    {
        const qint64 id = globals->SelectMax(QStringLiteral("ID"), QStringLiteral("CI_CITATION"));
        m_db.execute(QStringLiteral("INSERT INTO CI_CITATION (ID, TITLE) VALUES (?, ?)"), {id, title});
        return id;
    }
    qint64 keyword(isoKeyword &keyword) override
    {
        const qint64 id = keyword.globals()->SelectMax(QStringLiteral("ID"), QStringLiteral("KEYWORDLIST"));
        m_db.execute(QStringLiteral("INSERT INTO KEYWORDLIST (ID, KEYWORD, KEYWORD_SP, KEYWORD_EN, CITATION_ID, "
                                    "KEYTYPCD_ID) VALUES (?, ?, ?, ?, ?, ?)"),
            {id, keyword.keyword, keyword.keyword_sp, keyword.keyword_en, keyword.CITATION_ID, keyword.type_id});
        return id;
    }

private:
    platform::Database &m_db;
};

} // namespace

QByteArray storedFormOf(const GlobalsPtr &globals, const std::function<QByteArray(platform::Database &)> &store)
{
    if (!globals)
        throw platform::RuntimeError(platform::ErrorNumber::DatabaseFailure, kFormSource,
            QStringLiteral("No database connection: the object was not initialised"));
    isoVariablesGlobals &shared = *globals;
    const std::shared_ptr<platform::Database> db = formDatabaseOf(shared);
    const std::shared_ptr<platform::Database> connection = shared.conn;
    // Every object that reads the connection through the globals finds the private database while
    // the save runs; the connection itself refuses any write, should an object reach it otherwise.
    struct Swap {
        isoVariablesGlobals &globals;
        std::shared_ptr<platform::Database> connection;
        Swap(isoVariablesGlobals &g, const std::shared_ptr<platform::Database> &db)
            : globals(g)
            , connection(g.conn)
        {
            connection->execute(QStringLiteral("PRAGMA query_only = 1"));
            globals.conn = db;
        }
        ~Swap()
        {
            globals.conn = connection;
            // Nothing may leave a destructor; the statement fails only on a connection closed.
            try {
                connection->execute(QStringLiteral("PRAGMA query_only = 0"));
            } catch (...) {
            }
        }
    } swap(shared, db);
    const model::SharedEntriesTakenAsGiven links(*db);
    const model::ImportWritePermission permission(*db);
    platform::Transaction transaction(*db);
    const QByteArray besides = store(*db);
    QByteArray form = rowsOf(*db);
    form += besides;
    return form;
}

QByteArray md_metadata::storedForm()
{
    // The save writes ids into the record (the sheets it inserts, the entries brought); what is
    // the record's own is put back, whatever the save did.
    struct Restore {
        md_metadata &record;
        qint64 fileIdentifier = record.fileIdentifier;
        std::shared_ptr<SharedEntryRule> rule = record.m_rule;
        std::vector<std::pair<FullPtr, qint64>> sheets {};
        ~Restore()
        {
            record.fileIdentifier = fileIdentifier;
            record.m_rule = rule;
            record.saveRolledBack();
            for (const auto &[sheet, id] : sheets)
                sheet->id = id;
        }
    } restore {*this};
    for (const FullPtr &sheet : FULLS->items())
        restore.sheets.emplace_back(sheet, sheet->id);

    return storedFormOf(globals, [this](platform::Database &db) {
        m_rule = std::make_shared<FormRule>(db);
        // The stored rows the save updates or deletes are there, bare, as the save finds them.
        QList<qint64> sheetsFound;
        if (fileIdentifier != 0) {
            db.execute(QStringLiteral("INSERT INTO MD_METADATA (FILEIDENTIFIER) VALUES (?)"), {fileIdentifier});
            for (const FullPtr &sheet : FULLS->items()) {
                if (sheet->id > 0 && !sheet->isCreated && (sheet->isModified || sheet->isDeleted)) {
                    db.execute(QStringLiteral("INSERT INTO MD_FULL (ID, METADATA_FILEIDENTIFIER) VALUES (?, ?)"),
                        {sheet->id, fileIdentifier});
                    sheetsFound.append(sheet->id);
                }
            }
            Gravar(fileIdentifier, true, false);
        } else {
            Gravar(0, false, true);
        }
        // The rows the save deleted are what it does too, which no row left shows.
        QByteArray deleted;
        for (const qint64 id : std::as_const(sheetsFound)) {
            if (db.scalar(QStringLiteral("SELECT 1 FROM MD_FULL WHERE ID = ?"), {id}).isNull())
                deleted += ' ' + QByteArray::number(id);
        }
        return deleted.isEmpty() ? deleted : QByteArray("\nMD_FULL deleted") + deleted;
    });
}

} // namespace kelmo
