/*
 * Tests a single sheet by itself: which messages its validation raises, how its columns and
 * translations are written, updated and read back, when it counts as worth storing, and what a
 * clone takes over. The tests start from one valid sheet and change only what they are about.
 * Stored results are checked with SQL or through a second object, so that values still in memory
 * cannot hide a column that was not written.
 */
#include "model/record/MD_Full.h"

#include "FullRecordFixture.h"

using namespace kelmo;

namespace {

class FullTest : public test::FullRecordTest {
protected:
    // Passes validation as it is, so a message in a test comes from the change that test made. The
    // dates, the edition and the text are left unset.
    FullPtr sheet() const
    {
        auto s = std::make_shared<MD_Full>();
        s->Inicialitzar(m_globals);
        s->titol = QStringLiteral("Full 1");
        s->identificadorFull = QStringLiteral("253");
        s->caixa->westBoundLongitude = 0.5;
        s->caixa->eastBoundLongitude = 1.5;
        s->caixa->southBoundLatitude = 40.0;
        s->caixa->northBoundLatitude = 41.0;
        return s;
    }

    // Reads the messages and then clears them, so that the next case does not see those of the one
    // before.
    QStringList poppedUp() const
    {
        const QStringList texts = shownTexts();
        m_dialogs->clear();
        return texts;
    }

    qint64 translations() const
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM TEXTIDIOMES WHERE TAULA = 'MD_FULL'"));
    }
};

TEST_F(FullTest, ValidationShowsItsRulesAsPopUps)
{
    // Each case changes a valid sheet and lists two separate outcomes: the codes shown as pop-ups
    // and the messages reported for the extent.
    const struct {
        const char *name;
        std::function<void(MD_Full &)> change;
        QStringList shown;
        QStringList reported;
    } cases[] = {
        {"complete", [](MD_Full &) {}, {}, {}},
        {"no title", [](MD_Full &s) { s.titol.clear(); }, {QStringLiteral("FULLS_1")}, {}},
        {"no sheet identifier", [](MD_Full &s) { s.identificadorFull.clear(); }, {QStringLiteral("FULLS_2")}, {}},
        {"no box",
            [](MD_Full &s) {
                // With all four bounds missing there is a pop-up but no report, whereas a box
                // lacking just one bound gives both.
                for (std::optional<double> *bound : {&s.caixa->westBoundLongitude, &s.caixa->eastBoundLongitude,
                         &s.caixa->southBoundLatitude, &s.caixa->northBoundLatitude})
                    bound->reset();
            },
            {QStringLiteral("FULLS_3")}, {}},
        {"no east bound", [](MD_Full &s) { s.caixa->eastBoundLongitude.reset(); }, {QStringLiteral("FULLS_3")},
            {QStringLiteral("i2501 EXTENT_1")}},
        {"west beyond 180 degrees, east of it", [](MD_Full &s) { s.caixa->westBoundLongitude = 181.0; },
            {QStringLiteral("FULLS_3")}, {QStringLiteral("i2501 EXTENT_1")}},
        {"across the 180 degree meridian",
            [](MD_Full &s) {
                // West may be greater than east when the box crosses the meridian; this one is 1
                // degree wide. A west bound of 181 is refused for being out of range, not for
                // lying east of the other bound.
                s.caixa->westBoundLongitude = 179.5;
                s.caixa->eastBoundLongitude = -179.5;
            },
            {}, {}},
        {"an east bound of 0 is a value",
            [](MD_Full &s) {
                // Zero must not be taken for a missing bound, which is why the bounds are
                // optionals and not plain numbers.
                s.caixa->westBoundLongitude = -1.0;
                s.caixa->eastBoundLongitude = 0.0;
            },
            {}, {}},
    };
    for (const auto &c : cases) {
        const FullPtr s = sheet();
        c.change(*s);
        // In this table a sheet is valid exactly when no pop-up is expected; the cases with a
        // reported message have a pop-up as well.
        EXPECT_EQ(s->Validar(), c.shown.isEmpty()) << c.name;
        EXPECT_EQ(poppedUp(), c.shown) << c.name;
        EXPECT_EQ(reported(), c.reported) << c.name;
    }
}

