/*
 * Checks a single entry of the reference system catalogue: its rules, its storage, its XML and its
 * behaviour inside transactions. An id of 0 marks a new entry, which Gravar inserts and then
 * numbers; with another id Gravar updates that row. Tests make entries with newEntry and read them
 * back with loaded into a separate object, so comparisons are made with the stored row. Rows in
 * the link table, added by link, are what makes an entry count as in use. Failures of the database
 * come out as RuntimeError, while broken rules make Validar return false and leave messages in
 * reported().
 */
#include "model/quality/MD_ReferenceSystem.h"

#include "RefsysFixture.h"
#include "platform/RuntimeError.h"

#include <gtest/gtest.h>

using namespace kelmo;
using platform::RuntimeError;

namespace {

class MD_ReferenceSystemTest : public test::RefsysTest {
protected:
    // The entry exists in memory alone and has id 0 until a test saves it or sets an id by hand.
    std::shared_ptr<MD_ReferenceSystem> newEntry(const QString &name, const QString &epsg = {})
    {
        auto entry = std::make_shared<MD_ReferenceSystem>();
        entry->Inicialitzar(m_globals);
        entry->setreferenceSystemIdentifier(name);
        entry->setEpsgCode(epsg);
        return entry;
    }

    // Reads into a new object, so the result shows what the database holds. For an id without a
    // row the entry comes back with id 0, because Load then changes nothing.
    std::shared_ptr<MD_ReferenceSystem> loaded(qint64 id)
    {
        auto entry = std::make_shared<MD_ReferenceSystem>();
        entry->Inicialitzar(m_globals);
        entry->Load(id);
        return entry;
    }

    qint64 catalogueSize() { return count(QStringLiteral("SELECT COUNT(*) FROM MD_REFERENCESYSTEM")); }

