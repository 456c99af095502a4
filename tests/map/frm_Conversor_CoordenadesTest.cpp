/*
 * Drives the coordinate conversion window through its named boxes and its click handlers, then
 * checks the box texts, the popups and whether the window stays open. The fixture sets a Catalan
 * locale and texts, makes four caller boxes and opens the window bare or on them. A test then
 * fills the metre boxes, converts, and reads the degree boxes or what was saved to the caller.
 * Lists of four texts run north, south, east, west, so an expected list must keep that order.
 */
#include "map/frm_Conversor_Coordenades.h"

#include "core/LanguageTexts.h"
#include "core/Readers.h"
#include "map/Coordenades_GEOaUTM.h"
#include "platform/widgets/TypingLimit.h"
#include "support/LimitedBoxEdits.h"
#include "support/TestSupport.h"
#include "texts/Inicialitzadors.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <memory>

using namespace kelmo;
using map::frm_Conversor_Coordenades;
using platform::ScriptedDialogs;

namespace {

class ConversorTest : public test::ProgramFolderTest {
protected:
    void SetUp() override
    {
        test::ProgramFolderTest::SetUp();
        // The Catalan locale writes decimals with a comma, which expected texts such as "41,5"
        // depend on.
        QLocale::setDefault(QLocale(QLocale::Catalan, QLocale::Spain));
        Inicialitzadors::LoadLangCAT();
        for (auto &box : m_caller)
            box = std::make_unique<QLineEdit>();
    }
    void TearDown() override
    {
        // The window goes while the caller boxes it was given are still alive, and before the
        // locale and the base fixture are undone.
        m_window.reset();
        // The default locale belongs to the whole process, so it is put back for tests that run
        // later.
        QLocale::setDefault(QLocale::c());
        test::ProgramFolderTest::TearDown();
    }

    // Opens the window on caller boxes holding north, south, east and west; none: opens it bare.
    void open(const QStringList &caller = {})
    {
        // A second call in one test builds the new window first and then deletes the old one, so
        // pointers to the old window's boxes must not be kept.
        m_window = std::make_unique<frm_Conversor_Coordenades>();
        if (!caller.isEmpty()) {
            for (int i = 0; i < 4; ++i)
                m_caller[size_t(i)]->setText(caller[i]);
            m_window->Form_Inicialitza(m_caller[0].get(), m_caller[1].get(), m_caller[2].get(), m_caller[3].get());
        }
        m_window->show();
        QApplication::processEvents();
    }
    // Finds a box by its object name; a name that does not exist is recorded as a failure with
    // that name.
    QLineEdit *box(const char *name) const
    {
        auto *b = m_window->findChild<QLineEdit *>(QLatin1String(name));
        EXPECT_NE(b, nullptr) << name;
        return b;
    }
    QComboBox *combo(const char *name) const { return m_window->findChild<QComboBox *>(QLatin1String(name)); }
    QStringList texts(std::initializer_list<const char *> names) const
    {
        QStringList t;
        for (const char *n : names)
            t << box(n)->text();
        return t;
    }
    QStringList utm() const { return texts({"txt_n", "txt_s", "txt_e", "txt_o"}); }
    QStringList geo() const { return texts({"txt_N_Geo", "txt_S_Geo", "txt_E_Geo", "txt_O_Geo"}); }
    QStringList callerTexts() const
    {
        return {m_caller[0]->text(), m_caller[1]->text(), m_caller[2]->text(), m_caller[3]->text()};
    }
    // Needs four values. setText does not pass through key presses, so a text such as "12a", which
    // the key filter would cut down, can still be placed in a box.
    void setUtm(const QStringList &values) const
    {
        const char *names[] = {"txt_n", "txt_s", "txt_e", "txt_o"};
        for (int i = 0; i < 4; ++i)
            box(names[i])->setText(values[i]);
    }
    // Reads the box as typed user input, so the decimal comma counts. An unreadable text fails the
    // test and yields 0, which lets the remaining checks run.
    double number(const char *name) const
    {
        std::optional<double> value;
        EXPECT_TRUE(readers::typedReal(box(name)->text(), value) && value) << name;
        return value.value_or(0);
    }
    QStringList popupTexts() const
    {
        QStringList t;
        for (const auto &shown : m_dialogs->shown())
            t << shown.text;
        return t;
    }
    // Looks the wording up by key, so tests compare messages without repeating the translated
    // text.
    QString text(const char *key) const { return textosIdioma().Item(QLatin1String(key)); }

