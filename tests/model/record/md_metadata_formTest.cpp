#include "RootFixture.h"
#include "core/RvLog.h"
#include "model/citation/isoKeywordCollection.h"
#include "model/quality/MD_SpatialRepresentationC.h"
#include "model/record/md_metadata.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QThread>

using namespace kelmo;

namespace {

class StoredFormTest : public test::RootTest {
protected:
    // The rows of every table, by rowid.
    QHash<QString, QSet<qint64>> rowids() const
    {
        QHash<QString, QSet<qint64>> ids;
        for (const QString &table : db().tables()) {
            platform::Cursor rows
                = db().query(QStringLiteral("SELECT rowid FROM %1").arg(platform::Database::quotedName(table)));
            while (rows.next())
                ids[table].insert(rows.value(0).toLongLong());
        }
        return ids;
    }

    // The form of the metaset read back as the editor reads it, with every sheet marked changed
    // so that the save writes their rows; a record that cannot be read counts as changed.
    QByteArray formRead(qint64 fileIdentifier) const
    {
        try {
            const MetadataPtr record = loaded(fileIdentifier, 0, true);
            for (const FullPtr &sheet : record->FULLS->items())
                sheet->isModified = true;
            return record->storedForm();
        } catch (const std::exception &e) {
            return QByteArray("cannot be read: ") + e.what();
        }
    }

    // Other values of the same kind: numbers on either side (a code or a truth value may read
    // alike for some), a longer text.
    static QVariantList otherValues(const QVariant &value)
    {
        switch (value.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
            return {value.toLongLong() + 1, value.toLongLong() == 0 ? -1 : 0};
        case QMetaType::Double:
            return {value.toDouble() + 0.5};
        default:
            return {value.toString() + QStringLiteral("x")};
        }
    }
};

// Every value the save writes for a full record, changed in the database one at a time, makes the
// record read back count as changed; put back, the record counts as it was. The columns are found
// by walking the tables the save wrote rows into, so a column added to the schema is walked too. A
// row's own key is no value of the record: changed, only the links to it tell, and those are
// walked.
TEST_F(StoredFormTest, EveryStoredColumnOfAFullRecordCountsAndRestoredCountsNoMore)
{
    // The directory entries and catalogue rows the record links are stored as it is built.
    const MetadataPtr record = fullRecord();
    const QHash<QString, QSet<qint64>> before = rowids();
    const qint64 stored = saveNew(record);
    const QByteArray form = formRead(stored);
    ASSERT_FALSE(form.startsWith("cannot be read")) << form.constData();

    QStringList tablesWritten;
    int valuesWalked = 0;
    for (const QString &table : db().tables()) {
        const QString quoted = platform::Database::quotedName(table);
        QStringList columns;
        {
            platform::Cursor info = db().query(QStringLiteral("SELECT name, pk FROM pragma_table_info(?)"), {table});
            while (info.next()) {
                if (info.value(1).toInt() == 0)
                    columns << info.value(0).toString();
            }
        }
        QList<qint64> written;
        {
            platform::Cursor rows = db().query(QStringLiteral("SELECT rowid FROM %1 ORDER BY rowid").arg(quoted));
            while (rows.next()) {
                if (!before.value(table).contains(rows.value(0).toLongLong()))
                    written.append(rows.value(0).toLongLong());
            }
        }
        if (written.isEmpty())
            continue;
        tablesWritten << table;
        for (const qint64 row : std::as_const(written)) {
            for (const QString &column : std::as_const(columns)) {
                SCOPED_TRACE((table + QLatin1Char('.') + column + QStringLiteral(" of row %1").arg(row)).toStdString());
                const QString name = platform::Database::quotedName(column);
                const QVariant held
                    = db().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(name, quoted), {row});
                // Not given: nothing stored to change (the link of the kind a row is not, say).
                if (held.isNull())
                    continue;
                // The role of an identification's points of contact is one value, written in the
                // row of each: the rows of the identification change together.
                const bool identificationRole = table == QLatin1String("ROLEREL")
                    && column == QLatin1String("ROLECODE_ID")
                    && !db().scalar(QStringLiteral("SELECT DATAIDENT_ID FROM ROLEREL WHERE rowid = ?"), {row}).isNull();
                const QString set = identificationRole
                    ? QStringLiteral("UPDATE ROLEREL SET ROLECODE_ID = ? WHERE DATAIDENT_ID = "
                                     "(SELECT DATAIDENT_ID FROM ROLEREL WHERE rowid = ?)")
                    : QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?").arg(quoted, name);
                bool counted = false;
                for (const QVariant &other : otherValues(held)) {
                    try {
                        db().execute(set, {other, row});
                    } catch (const platform::RuntimeError &) {
                        continue; // a value the table's keys refuse
                    }
                    counted = counted || formRead(stored) != form;
                }
                EXPECT_TRUE(counted);
                db().execute(set, {held, row});
                ++valuesWalked;
            }
            EXPECT_TRUE(formRead(stored) == form) << table.toStdString() << " put back";
        }
    }
    // The tables of every section, the shared lists' links and the sheets among them.
    for (const char *table : {"MD_METADATA", "MD_FULL", "TEXTIDIOMES", "KEYWORDS", "ROLEREL", "FEA_ATTRIBUTE",
             "EX_EXTENT", "MD_METADATA_MD_REFERENCESYSTEM"})
        EXPECT_TRUE(tablesWritten.contains(QString::fromLatin1(table), Qt::CaseInsensitive)) << table;
    EXPECT_GT(valuesWalked, 300);
}