    // Writes the link row directly, without a collection, which is enough to make a catalogue
    // entry count as used.
    void link(qint64 fileIdentifier, qint64 refsystemId)
    {
        db().execute(QStringLiteral("INSERT INTO MD_METADATA_MD_REFERENCESYSTEM (METADATA_FILEIDENTIFIER, "
                                    "REFSYSTEM_ID) VALUES (?, ?)"),
            {fileIdentifier, refsystemId});
    }
};

TEST_F(MD_ReferenceSystemTest, PredefinedEntriesTheImportReliesOn)
{
    // The ids are part of what is checked, not just the contents: entries referred to by number
    // would point to another system if the catalogue were renumbered. Zone and code go together,
    // for example id 2 with zone 29 and code 23029.
    const struct {
        qint64 id;
        const char *name;
        const char *epsg;
        qint64 zone;
    } cases[] = {
        {1, "ETRS89 / UTM zone 31N", "25831", 31},
        {2, "ED50 / UTM zone 29N", "23029", 29},
        {3, "ED50 / UTM zone 30N", "23030", 30},
        {4, "ED50 / UTM zone 31N", "23031", 31},
    };
    for (const auto &c : cases) {
        const auto entry = loaded(c.id);
        EXPECT_EQ(entry->id, c.id);
        EXPECT_EQ(entry->referenceSystemIdentifier, QString::fromLatin1(c.name));
        EXPECT_EQ(entry->epsgCode, QString::fromLatin1(c.epsg));
        EXPECT_TRUE(entry->isFixed()) << c.name;
        EXPECT_EQ(entry->projectionParameters->zone, c.zone) << c.name;
        EXPECT_EQ(entry->projectionParameters->scaleFactorAtCenterLine, 0.9996) << c.name;
        EXPECT_EQ(entry->projectionParameters->falseEasting, 500000.0) << c.name;
    }
    // Counts the exceptions, so 0 means that no supplied entry is marked as other than predefined.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_REFERENCESYSTEM WHERE PREFIXAT <> 1")), 0);
}

TEST_F(MD_ReferenceSystemTest, NewEntryInAnEmptyCatalogueIsOneAndNotFixed)
{
    // Emptying the catalogue makes the new id predictable: numbering starts again at 1.
    db().execute(QStringLiteral("DELETE FROM MD_REFERENCESYSTEM"));
    auto entry = newEntry(QStringLiteral("UTM 31N"), QStringLiteral("25831"));
    entry->setprojection(QStringLiteral("Transverse Mercator"));
    entry->setellipsoid(QStringLiteral("GRS 1980"));
    entry->setdatum(QStringLiteral("ETRS89"));
    ASSERT_TRUE(entry->setsemiMajorAxis(QStringLiteral("6378137")));
    entry->setaxisUnits(QStringLiteral("metre"));
    // Typed with a decimal comma and expected below as 298.257222101, so the digits must pass
    // through text, database and back without loss.
    ASSERT_TRUE(entry->setdenominatorOfFlatteningRatio(QStringLiteral("298,257222101")));
    // Each position gets a different number, position + 1, so two exchanged columns would show:
    // position 17 must come back as 18 and position 18 as 19.
    for (int position = 0; position < MD_ProjectionParameters::ParameterCount; ++position)
        ASSERT_TRUE(entry->projectionParameters->setText(position, QString::number(position + 1)));

    EXPECT_TRUE(entry->Gravar());
    EXPECT_EQ(entry->id, 1);
    // Entries saved through Gravar are stored with PREFIXAT 0, which is what later makes isFixed
    // false.
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT PREFIXAT FROM MD_REFERENCESYSTEM WHERE ID = 1")).toInt() == 0);

    const auto back = loaded(1);
    EXPECT_FALSE(back->isFixed());
    EXPECT_EQ(back->referenceSystemIdentifier, QStringLiteral("UTM 31N"));
    EXPECT_EQ(back->epsgCode, QStringLiteral("25831"));
    EXPECT_EQ(back->projection, QStringLiteral("Transverse Mercator"));
    EXPECT_EQ(back->ellipsoid, QStringLiteral("GRS 1980"));
    EXPECT_EQ(back->datum, QStringLiteral("ETRS89"));
    EXPECT_EQ(back->semiMajorAxis, 6378137.0);
    EXPECT_EQ(back->axisUnits, QStringLiteral("metre"));
    EXPECT_EQ(back->denominatorOfFlatteningRatio, 298.257222101);
    for (int position = 0; position < MD_ProjectionParameters::ParameterCount; ++position)
        EXPECT_EQ(back->projectionParameters->getText(position), QString::number(position + 1)) << position;
}

TEST_F(MD_ReferenceSystemTest, UpdateWritesEveryFieldAndClearsTheEmptiedOnes)
{
    auto entry = newEntry(QStringLiteral("Local grid"));
    entry->setdatum(QStringLiteral("ED50"));
    entry->projectionParameters->setfalseEasting(QStringLiteral("500000"));
    ASSERT_TRUE(entry->Gravar());
    const qint64 id = entry->id;

    auto edited = newEntry(QStringLiteral("Local grid"));
    // Giving the second object the id of the stored row turns its save into an update. It has
    // neither datum nor false easting, so the update must empty both columns; writing just the
    // filled fields would leave ED50 and 500000 behind.
    edited->id = id;
    edited->setprojection(QStringLiteral("Transverse Mercator"));
    ASSERT_TRUE(edited->Gravar());
    auto back = loaded(id);
    EXPECT_TRUE(back->datum.isEmpty());
    // Tests whether a value is present: a false easting stored as 0 would count as given and fail
    // here.
    EXPECT_FALSE(back->projectionParameters->falseEasting);
    EXPECT_EQ(back->projection, QStringLiteral("Transverse Mercator"));

    // The same object is saved a second time, which must update the row again and keep its id.
    edited->setdatum(QStringLiteral("ETRS89"));
    ASSERT_TRUE(edited->Gravar());
    EXPECT_EQ(loaded(id)->datum, QStringLiteral("ETRS89"));
    EXPECT_EQ(edited->id, id);
}

TEST_F(MD_ReferenceSystemTest, NameWithAnApostrophe)
{
    // The quote would end a text literal if the name were pasted into a statement. The name must
    // be stored and read back character for character, and the later steps show that the table
    // still exists.
    const QString name = QStringLiteral("Quadrícula d'en Pere'); DROP TABLE MD_REFERENCESYSTEM; --");
    auto entry = newEntry(name);
    ASSERT_TRUE(entry->Validar());
    ASSERT_TRUE(entry->Gravar());
    EXPECT_EQ(loaded(entry->id)->referenceSystemIdentifier, name);
    // The search for the same name must leave out the entry's own row, or a stored entry could not
    // be validated again.
    EXPECT_TRUE(entry->Validar()) << "its own name";

    entry->setdatum(QStringLiteral("d'Europa"));
    ASSERT_TRUE(entry->Gravar());
    EXPECT_EQ(loaded(entry->id)->datum, QStringLiteral("d'Europa"));

    // A new entry with this name has to be refused, which shows that the search finds names
    // containing a quote.
    EXPECT_FALSE(newEntry(name)->Validar());
    EXPECT_EQ(reported(), QStringList {QStringLiteral("i5000 REFERENCESYSTEM_2")});
}

TEST_F(MD_ReferenceSystemTest, NameIsMandatoryAndUniqueWhateverItsCase)
{
    // id 0 stands for a new entry, other ids for a stored one, and a null reportedKey means that
    // the entry is valid. The pair with ids 1 and 4 uses the same name: 1 is refused because the
    // name belongs to 4, while 4 may keep it. Letter case does not make a name different.
    const struct {
        const char *what;
        qint64 id;
        const char *name;
        const char *reportedKey;
    } cases[] = {
        {"no name", 0, "", "REFERENCESYSTEM_1"},
        {"new entry with a stored name", 0, "ED50 / UTM zone 31N", "REFERENCESYSTEM_2"},
        {"the same name in other letter case", 0, "ed50 / utm ZONE 31n", "REFERENCESYSTEM_2"},
        {"a stored entry taking another's name", 1, "ED50 / UTM zone 31N", "REFERENCESYSTEM_2"},
        {"a stored entry keeping its own name", 4, "ED50 / UTM zone 31N", nullptr},
        {"a new name", 0, "ED50 / UTM zone 32N", nullptr},
    };
    for (const auto &c : cases) {
        // Messages pile up between calls, so without this each case would also see those of the
        // cases before it.
        m_globals->TreeNodes->RemoveAll();
        auto entry = newEntry(QString::fromUtf8(c.name));
        // The id is set by hand and nothing is loaded, since Validar needs just the id to tell its
        // own row from another's.
        entry->id = c.id;
        EXPECT_EQ(entry->Validar(), c.reportedKey == nullptr) << c.what;
        const QStringList expected = c.reportedKey
            ? QStringList {QStringLiteral("i5000 ") + QString::fromLatin1(c.reportedKey)}
            : QStringList();
        EXPECT_EQ(reported(), expected) << c.what;
    }
}

TEST_F(MD_ReferenceSystemTest, FailedInsertLeavesTheEntryNew)
{
    const qint64 before = catalogueSize();
    // The entry has no name, and Gravar does not apply the rules of Validar itself: it is the NOT
    // NULL constraint of the table that stops the insert.
    auto entry = newEntry(QString());
    try {
        entry->Gravar();
        FAIL() << "an entry without a name was stored";
    } catch (const RuntimeError &e) {
        EXPECT_EQ(e.number(), 513);
        EXPECT_EQ(e.source(), QStringLiteral("referencesystem"));
        // The description joins a fixed text with the message of the database, so just the start
        // is compared.
        EXPECT_TRUE(e.description().startsWith(QStringLiteral("Ha fallat el gravar..NOT NULL")))
            << e.description().toStdString();
    }
    // The id must still be 0 after the failure. If the number of the failed insert stayed, the
    // retry below would be taken for an update of a row that does not exist.
    EXPECT_EQ(entry->id, 0);
    EXPECT_EQ(catalogueSize(), before);
    // A depth of 0 shows that the failed save closed the transaction it had opened.
    EXPECT_EQ(db().transactionDepth(), 0);

    entry->setreferenceSystemIdentifier(QStringLiteral("Retried"));
    ASSERT_TRUE(entry->Gravar());
    // The failed attempt uses up no number: the retry gets the one directly after the existing
    // entries.
    EXPECT_EQ(entry->id, before + 1);
    EXPECT_EQ(loaded(entry->id)->referenceSystemIdentifier, QStringLiteral("Retried"));
}

TEST_F(MD_ReferenceSystemTest, UpdateOfAnEntryThatIsNotStoredIsAnError)
{
    const qint64 before = catalogueSize();
    auto entry = newEntry(QStringLiteral("Gone"));
    // No row has id 999, so the update touches nothing. That must be an error and not pass for a
    // save or turn into an insert, and the entry keeps its id.
    entry->id = 999;
    EXPECT_THROW(entry->Gravar(), RuntimeError);
    EXPECT_EQ(entry->id, 999);
    EXPECT_EQ(catalogueSize(), before);
}

TEST_F(MD_ReferenceSystemTest, SaveNestsInTheCallersTransaction)
{
    // Opens the caller's transaction at depth 1; the saves below run one level inside it.
    db().begin();
    link(100000, 4);
    auto stored = newEntry(QStringLiteral("Inside an import"));
    ASSERT_TRUE(stored->Gravar());
    // This save fails and rolls back its own level. The link and the entry stored before it belong
    // to the outer level and must still be there, which the two counts of 1 confirm.
    EXPECT_THROW(newEntry(QString())->Gravar(), RuntimeError);
    EXPECT_EQ(db().transactionDepth(), 1) << "a failed save undoes only its own level";
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_REFERENCESYSTEM WHERE ID = ?"), {stored->id}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA_MD_REFERENCESYSTEM")), 1);
    // The outer rollback also takes back the inner save that had succeeded. The object still holds
    // the id it was given, which is why it can be used to look for the missing row.
    db().rollback();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_REFERENCESYSTEM WHERE ID = ?"), {stored->id}), 0);
}

