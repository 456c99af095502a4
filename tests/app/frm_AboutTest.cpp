/*
 * Builds the About box against a prepared program folder and checks its texts, its picture and its
 * hidden way to the quotations box. The box takes its texts and settings while it is constructed,
 * so language, rights notice and banner file have to be in place beforehand. Keyboard and mouse
 * input is sent as synthetic events straight to a chosen widget, which keeps the tests independent
 * of real focus and pointer position.
 */
#include "app/frm_About.h"

#include "StartupFixture.h"
#include "app/Settings.h"
#include "app/frm_Xtra.h"
#include "support/ModalAnswer.h"
#include "texts/Inicialitzadors.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

using namespace kelmo;
using namespace kelmo::test;

namespace {

class AboutTest : public StartupTest {
protected:
    // The base fixture comes first because the rest builds on its folder and globals. The
    // identifier and the rights text set here are the very values that the first test expects on
    // the labels.
    void SetUp() override
    {
        StartupTest::SetUp();
        Inicialitzadors::LoadLangCAT();
        objecteArrel().identificadorRegistre = QStringLiteral("7");
        variables().dretsAutor = QStringLiteral("Tots els drets reservats.");
        writeFile(QStringLiteral("resource/banner.gif"), sourceFile(QStringLiteral("resource/banner.gif")));
    }

    // The found label is dereferenced unchecked, so a renamed label crashes the test instead of
    // failing an expectation.
    static QString label(const frm_About &about, const char *name)
    {
        return about.findChild<QLabel *>(QLatin1String(name))->text();
    }

    static void send(QWidget *target, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers)
    {
        QKeyEvent event(type, key, modifiers);
        QApplication::sendEvent(target, &event);
    }

