#include "Funcions_Manteniment_Thesaurus.h"

#include "core/EditorUse.h"
#include "core/LanguageTexts.h"
#include "core/MessageTexts.h"
#include "core/RootGlobals.h"
#include "core/RvLog.h"
#include "core/isoVariablesGlobals.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/FoundFile.h"
#include "platform/NameOrder.h"
#include "platform/RuntimeError.h"
#include "platform/SourceReader.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QList>
#include <QMultiHash>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <utility>

namespace kelmo::Funcions_Manteniment_Thesaurus {

using platform::Cursor;
using platform::Database;
namespace ErrorNumber = platform::ErrorNumber;
using platform::RuntimeError;

namespace {

const QString kSource = QStringLiteral("Kelmo.Funcions_Manteniment_Thesaurus");
constexpr long ErrorPassedOn = 666;
// The list views size their columns from their width less this margin (300 twips).
constexpr int kListMargin = 20;

struct State {
    CodeElementPtr idiomaThesaurus;
    std::shared_ptr<Database> connOrigen;
    QString textDuplicats;
};

State &state()
{
    static State s;
    return s;
}

QString procedure(const char *name)
{
    return QStringLiteral("Funcions_Manteniment_Thesaurus.%1()").arg(QString::fromLatin1(name));
}

// Logs the failure; with the log's box unless the caller tells the user itself (told).
void logError(const char *name, const std::exception &e, bool told = false)
{
    const bool box = mostrarErrors() && !told;
    if (const auto *error = dynamic_cast<const RuntimeError *>(&e))
        logErrors().append(
            procedure(name), error->source(), QString::number(error->number()), error->description(), box);
    else
        logErrors().append(procedure(name), kSource, QString(), QString::fromLocal8Bit(e.what()), box);
}

QString descriptionOf(const std::exception &e)
{
    if (const auto *error = dynamic_cast<const RuntimeError *>(&e))
        return error->description();
    return QString::fromLocal8Bit(e.what());
}

Database &mainConnection()
{
    const GlobalsPtr globals = objecteArrelGlobals();
    if (!globals->conn || !globals->conn->isOpen())
        throw RuntimeError(ErrorNumber::DatabaseFailure, kSource, QStringLiteral("No database is open"));
    return *globals->conn;
}

qint64 nextId(const char *table)
{
    mainConnection();
    return objecteArrelGlobals()->SelectMax(QStringLiteral("ID"), QString::fromLatin1(table));
}

const isoCodeListElement &language()
{
    if (!state().idiomaThesaurus)
        throw RuntimeError(
            ErrorNumber::InvalidArgument, kSource, QStringLiteral("The language of the thesaurus lists is not set"));
    return *state().idiomaThesaurus;
}

// Keyword types 1 to 5; type 0 stands for the feature entries, which no statement here writes.
void checkKeywordType(qint16 tipus)
{
    if (tipus < 1 || tipus > 5)
        throw RuntimeError(
            ErrorNumber::InvalidArgument, kSource, QStringLiteral("%1 is not a keyword type (1 to 5)").arg(tipus));
}

// A text is stored as given, an empty one as the empty text (never NULL).
QVariant stored(const QString &text)
{
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

QString textOf(const Cursor &row, int column)
{
    return row.value(column).toString();
}

void insertKeyword(
    Database &db, qint64 id, qint64 thesaurus, qint16 tipus, const QString &ca, const QString &es, const QString &en)
{
    db.execute(QStringLiteral("INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, KEYWORD_SP, "
                              "KEYWORD_EN) VALUES (?, ?, ?, ?, ?, ?)"),
        {id, thesaurus, tipus, stored(ca), stored(es), stored(en)});
}

void fillThesaurusCombo(QComboBox &combo, bool keys)
{
    const QString code = language().definition;
    const char *nameColumn = code == QLatin1String("ca") ? "TITLE" : code == QLatin1String("en") ? "ISSN" : "ISBN";
    // Read whole before the box changes: a read refused (another program holding the database)
    // leaves the thesauri it listed.
    QList<std::pair<QString, QVariant>> thesauri;
    Cursor rows = mainConnection().query(QStringLiteral("SELECT ID, %1, TITLE FROM CI_CITATION WHERE ORIGEN <> '' "
                                                        "ORDER BY %1 COLLATE UNICODE_NOCASE, ID")
                                             .arg(QString::fromLatin1(nameColumn)));
    while (rows.next()) {
        const qint64 id = rows.value(0).toLongLong();
        const QString name = textOf(rows, 1);
        thesauri.append({name.isEmpty() ? textOf(rows, 2) : name,
            keys ? QVariant(QStringLiteral("%1K").arg(id)) : QVariant(id)});
    }
    combo.clear();
    for (const auto &[shown, data] : thesauri)
        combo.addItem(shown, data);
}

// The source, which must be open.
Database &source()
{
    const std::shared_ptr<Database> &conn = state().connOrigen;
    if (!conn || !conn->isOpen())
        throw RuntimeError(ErrorNumber::DatabaseFailure, kSource, QStringLiteral("No source database is open"));
    return *conn;
}

// The table as a quoted name; only a name the source lists as one of its tables is accepted.
QString sourceTable(Database &db, const QString &table)
{
    if (!db.tables().contains(table))
        throw RuntimeError(
            ErrorNumber::NoSuchTable, kSource, QStringLiteral("The source database has no table '%1'").arg(table));
    return Database::quotedName(table);
}

// The quoted names of the columns CA, ES, EN and TYPE of a source table, found without regard to
// letter case; empty when one is missing.
QStringList keywordColumns(Database &db, const QString &table)
{
    static const QStringList wanted {
        QStringLiteral("CA"), QStringLiteral("ES"), QStringLiteral("EN"), QStringLiteral("TYPE")};
    QStringList found(wanted.size());
    for (const QString &column : db.columns(table)) {
        const qsizetype index = wanted.indexOf(column.toUpper());
        if (index >= 0)
            found[index] = Database::quotedName(column);
    }
    return found.contains(QString()) ? QStringList() : found;
}

// Whether a source holds anything the import reads: a table of keywords in the three languages with
// their type, or the thesauri of a database of this program.
bool holdsKeywords(Database &db)
{
    const QStringList tables = db.tables();
    return std::any_of(tables.cbegin(), tables.cend(), [&db](const QString &table) {
        return table.compare(QLatin1String("KEYWORDLIST"), Qt::CaseInsensitive) == 0
            || !keywordColumns(db, table).isEmpty();
    });
}

// TYPE as a number whatever the column's declared type: a text '10' is above 5.
QString typeAsNumber(const QString &column)
{
    return QStringLiteral("CAST(%1 AS NUMERIC)").arg(column);
}

void addDuplicate(const QString &ca)
{
    state().textDuplicats += QStringLiteral("   ") + ca + QLatin1Char('\n');
}

void finishDuplicates()
{
    QString &duplicates = state().textDuplicats;
    if (!duplicates.isEmpty())
        duplicates.prepend(
            QStringLiteral(">>> ") + uiText("frm_Manteniment_Thesaurus.duplicatNoImportat") + QLatin1Char('\n'));
}

QString requiredText(const Cursor &row, int column, const char *what)
{
    const QVariant value = row.value(column);
    if (value.isNull())
        throw RuntimeError(ErrorNumber::InvalidArgument, kSource,
            QStringLiteral("A source row has no %1 text").arg(QString::fromLatin1(what)));
    return value.toString();
}

void setListColumns(QTreeWidget &list, const QStringList &headers, const QList<double> &shares)
{
    list.clear();
    list.setColumnCount(int(headers.size()));
    list.setHeaderLabels(headers);
    list.setRootIsDecorated(false);
    const int width = list.width() - kListMargin;
    for (int i = 0; i < shares.size(); ++i)
        list.setColumnWidth(i, int(width * shares[i]));
}

// The condition that a keyword holds the three texts bound after it, as the name collation compares
// them: the import's duplicate check and ExisteixKeyword.
const QString kSameTexts = QStringLiteral("AND KEYWORD = ? COLLATE UNICODE_NOCASE AND KEYWORD_SP = ? COLLATE "
                                          "UNICODE_NOCASE AND KEYWORD_EN = ? COLLATE UNICODE_NOCASE");

// The keywords of a thesaurus by the hash of their three texts (platform::nameHash), read once and
// grown with every keyword the import adds. A keyword's equals under the name collation can
// only be among the rows of its hash, so the duplicate check's own statement runs on those few rows
// alone: the collation decides as it always did, NULL and bytes equal to no text included.
class ThesaurusKeywords {
public:
    ThesaurusKeywords(Database &db, qint64 thesaurus)
        : m_db(db)
    {
        Cursor rows = db.query(
            QStringLiteral("SELECT ID, KEYWORD, KEYWORD_SP, KEYWORD_EN FROM KEYWORDLIST WHERE CITATION_ID = ?"),
            {thesaurus});
        while (rows.next())
            m_rows.insert(hashOf(textOf(rows, 1), textOf(rows, 2), textOf(rows, 3)), rows.value(0).toLongLong());
    }

    static size_t hashOf(const QString &ca, const QString &es, const QString &en)
    {
        return platform::nameHash(en, platform::nameHash(es, platform::nameHash(ca)));
    }

    // True when a keyword of the hash holds the same three texts.
    bool holds(size_t hash, const QString &ca, const QString &es, const QString &en) const
    {
        const auto [first, last] = m_rows.equal_range(hash);
        return std::any_of(first, last, [&](qint64 row) {
            return m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM KEYWORDLIST WHERE ID = ? ") + kSameTexts,
                           {row, stored(ca), stored(es), stored(en)})
                       .toLongLong()
                > 0;
        });
    }

    void add(size_t hash, qint64 row) { m_rows.insert(hash, row); }

private:
    Database &m_db;
    QMultiHash<size_t, qint64> m_rows;
};

// Both imports: for each keyword type 1 to 5, the source rows the statement reads with the type
// (and the further values) bound, Catalan, Spanish and English text in this order, stored in the
// thesaurus desti unless it holds the same three texts already. With fillEmpty an empty Spanish
// or English text takes the Catalan one, before the duplicate test, so that a copy made earlier
// is recognised. With passRefusals a busy or read-only database throws its own error.
bool importKeywords(const char *name, qint64 desti, const std::function<QString(Database &)> &statementOf,
    const QVariantList &values, bool fillEmpty, bool passRefusals)
{
    state().textDuplicats.clear();
    try {
        Database &from = source();
        Database &to = mainConnection();
        const QString statement = statementOf(from);
        qint64 next = nextId("KEYWORDLIST");
        ThesaurusKeywords held(to, desti);
        // The five types are read as one state of the source: another program's commit lands
        // whole before or after the reading, never between two types.
        const platform::ReadTransaction reading(from);
        for (qint16 tipus = 1; tipus <= 5; ++tipus) {
            Cursor rows = from.query(statement, QVariantList {tipus} + values);
            while (rows.next()) {
                const QString ca = requiredText(rows, 0, "Catalan");
                QString es = fillEmpty ? textOf(rows, 1) : requiredText(rows, 1, "Spanish");
                QString en = fillEmpty ? textOf(rows, 2) : requiredText(rows, 2, "English");
                if (fillEmpty && es.isEmpty())
                    es = ca;
                if (fillEmpty && en.isEmpty())
                    en = ca;
                const size_t hash = ThesaurusKeywords::hashOf(ca, es, en);
                if (held.holds(hash, ca, es, en)) {
                    addDuplicate(ca);
                } else {
                    insertKeyword(to, next, desti, tipus, ca, es, en);
                    held.add(hash, next++);
                }
            }
        }
        finishDuplicates();
        return true;
    } catch (const std::exception &e) {
        if (passRefusals && isDatabaseRefusal(e))
            throw;
        // Logged without the log's box: the caller tells the failure once its transaction is over.
        const auto *error = dynamic_cast<const RuntimeError *>(&e);
        logErrors().append(procedure(name), error ? error->source() : kSource,
            error ? QString::number(error->number()) : QString(), descriptionOf(e), false);
        return false;
    }
}

} // namespace

void EstablirIdiomaThesaurus(CodeElementPtr idioma)
{
    state().idiomaThesaurus = std::move(idioma);
}

CodeElementPtr idiomaThesaurus()
{
    return state().idiomaThesaurus;
}

void CarregarComboThesaurus(QComboBox &combo)
{
    fillThesaurusCombo(combo, false);
}

void CarregarImageComboThesaurus(QComboBox &combo)
{
    combo.raise();
    fillThesaurusCombo(combo, true);
}

void CarregarComboCodelist(QComboBox &combo, const isoCodeList &llista)
{
    combo.clear();
    const isoCodeListElement &idioma = language();
    for (int i = 1; i <= llista.Count(); ++i) {
        const CodeElementPtr element = llista.Item(i);
        combo.addItem(element->getName(idioma), element->id);
    }
}

void CarregarDescripcioThesaurus(const QList<QLineEdit *> &boxes, qint64 thesaurus)
{
    try {
        Database &db = mainConnection();
        for (qint16 tipus = 1; tipus <= 5 && tipus <= boxes.size(); ++tipus) {
            const qint64 count = db.scalar(QStringLiteral("SELECT COUNT(*) FROM KEYWORDLIST WHERE CITATION_ID = ? "
                                                          "AND KEYTYPCD_ID = ?"),
                                       {thesaurus, tipus})
                                     .toLongLong();
            if (QLineEdit *box = boxes[tipus - 1])
                box->setText(QString::number(count));
        }
    } catch (const std::exception &e) {
        // A lock another program kept goes to the command, which tells it in words.
        if (isDatabaseRefusal(e))
            throw;
        logError("CarregarDescripcioThesaurus", e);
    }
}

void CarregarLlistatKeywords(QTreeWidget &list, qint64 thesaurus, qint16 tipus)
{
    setListColumns(list,
        {uiText("frm_Manteniment_Thesaurus.Catala"), uiText("frm_Manteniment_Thesaurus.Espanyol"),
            uiText("frm_Manteniment_Thesaurus.English")},
        {0.33, 0.33, 0.33});
    Database &db = mainConnection();
    Cursor rows = [&] {
        if (tipus == 0)
            return db.query(QStringLiteral("SELECT ID, FEATURE, FEATURE_SP, FEATURE_EN FROM FEATURESLIST "
                                           "WHERE CITATION_ID = ? ORDER BY ID"),
                {thesaurus});
        checkKeywordType(tipus);
        return db.query(QStringLiteral("SELECT ID, KEYWORD, KEYWORD_SP, KEYWORD_EN FROM KEYWORDLIST "
                                       "WHERE CITATION_ID = ? AND KEYTYPCD_ID = ? ORDER BY ID"),
            {thesaurus, tipus});
    }();
    while (rows.next()) {
        auto *item = new QTreeWidgetItem(&list, {textOf(rows, 1), textOf(rows, 2), textOf(rows, 3)});
        item->setData(0, Qt::UserRole, QStringLiteral("%1K").arg(rows.value(0).toLongLong()));
    }
}

qint64 CrearCitacioThesaurus(const QString &ca, const QString &es, const QString &en)
{
    Database &db = mainConnection();
    const qint64 id = nextId("CI_CITATION");
    db.execute(QStringLiteral("INSERT INTO CI_CITATION (ID, TITLE, ISBN, ISSN, ORIGEN) VALUES (?, ?, ?, ?, 'KEYFEA')"),
        {id, stored(ca), stored(es.isEmpty() ? ca : es), stored(en.isEmpty() ? ca : en)});
    return id;
}

bool ExisteixKeyword(qint64 thesaurus, const QString &ca, const QString &es, const QString &en)
{
    return mainConnection()
               .scalar(QStringLiteral("SELECT COUNT(*) FROM KEYWORDLIST WHERE CITATION_ID = ? ") + kSameTexts,
                   {thesaurus, stored(ca), stored(es), stored(en)})
               .toLongLong()
        > 0;
}

bool bddInsert(qint64 thesaurus, const QString &ca, const QString &es, const QString &en, qint16 tipus)
{
    try {
        Database &db = mainConnection();
        platform::Transaction transaction(db);
        checkKeywordType(tipus);
        insertKeyword(db, nextId("KEYWORDLIST"), thesaurus, tipus, ca, es, en);
        transaction.commit();
        return true;
    } catch (const std::exception &e) {
        if (isDatabaseRefusal(e))
            throw;
        logError("bddInsert", e);
        return false;
    }
}

bool bddUpdate(qint64 keyword, const QString &ca, const QString &es, const QString &en, qint16 tipus)
{
    try {
        Database &db = mainConnection();
        platform::Transaction transaction(db);
        checkKeywordType(tipus);
        db.execute(QStringLiteral("UPDATE KEYWORDLIST SET KEYWORD = ?, KEYWORD_SP = ?, KEYWORD_EN = ? WHERE ID = ?"),
            {stored(ca), stored(es), stored(en), keyword});
        transaction.commit();
        return true;
    } catch (const std::exception &e) {
        if (isDatabaseRefusal(e))
            throw;
        logError("bddUpdate", e);
        return false;
    }
}

bool KeywordUtilitzat(qint64 keyword, qint16 tipus)
{
    checkKeywordType(tipus);
    return mainConnection()
               .scalar(QStringLiteral("SELECT COUNT(*) FROM KEYWORDS WHERE KEYWORDLIS_ID = ?"), {keyword})
               .toLongLong()
        > 0;
}

namespace {

EditorUse &keywordHeldByEditor()
{
    static EditorUse uses;
    return uses;
}

} // namespace

void setKeywordHeldByEditor(std::function<bool(qint64)> held)
{
    keywordHeldByEditor().set(std::move(held));
}

bool KeywordUsatAlEditor(qint64 keyword)
{
    return keywordHeldByEditor()(keyword);
}

bool ThesaurusUsatAlEditor(qint64 thesaurus)
{
    if (!keywordHeldByEditor().isSet())
        return false;
    platform::Cursor rows
        = mainConnection().query(QStringLiteral("SELECT ID FROM KEYWORDLIST WHERE CITATION_ID = ?"), {thesaurus});
    while (rows.next()) {
        if (keywordHeldByEditor()(rows.value(0).toLongLong()))
            return true;
    }
    return false;
}

bool bddDelete(qint64 keyword, qint16 tipus)
{
    try {
        if (KeywordUsatAlEditor(keyword) || KeywordUtilitzat(keyword, tipus))
            return false;
        mainConnection().execute(QStringLiteral("DELETE FROM KEYWORDLIST WHERE ID = ?"), {keyword});
        return true;
    } catch (const std::exception &e) {
        if (isDatabaseRefusal(e))
            throw;
        throw RuntimeError(ErrorPassedOn, procedure("bddDelete"), descriptionOf(e));
    }
}

bool ThesaurusUtilitzat(qint64 thesaurus)
{
    // Nothing in the file keeps a chosen keyword or feature entry from going: the links are counted.
    Database &db = mainConnection();
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM KEYWORDS INNER JOIN KEYWORDLIST "
                                    "ON KEYWORDLIST.ID = KEYWORDS.KEYWORDLIS_ID WHERE KEYWORDLIST.CITATION_ID = ?"),
                 {thesaurus})
               .toLongLong()
        + db.scalar(QStringLiteral("SELECT COUNT(*) FROM FEATURES INNER JOIN FEATURESLIST "
                                   "ON FEATURESLIST.ID = FEATURES.FEATURESLI_ID WHERE FEATURESLIST.CITATION_ID = ?"),
                {thesaurus})
              .toLongLong()
        > 0;
}