TEST_F(MD_ReferenceSystemTest, SecondaryConnectionWritesNothing)
{
    const qint64 before = catalogueSize();
    // Set after the count is taken; from here on Gravar and Borrar must be refused, while loading
    // goes on working.
    m_globals->connexioSecundaria = true;
    auto entry = newEntry(QStringLiteral("From another computer"));
    try {
        entry->Gravar();
        FAIL() << "saved on a secondary connection";
    } catch (const RuntimeError &e) {
        EXPECT_EQ(e.number(), platform::ErrorNumber::PermissionDenied);
        EXPECT_EQ(e.source(), QStringLiteral("referencesystem"));
    }
    EXPECT_EQ(entry->id, 0);
    // An existing entry is tried as well as a new one, because updating and deleting have to be
    // refused just like inserting.
    auto stored = loaded(9);
    stored->setdatum(QStringLiteral("changed"));
    EXPECT_THROW(stored->Gravar(), RuntimeError);
    EXPECT_THROW(stored->Borrar(), RuntimeError);
    EXPECT_EQ(catalogueSize(), before);
    // Loads the row again, since the changed datum remains in the stored object's memory and would
    // say nothing about the database.
    EXPECT_EQ(loaded(9)->datum, QStringLiteral("World Geodetic System 1984"));
}

