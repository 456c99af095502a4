/*
 * Drives the keyword text dialog through its own widgets and checks what it leaves in the
 * TravellerObject that carried the text in. A test puts an isoVersioIdiomatica in the holder,
 * passes the holder to Form_Inicialitza, shows the dialog, types and leaves. Accepting keeps the
 * same object in the holder with its text changed, while the other ways out end as Rejected or
 * closed and leave the holder empty.
 */
#include "dialogs/frm_Edicio_Keyword.h"

#include "KeywordsFixture.h"
#include "core/TravellerObject.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace kelmo::test {
namespace {

// sendEvent delivers the key before it returns and does not take ownership, so the event can live
// on the stack and the caller can check the dialog's state on the next line.
void frmEdicioKeywordTestPressKey(QWidget *target, int key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

class KeywordDialogTest : public KeywordsTest {
protected:
    // A new object for each call, so a text changed in one run does not reach the next. Three
    // languages are filled to show which of them the dialog edits.
    VersioIdiomaticaPtr texts()
    {
        auto vi = std::make_shared<isoVersioIdiomatica>();
        vi->Inicialitzar(objecteArrel().dataset->globals);
        vi->setTXT(QStringLiteral("aigua"), QStringLiteral("ca"));
        vi->setTXT(QStringLiteral("agua"), QStringLiteral("es"));
        vi->setTXT(QStringLiteral("water"), QStringLiteral("en"));
        return vi;
    }
    static QLineEdit *box(QWidget &w) { return w.findChild<QLineEdit *>(QStringLiteral("txt_Keyword")); }
    static QPushButton *button(QWidget &w, const char *name)
    {
        return w.findChild<QPushButton *>(QString::fromLatin1(name));
    }
};

TEST_F(KeywordDialogTest, AcceptingChangesTheMetasetLanguageTextAndLeavesItInTheHolder)
{
    // The second, empty text shows that clearing the box is a change that can be accepted, not a
    // missing value.
    for (const QString &typed : {QStringLiteral("aigua dolça"), QString()}) {
        SCOPED_TRACE(typed.toStdString());
        const VersioIdiomaticaPtr vi = texts();
        TravellerObject holder;
        holder.setObject(vi);
        frm_Edicio_Keyword dialog;
        dialog.Form_Inicialitza(&holder, true);
        dialog.show();
        EXPECT_EQ(box(dialog)->text(), QStringLiteral("aigua"));
        box(dialog)->setText(typed);
        frmEdicioKeywordTestPressKey(box(dialog), Qt::Key_Return);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // Compares pointers: the dialog must edit the object it was given, not hand back a copy.
        EXPECT_EQ(holder.getObject<isoVersioIdiomatica>(), vi);
        EXPECT_EQ(vi->getTXT(), typed);
        EXPECT_EQ(vi->campIdiomatic.Item(QStringLiteral("es"))->str, QStringLiteral("agua"));
    }
}

TEST_F(KeywordDialogTest, CancelTheCloseBoxAndAFailedAcceptEmptyTheHolder)
{
    const struct {
        const char *name;
        // With nothing in the holder there is no text to write to, so even the accept button has
        // to end as Rejected.
        bool emptyHolder;
        std::function<void(frm_Edicio_Keyword &)> leave;
    } cases[] = {
        {"cancel", false, [](frm_Edicio_Keyword &d) { button(d, "bSortir")->click(); }},
        {"close box", false, [](frm_Edicio_Keyword &d) { d.close(); }},
        {"accept without a text to accept", true, [](frm_Edicio_Keyword &d) { button(d, "bGravar")->click(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TravellerObject holder;
        if (!c.emptyHolder)
            holder.setObject(texts());
        frm_Edicio_Keyword dialog;
        dialog.Form_Inicialitza(&holder, true);
        dialog.show();
        box(dialog)->setText(QStringLiteral("typed"));
        // Leaving with a text typed asks first; the user gives it up.
        m_dialogs->enqueue(platform::MessageAnswer::No);
        c.leave(dialog);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_FALSE(holder.isSomething());
    }
}

TEST_F(KeywordDialogTest, ReadOnlyCanOnlyBeCancelledAndEscCancels)
{
    const VersioIdiomaticaPtr vi = texts();
    TravellerObject holder;
    holder.setObject(vi);
    frm_Edicio_Keyword dialog;
    dialog.Form_Inicialitza(&holder, false);
    dialog.show();
    EXPECT_FALSE(button(dialog, "bGravar")->isEnabled());
    // setText works on a read-only box too, so there is a changed text that Return and the direct
    // bGravar_Click call below could write if they ignored the mode.
    box(dialog)->setText(QStringLiteral("typed"));
    frmEdicioKeywordTestPressKey(box(dialog), Qt::Key_Return);
    dialog.bGravar_Click();
    EXPECT_TRUE(dialog.isVisible());
    frmEdicioKeywordTestPressKey(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(vi->getTXT(), QStringLiteral("aigua"));
    // Cancelling again after Esc must neither bring the dialog back nor refill the holder.
    button(dialog, "bSortir")->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(holder.isSomething());
}

} // namespace
} // namespace kelmo::test