bool BorrarThesaurus(qint64 thesaurus)
{
    try {
        Database &db = mainConnection();
        if (!ThesaurusUtilitzat(thesaurus) && !ThesaurusUsatAlEditor(thesaurus)) {
            // A new thesaurus may take this ID again: nothing of this one is left to attach to it.
            db.execute(QStringLiteral("DELETE FROM KEYWORDLIST WHERE CITATION_ID = ?"), {thesaurus});
            db.execute(QStringLiteral("DELETE FROM FEATURESLIST WHERE CITATION_ID = ?"), {thesaurus});
            db.execute(QStringLiteral("DELETE FROM FEA_CITATION WHERE ID = ?"), {thesaurus});
            db.execute(QStringLiteral("DELETE FROM CI_CITATION WHERE ID = ?"), {thesaurus});
            return true;
        }
    } catch (const std::exception &e) {
        if (isDatabaseRefusal(e))
            throw;
        logErrors().append(procedure("BorrarThesaurus"), kSource, QString(), descriptionOf(e), false);
    }
    return false;
}

std::shared_ptr<Database> connOrigen()
{
    return state().connOrigen;
}

void setConnOrigen(std::shared_ptr<Database> conn)
{
    state().connOrigen = std::move(conn);
}

const QString &textDuplicats()
{
    return state().textDuplicats;
}