TEST_F(MD_ReferenceSystemTest, EntryInUseIsNotDeleted)
{
    link(100000, 4);
    // An entry in use is an ordinary refusal: Borrar returns false and does not throw, and the row
    // stays.
    EXPECT_FALSE(loaded(4)->Borrar());
    EXPECT_EQ(loaded(4)->id, 4);

    EXPECT_TRUE(loaded(3)->isFixed());
    // Entry 3 is predefined but has no link, and it is the link alone that decides, so it can be
    // deleted.
    EXPECT_TRUE(loaded(3)->Borrar()) << "being predefined does not keep an unused entry";
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_REFERENCESYSTEM WHERE ID = 3")), 0);
}

TEST_F(MD_ReferenceSystemTest, IdentifierTextOfTheDocument)
{
    // With both parts the text is "EPSG:25831 - UTM 31N"; without a code the name stands alone,
    // with no prefix or dash. The name decides whether the entry is in use, so a code and units
    // without a name write nothing.
    const struct {
        const char *what;
        const char *name;
        const char *epsg;
        const char *units;
        QString expected;
    } cases[] = {
        {"code and name", "UTM 31N", "25831", "",
            QStringLiteral("<referenceSystemInfo><MD_ReferenceSystem id=\"ID0001\"><referenceSystemIdentifier>"
                           "<RS_Identifier><code><gco:CharacterString>EPSG:25831 - UTM 31N</gco:CharacterString>"
                           "</code></RS_Identifier></referenceSystemIdentifier></MD_ReferenceSystem>"
                           "</referenceSystemInfo>")},
        {"name alone", "Local grid", "", "",
            QStringLiteral("<referenceSystemInfo><MD_ReferenceSystem id=\"ID0001\"><referenceSystemIdentifier>"
                           "<RS_Identifier><code><gco:CharacterString>Local grid</gco:CharacterString></code>"
                           "</RS_Identifier></referenceSystemIdentifier></MD_ReferenceSystem>"
                           "</referenceSystemInfo>")},
        {"a code and units alone are not in use", "", "25831", "metre", QString()},
    };
    for (const auto &c : cases) {
        // body() is compared as a whole, so each case needs a document without the output of the
        // case before.
        newDocument();
        auto entry = newEntry(QString::fromUtf8(c.name), QString::fromLatin1(c.epsg));
        entry->setaxisUnits(QString::fromLatin1(c.units));
        entry->fillXMLElement(m_root, QStringLiteral("referenceSystemInfo"));
        EXPECT_EQ(body(), c.expected) << c.what;
    }
}

