/*
 * Sends key presses and input-method commits to boxes of an editor opened on a metaset, and
 * compares the text each box ends up with to what its filter should let through. All input goes
 * through one helper, which posts the events straight to the box and reads the text back. The
 * first test forces each box open so that only its filter can refuse a character. The second
 * leaves the filters' condition to the feature's save button, whose enabled state decides whether
 * typing is taken.
 */
#include "EditorFixture.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace kelmo;
using namespace kelmo::test;

namespace {

// Types each character as a key press (Backspace as its key), then `composed` as the text an input
// method commits; answers what the box holds.
QString type(QWidget &box, const QString &keys, const QString &composed = {})
{
    for (const QChar c : keys) {
        // For Latin letters and digits Qt's key code equals the upper-case character code, so the
        // key comes from the character; its real case travels in the event's text.
        const int key = c == u'\b' ? int(Qt::Key_Backspace) : int(c.toUpper().unicode());
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&box, &press);
    }
    // Committed text arrives without any key press, so a filter that watched key presses alone
    // would let it by.
    if (!composed.isEmpty()) {
        QInputMethodEvent input;
        input.setCommitString(composed);
        QApplication::sendEvent(&box, &input);
    }
    if (auto *line = qobject_cast<QLineEdit *>(&box))
        return line->text();
    // A box that is not a line edit has to be a plain text edit, as no other kind is handled here.
    return qobject_cast<QPlainTextEdit *>(&box)->toPlainText();
}

class EditorKeyFiltersTest : public EditorTest { };

TEST_F(EditorKeyFiltersTest, EachNumberBoxTakesTheKeysOfItsNumber)
{
    // One editor serves all the cases. Each expected text is the whole content of the box, so a
    // box has to start empty.
    frm_MD_Metadata *editor = show(100001);
    ASSERT_TRUE(editor);
    // Refused characters drop out one by one and the rest stays: "-3,ä2" committed at once leaves
    // "-3,2", and the keys of "-25.0,00" leave "25000". In "12\b3" Backspace erases the 2, which
    // leaves "13".
    const struct {
        const char *box;
        const char *keys;
        const char *composed; // committed by an input method
        const char *kept;
    } kCases[] = {
        {"txt_Id_N", "-41,5", "", "-41,5"},
        {"txt_Id_S", "a1.5x", "½", "1.5"},
        {"txt_Id_E", "", "-3,ä2", "-3,2"},
        {"txt_Id_W", "12\b3", "", "13"},
        {"txt_Id_EquivalentScale", "-25.0,00", "", "25000"},
        {"txt_extent(0)", "-12,5", "", "-12,5"},
        {"txt_extent(1)", "100m", "", "100"},
        {"txt_extent(2)", "m s.n.m.", "", "m s.n.m."},
        {"txt_SR_NumberOfDimensions", "2.5-", "", "25"},
        {"txt_SpatialRepGeomObjCount", "-7,0", "", "7,0"},
        {"txt_RS_Ellipsoid_SemiMajorAxis", "-6378137.0", "", "6378137.0"},
        {"txt_RS_Ellipsoid_DenominatorOfFlatteningRatio", "298,257e", "", "298,257"},
        {"txt_RS_Proj(0)", "31,5", "", "315"},
        {"txt_RS_Proj(3)", "-3.5", "", "3.5"},
        {"txt_RS_Proj(7)", "metres", "", "metres"},
        {"txt_RS_Proj(18)", "1,5a", "", "1,5"},
        {"txt_Content_ImageDesc(0)", "-45,5", "", "-45,5"},
        {"txt_Content_ImageDesc(2)", "Q1 alta", "", "Q1 alta"},
        {"txt_Content_ImageDesc(4)", "L2", "", "L2"},
        {"txt_Content_ImageDesc(5)", "-8x", "", "-8"},
        {"txt_D_TransferSize", "-1,5MB", "", "1,5"},
        {"txt_Full_BBox(0)", "-2,1", "", "-2,1"},
        {"txt_Full_BBox(3)", "4x2", "", "42"},
    };
    for (const auto &c : kCases) {
        auto *box = editor->control(QString::fromLatin1(c.box));
        ASSERT_TRUE(box) << c.box;
        // The sheet boxes take typing only while a sheet is edited; the filter is what is tried here.
        for (QWidget *w = box; w && w != editor; w = w->parentWidget())
            w->setEnabled(true);
        // Enabling a line edit does not lift its read-only state, which refuses typing before the
        // filter matters.
        if (auto *line = qobject_cast<QLineEdit *>(box))
            line->setReadOnly(false);
        EXPECT_EQ(type(*box, QString::fromUtf8(c.keys), QString::fromUtf8(c.composed)), QString::fromUtf8(c.kept))
            << c.box;
    }
}

TEST_F(EditorKeyFiltersTest, FeatureBoxesTakeTypingOnlyWhileTheFeatureIsEdited)
{
    frm_MD_Metadata *editor = show(100001);
    ASSERT_TRUE(editor);
    QWidget *save = editor->control(QStringLiteral("b_features(1)"));
    QWidget *name = editor->control(QStringLiteral("txt_content_feas(0)"));
    QWidget *lower = editor->control(QStringLiteral("txt_content_feas(15)"));
    ASSERT_TRUE(save && name && lower);

    // The button's state alone marks the feature as edited or not; no edit is really begun.
    save->setEnabled(false);
    EXPECT_EQ(type(*name, QStringLiteral("Riu"), QStringLiteral("é")), QString());
    EXPECT_EQ(type(*lower, QStringLiteral("1")), QString());
    save->setEnabled(true);
    // An edit of the feature also opens its boxes, which show read-only otherwise.
    for (QWidget *box : {name, lower}) {
        if (auto *line = qobject_cast<QLineEdit *>(box))
            line->setReadOnly(false);
        else if (auto *memo = qobject_cast<QPlainTextEdit *>(box))
            memo->setReadOnly(false);
    }
    EXPECT_EQ(type(*name, QStringLiteral("Riu"), QStringLiteral("é")), QStringLiteral("Riué"));
    // A sign and digits are kept, a letter and a comma are not.
    EXPECT_EQ(type(*lower, QStringLiteral("-1a,")), QStringLiteral("-1"));
    // Backspace too is typing: nothing is erased while the feature is not edited.
    save->setEnabled(false);
    // The boxes were made writable above and are not set back, so here it is the button's state
    // that has to stop Backspace.
    EXPECT_EQ(type(*name, QStringLiteral("\b")), QStringLiteral("Riué"));
}

} // namespace
