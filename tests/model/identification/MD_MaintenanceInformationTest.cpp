/*
 * Tests maintenance records: validation, text setters, storage as a list, XML output and the
 * recognition of durations. A record comes into use through a frequency, a date or a free-text
 * frequency, and must then have a frequency from the code list. The list stores records in use
 * under the key of their owner and links them in a separate table. In the XML a free-text
 * frequency takes one of two paths, decided by whether it reads as an ISO duration. The setter and
 * duration tests need no database and run without the fixture.
 */
#include "IdentificationFixture.h"
#include "model/identification/MD_MaintenanceInformationC.h"

using namespace kelmo;

namespace {

class MaintenanceTest : public test::IdentificationTest {
protected:
    // A frequency of -1 keeps the record at none chosen, and the defaults leave the date and the
    // free text empty, so record(-1) is a record with nothing given.
    MaintenanceInformationPtr record(int frequency, QDate next = {}, const char *userDefined = "") const
    {
        auto m = make<MD_MaintenanceInformation>();
        if (frequency != -1)
            m->maintenanceAndUpdateFrequency = m_globals->maintenanceFrequencyCode->getbyId(frequency);
        m->dateOfNextUpdate = next;
        m->userDefinedMaintenanceFrequency = QString::fromUtf8(userDefined);
        return m;
    }
};

TEST_F(MaintenanceTest, ARecordInUseNeedsAFrequencyOnTheFieldOfItsTab)
{
    // Text in another language alone does not bring the record into use, so the missing frequency
    // is not reported.
    auto noteInSpanishOnly = record(-1);
    noteInSpanishOnly->maintenanceNote->setTXT(QStringLiteral("Nota"), QStringLiteral("es"));
    const struct {
        const char *what;
        MaintenanceInformationPtr record;
        bool fails;
    } cases[] = {
        {"nothing given", record(-1), false},
        {"a note in another language only", noteInSpanishOnly, false},
        {"a frequency", record(8), false},
        {"only a date", record(-1, QDate(2024, 3, 5)), true},
        {"only a free-text frequency", record(-1, {}, "P1Y"), true},
    };
    for (const auto &c : cases) {
        // The flag changes only the field that the message points to: i2201 for false, i1201 for
        // true. Nothing is cleared between the two calls, yet one message is expected each time,
        // so reported() has to give just those added since it was last asked.
        EXPECT_EQ(c.record->Validar(false), !c.fails) << c.what;
        EXPECT_EQ(reported(), c.fails ? QStringList {"MAINTENANCEINFORMATION_1@i2201"} : QStringList()) << c.what;
        EXPECT_EQ(c.record->Validar(true), !c.fails) << c.what;
        EXPECT_EQ(reported(), c.fails ? QStringList {"MAINTENANCEINFORMATION_1@i1201"} : QStringList()) << c.what;
    }
}

TEST(MaintenanceSetters, TheDateTakesADateOrNothing)
{
    const struct {
        const char *text;
        bool accepted;
        QDate date; // after the call, starting from 1 January 2030
    } cases[] = {
        {"2024-03-05", true, QDate(2024, 3, 5)},
        {"", true, QDate()},
        {"abc", false, QDate(2030, 1, 1)},
        {"2024-02-30", false, QDate(2030, 1, 1)},
        {"2024-03-05abc", false, QDate(2030, 1, 1)},
    };
    for (const auto &c : cases) {
        MD_MaintenanceInformation m;
        // A known date to start from shows the difference between the outcomes: empty text clears
        // it, while refused text leaves it as it was. "2024-02-30" has the right shape but is no
        // day of the calendar, and trailing characters are refused too.
        m.dateOfNextUpdate = QDate(2030, 1, 1);
        EXPECT_EQ(m.setdateOfNextUpdate(QString::fromLatin1(c.text)), c.accepted) << c.text;
        EXPECT_EQ(m.dateOfNextUpdate, c.date) << c.text;
    }
    MD_MaintenanceInformation m;
    EXPECT_TRUE(m.setuserDefinedMaintenanceFrequency(QStringLiteral("P1Y")));
    EXPECT_FALSE(m.setmaintenanceNote(QStringLiteral("x")));
}

TEST_F(MaintenanceTest, RecordsRoundTripAndAreDeletedWithTheirNotes)
{
    auto list = make<MD_MaintenanceInformationC>();
    list->Add(record(-1));
    list->Add(record(-1, QDate(2024, 3, 5)));
    list->Add(record(8, {}, "Cada any"));
    list->Item(3)->maintenanceNote->setTXT(QStringLiteral("Revisió anual"));
    list->Item(3)->maintenanceNote->setTXT(QStringLiteral("Revisión anual"), QStringLiteral("es"));
    list->Gravar(7);
    // The first record is not in use, so it is passed over: it keeps id 0 and gets no link, which
    // leaves two links for three records.
    EXPECT_EQ(list->Item(1)->id, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_DAMD_MAINTENANCEINFORMATION WHERE DATAIDENT_ID = 7")), 2);
    // A record without a frequency is stored with -1, and its date as ISO text.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_MAINTENANCEINFORMATION WHERE ID = ? AND MAINTFREQC_ID = -1 "
                                   "AND DATEOFNEXTUPDATE = '2024-03-05'"),
                  {list->Item(2)->id}),
        1);

    auto loaded = make<MD_MaintenanceInformationC>();
    loaded->Load(7);
    ASSERT_EQ(loaded->Count(), 2);
    EXPECT_EQ(loaded->Item(1)->maintenanceAndUpdateFrequency->id, -1);
    EXPECT_EQ(loaded->Item(1)->dateOfNextUpdate, QDate(2024, 3, 5));
    // Stored as the third record but loaded as the second, since the empty one was never saved.
    const MaintenanceInformationPtr yearly = loaded->Item(2);
    // Compares the pointers: the loaded record refers to the entry of the shared code list, not to
    // a copy.
    EXPECT_EQ(yearly->maintenanceAndUpdateFrequency, m_globals->maintenanceFrequencyCode->getbyId(8));
    EXPECT_EQ(yearly->userDefinedMaintenanceFrequency, QStringLiteral("Cada any"));
    EXPECT_EQ(yearly->maintenanceNote->getTXT(), QStringLiteral("Revisió anual"));
    EXPECT_EQ(yearly->maintenanceNote->campIdiomatic.Item(QStringLiteral("es"))->str, QStringLiteral("Revisión anual"));

    // Set directly in the table, because Gravar writes -1 for no frequency.
    m_globals->conn->execute(
        QStringLiteral("UPDATE MD_MAINTENANCEINFORMATION SET MAINTFREQC_ID = NULL WHERE ID = ?"), {yearly->id});
    auto nullFrequency = make<MD_MaintenanceInformation>();
    nullFrequency->Load(yearly->id);
    // Stops the test here if the pointer is null, as the next check goes through it.
    ASSERT_TRUE(nullFrequency->maintenanceAndUpdateFrequency);
    EXPECT_EQ(nullFrequency->maintenanceAndUpdateFrequency->id, -1) << "a NULL frequency loads as none chosen";

    // The list is new and empty, so Borrar has to find the records by the owner's key in the
    // database and not among its members. The notes in TEXTIDIOMES must go with them.
    make<MD_MaintenanceInformationC>()->Borrar(7);
    for (const char *table : {"MD_DAMD_MAINTENANCEINFORMATION", "MD_MAINTENANCEINFORMATION", "TEXTIDIOMES"})
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), 0) << table;
}

