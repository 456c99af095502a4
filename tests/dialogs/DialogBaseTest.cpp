#include "dialogs/DialogBase.h"

#include "MultiIdiomaFixture.h"
#include "core/LanguageTexts.h"
#include "dialogs/FieldHelp.h"
#include "dialogs/LanguageButton.h"
#include "dialogs/frm_MultiIdioma.h"
#include "support/TabStops.h"
#include "support/TestSupport.h"
#include "texts/Inicialitzadors.h"

#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <functional>

using namespace kelmo;
using namespace kelmo::dialogs;

namespace {

// A dialog of the kind that closes on Esc like its leave button, with OK as its default button.
class EscDialog : public DialogBase {
public:
    EscDialog()
        : DialogBase(nullptr, QStringLiteral("EscDialog"), WindowStyle::Fixed)
    {
        auto *ok = new QPushButton(QStringLiteral("OK"), this);
        auto *leave = new QPushButton(QStringLiteral("Sortir"), this);
        new QLineEdit(this);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(leave, &QPushButton::clicked, this, [this] {
            ++leaveClicks;
            reject();
        });
        setDefaultButton(ok);
        setLeaveButton(leave);
    }
    int leaveClicks = 0;
    int activations = 0;

protected:
    void activated() override { ++activations; }
};

enum class Action { Esc, Enter, CloseBox };
enum class Outcome { StaysOpen, Accepted, Rejected };

struct Opened {
    std::unique_ptr<QDialog> dialog;
    std::function<bool()> untouched; // the dialog wrote nothing
};

struct KeyCase {
    const char *name;
    std::function<Opened()> open;
    Action action;
    Outcome outcome;
};

Opened openEscDialog()
{
    return {std::make_unique<EscDialog>(), [] { return true; }};
}

Opened openMultiIdioma()
{
    static test::LanguagesFixture languages;
    auto box = std::make_shared<QLineEdit>(QStringLiteral("Títol"));
    VersioIdiomaticaPtr vi = languages.value({{QStringLiteral("es"), QStringLiteral("Título")}});
    auto dialog = std::make_unique<frm_MultiIdioma>();
    dialog->Form_Inicialitza(box.get(), vi);
    // Typed text must survive none of these keys into the value.
    dialog->findChild<QPlainTextEdit *>(QStringLiteral("txt_Idioma_1"))->setPlainText(QStringLiteral("Canviat"));
    return {std::move(dialog), [box, vi] {
                return box->text() == QStringLiteral("Títol")
                    && vi->campIdiomatic.Item(QStringLiteral("es"))->str == QStringLiteral("Título");
            }};
}

void press(QDialog &dialog, Action action)
{
    if (action == Action::CloseBox) {
        dialog.close();
        return;
    }
    const int key = action == Action::Esc ? Qt::Key_Escape : Qt::Key_Return;
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &event);
}

class DialogKeysTest : public test::ProgramFolderTest, public ::testing::WithParamInterface<KeyCase> {
protected:
    void SetUp() override
    {
        test::ProgramFolderTest::SetUp();
        Inicialitzadors::LoadLangCAT();
    }
};

