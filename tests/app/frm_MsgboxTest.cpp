/*
 * Covers the program's own message window: its layout for short and long texts, the ways it
 * closes, and the range of its icons. The prepare() call lays the window out without showing it,
 * so geometry can be measured at once; Missatge() shows it and returns only when it has closed.
 * Tests of closing therefore set up their clock, click or watcher before that call.
 */
#include "app/frm_Msgbox.h"

#include "app/AppDialogs.h"
#include "core/LanguageTexts.h"
#include "platform/RuntimeError.h"
#include "support/ModalAnswer.h"
#include "support/TestSupport.h"
#include "texts/Inicialitzadors.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

using namespace kelmo;

namespace {

class MsgboxTest : public test::ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        Inicialitzadors::LoadLangCAT();
    }

    static QLabel *label(const frm_Msgbox &box, const char *name)
    {
        return box.findChild<QLabel *>(QLatin1String(name));
    }
};

TEST_F(MsgboxTest, OneLineStaysCentredAndALongerTextGrowsTheWindow)
{
    frm_Msgbox shortBox;
    shortBox.prepare(QStringLiteral("Desat."), 2, 2, false);
    EXPECT_EQ(shortBox.height(), 98);
    EXPECT_EQ(label(shortBox, "lbl_text")->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(label(shortBox, "lbl_seguir")->y(), 80);
    EXPECT_EQ(label(shortBox, "icona")->y(), 24);
    EXPECT_EQ(label(shortBox, "lbl_seguir")->text(), QStringLiteral("Clic per seguir..."));

    frm_Msgbox longBox;
    // Three repetitions make the text too wide for one line, which forces it to wrap.
    longBox.prepare(QString(QStringLiteral("Un text prou llarg per ocupar més d'una línia del missatge. ")).repeated(3),
        2, 1, false);
    // Growth counts from 104 and not from the 98 of the one-line box. With a growth of 32, for
    // example, the window is 136 high, the continue label sits at 80 + 32 = 112 and the icon at 24
    // + 16 = 40, which keeps it halfway down the text.
    const int growth = longBox.height() - 104;
    ASSERT_GE(growth, label(longBox, "lbl_text")->fontMetrics().height());
    EXPECT_EQ(label(longBox, "lbl_text")->height(), label(shortBox, "lbl_text")->height() + growth);
    EXPECT_EQ(label(longBox, "lbl_seguir")->y(), 80 + growth);
    EXPECT_EQ(label(longBox, "icona")->y(), 24 + growth / 2);
    EXPECT_EQ(label(longBox, "lbl_text")->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);

    // Every display starts from the design.
    frm_Msgbox again;
    again.prepare(QStringLiteral("Desat."), 2, 2, true);
    EXPECT_EQ(again.height(), 98);
    EXPECT_EQ(label(again, "lbl_seguir")->text(), QString());
}

TEST_F(MsgboxTest, ClosesItselfAfterItsSeconds)
{
    const test::ModalAnswer guard;
    QElapsedTimer clock;
    clock.start();
    frm_Msgbox box;
    // The time is in seconds and may be a fraction. The limit of four seconds below is loose on
    // purpose, so a slow machine does not fail the test.
    box.Missatge(QStringLiteral("Desat."), 0.1, 2, true);
    EXPECT_LT(clock.elapsed(), 4000);
}

TEST_F(MsgboxTest, AClickAnywhereClosesIt)
{
    // The empty name stands for the window itself, as the choice of widget below shows.
    for (const char *target : {"lbl_seguir", "lbl_text", "icona", ""}) {
        SCOPED_TRACE(target);
        const test::ModalAnswer guard;
        QElapsedTimer clock;
        clock.start();
        frm_Msgbox box;
        bool openWhenClicked = false;
        // No timer: only the click closes it.
        QTimer::singleShot(50, &box, [&box, target, &openWhenClicked] {
            openWhenClicked = box.isVisible();
            QWidget *widget = *target ? static_cast<QWidget *>(label(box, target)) : &box;
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)),
                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(widget, &press);
        });
        box.Missatge(QStringLiteral("Cap metadada seleccionada."), 0, 2, true);
        // Without this check a box that never opened would pass too, because it would also return
        // quickly.
        EXPECT_TRUE(openWhenClicked);
        EXPECT_LT(clock.elapsed(), 4000);
    }
}

TEST_F(MsgboxTest, AnIconNumberOutsideOneToSixIsAnErrorAndShowsNothing)
{
    for (int icon : {0, 7, -1}) {
        frm_Msgbox box;
        // The number is checked before anything is displayed, so the caller gets the exception and
        // no half-built window stays on screen.
        EXPECT_THROW(box.Missatge(QStringLiteral("x"), 2, icon, true), platform::RuntimeError);
        EXPECT_FALSE(box.isVisible());
    }
    for (int icon = 1; icon <= 6; ++icon) {
        frm_Msgbox box;
        box.prepare(QStringLiteral("x"), 0, icon, true);
        EXPECT_FALSE(label(box, "icona")->pixmap().isNull()) << icon;
    }
}

TEST_F(MsgboxTest, TheProgramsPopupIsThisWindow)
{
    app::AppDialogs dialogs;
    bool seen = false;
    // The watcher runs while the popup is open and records the type of the modal window, which no
    // longer exists once popup() has returned.
    const test::ModalAnswer watch([&seen](QWidget *modal) { seen = qobject_cast<frm_Msgbox *>(modal) != nullptr; });
    dialogs.popup(QStringLiteral("Desat."), 0.3, 2, false);
    EXPECT_TRUE(seen);
}

} // namespace