TEST_F(MaintenanceTest, ElementsInTheirOrderAndOneTagPerRecord)
{
    auto list = make<MD_MaintenanceInformationC>();
    list->Add(record(-1, QDate(2024, 3, 5)));
    list->Add(record(8, QDate(2025, 12, 31), "Cada any"));
    list->Item(2)->maintenanceNote->setTXT(QStringLiteral("Revisió"));
    // Nothing is given in this record, so four records yield three elements.
    list->Add(record(-1));
    // The spaces around the duration are trimmed before it is recognised and written as
    // TM_PeriodDuration. "Cada any" in the second record is no duration and becomes a second
    // maintenanceNote after the real one.
    list->Add(record(8, {}, " P1Y2M10DT2H30M "));
    list->fillXMLElement(m_root, QStringLiteral("resourceMaintenance"));
    // Used for both frequencies below: a single arg() call replaces each %1 in the text.
    const QString annually
        = QStringLiteral("<maintenanceAndUpdateFrequency><MD_MaintenanceFrequencyCode codeList=\"http://"
                         "www.isotc211.org/2005/resources/codelistRegistry?MD_MaintenanceFrequencyCode\" "
                         "codeListValue=\"annually\"/></maintenanceAndUpdateFrequency>");
    // A frequency of the user's own that is no duration is kept as a further note.
    EXPECT_EQ(body(),
        QStringLiteral(
            "<resourceMaintenance><MD_MaintenanceInformation><dateOfNextUpdate><gco:Date>2024-03-05</gco:Date>"
            "</dateOfNextUpdate></MD_MaintenanceInformation></resourceMaintenance>"
            "<resourceMaintenance><MD_MaintenanceInformation>%1"
            "<dateOfNextUpdate><gco:Date>2025-12-31</gco:Date></dateOfNextUpdate>"
            "<maintenanceNote><gco:CharacterString>Revisió</gco:CharacterString></maintenanceNote>"
            "<maintenanceNote><gco:CharacterString>Cada any</gco:CharacterString></maintenanceNote>"
            "</MD_MaintenanceInformation></resourceMaintenance>"
            "<resourceMaintenance><MD_MaintenanceInformation>%1<userDefinedMaintenanceFrequency>"
            "<gts:TM_PeriodDuration>P1Y2M10DT2H30M</gts:TM_PeriodDuration></userDefinedMaintenanceFrequency>"
            "</MD_MaintenanceInformation></resourceMaintenance>")
            .arg(annually));
}

TEST(MaintenanceFrequency, OnlyAnIsoDurationIsADuration)
{
    // A leading minus, surrounding spaces and a fraction of a second are accepted.
    for (const char *duration : {"P1Y", "P2M", "P10D", "PT12H", "PT1.5S", "P1Y2M3DT4H5M6S", "-P1D", " P1Y "})
        EXPECT_TRUE(MD_MaintenanceInformation::isDuration(QString::fromLatin1(duration))) << duration;
    // At least one part must follow P, and also T when it is there, so "PT" and "P1YT" fail.
    // Weeks, lower case and a fraction of a year are refused. The last text has a valid duration
    // on each line, which shows that the whole text has to match and not just one line of it.
    for (const char *other : {"", "P", "PT", "P1YT", "P2W", "1Y", "P1.5Y", "Cada any", "p1y", "P1Y\nP2Y"})
        EXPECT_FALSE(MD_MaintenanceInformation::isDuration(QString::fromLatin1(other))) << other;
}

} // namespace
