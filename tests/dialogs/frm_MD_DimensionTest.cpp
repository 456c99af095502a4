/*
 * Opens the dimension dialog on a collection of dimensions, types texts as a user could paste them
 * and checks what is stored after leaving by OK, bSortir, Esc or the close box. Texts are first
 * read as numbers and then tested against the rules, and a failure at either stage must leave the
 * dimension and the collection as they were. The fixture switches the default locale to a decimal
 * comma and puts it back afterwards, and a last test repeats the reading of a resolution in two
 * locales.
 */
#include "dialogs/frm_MD_Dimension.h"

#include "CitationFixture.h"
#include "core/LanguageTexts.h"

#include <QLineEdit>

using namespace kelmo;
using namespace kelmo::test;

namespace {

QString frmMDDimensionTestText(const char *key)
{
    return textosIdioma().Item(QString::fromLatin1(key));
}

enum class DimensionLeave { Ok, Sortir, Esc, CloseBox };

// Plain texts, not numbers, so that cases can type things that do not read as a number, such as
// "1a".
struct Typed {
    QString name, size, resolution, unit;
};

// The values in the dimension after the dialog. No resolution is nullopt, which is different from
// a resolution of 0.
struct Stored {
    QString name; // Catalan name; empty: not set
    qint32 size;
    std::optional<double> resolution;
    QString unit;
};

// One run of the dialog: closes is whether the way out succeeds at once, added is the growth of
// the collection, and popupKeys are the expected popups in order.
struct DimensionCase {
    const char *name;
    bool adding;
    Typed typed;
    DimensionLeave leave;
    bool closes;
    int added;
    Stored stored; // the dimension added, else the one given, afterwards
    QStringList popupKeys;
};

// Must match givenDimension, which takes the name by id 2 from the code list; the name here is
// that entry's Catalan one.
const Stored kFrmMDDimensionTestGiven {"Columna", 400, 2.5, "m"};

class DimensionTest : public CitationDialogTest, public ::testing::WithParamInterface<DimensionCase> {
protected:
    // Numbers are shown in a locale whose decimal sign is ",".
    void SetUp() override
    {
        CitationDialogTest::SetUp();
        // The default locale belongs to the whole process, so without the reset in TearDown the
        // comma would carry over into the tests that run next.
        QLocale::setDefault(QLocale(QStringLiteral("ca_ES")));
        m_dimensions = std::make_shared<MD_DimensionCollection>();
        m_dimensions->Inicialitzar(m_globals);
    }
    void TearDown() override
    {
        QLocale::setDefault(m_locale);
        CitationDialogTest::TearDown();
    }

    std::shared_ptr<MD_Dimension> givenDimension()
    {
        auto dimension = std::make_shared<MD_Dimension>();
        m_dimensions->Add(dimension);
        dimension->dimensionName = m_globals->dimensionNameTypeCode->getbyId(2);
        dimension->dimensionSize = kFrmMDDimensionTestGiven.size;
        dimension->resolution = kFrmMDDimensionTestGiven.resolution;
        dimension->resolutionUom = kFrmMDDimensionTestGiven.unit;
        return dimension;
    }

    QLineEdit *line(QWidget *dialog, const char *name) const
    {
        return child<QLineEdit>(dialog, QString::fromLatin1(name));
    }

    // An id of -1 means that no name was chosen and compares as an empty one. The resolutions in
    // the cases, such as 2.5 and 0.25, are exact in binary, so plain equality is enough.
    static void expectStored(const MD_Dimension &d, const Stored &expected)
    {
        EXPECT_EQ(d.dimensionName->id != -1 ? d.dimensionName->name_ca : QString(), expected.name);
        EXPECT_EQ(d.dimensionSize, expected.size);
        EXPECT_EQ(d.resolution, expected.resolution);
        EXPECT_EQ(d.resolutionUom, expected.unit);
    }