QString ConnectarBDDThesaurus(const QString &path)
{
    // Found once and opened through what was found. The open database is no source of its own,
    // and a file SQLite keeps beside it is no database: nothing but SQLite opens either. Every
    // refusal is told in the interface language.
    const platform::FoundFile found(path);
    if (const QString refusal = foundFileRefusal(found, path); !refusal.isEmpty()) {
        state().connOrigen.reset();
        return refusal;
    }
    try {
        // Read by the program's own reader into a private copy, which alone the import reads: the
        // source is held by nothing once the copy is made.
        std::shared_ptr<Database> source = platform::openSourceCopy(found, path);
        state().connOrigen.reset();
        if (!holdsKeywords(*source))
            return messageText("imp.noEsBaseDeDades").arg(path);
        state().connOrigen = std::move(source);
        return {};
    } catch (const std::exception &e) {
        // A reading the user cancelled leaves the source chosen before as it was, and the caller's
        // window with it.
        const auto *error = dynamic_cast<const RuntimeError *>(&e);
        if (error && error->number() == platform::ErrorNumber::SourceReaderCancelled)
            throw;
        // So does a reading refused because another program kept the file locked past the wait: it
        // tells nothing of the file, which may be read in a moment.
        if (!error || error->number() != platform::ErrorNumber::DatabaseBusy)
            state().connOrigen.reset();
        // The refusal is told by the caller, in words: the log keeps what the database said.
        logError("ConnectarBDDThesaurus", e, true);
        return error ? sourceDatabaseRefusal(*error, path) : messageText("fitxer.noEsPotObrir").arg(path);
    }
}