    static void mouse(QWidget *target, QEvent::Type type, QPoint at)
    {
        // The last button argument is the state after the event: on a press the left button is
        // included, on a release it is already gone. That follows Qt's own convention, so code
        // that reads buttons() sees the same as with a real mouse.
        QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton,
            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
};

TEST_F(AboutTest, ShowsTheTitleVersionInstallationAndRights)
{
    frm_About about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("A Propòsit de Kelmo"));
    EXPECT_EQ(label(about, "lblTitle"), QStringLiteral("Kelmo"));
    EXPECT_EQ(label(about, "lblVersion"),
        QStringLiteral("Versió  %1.%2.%3").arg(KELMO_VERSION_MAJOR).arg(KELMO_VERSION_MINOR).arg(KELMO_VERSION_PATCH));
    EXPECT_EQ(label(about, "lblUserID"), QStringLiteral("Identificador d'usuari: 7"));
    EXPECT_EQ(label(about, "lblDisclaimer"), QStringLiteral("Tots els drets reservats."));
    EXPECT_EQ(about.findChild<QPushButton *>(QStringLiteral("cmdOK"))->text(), QStringLiteral("&Sortir"));
    // A pixmap that is not null shows that the banner copied by SetUp was found and decoded.
    EXPECT_FALSE(about.findChild<QLabel *>(QStringLiteral("imageLogo"))->pixmap().isNull());
}

// The version follows its caption text and one blank; each language's caption ends in a blank of
// its own, and both stay.
TEST_F(AboutTest, TheVersionAndTheProgramsOwnRightsNoticeSpeakTheInterfaceLanguage)
{
    // This replaces the custom text from SetUp. The program's default notice is translated into
    // each language, while a custom text appears as it was given, as the first test shows.
    variables().dretsAutor = app::kDefaultDretsAutor;
    const QString version
        = QStringLiteral("%1.%2.%3").arg(KELMO_VERSION_MAJOR).arg(KELMO_VERSION_MINOR).arg(KELMO_VERSION_PATCH);
    const struct {
        const char *language;
        const char *caption;
        const char *notice;
    } cases[] = {{"CA", "Versió ", "© Organització Vosk. Tots els drets reservats."},
        {"ES", "Versión ", "© Organización Vosk. Todos los derechos reservados."},
        {"EN", "Version ", "© Vosk Organisation. All rights reserved."}};
    for (const auto &c : cases) {
        // The texts are switched before the box is built, and a new box is made in each round,
        // because the labels are filled during construction.
        app::loadInterfaceTexts(QString::fromLatin1(c.language));
        frm_About about;
        EXPECT_EQ(label(about, "lblVersion"), QString::fromUtf8(c.caption) + QLatin1Char(' ') + version)
            << c.language;
        EXPECT_EQ(label(about, "lblDisclaimer"), QString::fromUtf8(c.notice)) << c.language;
    }
}

// The picture is read last: without it the box still speaks the interface language.
TEST_F(AboutTest, WithoutItsBannerTheBoxStillShowsItsTexts)
{
    QFile::remove(path(QStringLiteral("resource/banner.gif")));
    frm_About about;
    // The caption is trimmed so that the comparison holds whether or not the language's entry ends
    // in a blank.
    EXPECT_TRUE(
        label(about, "lblVersion").startsWith(textosIdioma().Item(QStringLiteral("frm_About.lblVersion")).trimmed()));
    EXPECT_EQ(about.windowTitle(), textosIdioma().Item(QStringLiteral("frm_About.Caption")) + QStringLiteral("Kelmo"));
    EXPECT_TRUE(
        QString::fromUtf8(readFile(QStringLiteral("events.log"))).contains(QStringLiteral("frm_About.Form_Load()")));
}

TEST_F(AboutTest, EscClosesAndShiftF12WithAButtonHeldOpensTheQuotations)
{
    struct Case {
        const char *name;
        bool held;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool quotations;
        bool closes;
    };
    // Opening the quotations needs all three conditions at once: the mouse button held, F12, and
    // Shift as the sole modifier. Each of the three middle rows breaks one of them, and Ctrl added
    // to Shift is enough to refuse.
    const Case cases[] = {
        {"EscOnTheButton", false, Qt::Key_Escape, Qt::NoModifier, false, true},
        {"ShiftF12WithoutTheMouse", false, Qt::Key_F12, Qt::ShiftModifier, false, false},
        {"CtrlShiftF12Held", true, Qt::Key_F12, Qt::ShiftModifier | Qt::ControlModifier, false, false},
        {"F12Held", true, Qt::Key_F12, Qt::NoModifier, false, false},
        {"ShiftF12Held", true, Qt::Key_F12, Qt::ShiftModifier, true, false},
    };
    for (const Case &c : cases) {
        frm_About about;
        about.show();
        int opened = 0;
        QObject::connect(&about, &frm_About::quotationsOpening, [&] { ++opened; });
        // The quotations box's own button brings the About box back.
        const test::ModalAnswer quotations([](QWidget *modal) {
            if (auto *box = qobject_cast<frm_Xtra *>(modal))
                box->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
        });
        // The point (4, 4) lies in the corner of the box, on its background; a press on a label
        // would not count as holding.
        if (c.held)
            mouse(&about, QEvent::MouseButtonPress, QPoint(4, 4));
        // The key goes to the button and not to the box, since the button is what normally has the
        // focus. The box must react all the same.
        send(about.findChild<QPushButton *>(QStringLiteral("cmdOK")), QEvent::KeyPress, c.key, c.modifiers);
        EXPECT_EQ(opened, c.quotations ? 1 : 0) << c.name;
        EXPECT_EQ(about.isVisible(), !c.closes) << c.name;
    }
}

TEST_F(AboutTest, APressOnALabelOrReleasingTheButtonDoesNotCount)
{
    frm_About about;
    about.show();
    QLabel *title = about.findChild<QLabel *>(QStringLiteral("lblTitle"));
    // The event is delivered to the box itself at a point over the label, so it is the position
    // that decides, not the widget that receives the press.
    mouse(&about, QEvent::MouseButtonPress, title->geometry().center());
    EXPECT_FALSE(about.mouseHeld());
    mouse(&about, QEvent::MouseButtonPress, QPoint(4, 4));
    EXPECT_TRUE(about.mouseHeld());
    mouse(&about, QEvent::MouseButtonRelease, QPoint(4, 4));
    EXPECT_FALSE(about.mouseHeld());
}

} // namespace