    std::shared_ptr<MD_DimensionCollection> m_dimensions;
    // A default-built QLocale takes the default in force at that moment. The member is built with
    // the fixture, before SetUp changes the default, and so holds the locale to restore.
    const QLocale m_locale;
};

TEST_P(DimensionTest, WritesOnlyADimensionWhoseEveryValueReadsAndPasses)
{
    const DimensionCase &c = GetParam();
    // Null makes the dialog add a new dimension; otherwise it changes the given one in place.
    const std::shared_ptr<MD_Dimension> given = c.adding ? nullptr : givenDimension();
    const int before = m_dimensions->Count();

    frm_MD_Dimension dialog;
    dialog.Form_Inicialitza(m_dimensions, given);
    dialog.show();
    const Typed shown {combo(&dialog, "combo_DimensionName")->currentText(), line(&dialog, "txtDimensionSize")->text(),
        line(&dialog, "txt_Resolution")->text(), line(&dialog, "txt_ResolutionUom")->text()};
    // The stored 2.5 has to appear as "2,5" under the Catalan locale; a new dimension starts with
    // four empty fields.
    const Typed expectedShown = c.adding ? Typed {} : Typed {"Columna", "400", "2,5", "m"};
    EXPECT_EQ(shown.name, expectedShown.name);
    EXPECT_EQ(shown.size, expectedShown.size);
    EXPECT_EQ(shown.resolution, expectedShown.resolution);
    EXPECT_EQ(shown.unit, expectedShown.unit);

    choose(&dialog, "combo_DimensionName", c.typed.name);
    // Set as pasted text would be: the key filters do not see it.
    line(&dialog, "txtDimensionSize")->setText(c.typed.size);
    line(&dialog, "txt_Resolution")->setText(c.typed.resolution);
    line(&dialog, "txt_ResolutionUom")->setText(c.typed.unit);
    // Leaving with values typed asks first; the user gives them up.
    m_dialogs->enqueue(platform::MessageAnswer::No);
    switch (c.leave) {
    case DimensionLeave::Ok:
        pressKey(line(&dialog, "txt_ResolutionUom"), Qt::Key_Return);
        break;
    case DimensionLeave::Sortir:
        click(&dialog, "bSortir");
        break;
    case DimensionLeave::Esc:
        pressKey(line(&dialog, "txtDimensionSize"), Qt::Key_Escape);
        break;
    case DimensionLeave::CloseBox:
        dialog.close();
        break;
    }
    EXPECT_EQ(!dialog.isVisible(), c.closes);
    // Each broken rule with the validation icon, then the refusal with the information icon.
    QStringList expectedPopups;
    QList<int> expectedIcons;
    // For the keys SPATIALREPRESENTATION_5 and MB109 the expected icons are 4 and 1: the rule
    // first, then the refusal.
    for (const QString &key : c.popupKeys) {
        expectedPopups << frmMDDimensionTestText(key.toLatin1().constData());
        expectedIcons << (key.startsWith(QLatin1String("MB")) ? 1 : 4);
    }
    EXPECT_EQ(popups(), expectedPopups);
    EXPECT_EQ(popupIcons(), expectedIcons);
    // The refused dialog is still open and is given up here, so the check below also covers
    // abandoning the edit.
    if (!c.closes) {
        m_dialogs->enqueue(platform::MessageAnswer::No);
        click(&dialog, "bSortir");
    }
    ASSERT_EQ(m_dimensions->Count(), before + c.added);
    // Items count from 1, so the added dimension is the one at Count(). Where nothing was given or
    // added this is null and the comparison is skipped.
    const std::shared_ptr<MD_Dimension> stored = c.added ? m_dimensions->Item(m_dimensions->Count()) : given;
    if (stored)
        expectStored(*stored, c.stored);
}

// Every field differs from the given dimension, and "0,25" must be read as 0.25.
const Typed kFrmMDDimensionTestTyped {"Fila", "300", "0,25", "m"};
const Stored kTypedStored {"Fila", 300, 0.25, "m"};
// MB109 with no rule before it: the resolution could not be read, so the rules were not reached.
const QStringList kInvalid {"MB109"};

// "1a" brings MB108 alone although the name is missing too, because reading comes before the
// rules. 3000000000 is refused in the same way, being above 2147483647, the largest qint32. An
// empty size is left to the rules, as 0 is. Halves go to the even neighbour: "2,5" gives 2 and
// "3.5" gives 4.
INSTANTIATE_TEST_SUITE_P(Cases, DimensionTest,
    ::testing::Values(DimensionCase {"AddingNothingBreaksBothRules", true, {}, DimensionLeave::Ok, false, 0, {},
                          {"SPATIALREPRESENTATION_3", "SPATIALREPRESENTATION_4", "MB109"}},
        DimensionCase {"AddingAFullDimension", true, kFrmMDDimensionTestTyped, DimensionLeave::Ok, true, 1, kTypedStored, {}},
        DimensionCase {"NoResolutionNeedsNoUnit", true, {"Fila", "10", "", ""}, DimensionLeave::Ok, true, 1,
            {"Fila", 10, std::nullopt, ""}, {}},
        DimensionCase {"AResolutionNeedsItsUnit", true, {"Fila", "10", "0,5", ""}, DimensionLeave::Ok, false, 0, {},
            {"SPATIALREPRESENTATION_5", "MB109"}},
        DimensionCase {
            "ASizeThatIsNotANumberIsRefusedAlone", true, {"", "1a", "", ""}, DimensionLeave::Ok, false, 0, {}, {"MB108"}},
        DimensionCase {"ASizeBeyondTheRangeIsRefused", false, {"Fila", "3000000000", "1", "m"}, DimensionLeave::Ok, false, 0,
            kFrmMDDimensionTestGiven, {"MB108"}},
        DimensionCase {"AResolutionThatIsNotANumberIsRefusedBeforeAnyChange", false, {"Fila", "10", "2.5.1", "m"},
            DimensionLeave::Ok, false, 0, kFrmMDDimensionTestGiven, kInvalid},
        DimensionCase {"AHalfSizeGoesToTheEvenNeighbour", true, {"Fila", "2,5", "", ""}, DimensionLeave::Ok, true, 1,
            {"Fila", 2, std::nullopt, ""}, {}},
        DimensionCase {"AnotherHalfSizeGoesUp", true, {"Fila", "3.5", "", ""}, DimensionLeave::Ok, true, 1,
            {"Fila", 4, std::nullopt, ""}, {}},
        DimensionCase {"ChangingInPlace", false, kFrmMDDimensionTestTyped, DimensionLeave::Ok, true, 0, kTypedStored, {}},
        DimensionCase {"ARefusedChangeLeavesTheDimensionAsItWas", false, {"", "0", "9", "km"}, DimensionLeave::Ok, false, 0,
            kFrmMDDimensionTestGiven, {"SPATIALREPRESENTATION_3", "SPATIALREPRESENTATION_4", "MB109"}},
        DimensionCase {"SortirChangesNothing", false, kFrmMDDimensionTestTyped, DimensionLeave::Sortir, true, 0, kFrmMDDimensionTestGiven, {}},
        DimensionCase {"EscChangesNothing", false, kFrmMDDimensionTestTyped, DimensionLeave::Esc, true, 0, kFrmMDDimensionTestGiven, {}},
        DimensionCase {"TheCloseBoxChangesNothing", false, kFrmMDDimensionTestTyped, DimensionLeave::CloseBox, true, 0, kFrmMDDimensionTestGiven, {}},
        DimensionCase {"EscWhileAddingAddsNothing", true, kFrmMDDimensionTestTyped, DimensionLeave::Esc, true, 0, {}, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// Either decimal sign reads as the same number whatever the user's locale, and the dimension
// shows it back with the locale's sign.
TEST_F(DimensionTest, AResolutionReadsTheSameWithEitherDecimalSignInEveryLocale)
{
    for (const char *localeName : {"ca_ES", "en_US"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(localeName)));
        // Point, comma, and a comma with extra zeros at both ends; all three must give 0.5.
        for (const char *typed : {"0.50", "0,5", "00,500"}) {
            SCOPED_TRACE(std::string(localeName) + " " + typed);
            // Starts at 2.5, so finding 0.5 afterwards proves that the typed text was read and
            // written.
            const std::shared_ptr<MD_Dimension> dimension = givenDimension();
            frm_MD_Dimension dialog;
            dialog.Form_Inicialitza(m_dimensions, dimension);
            line(&dialog, "txt_Resolution")->setText(QString::fromLatin1(typed));
            click(&dialog, "bGravar");
            EXPECT_EQ(dimension->resolution, 0.5);
            // A second dialog on the same dimension shows the stored number, not the text typed.
            // It is read without being shown, so Form_Inicialitza has to fill the fields itself.
            frm_MD_Dimension again;
            again.Form_Inicialitza(m_dimensions, dimension);
            // "0,5" in ca_ES and "0.5" in en_US, whichever sign was typed.
            EXPECT_EQ(
                line(&again, "txt_Resolution")->text(), QLocale().toString(0.5, 'g', QLocale::FloatingPointShortest));
        }
    }
}

} // namespace