TEST_P(DialogKeysTest, KeyDoesWhatTheDialogDeclares)
{
    const KeyCase &c = GetParam();
    Opened opened = c.open();
    QDialog &dialog = *opened.dialog;
    dialog.show();
    press(dialog, c.action);
    switch (c.outcome) {
    case Outcome::StaysOpen:
        EXPECT_TRUE(dialog.isVisible());
        break;
    case Outcome::Accepted:
    case Outcome::Rejected:
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), c.outcome == Outcome::Accepted ? QDialog::Accepted : QDialog::Rejected);
        break;
    }
    if (c.outcome != Outcome::Accepted) {
        EXPECT_TRUE(opened.untouched());
    }
    // No key and no close box asks anything.
    EXPECT_TRUE(m_dialogs->shown().isEmpty());
    if (auto *esc = dynamic_cast<EscDialog *>(&dialog)) {
        EXPECT_EQ(esc->leaveClicks, c.action == Action::Esc ? 1 : 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogKeysTest,
    ::testing::Values(KeyCase {"EscClosesLikeLeave", openEscDialog, Action::Esc, Outcome::Rejected},
        KeyCase {"EnterPressesTheDefaultButton", openEscDialog, Action::Enter, Outcome::Accepted},
        KeyCase {"CloseBoxCloses", openEscDialog, Action::CloseBox, Outcome::Rejected},
        KeyCase {"MultiIdiomaHasNoDefaultButton", openMultiIdioma, Action::Enter, Outcome::StaysOpen}),
    [](const ::testing::TestParamInfo<KeyCase> &info) { return std::string(info.param.name); });

// Esc presses Close, and the close box leaves as Close does: each asks before texts typed are
// left; No keeps the dialog, Yes leaves it and writes nothing.
TEST_F(DialogKeysTest, MultiIdiomaEscAndTheCloseBoxAskAsItsCloseDoes)
{
    for (const Action action : {Action::Esc, Action::CloseBox}) {
        SCOPED_TRACE(action == Action::Esc ? "Esc" : "the close box");
        m_dialogs->clear();
        Opened opened = openMultiIdioma();
        QDialog &dialog = *opened.dialog;
        dialog.show();
        for (const platform::MessageAnswer answer : {platform::MessageAnswer::No, platform::MessageAnswer::Yes}) {
            m_dialogs->enqueue(answer);
            press(dialog, action);
            EXPECT_EQ(dialog.isVisible(), answer == platform::MessageAnswer::No);
        }
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_EQ(m_dialogs->shown().size(), 2);
        EXPECT_TRUE(opened.untouched());
    }
}

template<class W> W *placed(QWidget *parent, const char *name, const QRect &where = {})
{
    auto *widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    if (where.isValid())
        widget->setGeometry(where);
    return widget;
}

class TabDialog : public DialogBase {
public:
    TabDialog()
        : DialogBase(nullptr, QStringLiteral("TabDialog"), WindowStyle::Sizeable)
    {
    }
};

// Tab goes through a grid by rows, whatever order its cells were filled in, and through controls
// placed without a layout in reading order, top to bottom and left to right; a button beside a
// field keeps its place among the fields, and the buttons of the window's last row come last; Tab
// from the last goes back to the first field.
TEST(TabOrderTest, GridByRowsLooseControlsInReadingOrderCommandsLast)
{
    TabDialog dialog;
    dialog.resize(480, 320);
    auto *grid = new QGridLayout;
    auto *gridBox = placed<QWidget>(&dialog, "gridBox", QRect(0, 0, 480, 80));
    gridBox->setLayout(grid);
    // Filled column by column.
    grid->addWidget(placed<QLineEdit>(gridBox, "name"), 0, 0);
    grid->addWidget(placed<QLineEdit>(gridBox, "city"), 1, 0);
    grid->addWidget(placed<QLineEdit>(gridBox, "code"), 0, 1);
    grid->addWidget(placed<QLineEdit>(gridBox, "zip"), 1, 1);
    // Made in no particular order, placed by hand.
    placed<QPushButton>(&dialog, "cancel", QRect(380, 280, 80, 24));
    placed<QLineEdit>(&dialog, "notes", QRect(10, 200, 460, 60));
    placed<QPushButton>(&dialog, "browse", QRect(400, 120, 60, 24));
    placed<QPushButton>(&dialog, "ok", QRect(290, 280, 80, 24));
    placed<QLineEdit>(&dialog, "file", QRect(10, 120, 380, 24));
    placed<QLineEdit>(&dialog, "title", QRect(10, 160, 460, 24));
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(test::tabStops(dialog),
        QStringList({"name", "code", "city", "zip", "file", "browse", "title", "notes", "ok", "cancel"}));
}

// A dialog of either style whose caption is set by the test and whose design size it gives.
class GrowingDialog : public DialogBase {
public:
    GrowingDialog(QWidget *owner, WindowStyle style)
        : DialogBase(owner, QStringLiteral("GrowingDialog"), style)
        , caption(new QLabel(QStringLiteral("Name"), this))
    {
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(caption);
        layout->addWidget(new QLineEdit(this));
        setDesignSize(4200, 3000);
    }
    using DialogBase::setDesignSize;
    QLabel *caption;
};

// A dialog that opens or grows past an edge of its screen is moved back within the screen's
// available area, whatever made it grow; one larger than the area is made no larger than it where
// its controls allow, and one whose controls need more keeps its start in view.
TEST(DialogBaseTest, ADialogThatOpensOrGrowsStaysWithinTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QString longCaption
        = QStringLiteral("A caption far longer than the dialog was made for, saved at last ").repeated(4);
    const struct {
        const char *what;
        WindowStyle style;
        std::function<void(GrowingDialog &)> grow;
        QSize expected; // the size its frame ends with; empty: the size it grew to
    } kCases[] = {
        {"a fixed dialog given a larger design at the right edge", WindowStyle::Fixed,
            [&](GrowingDialog &d) {
                d.move(area.right() - d.frameGeometry().width(), area.top() + 40);
                d.setDesignSize(9000, 6000);
            },
            {}},
        {"a sizeable dialog widened by a longer caption at the right edge", WindowStyle::Sizeable,
            [&](GrowingDialog &d) {
                d.move(area.right() - d.frameGeometry().width(), area.top() + 40);
                d.caption->setText(longCaption.left(120));
            },
            {}},
        {"a sizeable dialog made larger at the bottom edge", WindowStyle::Sizeable,
            [&](GrowingDialog &d) {
                d.move(area.left() + 10, area.bottom() - d.frameGeometry().height());
                d.resize(d.width() + 40, d.height() + 200);
            },
            {}},
        {"a sizeable dialog made larger than the screen", WindowStyle::Sizeable,
            [&](GrowingDialog &d) { d.resize(area.size() * 2); }, area.size()},
        {"a dialog whose controls need more than the screen", WindowStyle::Sizeable,
            [&](GrowingDialog &d) {
                d.move(area.center());
                d.caption->setText(longCaption.repeated(3));
            },
            {}},
    };
    for (const auto &c : kCases) {
        GrowingDialog dialog(nullptr, c.style);
        dialog.show();
        QApplication::processEvents();
        ASSERT_TRUE(area.contains(dialog.frameGeometry())) << c.what;
        const QSize before = dialog.size();
        c.grow(dialog);
        QApplication::processEvents();
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(dialog.frameGeometry().size(), c.expected) << c.what;
        } else {
            EXPECT_TRUE(dialog.width() > before.width() || dialog.height() > before.height()) << c.what;
        }
        const QRect frame = dialog.frameGeometry();
        if (dialog.minimumSizeHint().width() > area.width()) {
            // Wider than the screen can hold: its start is in view.
            EXPECT_EQ(frame.left(), area.left()) << c.what;
            EXPECT_TRUE(frame.top() >= area.top() && frame.bottom() <= area.bottom()) << c.what;
        } else {
            EXPECT_TRUE(area.contains(frame)) << c.what << " at " << frame.x() << ", " << frame.y();
        }
    }
}