TEST_F(FullTest, InsertAndUpdateStoreEveryColumnAsGiven)
{
    const FullPtr s = sheet();
    // The apostrophes would break the statement if the title were pasted into it unescaped.
    s->titol = QStringLiteral("Full d'en 'Pep'");
    s->caixa->westBoundLongitude = 0.0;
    s->dataDeVol = QDate(2005, 3, 25);
    test::FullRecordBuilder::text(s->descripcio, QStringLiteral("Font"));
    const qint64 id = s->sqlINSERT(7);
    ASSERT_GT(id, 0);
    EXPECT_EQ(s->id, id);
    // The zero bound must be stored as 0 and not as NULL, while the unset date and edition must be
    // NULL. The description column holds the Catalan text.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_FULL WHERE ID = ? AND METADATA_FILEIDENTIFIER = 7 AND "
                                   "TITOL = ? AND WESTBOUNDLONGITUDE = 0 AND DATADEVOL = '2005-03-25' AND "
                                   "DATAEDICIO IS NULL AND EDICIO IS NULL AND DESCRIPCIO = 'Font'"),
                  {id, QStringLiteral("Full d'en 'Pep'")}),
        1);
    EXPECT_EQ(translations(), 2);

    s->titol = QStringLiteral("L'altre 'full'");
    // An emptied date or bound has to overwrite the stored value with NULL; skipping it in the
    // update would leave the old one in place.
    s->dataDeVol = QDate();
    s->caixa->northBoundLatitude.reset();
    s->edicio = QStringLiteral("2a");
    s->descripcio->setTXT(QStringLiteral("Fuente nueva"), QStringLiteral("es"));
    // Emptying a translation removes its row, which takes the count from 2 to 1 further down.
    s->descripcio->setTXT(QString(), QStringLiteral("en"));
    s->sqlUPDATE();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_FULL WHERE ID = ? AND METADATA_FILEIDENTIFIER = 7 AND "
                                   "TITOL = ? AND DATADEVOL IS NULL AND NORTHBOUNDLATITUDE IS NULL AND EDICIO = '2a' "
                                   "AND WESTBOUNDLONGITUDE = 0"),
                  {id, QStringLiteral("L'altre 'full'")}),
        1);
    // A separate object is loaded, so these values come from the database and not from the sheet
    // just updated.
    MD_Full loaded;
    loaded.Inicialitzar(m_globals);
    loaded.Load(id);
    EXPECT_EQ(loaded.titol, QStringLiteral("L'altre 'full'"));
    // An empty optional never equals 0.0, so this also proves that the bound is present.
    EXPECT_EQ(loaded.caixa->westBoundLongitude, 0.0);
    EXPECT_FALSE(loaded.caixa->northBoundLatitude);
    EXPECT_EQ(loaded.descripcio->campIdiomatic.Item(QStringLiteral("es"))->str, QStringLiteral("Fuente nueva"));
    EXPECT_EQ(loaded.descripcio->campIdiomatic.Item(QStringLiteral("en"))->str, QString());
    EXPECT_EQ(translations(), 1);

    s->sqlDELETE();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_FULL")), 0);
    EXPECT_EQ(translations(), 0);
}

TEST_F(FullTest, ASheetWithOnlyDatesAndABoxIsNotStored)
{
    const FullPtr s = sheet();
    // Without title and identifier the sheet is not in use, whatever else it holds. The insert
    // then answers -1, writes no row and leaves the id at 0.
    s->titol.clear();
    s->identificadorFull.clear();
    s->dataEdicio = QDate(2001, 1, 1);
    EXPECT_FALSE(s->inUse());
    EXPECT_EQ(s->sqlINSERT(7), -1);
    EXPECT_EQ(s->id, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_FULL")), 0);
}

TEST_F(FullTest, ACloneSharesNothingAndIsNotStored)
{
    const FullPtr s = sheet();
    // The id is set only in memory, to show that the clone does not take it over. The isModified
    // mark, by contrast, is copied.
    s->id = 12;
    s->isModified = true;
    test::FullRecordBuilder::text(s->descripcio, QStringLiteral("Font"));
    const FullPtr copy = s->Clone();
    EXPECT_EQ(copy->id, 0);
    EXPECT_TRUE(copy->isModified);
    EXPECT_EQ(copy->globals, s->globals);
    // The box and the texts are changed in the copy only. If the clone had copied just the
    // pointers, the original's east bound would no longer be 1.5.
    copy->caixa->eastBoundLongitude = 9.0;
    copy->descripcio->setTXT(QStringLiteral("Altra"), QStringLiteral("en"));
    EXPECT_EQ(s->caixa->eastBoundLongitude, 1.5);
    EXPECT_EQ(s->descripcio->campIdiomatic.Item(QStringLiteral("en"))->str, QStringLiteral("Font [en]"));
    EXPECT_EQ(copy->descripcio->getTXT(), QStringLiteral("Font"));
}

} // namespace