    std::array<std::unique_ptr<QLineEdit>, 4> m_caller;
    std::unique_ptr<frm_Conversor_Coordenades> m_window;
};

TEST_F(ConversorTest, OpensWithItsFixedEllipsoidAndDefaults)
{
    open();
    EXPECT_EQ(utm(), (QStringList {"0", "0", "0", "0"}));
    EXPECT_EQ(geo(), (QStringList {"", "", "", ""}));
    EXPECT_EQ(box("txt_A")->text(), QStringLiteral("6378388"));
    EXPECT_EQ(box("txt_1f")->text(), QStringLiteral("297"));
    EXPECT_FALSE(box("txt_A")->isEnabled());
    EXPECT_FALSE(combo("cmb_ellipsoide")->isEnabled());
    EXPECT_EQ(combo("cmb_ellipsoide")->currentText(), QStringLiteral("HAYFORD - International  1909"));
    EXPECT_EQ(combo("cmb_hemisferi")->currentIndex(), 0);
    EXPECT_EQ(combo("cmb_hemisferi")->count(), 2);
    EXPECT_EQ(combo("cmb_m_fus")->count(), 60);
    EXPECT_EQ(combo("cmb_m_fus")->currentText(), QStringLiteral("31"));
    EXPECT_EQ(
        m_window->findChild<QLabel *>(QStringLiteral("Label14"))->text(), QStringLiteral("VERSIO ANTIGA!!!!!!!!!1"));
    EXPECT_EQ(m_window->windowTitle(), text("frm_Conversor_Coordendades"));
    EXPECT_EQ(platform::typingLimit(*box("txt_n")), 240);
}

TEST_F(ConversorTest, AKeptBoxOnTheEquatorAndGreenwichIsConvertedAtOpening)
{
    // The zeros stand for the equator and Greenwich and must not pass for empty boxes. Longitude 2
    // lies west of zone 31's central meridian at 3, so its easting, 416532.900, is below 500000.
    open({"41,5", "0", "2", "0"});
    EXPECT_EQ(geo(), (QStringList {"41,5", "0", "2", "0"}));
    EXPECT_NEAR(number("txt_e"), 416532.900, 1e-3);
    EXPECT_NEAR(number("txt_n"), 4594827.621, 1e-3);
    EXPECT_NEAR(number("txt_s"), 0, 1e-6);

    // A kept box with a side that is not a number is not converted.
    open({"41,5", "40a", "2", "1"});
    EXPECT_EQ(utm(), (QStringList {"0", "0", "0", "0"}));
    EXPECT_EQ(geo(), (QStringList {"", "", "", ""}));
}

TEST_F(ConversorTest, ConvertRefusesIncompleteInputWithItsMessages)
{
    // The first two cases share one message for unusable numbers. The last has four good numbers
    // and index -1, which is a combo box with nothing chosen, so the hemisphere alone causes the
    // refusal.
    const struct {
        const char *shows;
        QStringList utmTexts;
        int hemisphere;
        const char *message;
    } cases[] = {
        {"an empty box", {"4594827", "", "416532", "300000"}, 0, "MB100"},
        {"a box that is not wholly a number", {"4594827", "4400000", "416532", "12a"}, 0, "MB100"},
        {"no hemisphere", {"4594827", "4400000", "416532", "300000"}, -1, "MB101"},
    };
    for (const auto &c : cases) {
        // A new window for each case starts with empty degree boxes, so text left by an earlier
        // case cannot hide a conversion.
        open();
        setUtm(c.utmTexts);
        combo("cmb_hemisferi")->setCurrentIndex(c.hemisphere);
        // Drops popups from opening, so the list compared below holds just those of the click.
        m_dialogs->clear();
        m_window->bConvert_Click();
        EXPECT_EQ(popupTexts(), QStringList {text(c.message)}) << c.shows;
        EXPECT_EQ(geo(), (QStringList {"", "", "", ""})) << c.shows;
    }
}

TEST_F(ConversorTest, ConvertsBothCornersInEitherHemisphere)
{
    open();
    // North and south share one northing while the eastings differ: 416532,900 gives longitude 2,
    // and 500000, the false easting of UTM, gives the central meridian, 6 * 31 - 183 = 3.
    setUtm({QStringLiteral("4594827,621"), QStringLiteral("4594827,621"), QStringLiteral("416532,900"),
        QStringLiteral("500000")});
    m_window->bConvert_Click();
    EXPECT_NEAR(number("txt_N_Geo"), 41.5, 1e-7);
    EXPECT_NEAR(number("txt_E_Geo"), 2, 1e-7);
    EXPECT_NEAR(number("txt_O_Geo"), 3, 1e-9); // the central meridian of zone 31

    // The southern hemisphere counts northings from 10 000 km south of the equator.
    Coordenades_GEOaUTM south;
    // The expected metres come from the conversion class itself, set to the window's ellipsoid and
    // zone, with longitude 2 and latitude -33.
    south.Inicialitzar(6378388, 297, 31, false, 2, -33);
    // The point lies about 3651786.752 m south of the equator on the grid, and 10000000 -
    // 3651786.752 = 6348213.248.
    EXPECT_NEAR(south.CalcularY(), 6348213.248, 1e-3);
    setUtm({readers::userText(south.CalcularY(), 15), readers::userText(south.CalcularY(), 15),
        readers::userText(south.CalcularX(), 15), readers::userText(south.CalcularX(), 15)});
    // Index 1 is the southern hemisphere. Read as northern, the same northing would land near 57
    // degrees north.
    combo("cmb_hemisferi")->setCurrentIndex(1);
    m_window->bConvert_Click();
    EXPECT_NEAR(number("txt_N_Geo"), -33, 1e-8);
    EXPECT_NEAR(number("txt_E_Geo"), 2, 1e-8);
}

TEST_F(ConversorTest, SaveWritesTheFourTextsAndExitWritesNothing)
{
    const QStringList before {"42", "41", "3", "1"};
    open(before);
    setUtm({"4600000", "4500000", "450000", "400000"});
    // Converting first makes the degree boxes differ from the caller's, so a write on exit would
    // show.
    m_window->bConvert_Click();
    const QStringList converted = geo();
    m_window->bQuit_Click();
    EXPECT_EQ(callerTexts(), before);

    open(before);
    // One empty degree box is enough to refuse the save: the caller keeps all four texts and the
    // window stays open for another try.
    box("txt_S_Geo")->clear();
    m_dialogs->clear();
    m_window->bGravar_Click();
    EXPECT_EQ(popupTexts(), QStringList {text("MB102")});
    EXPECT_EQ(callerTexts(), before);
    EXPECT_TRUE(m_window->isVisible());

    // The same window goes on after the refusal. Converting fills the emptied box again, and the
    // save then succeeds and closes the window.
    setUtm({"4600000", "4500000", "450000", "400000"});
    m_window->bConvert_Click();
    m_window->bGravar_Click();
    EXPECT_EQ(callerTexts(), converted);
    EXPECT_FALSE(m_window->isVisible());
}

TEST_F(ConversorTest, KeyFilters)
{
    open();
    // The filter works key by key and does not judge the whole number, so "-45,2." may stand with
    // both separators. The two ellipsoid boxes differ from the coordinate boxes in dropping the
    // minus sign.
    const struct {
        const char *box;
        const char *typed;
        const char *kept;
    } cases[] = {
        {"txt_n", "-4a5,2.b", "-45,2."}, {"txt_o", "x1y", "1"}, {"txt_A", "-63,5", "63,5"}, {"txt_1f", "-2.9a", "2.9"}};
    for (const auto &c : cases) {
        QLineEdit *b = box(c.box);
        b->setEnabled(true); // the ellipsoid boxes are locked; their filter still stands
        b->setReadOnly(false);
        b->clear();
        QTest::keyClicks(b, QLatin1String(c.typed));
        EXPECT_EQ(b->text(), QLatin1String(c.kept)) << c.box;
    }
    // The loop left "-45,2." in this box, so one Backspace gives "-45,2" and shows that the filter
    // lets editing keys through.
    QTest::keyClick(box("txt_n"), Qt::Key_Backspace);
    EXPECT_EQ(box("txt_n")->text(), QStringLiteral("-45,2"));
}

// Every limited box of the window takes what the user makes of a long value up to its length.
TEST_F(ConversorTest, EveryLimitedBoxTakesEditsUpToTheLengthItWasGiven)
{
    open();
    // The lower bound makes the test fail if the helper reports fewer than four boxes, for
    // instance because it found none.
    EXPECT_GE(test::editEveryLimitedBox(*m_window), 4);
}

} // namespace
