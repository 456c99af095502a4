#include "md_metadata.h"
#include "model/citation/ModelSupport.h"
#include "model/citation/isoKeyword.h"
#include "platform/Database.h"
#include "platform/RuntimeError.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <cstring>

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

// Where a form goes as it is made: into the form, or against a form taken before, compared as it
// comes, so that telling whether a record still stores what it did copies none of its texts and stops
// at the first byte that differs.
class FormSink {
public:
    FormSink() = default;
    explicit FormSink(const QByteArray &taken)
        : m_taken(&taken)
    {
    }

    void add(QByteArrayView bytes)
    {
        if (!m_taken) {
            m_form += bytes;
            return;
        }
        if (m_differs)
            return;
        m_differs = bytes.size() > m_taken->size() - m_at
            || (!bytes.isEmpty()
                && std::memcmp(m_taken->constData() + m_at, bytes.data(), std::size_t(bytes.size())) != 0);
        m_at += bytes.size();
    }

    // Whether what went in so far differs from the form taken: nothing more need be made.
    bool differs() const { return m_differs; }
    // Whether the whole form made differs from the form taken.
    bool differsWhole() const { return m_differs || m_at != m_taken->size(); }
    QByteArray &form() { return m_form; }

private:
    const QByteArray *m_taken = nullptr;
    qsizetype m_at = 0;
    bool m_differs = false;
    QByteArray m_form;
};

// Every row of every table, table by table in the order of their names and in each table in the
// order the rows were written, each value with its kind: two databases that hold the same rows give
// the same bytes. Where the sink already differs, the rest is not read.
void rowsOf(platform::Database &db, FormSink &sink)
{
    QStringList tables = db.tables();
    tables.sort(Qt::CaseInsensitive);
    QByteArray piece;
    for (const QString &table : std::as_const(tables)) {
        platform::Cursor rows
            = db.query(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(platform::Database::quotedName(table)));
        bool named = false;
        while (rows.next()) {
            if (sink.differs())
                return;
            piece.clear();
            if (!named) {
                piece += '\n' + table.toUtf8();
                named = true;
            }
            piece += "\n ";
            for (int column = 0; column < rows.columnCount(); ++column) {
                switch (rows.kind(column)) {
                case platform::Cursor::Kind::Null:
                    piece += " n";
                    break;
                case platform::Cursor::Kind::Integer:
                    piece += " i" + QByteArray::number(rows.integer(column));
                    break;
                case platform::Cursor::Kind::Real:
                    piece += " r" + QByteArray::number(rows.real(column), 'g', 17);
                    break;
                // A text goes in as the database holds it, in UTF-8, not made a string and back.
                case platform::Cursor::Kind::Text:
                case platform::Cursor::Kind::Blob: {
                    const bool text = rows.kind(column) == platform::Cursor::Kind::Text;
                    const QByteArrayView bytes = rows.bytes(column);
                    piece += (text ? " t" : " b") + QByteArray::number(bytes.size()) + ':';
                    // A long value goes to the sink as it stands, not through the row's piece.
                    if (bytes.size() > 4096) {
                        sink.add(piece);
                        piece.clear();
                        sink.add(bytes);
                    } else {
                        piece += bytes;
                    }
                    break;
                }
                }
            }
            sink.add(piece);
        }
    }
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

// Runs store on the private database, each row it writes going to the sink.
void formInto(const GlobalsPtr &globals, const std::function<QByteArray(platform::Database &)> &store, FormSink &sink)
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
    // A long text is not stored there but kept aside, as the record holds it, and goes into the
    // form after the rows, by its UTF-16 units: it is not encoded, written and read back again.
    QList<QString> aside;
    struct Aside {
        platform::Database &db;
        Aside(platform::Database &d, QList<QString> &texts)
            : db(d)
        {
            db.putLongTextsAside(&texts);
        }
        ~Aside() { db.putLongTextsAside(nullptr); }
    } putAside(*db, aside);
    const model::SharedEntriesTakenAsGiven links(*db);
    const model::ImportWritePermission permission(*db);
    platform::Transaction transaction(*db);
    const QByteArray besides = store(*db);
    rowsOf(*db, sink);
    sink.add(besides);
    for (const QString &text : std::as_const(aside)) {
        if (sink.differs())
            return;
        sink.add("\naside " + QByteArray::number(text.size()) + ':');
        sink.add(
            QByteArrayView(reinterpret_cast<const char *>(text.constData()), text.size() * qsizetype(sizeof(QChar))));
    }
}

} // namespace

QByteArray storedFormOf(const GlobalsPtr &globals, const std::function<QByteArray(platform::Database &)> &store)
{
    FormSink sink;
    formInto(globals, store, sink);
    return std::move(sink.form());
}

bool storedFormDiffers(
    const GlobalsPtr &globals, const std::function<QByteArray(platform::Database &)> &store, const QByteArray &taken)
{
    FormSink sink(taken);
    formInto(globals, store, sink);
    return sink.differsWhole();
}

QByteArray md_metadata::storedForm()
{
    QByteArray form;
    takeForm(nullptr, &form);
    return form;
}

bool md_metadata::storesOtherThan(const QByteArray &taken)
{
    return takeForm(&taken, nullptr);
}

bool md_metadata::takeForm(const QByteArray *taken, QByteArray *form)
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

    const auto store = [this](platform::Database &db) {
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
    };
    if (taken)
        return storedFormDiffers(globals, store, *taken);
    *form = storedFormOf(globals, store);
    return true;
}

} // namespace kelmo