// A dialog centred on an owner at a corner of the screen opens within the screen.
TEST(DialogBaseTest, ADialogCentredOnAnOwnerAtTheScreensCornerOpensWithinIt)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget owner;
    owner.setGeometry(area.right() - 120, area.bottom() - 90, 120, 90);
    owner.show();
    GrowingDialog dialog(&owner, WindowStyle::Fixed);
    dialog.show();
    QApplication::processEvents();
    EXPECT_TRUE(area.contains(dialog.frameGeometry()));
}

TEST(DialogBaseTest, OnlyTheDeclaredButtonIsADefaultCandidate)
{
    EscDialog dialog;
    const QList<QPushButton *> buttons = dialog.findChildren<QPushButton *>();
    int defaults = 0;
    for (QPushButton *b : buttons) {
        EXPECT_FALSE(b->autoDefault()) << b->text().toStdString();
        defaults += b->isDefault();
    }
    EXPECT_EQ(defaults, 1);
}

TEST(DialogBaseTest, ActivationRunsOnShowAndAfterEachBoxOverTheDialog)
{
    platform::ScriptedDialogs &scripted = platform::installScriptedDialogs();
    EscDialog dialog;
    dialog.show();
    EXPECT_EQ(dialog.activations, 1);
    dialog.box(QStringLiteral("?"), platform::MessageIcon::Question);
    dialog.popup(QStringLiteral("!"), 2, 2);
    EXPECT_EQ(dialog.activations, 3);
    EXPECT_EQ(scripted.shown().size(), 2);
}

TEST(FieldHelpTest, FocusWritesTheRoutinesTextIntoTheSinkWhileThereIsOne)
{
    struct Pane : HelpSink {
        QStringList texts;
        void showHelp(const QString &text) override { texts << text; }
    } pane;
    setFocusRoutine([](bool focused, QWidget &, const QString &key) {
        return focused ? QStringLiteral("help of ") + key : QString();
    });
    QWidget window;
    auto *field = new QLineEdit(&window);
    auto *other = new QLineEdit(&window);
    declareFieldHelp(field, QStringLiteral("md.title"));
    window.show();
    QApplication::setActiveWindow(&window);

    setHelpSink(&pane);
    QFocusEvent in(QEvent::FocusIn);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(field, &in);
    QApplication::sendEvent(field, &out);
    QApplication::sendEvent(other, &in);
    setHelpSink(nullptr);
    QApplication::sendEvent(field, &in);
    setFocusRoutine({});

    EXPECT_EQ(pane.texts, (QStringList {QStringLiteral("help of md.title"), QString()}));
}

TEST(LanguageButtonTest, IsNamedAfterItsFieldAndShowsAPicture)
{
    QWidget window;
    LanguageButton button(&window, QStringLiteral("Id_Abstract"));
    EXPECT_EQ(window.findChild<QToolButton *>(QStringLiteral("bLang_Id_Abstract")), &button);
    EXPECT_FALSE(button.icon().isNull());
    EXPECT_TRUE(button.text().isEmpty());
}

} // namespace