void PrepararLlistaTaules(QTreeWidget &list)
{
    setListColumns(list,
        {uiText("frm_Manteniment_Thesaurus.taula"), uiText("frm_Manteniment_Thesaurus.files"),
            uiText("frm_Manteniment_Thesaurus.valid")},
        {0.6, 0.18, 0.19});
    list.headerItem()->setTextAlignment(1, Qt::AlignCenter);
    list.headerItem()->setTextAlignment(2, Qt::AlignCenter);
}

bool CarregarTaules(QTreeWidget &list)
{
    PrepararLlistaTaules(list);
    const std::shared_ptr<Database> conn = state().connOrigen;
    if (!conn || !conn->isOpen())
        return true;
    try {
        for (const QString &table : conn->tables()) {
            const qint64 rows = ContarNumeroFiles(table);
            const bool valid = TaulaValida(table);
            auto *item = new QTreeWidgetItem(&list,
                {table, QString::number(rows),
                    uiText(valid ? "frm_Manteniment_Thesaurus.Si" : "frm_Manteniment_Thesaurus.No")});
            item->setTextAlignment(1, Qt::AlignCenter);
            item->setTextAlignment(2, Qt::AlignCenter);
            item->setData(2, Qt::UserRole, valid);
        }
        return true;
    } catch (const std::exception &e) {
        logError("CarregarTaules", e);
        return false;
    }
}

