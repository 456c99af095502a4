/*
 * Checks that the medium dialog works on its own copy: the object passed in through a
 * TravellerObject stays as it was, and the holder is filled again only by an accepted save. Each
 * parameterised run builds the same DVD medium, opens the dialog on it, edits the same widgets,
 * leaves in the way its case asks, then compares the original and the holder. Two plain tests
 * cover the decimal sign under two locales and the key filters of three number boxes. The default
 * QLocale is shared by the whole process, so the fixture changes it before a test and restores it
 * afterwards.
 */
#include "dialogs/frm_MD_Medium.h"

#include "CitationFixture.h"
#include "core/LanguageTexts.h"
#include "dialogs/frm_MD_Dimension.h"

#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>

using namespace kelmo;
using namespace kelmo::test;

namespace {

enum class MediumLeave { Ok, Sortir, Esc, CloseBox };

// One run: what is entered and how the dialog is left, then what must follow. density_saved is
// compared only where saved is true, so nullopt means "no density" in a saving case and is merely
// a filler in the others.
struct MediumCase {
    const char *name;
    QString nameRow; // Catalan name of the row chosen; empty: the empty row
    QString density;
    MediumLeave leave;
    bool saved;
    std::optional<double> density_saved;
    bool refused;
};

class MediumTest : public CitationDialogTest, public ::testing::WithParamInterface<MediumCase> {
protected:
    // Numbers are shown in a locale whose decimal sign is ",".
    void SetUp() override
    {
        CitationDialogTest::SetUp();
        QLocale::setDefault(QLocale(QStringLiteral("ca_ES")));
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp(), so the base class tears down under the locale it
        // was set up with.
        QLocale::setDefault(m_locale);
        CitationDialogTest::TearDown();
    }

    // A medium on a DVD with two formats, 6,25 of density, units, note and volumes.
    MediumPtr givenMedium() const
    {
        auto medium = std::make_shared<MD_Medium>();
        medium->Inicialitzar(m_globals);
        // An id other than 0 makes the copy visible: 7 goes in, and the saved medium must come out
        // with 0.
        medium->id = 7;
        medium->name = m_globals->MediumNameCode->getbyId(2);
        medium->mediumFormat->Add(m_globals->MediumFormatCode->getbyId(2));
        medium->mediumFormat->Add(m_globals->MediumFormatCode->getbyId(4));
        medium->density = 6.25;
        medium->densityUnits = QStringLiteral("bpi");
        medium->mediumNote = QStringLiteral("Dos discs");
        medium->volumes = 2;
        return medium;
    }

    QLineEdit *line(QWidget *dialog, const char *name) const
    {
        return child<QLineEdit>(dialog, QString::fromLatin1(name));
    }
    QListWidget *formats(QWidget *dialog) const
    {
        return child<QListWidget>(dialog, QStringLiteral("checkedList_MediumFormat"));
    }
    // Texts come in row order, whatever the order of ticking, so this cannot tell how the formats
    // are stored; idsOf() can.
    QStringList ticked(QWidget *dialog) const
    {
        QStringList texts;
        for (int row = 0; row < formats(dialog)->count(); ++row) {
            if (formats(dialog)->item(row)->checkState() == Qt::Checked)
                texts << formats(dialog)->item(row)->text();
        }
        return texts;
    }
    // Keeps the order of the list itself, which is what the check for {4, 1} after a save depends
    // on.
    static QList<qint64> idsOf(const isoCodeList &list)
    {
        QList<qint64> ids;
        for (const CodeElementPtr &e : list.items())
            ids << e->id;
        return ids;
    }