// The party each field links, the keyword rows chosen and the role of the identification are
// what the save stores, whichever texts they show.
TEST_F(StoredFormTest, TheLinksToSharedEntriesAreInTheForm)
{
    const qint64 stored = saveNew(fullRecord());
    const MetadataPtr record = loaded(stored, 0, false);
    const QByteArray form = record->storedForm();
    const qint64 otherParty = fullRecord()->contact->id;
    ASSERT_NE(otherParty, record->contact->id);

    const struct {
        const char *what;
        std::function<void(md_metadata &)> change;
    } kChanges[] = {
        {"the metadata contact another entry of the same texts",
            [otherParty](md_metadata &r) { r.contact->id = otherParty; }},
        {"a point of contact another entry",
            [otherParty](md_metadata &r) { r.identificationInfo->Item(1)->pointOfContact->Item(1)->id = otherParty; }},
        {"a keyword another row of the thesaurus",
            [](md_metadata &r) {
                const KeywordCollectionPtr &theme = r.identificationInfo->Item(1)->descriptiveKeywords->keyword_theme;
                theme->Item(1)->id += 1;
            }},
        {"the identification's role",
            [this](md_metadata &r) {
                MD_Identification &identification = *r.identificationInfo->Item(1);
                identification.rolecode = m_globals->rolecode->getbyId(identification.rolecode->id == 1 ? 2 : 1);
            }},
    };
    for (const auto &change : kChanges) {
        SCOPED_TRACE(change.what);
        const MetadataPtr changed = loaded(stored, 0, false);
        change.change(*changed);
        EXPECT_NE(changed->storedForm(), form);
    }
}

// A sheet's pending change is what the save writes of it: marked modified, its row; marked
// deleted, no row; made, a new row. An unmarked sheet is not written whatever it holds.
TEST_F(StoredFormTest, TheSheetsMarksAreInTheForm)
{
    const qint64 stored = saveNew(fullRecord());
    const QByteArray form = loaded(stored, 0, true)->storedForm();
    const struct {
        const char *what;
        std::function<void(MD_Full &)> change;
        bool counts;
    } kMarks[] = {
        {"marked modified", [](MD_Full &sheet) { sheet.isModified = true; }, true},
        {"marked deleted", [](MD_Full &sheet) { sheet.isDeleted = true; }, true},
        {"marked made", [](MD_Full &sheet) { sheet.isCreated = true; }, true},
        {"changed, not marked", [](MD_Full &sheet) { sheet.titol += QStringLiteral("!"); }, false},
    };
    for (const auto &mark : kMarks) {
        SCOPED_TRACE(mark.what);
        const MetadataPtr record = loaded(stored, 0, true);
        ASSERT_GT(record->FULLS->Count(), 0);
        const qint64 id = record->FULLS->Item(1)->id;
        mark.change(*record->FULLS->Item(1));
        EXPECT_EQ(record->storedForm() != form, mark.counts);
        EXPECT_EQ(record->FULLS->Item(1)->id, id) << "the sheet keeps its identifier";
    }
}

// What the record brings is in the form as the save would store it, and only while a party stands
// for it. Taking the form stores nothing and leaves the record as it was.
TEST_F(StoredFormTest, BroughtEntriesCountWhileAPartyStandsForThem)
{
    const MetadataPtr record = fullRecord();
    const qint64 storedContact = record->contact->id;
    const QByteArray plain = record->storedForm();
    const test::DatabaseSnapshot database = snapshot();

    const qint64 brought = record->bringEntry(*record->contact);
    record->contact->id = brought;
    const QByteArray claimed = record->storedForm();
    EXPECT_NE(claimed, plain);
    EXPECT_EQ(record->contact->id, brought) << "the party stands for the entry brought again";
    EXPECT_EQ(record->fileIdentifier, 0);

    // The entry's own texts are what the save stores of it.
    const_cast<CI_ResponsibleParty &>(*record->broughtEntries().front().party).individualName += QStringLiteral("!");
    EXPECT_NE(record->storedForm(), claimed);

    // Nobody claims it once the stored contact is chosen again: it is not stored.
    record->contact->id = storedContact;
    EXPECT_EQ(record->storedForm(), plain);
    EXPECT_EQ(test::tablesChanged(database, snapshot()), QStringList());
}