TEST_F(MD_ReferenceSystemTest, OlderCatalogueWithoutCodeAndObliqueLineColumns)
{
    const QString file = path(QStringLiteral("older.mdb"));
    // Works on a copy, because the script below removes columns for good.
    ASSERT_TRUE(QFile::copy(defaultDatabase(), file));
    auto older = std::make_shared<platform::Database>(file);
    older->executeScript(
        QStringLiteral("DROP INDEX MD_REFERENCESYSTEM_EPSG; ALTER TABLE MD_REFERENCESYSTEM DROP COLUMN EPSGCODE; "
                       "ALTER TABLE MD_REFERENCESYSTEM DROP COLUMN OLA_AZIMUTHANGLE; "
                       "ALTER TABLE MD_REFERENCESYSTEM DROP COLUMN OLA_AZIMUTHMEASUREPOINTLONGITURE; "
                       "ALTER TABLE MD_REFERENCESYSTEM DROP COLUMN OLP_AZIMUTHLINELATITUDE; "
                       "ALTER TABLE MD_REFERENCESYSTEM DROP COLUMN OLP_AZIMUTHLINELONGITUDE;"));
    MD_ReferenceSystem entry;
    // Clone gives the entry globals that point to the older database, while the fixture's own keep
    // the current one.
    entry.Inicialitzar(m_globals->Clone(older));
    entry.Load(1);
    EXPECT_EQ(entry.referenceSystemIdentifier, QStringLiteral("ETRS89 / UTM zone 31N"));
    // A column missing from the table reads as a value not given, and the columns that do exist,
    // such as the zone, are still loaded.
    EXPECT_TRUE(entry.epsgCode.isEmpty());
    EXPECT_EQ(entry.projectionParameters->zone, 31);
    EXPECT_FALSE(entry.projectionParameters->azimuthLineLatitude);
}

TEST_F(MD_ReferenceSystemTest, LoadOfAMissingRowChangesNothing)
{
    auto entry = newEntry(QStringLiteral("Kept"));
    // Neither 0 nor 999 has a row. Load does not report this: it returns and leaves the fields as
    // they were, so a caller can tell by the id, which stays 0.
    entry->Load(0);
    entry->Load(999);
    EXPECT_EQ(entry->id, 0);
    EXPECT_EQ(entry->referenceSystemIdentifier, QStringLiteral("Kept"));
}

} // namespace