bool TaulaValida(const QString &taula)
{
    Database &db = source();
    sourceTable(db, taula);
    if (keywordColumns(db, taula).isEmpty())
        return false;
    return ComprovarContingutTaula(taula);
}

bool ComprovarContingutTaula(const QString &taula)
{
    try {
        Database &db = source();
        const QString table = sourceTable(db, taula);
        const QStringList columns = keywordColumns(db, taula);
        if (columns.isEmpty())
            throw RuntimeError(ErrorNumber::InvalidArgument, kSource,
                QStringLiteral("The table has not the columns CA, ES, EN and TYPE"));
        const QStringList conditions {columns[0] + QStringLiteral(" = ''"), columns[1] + QStringLiteral(" = ''"),
            columns[2] + QStringLiteral(" = ''"), typeAsNumber(columns[3]) + QStringLiteral(" > 5")};
        for (const QString &condition : conditions) {
            if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, condition)).toLongLong() > 0)
                return false;
        }
        return true;
    } catch (const std::exception &e) {
        platform::dialogs().message(taula + QStringLiteral(": ") + descriptionOf(e) + QLatin1Char('\n')
                + uiText("frm_Manteniment_Thesaurus.errorCamps"),
            platform::MessageIcon::Warning);
        return false;
    }
}

qint64 ContarNumeroFiles(const QString &taula)
{
    try {
        Database &db = source();
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(sourceTable(db, taula))).toLongLong();
    } catch (const std::exception &e) {
        logError("ContarNumeroFiles", e);
        return 0;
    }
}

bool ExecutarImportacio(const QString &taula, qint64 desti)
{
    const auto statement = [&](Database &from) {
        const QString table = sourceTable(from, taula);
        const QStringList columns = keywordColumns(from, taula);
        if (columns.isEmpty())
            throw RuntimeError(ErrorNumber::InvalidArgument, kSource,
                QStringLiteral("The table '%1' has not the columns CA, ES, EN and TYPE").arg(taula));
        return QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %5 = ?")
            .arg(columns[0], columns[1], columns[2], table, typeAsNumber(columns[3]));
    };
    return importKeywords("ExecutarImportacio", desti, statement, {}, false, true);
}

bool ExecutarImportacioTotsKW(qint64 origen, qint64 desti)
{
    const auto statement = [](Database &) {
        return QStringLiteral("SELECT KEYWORD, KEYWORD_SP, KEYWORD_EN FROM KEYWORDLIST "
                              "WHERE KEYTYPCD_ID = ? AND CITATION_ID = ? ORDER BY ID");
    };
    return importKeywords("ExecutarImportacioTotsKW", desti, statement, {origen}, true, true);
}

} // namespace kelmo::Funcions_Manteniment_Thesaurus