// Whether the record differs from a form taken is what comparing the whole forms answers, the
// change where the forms differ at first: in a long text or after it, of its length or not, a form
// taken that is a part of the other or holds more; for a text stored in the form and for one of
// megabytes kept aside.
TEST_F(StoredFormTest, WhetherARecordDiffersFromAFormIsWhatTheWholeFormsTell)
{
    for (const qsizetype length : {qsizetype(20000), platform::Database::kLongText + 1000}) {
        SCOPED_TRACE(length);
        QString abstract;
        for (int line = 1; abstract.size() < length; ++line)
            abstract += QStringLiteral("Línia %1 del resum, 測量 😀.\r\n").arg(line);
        const MetadataPtr original = fullRecord();
        original->identificationInfo->Item(1)->Abstract->setTXT(abstract, QStringLiteral("ca"));
        const qint64 stored = saveNew(original);
        const QByteArray form = loaded(stored, 0, true)->storedForm();
        EXPECT_EQ(form.contains(abstract.toUtf8()), length < platform::Database::kLongText);

        const auto setAbstract = [](const QString &text) {
            return
                [text](md_metadata &r) { r.identificationInfo->Item(1)->Abstract->setTXT(text, QStringLiteral("ca")); };
        };
        QString sameLength = abstract;
        sameLength[10000] = u'x';
        const struct {
            const char *what;
            std::function<void(md_metadata &)> change;
            bool differs;
        } kChanges[] = {
            {"nothing", [](md_metadata &) {}, false},
            {"the long text longer at its end", setAbstract(abstract + QStringLiteral(".")), true},
            {"the long text changed at its start", setAbstract(QStringLiteral("X") + abstract.mid(1)), true},
            {"the long text changed within, of its length", setAbstract(sameLength), true},
            {"the long text set again as it was", setAbstract(QString(abstract.constData(), abstract.size())), false},
            {"a short text",
                [](md_metadata &r) {
                    r.identificationInfo->Item(1)->purpose->setTXT(QStringLiteral("Altre"), QStringLiteral("ca"));
                },
                true},
            {"a sheet marked deleted", [](md_metadata &r) { r.FULLS->Item(1)->isDeleted = true; }, true},
        };
        for (const auto &change : kChanges) {
            SCOPED_TRACE(change.what);
            const MetadataPtr record = loaded(stored, 0, true);
            ASSERT_GT(record->FULLS->Count(), 0);
            change.change(*record);
            const QByteArray now = record->storedForm();
            EXPECT_EQ(now != form, change.differs);
            for (const QByteArray &taken :
                {form, form.left(form.size() - 1), form + ' ', form.left(form.indexOf("TEXTIDIOMES") + 20)}) {
                SCOPED_TRACE(taken.size());
                EXPECT_EQ(record->storesOtherThan(taken), now != taken);
            }
        }
    }
}

// A record that is not complete yet, as an import refused it, or a new one, has a form, taken
// without an error logged.
TEST_F(StoredFormTest, AnIncompleteOrNewRecordHasAForm)
{
    QFile log(logErrors().path());
    const qint64 logged = log.exists() ? log.size() : 0;
    const MetadataPtr record = fullRecord();
    const QByteArray complete = record->storedForm();
    record->spatialRepresentationInfo->Add(std::make_shared<MD_SpatialRepresentation>());
    EXPECT_EQ(record->storedForm(), complete) << "a representation without its kind stores nothing";
    EXPECT_FALSE(newRecord()->storedForm().isEmpty());
    EXPECT_EQ(log.exists() ? log.size() : 0, logged);
}

} // namespace

namespace {

// What other tools add to the file (a full-text index with the tables it keeps, a view, a trigger
// that writes the time) changes nothing in the form of a record: it is taken, and taken again it is
// the same.
TEST_F(StoredFormTest, WhatOtherToolsAddToTheFileLeavesTheFormTakenAndStable)
{
    db().executeScript(QStringLiteral("CREATE VIRTUAL TABLE TITLES USING fts5(TITLE);"
                                      "CREATE VIEW TITLED AS SELECT ID, TITLE FROM CI_CITATION;"
                                      "CREATE TABLE STAMPS (AT TEXT);"
                                      "CREATE TRIGGER STAMPED AFTER INSERT ON CI_CITATION BEGIN "
                                      "INSERT INTO STAMPS VALUES (strftime('%Y-%m-%d %H:%M:%f', 'now')); END;"));
    m_globals->formDatabase() = {};
    const qint64 stored = saveNew(fullRecord());
    const QByteArray form = formRead(stored);
    ASSERT_FALSE(form.startsWith("cannot be read")) << form.constData();
    QThread::msleep(5);
    EXPECT_EQ(formRead(stored), form);
    EXPECT_FALSE(newRecord()->storedForm().isEmpty());
}

} // namespace