    // Initialised when the fixture is constructed, thus before SetUp() switches to ca_ES; a
    // default-constructed QLocale takes the default in force at that moment.
    const QLocale m_locale;
};

TEST_P(MediumTest, TheCallersMediumNeverChangesAndOnlyASaveFillsTheHolder)
{
    const MediumCase &c = GetParam();
    // A pointer of the test's own, because initialising the dialog empties the holder.
    const MediumPtr original = givenMedium();
    TravellerObject holder;
    holder.setObject(original);

    frm_MD_Medium dialog(nullptr, m_globals);
    ASSERT_TRUE(dialog.Form_Inicialitza(holder));
    dialog.show();
    // Empty from here on, so whatever is found in the holder at the end was put there by a save.
    EXPECT_FALSE(holder.isSomething());
    EXPECT_EQ(combo(&dialog, "cb_Name")->currentText(), QStringLiteral("DVD"));
    EXPECT_EQ(ticked(&dialog), QStringList({QStringLiteral("tar"), QStringLiteral("ISO 9660")}));
    EXPECT_EQ(line(&dialog, "txt_Density")->text(), QStringLiteral("6,25"));
    EXPECT_EQ(line(&dialog, "txt_Density_Units")->text(), QStringLiteral("bpi"));
    EXPECT_EQ(line(&dialog, "txt_Medium_Name")->text(), QStringLiteral("Dos discs"));

    choose(&dialog, "cb_Name", c.nameRow);
    // Untick tar, tick cpio.
    formats(&dialog)->item(1)->setCheckState(Qt::Unchecked);
    // Row 0 has id 1 and row 1 has id 2: the formats go from {2, 4} to 4 and the new 1.
    formats(&dialog)->item(0)->setCheckState(Qt::Checked);
    line(&dialog, "txt_Density")->setText(c.density);
    line(&dialog, "txt_Density_Units")->setText(QStringLiteral("cpi"));
    line(&dialog, "txt_Medium_Name")->setText(QStringLiteral("Un disc"));
    // Leaving asks about the changes; they are given up.
    if (c.leave != MediumLeave::Ok)
        m_dialogs->enqueue(platform::MessageAnswer::No);
    // Saving goes through Return in the density box here; the locale test below clicks bGravar
    // instead.
    switch (c.leave) {
    case MediumLeave::Ok:
        pressKey(line(&dialog, "txt_Density"), Qt::Key_Return);
        break;
    case MediumLeave::Sortir:
        click(&dialog, "bSortir");
        break;
    case MediumLeave::Esc:
        pressKey(line(&dialog, "txt_Density"), Qt::Key_Escape);
        break;
    case MediumLeave::CloseBox:
        dialog.close();
        break;
    }
    EXPECT_EQ(popups(), c.refused ? QStringList({textosIdioma().Item(QStringLiteral("MB110"))}) : QStringList());
    EXPECT_EQ(dialog.isVisible(), c.refused);
    // The question about changes is counted here and not in popups(): a refused density gives one
    // popup and no message, while the three ways of leaving without saving give one message and no
    // popup.
    EXPECT_EQ(m_dialogs->messages().size(), c.leave == MediumLeave::Ok ? 0 : 1);
    // The refused dialog is still open with its changes, so it is left by giving them up; the
    // checks below then apply to it as to the other cases.
    if (c.refused) {
        m_dialogs->enqueue(platform::MessageAnswer::No);
        click(&dialog, "bSortir");
        EXPECT_FALSE(dialog.isVisible());
    }

    // The medium handed in is as it was.
    EXPECT_EQ(original->name->id, 2);
    EXPECT_EQ(idsOf(*original->mediumFormat), QList<qint64>({2, 4}));
    EXPECT_EQ(original->density, 6.25);
    EXPECT_EQ(original->densityUnits, QStringLiteral("bpi"));
    EXPECT_EQ(original->mediumNote, QStringLiteral("Dos discs"));

    const MediumPtr saved = holder.getObject<MD_Medium>();
    // Ends the run on a mismatch, so a missing medium is never dereferenced below.
    ASSERT_EQ(bool(saved), c.saved);
    if (!saved)
        return;
    EXPECT_NE(saved, original);
    // The empty row does not save a null name but a code element with id -1.
    EXPECT_EQ(saved->name->id, c.nameRow.isEmpty() ? -1 : m_globals->MediumNameCode->getbyId(1)->id);
    // The format still ticked keeps its place; the one newly ticked follows it.
    EXPECT_EQ(idsOf(*saved->mediumFormat), QList<qint64>({4, 1}));
    EXPECT_EQ(saved->density, c.density_saved);
    EXPECT_EQ(saved->densityUnits, QStringLiteral("cpi"));
    EXPECT_EQ(saved->mediumNote, QStringLiteral("Un disc"));
    EXPECT_EQ(saved->volumes, std::optional<qint16>(2));
    EXPECT_EQ(saved->id, 0);
}

// The first value becomes the end of the test's name, so it must be unique and hold letters,
// digits or underscores only. "1.5" and "1,5" both give 1.5 under ca_ES, and "-2" is refused
// although the key filter lets a minus be typed.
INSTANTIATE_TEST_SUITE_P(Cases, MediumTest,
    ::testing::Values(MediumCase {"Saving", "CD-ROM", "1.5", MediumLeave::Ok, true, 1.5, false},
        MediumCase {"TheEmptyNameRowSavesAnUnsetName", "", "1,5", MediumLeave::Ok, true, 1.5, false},
        MediumCase {"AnEmptyDensityIsNotGiven", "CD-ROM", "", MediumLeave::Ok, true, std::nullopt, false},
        MediumCase {"ADensityThatIsNotANumberIsRefused", "CD-ROM", "1,5x", MediumLeave::Ok, false, std::nullopt, true},
        MediumCase {"ANegativeDensityIsRefused", "CD-ROM", "-2", MediumLeave::Ok, false, std::nullopt, true},
        MediumCase {"Sortir", "CD-ROM", "1", MediumLeave::Sortir, false, std::nullopt, false},
        MediumCase {"Esc", "CD-ROM", "1", MediumLeave::Esc, false, std::nullopt, false},
        MediumCase {"TheCloseBox", "CD-ROM", "1", MediumLeave::CloseBox, false, std::nullopt, false}),
    [](const auto &info) { return std::string(info.param.name); });

// A plain TEST_F on the parameterised fixture runs once and must not call GetParam().
TEST_F(MediumTest, ADensityReadsTheSameWithEitherDecimalSignInEveryLocale)
{
    for (const char *localeName : {"ca_ES", "en_US"}) {
        // Set before the dialog is built, since the density is shown in the default locale: 6.25
        // reads "6,25" in ca_ES and "6.25" in en_US.
        QLocale::setDefault(QLocale(QString::fromLatin1(localeName)));
        for (const char *typed : {"1.5", "1,5"}) {
            SCOPED_TRACE(std::string(localeName) + " " + typed);
            TravellerObject holder;
            holder.setObject(givenMedium());
            frm_MD_Medium dialog(nullptr, m_globals);
            ASSERT_TRUE(dialog.Form_Inicialitza(holder));
            EXPECT_EQ(line(&dialog, "txt_Density")->text(), QLocale().toString(6.25));
            line(&dialog, "txt_Density")->setText(QString::fromLatin1(typed));
            click(&dialog, "bGravar");
            const MediumPtr saved = holder.getObject<MD_Medium>();
            ASSERT_TRUE(saved);
            EXPECT_EQ(saved->density, 1.5);
        }
    }
}

// Each number field of the item dialogs takes the keys of its filter; Backspace still edits and
// pasted text is not filtered (the value is checked when it is read).
TEST_F(MediumTest, EachNumberFieldTakesTheKeysOfItsFilter)
{
    frm_MD_Dimension dimension;
    frm_MD_Medium medium(nullptr, m_globals);
    struct FieldCase {
        QWidget *dialog;
        const char *field;
        const char *kept;
    };
    for (const FieldCase &c : {FieldCase {&dimension, "txtDimensionSize", "12"},
             FieldCase {&dimension, "txt_Resolution", "1,2."}, FieldCase {&medium, "txt_Density", "-1,2."}}) {
        SCOPED_TRACE(c.field);
        QLineEdit *field = line(c.dialog, c.field);
        // The 3 is typed only for Backspace to erase: txt_Resolution reaches "1,2.3" and ends as
        // "1,2.", txtDimensionSize goes from "123" to "12". Only txt_Density takes the minus; the
        // letters and the space are dropped by all three.
        for (const QChar key : QStringLiteral("-1,2.a x3\b")) {
            // Qt numbers its letter keys by the upper-case character, while Backspace has a code
            // outside the character range.
            const int code = key == u'\b' ? int(Qt::Key_Backspace) : int(key.toUpper().unicode());
            QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, QString(key));
            QApplication::sendEvent(field, &press);
        }
        EXPECT_EQ(field->text(), QString::fromLatin1(c.kept));
        field->clear();
        QApplication::clipboard()->setText(QStringLiteral("-x"));
        // Ctrl+V carries the control character 0x16 as its text, so a filter that looks at the
        // text has to let it pass for the paste to happen.
        QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
        QApplication::sendEvent(field, &paste);
        EXPECT_EQ(field->text(), QStringLiteral("-x"));
    }
}

} // namespace
