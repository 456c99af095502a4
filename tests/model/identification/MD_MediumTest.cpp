/*
 * Checks which fields make a medium count as given, and how a medium is parsed, cloned, stored,
 * loaded, written as XML and deleted. The tests build their objects through medium(), which hands
 * over the fixture's globals before anything else is called. Round trips save one object with
 * Gravar and load the returned id into a second one, so a field that was not stored can't be
 * hidden by a value still in memory. SQL counts then confirm what is in the tables.
 */
#include "model/identification/MD_Medium.h"

#include "DistributionFixture.h"

using namespace kelmo;

namespace {

class MediumTest : public test::DistributionTest {
protected:
    // Inicialitzar must run first: the tests dereference name and mediumFormat straight after this
    // call.
    MediumPtr medium() const
    {
        auto m = std::make_shared<MD_Medium>();
        m->Inicialitzar(m_globals);
        return m;
    }

    // A medium with every field given: DVD-ROM, 2.5 units, 3 volumes, tar and cpio, a note.
    MediumPtr fullMedium() const
    {
        const MediumPtr m = medium();
        m->name = m_globals->MediumNameCode->getbyId(3);
        m->density = 2.5;
        m->densityUnits = QStringLiteral("GB");
        m->volumes = qint16(3);
        // Code 2 goes in before code 1 so that list order differs from id order. A load that
        // sorted by id would return cpio before tar and fail the whole-medium test.
        m->mediumFormat->Add(m_globals->MediumFormatCode->getbyId(2));
        m->mediumFormat->Add(m_globals->MediumFormatCode->getbyId(1));
        m->mediumNote = QStringLiteral("Còpia de l'original");
        return m;
    }
};

TEST_F(MediumTest, EmptyMediumIsNeitherStoredNorWritten)
{
    const MediumPtr m = medium();
    EXPECT_FALSE(m->inUse());
    // Gravar returns -1 when there is nothing to store; the row count at the end confirms that no
    // empty row was left behind.
    EXPECT_EQ(m->Gravar(), -1);
    m->fillXMLElement(m_root, QStringLiteral("offLine"));
    EXPECT_EQ(body(), QString());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_MEDIUM")), 0);
}

TEST_F(MediumTest, WholeMediumIsStoredLoadedWrittenAndDeleted)
{
    const MediumPtr m = fullMedium();
    const qint64 id = m->Gravar();
    ASSERT_NE(id, -1);
    // One link row is expected for each of the two formats.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_MEDIUM_MD_MEDIUMFORMATCODE WHERE MEDIUM_ID = ?"), {id}), 2);

    const MediumPtr loaded = medium();
    loaded->Load(id);
    EXPECT_EQ(loaded->id, id);
    EXPECT_EQ(loaded->name->id, 3);
    EXPECT_EQ(loaded->density, 2.5);
    EXPECT_EQ(loaded->densityUnits, QStringLiteral("GB"));
    EXPECT_EQ(loaded->volumes, qint16(3));
    ASSERT_EQ(loaded->mediumFormat->Count(), 2);
    EXPECT_EQ(loaded->mediumFormat->Item(1)->name, QStringLiteral("tar"));
    EXPECT_EQ(loaded->mediumFormat->Item(2)->name, QStringLiteral("cpio"));
    // The accent and the apostrophe show that the text passes through the SQL unchanged; an
    // apostrophe pasted into a statement would end the literal early.
    EXPECT_EQ(loaded->mediumNote, QStringLiteral("Còpia de l'original"));

    loaded->fillXMLElement(m_root, QStringLiteral("offLine"));
    const QString formats
        = QStringLiteral("http://www.isotc211.org/2005/resources/codelistRegistry?MD_MediumFormatCode");
    // The whole string is compared, so the order of the elements matters as well as their values.
    // Both %1 markers are filled by the single arg call, because QString replaces every occurrence
    // of the lowest marker.
    EXPECT_EQ(body(),
        QStringLiteral("<offLine><MD_Medium>"
                       "<name><MD_MediumNameCode codeList=\"http://www.isotc211.org/2005/resources/"
                       "codelistRegistry?MD_MediumNameCode\" codeListValue=\"dvdRom\"/></name>"
                       "<density><gco:Real>2.5</gco:Real></density>"
                       "<densityUnits><gco:CharacterString>GB</gco:CharacterString></densityUnits>"
                       "<volumes><gco:Integer>3</gco:Integer></volumes>"
                       "<mediumFormat><MD_MediumFormatCode codeList=\"%1\" codeListValue=\"tar\"/></mediumFormat>"
                       "<mediumFormat><MD_MediumFormatCode codeList=\"%1\" codeListValue=\"cpio\"/></mediumFormat>"
                       "<mediumNote><gco:CharacterString>Còpia de l'original</gco:CharacterString></mediumNote>"
                       "</MD_Medium></offLine>")
            .arg(formats));

    loaded->Borrar();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_MEDIUM")), 0);
    // Deleting the medium has to remove its format links too, or they would point at a row that is
    // gone.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_MEDIUM_MD_MEDIUMFORMATCODE")), 0);
}

TEST_F(MediumTest, VolumesAloneAreKept)
{
    const MediumPtr m = medium();
    ASSERT_TRUE(m->setvolumes(QStringLiteral("3")));
    EXPECT_TRUE(m->inUse());
    const MediumPtr loaded = medium();
    // The saved id goes straight into Load. Fields that were not given must come back as unset: id
    // -1 for the name and no value for the density, rather than 0.
    loaded->Load(m->Gravar());
    EXPECT_EQ(loaded->volumes, qint16(3));
    EXPECT_EQ(loaded->name->id, -1);
    EXPECT_FALSE(loaded->density.has_value());
}

TEST_F(MediumTest, SettersTakeAWholePositiveNumberOrNothing)
{
    // Each text goes through both setters. Density keeps the fraction while volumes rounds it, a
    // half going to the even neighbour: 2,5 gives 2 and 3.5 gives 4. 40000 is a valid density but
    // exceeds 32767, the largest qint16, so volumes refuses it.
    const struct {
        const char *text;
        bool densityAccepted;
        std::optional<double> density;
        bool volumesAccepted;
        std::optional<qint16> volumes;
    } cases[] = {
        {"2,5", true, 2.5, true, qint16(2)},
        {"3.5", true, 3.5, true, qint16(4)},
        {" 7 ", true, 7.0, true, qint16(7)},
        {"", true, std::nullopt, true, std::nullopt},
        {"0", false, 9.0, false, qint16(9)},
        {"-1", false, 9.0, false, qint16(9)},
        {"12abc", false, 9.0, false, qint16(9)},
        {"1.234,5", false, 9.0, false, qint16(9)},
        {"40000", true, 40000.0, false, qint16(9)},
    };
    for (const auto &c : cases) {
        const MediumPtr m = medium();
        // Starting from 9 tells the two outcomes apart: a refused text leaves 9, an empty text is
        // accepted and clears the value.
        m->density = 9.0;
        m->volumes = qint16(9);
        EXPECT_EQ(m->setdensity(QString::fromLatin1(c.text)), c.densityAccepted) << c.text;
        EXPECT_EQ(m->density, c.density) << c.text;
        EXPECT_EQ(m->setvolumes(QString::fromLatin1(c.text)), c.volumesAccepted) << c.text;
        EXPECT_EQ(m->volumes, c.volumes) << c.text;
    }
}

TEST_F(MediumTest, CloneSharesNothingThatChanges)
{
    const MediumPtr original = fullMedium();
    const MediumPtr copy = original->Clone();
    // The list is changed in place, the note is emptied and the name pointer is replaced, so a
    // list shared between the two objects would show up in the original's count.
    copy->mediumFormat->Remove(1);
    copy->mediumNote.clear();
    copy->name = std::make_shared<isoCodeListElement>();
    EXPECT_EQ(original->mediumFormat->Count(), 2);
    EXPECT_EQ(original->mediumNote, QStringLiteral("Còpia de l'original"));
    EXPECT_EQ(original->name->id, 3);
    EXPECT_EQ(copy->volumes, qint16(3));
    // Positions start at 1 and close up after a removal: with tar gone, cpio moves from 2 to 1.
    EXPECT_EQ(copy->mediumFormat->Item(1)->name, QStringLiteral("cpio"));
}

} // namespace
