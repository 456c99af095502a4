// Every window and dialog of the program shows the user each box, list, button and label it
// offers, in each state its tabs, options, tick boxes and combos give, in each interface language,
// at the size it opens at and maximised.
#include "LanguageFixture.h"
#include "WindowSight.h"
#include "support/ModalAnswer.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTest>
#include <QTreeWidget>

using namespace kelmo;
using namespace kelmo::test;

namespace {

// The sibling overlaps the windows mean, each pair drawn over one another on purpose: none at
// present (a caption over a picture covers nothing a user works with, and is not looked at).
const IntendedOverlaps kIntended = {};

// Walks a window through the states its tabs, options, tick boxes and combos give, one control at
// a time from the state it is in, and looks at the window in each state not seen before; each
// control is walked once, in the first state that shows it, and put back after.
class StateWalk {
public:
    StateWalk(QWidget &window, std::function<void(const QString &)> look, const QStringList &leftOut)
        : m_window(window)
        , m_look(std::move(look))
        , m_leftOut(leftOut)
    {
    }

    void walk(const QString &state)
    {
        if (!m_window.isVisible()) {
            if (m_closedAt.isEmpty())
                m_closedAt = state;
            return;
        }
        lookIfNew(state);
        QList<QWidget *> controls;
        for (QWidget *w : m_window.findChildren<QWidget *>()) {
            if (!w->isVisible() || !w->isEnabled() || m_walked.contains(w) || !givesStates(w))
                continue;
            m_walked.insert(w);
            controls << w;
        }
        for (QWidget *w : std::as_const(controls)) {
            if (!w->isVisible() || !w->isEnabled())
                continue;
            if (auto *tabs = qobject_cast<QTabWidget *>(w))
                walkTabs(*tabs, state);
            else if (auto *radio = qobject_cast<QRadioButton *>(w))
                walkRadio(*radio, state);
            else if (auto *tick = qobject_cast<QCheckBox *>(w))
                walkTick(*tick, state);
            else if (auto *combo = qobject_cast<QComboBox *>(w))
                walkCombo(*combo, state);
        }
    }

    // The state in which the window was no longer shown, if it was closed or hidden on the way.
    QString closedAt() const { return m_closedAt; }

private:
    bool givesStates(const QWidget *w) const
    {
        if (!qobject_cast<const QTabWidget *>(w) && !qobject_cast<const QRadioButton *>(w)
            && !qobject_cast<const QCheckBox *>(w) && !qobject_cast<const QComboBox *>(w))
            return false;
        if (m_leftOut.contains(w->objectName()))
            return false;
        // A combo or tick box a list draws in its cells edits a cell, not the window.
        for (const QWidget *up = w->parentWidget(); up && up != &m_window; up = up->parentWidget()) {
            if (qobject_cast<const QAbstractItemView *>(up) || qobject_cast<const QComboBox *>(up))
                return false;
        }
        return true;
    }

    // What the window shows: which widgets are visible, where and how large.
    size_t signature() const
    {
        settle(m_window);
        size_t seed = 0;
        for (const QWidget *w : m_window.findChildren<QWidget *>()) {
            if (w->isVisible())
                seed = qHashMulti(seed, w, w->geometry().x(), w->geometry().y(), w->width(), w->height());
        }
        return seed;
    }

    void lookIfNew(const QString &state)
    {
        QCoreApplication::processEvents();
        if (!m_seen.contains(signature())) {
            m_seen.insert(signature());
            m_look(state);
        }
    }

    static QString named(const QWidget &w) { return w.objectName(); }

    void walkTabs(QTabWidget &tabs, const QString &state)
    {
        const int first = tabs.currentIndex();
        const auto choose = [&](int index) {
            QTabBar *bar = tabs.tabBar();
            const QRect rect = bar->tabRect(index);
            if (bar->rect().contains(rect.center()))
                QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, rect.center());
            else
                tabs.setCurrentIndex(index);
        };
        for (int i = 0; i < tabs.count(); ++i) {
            if (!tabs.isTabEnabled(i) || i == first)
                continue;
            choose(i);
            walk(state + QStringLiteral(", %1 tab %2").arg(named(tabs)).arg(i));
        }
        choose(first);
    }

    static void clickButton(QAbstractButton &button, QStyle::SubElement indicator)
    {
        QStyleOptionButton option;
        option.initFrom(&button);
        const QRect at = button.style()->subElementRect(indicator, &option, &button);
        QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, at.isValid() ? at.center() : button.rect().center());
    }

    void walkRadio(QRadioButton &radio, const QString &state)
    {
        if (radio.isChecked())
            return;
        QRadioButton *before = nullptr;
        for (QRadioButton *other : radio.parentWidget()->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly)) {
            if (other->isChecked())
                before = other;
        }
        clickButton(radio, QStyle::SE_RadioButtonIndicator);
        walk(state + QLatin1String(", ") + named(radio));
        if (before && before->isVisible() && before->isEnabled())
            clickButton(*before, QStyle::SE_RadioButtonIndicator);
    }

    void walkTick(QCheckBox &tick, const QString &state)
    {
        clickButton(tick, QStyle::SE_CheckBoxIndicator);
        walk(state + QLatin1String(", ") + named(tick)
            + (tick.isChecked() ? QLatin1String(" on") : QLatin1String(" off")));
        if (tick.isVisible() && tick.isEnabled())
            clickButton(tick, QStyle::SE_CheckBoxIndicator);
    }

    // Chooses each row by the keyboard, as the user steps through a closed combo.
    void walkCombo(QComboBox &combo, const QString &state)
    {
        const int first = combo.currentIndex();
        const int rows = combo.count();
        for (int i = 0; i < rows && combo.currentIndex() > 0; ++i)
            QTest::keyClick(&combo, Qt::Key_Up);
        for (int i = 0; i < rows; ++i) {
            if (i > 0 || combo.currentIndex() < 0)
                QTest::keyClick(&combo, Qt::Key_Down);
            walk(state + QStringLiteral(", %1 row %2").arg(named(combo)).arg(combo.currentIndex()));
            if (!combo.isVisible())
                return;
        }
        for (int i = 0; i < rows && first >= 0 && combo.currentIndex() > first && combo.isVisible(); ++i)
            QTest::keyClick(&combo, Qt::Key_Up);
    }

    QWidget &m_window;
    std::function<void(const QString &)> m_look;
    QStringList m_leftOut;
    QSet<const QWidget *> m_walked;
    QSet<size_t> m_seen;
    QString m_closedAt;
};

// The editor's combo that opens another metaset in place of the one shown is no state of the editor.
const QStringList kEditorLeftOut = {QStringLiteral("imgComboSelector")};

enum class WindowGroup { MainAndEditor, Dialogs, MapAndTools };

struct WindowCase {
    const char *language;
    WindowGroup group;
};

const char *const kGroupNames[] = {"MainAndEditor", "Dialogs", "MapAndTools"};

// Names a case in the test's name and in CTest's, as the language and the group.
void PrintTo(const WindowCase &c, std::ostream *os)
{
    *os << c.language << ' ' << kGroupNames[int(c.group)];
}

// Each language and group of windows is a case of its own: a case stays within the time a test
// may take under the address sanitizer.
const WindowCase kWindowCases[] = {
    {"CA", WindowGroup::MainAndEditor},
    {"CA", WindowGroup::Dialogs},
    {"CA", WindowGroup::MapAndTools},
    {"ES", WindowGroup::MainAndEditor},
    {"ES", WindowGroup::Dialogs},
    {"ES", WindowGroup::MapAndTools},
    {"EN", WindowGroup::MainAndEditor},
    {"EN", WindowGroup::Dialogs},
    {"EN", WindowGroup::MapAndTools},
};

// The windows of the dialogs' group; the others are in the group of the map and the tools.
const QStringList kDialogs = {QStringLiteral("citation"), QStringLiteral("date"), QStringLiteral("online resource"),
    QStringLiteral("contact directory"), QStringLiteral("thesaurus keyword"), QStringLiteral("image preview"),
    QStringLiteral("process step"), QStringLiteral("dimension"), QStringLiteral("keyword picker"),
    QStringLiteral("medium"), QStringLiteral("new metaset"), QStringLiteral("language versions"),
    QStringLiteral("metaset filter")};

class EveryWindowTest : public LanguageWindowsTest, public testing::WithParamInterface<WindowCase> {
protected:
    // Walks a window's states and gives what it shows out of sight, each line named by the window
    // and the state.
    QStringList walkWindow(const QString &name, QWidget &window, const QStringList &leftOut = {})
    {
        QStringList found;
        // A modal window opened by a tick box or an option would hold the walk: it is closed, and named.
        ModalAnswer guard(
            [&](QWidget *modal) {
                found << name + QStringLiteral(": a modal window opened: ") + modal->windowTitle();
                if (auto *dialog = qobject_cast<QDialog *>(modal))
                    dialog->reject();
                else
                    modal->close();
            },
            std::chrono::minutes(5));
        // A fault is named once, in the first state that shows it.
        QSet<QString> named;
        StateWalk walk(
            window,
            [&](const QString &state) {
                for (const QString &line : unseenControls(window, kIntended)) {
                    if (!named.contains(line))
                        found << name + state + QStringLiteral(": ") + line;
                    named.insert(line);
                }
            },
            leftOut);
        walk.walk(QString());
        if (!walk.closedAt().isEmpty())
            found << name + walk.closedAt() + QStringLiteral(": the window is no longer shown");
        return found;
    }

    QStringList walkAtBothSizes(const QString &name, QWidget &window)
    {
        QStringList found = walkWindow(name, window);
        if (window.maximumWidth() > window.minimumWidth()) {
            maximiseAndWait(window);
            found << walkWindow(name + QStringLiteral(", maximised"), window);
        }
        return found;
    }

    // The metaset list and the editor of a long-named record in it, with every tab made available.
    QStringList walkMainAndEditor()
    {
        const qint64 record = importLongNamedRecord();
        MDI_Main &main = *MDI_Main::current();
        QStringList found;
        restoreAndWait(main, QSize(1280, 860));
        found << walkWindow(QStringLiteral("metaset list"), main);
        maximiseAndWait(main);
        found << walkWindow(QStringLiteral("metaset list, maximised"), main);
        restoreAndWait(main, QSize(1280, 860));
        // The walk has changed the list's choices: the editor is opened from a list as it opens.
        if (frm_Seleccio_Datasets *list = main.metasetList()) {
            list->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        frm_MD_Metadata *editor = show(record);
        if (!editor) {
            ADD_FAILURE() << "the editor did not open";
            return found;
        }
        auto *tabs = editor->control<QTabWidget>(QStringLiteral("tabMD"));
        tabs->setEnabled(true);
        for (int page = 0; page < tabs->count(); ++page)
            tabs->setTabEnabled(page, true);
        found << walkWindow(QStringLiteral("editor"), *editor, kEditorLeftOut);
        maximiseAndWait(main);
        editor->showMaximized();
        found << walkWindow(QStringLiteral("editor, maximised"), *editor, kEditorLeftOut);
        closeEditor(editor);
        return found;
    }

    QStringList walkDialogs(bool dialogsGroup)
    {
        QStringList found;
        for (const auto &[name, make] : windows()) {
            if (kDialogs.contains(name) != dialogsGroup)
                continue;
            const std::unique_ptr<QWidget> window = make();
            window->show();
            found << walkAtBothSizes(name, *window);
            window->close();
        }
        if (!dialogsGroup) {
            map::frm_map &map = map::frm_map::Form(nullptr);
            map.show();
            found << walkAtBothSizes(QStringLiteral("map"), map);
            map.close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return found;
    }
};

TEST_P(EveryWindowTest, ShowsEveryControlInEachState)
{
    // Maximised is maximised on a screen as users have, not on the offscreen platform's small one.
    const QSize screen = QGuiApplication::primaryScreen()->availableSize();
    ASSERT_GE(screen.width(), 1600);
    ASSERT_GE(screen.height(), 1000);
    switchTo(QString::fromLatin1(GetParam().language));
    QStringList found;
    switch (GetParam().group) {
    case WindowGroup::MainAndEditor:
        found = walkMainAndEditor();
        break;
    case WindowGroup::Dialogs:
        found = walkDialogs(true);
        break;
    case WindowGroup::MapAndTools:
        found = walkDialogs(false);
        break;
    }
    EXPECT_EQ(found, QStringList()) << found.join(QLatin1Char('\n')).toStdString();
}

// Each fault of sight is found and named: a box lower than a line, a button outside its window, a
// label cut by its frame, a box under a group drawn over it, a header narrower than its text, and
// the pages of a stacked layout shown by hand (the hidden one visible, the current one never
// placed); an overlap meant is not named; laid out as they should be, nothing is found.
TEST(WindowSight, EachFaultIsFound)
{
    QWidget window;
    window.resize(500, 400);
    auto *low = new QLineEdit(&window);
    low->setObjectName(QStringLiteral("low"));
    low->setGeometry(10, 10, 200, 4);
    auto *outside = new QPushButton(QStringLiteral("OK"), &window);
    outside->setObjectName(QStringLiteral("outside"));
    outside->setGeometry(460, 10, 80, 24);
    auto *frame = new QGroupBox(&window);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setGeometry(10, 40, 120, 60);
    auto *cut = new QLabel(QStringLiteral("Name"), frame);
    cut->setObjectName(QStringLiteral("cut"));
    cut->setGeometry(100, 10, 60, 20);
    auto *covered = new QPlainTextEdit(&window);
    covered->setObjectName(QStringLiteral("covered"));
    covered->setGeometry(10, 110, 200, 100);
    auto *group = new QGroupBox(&window);
    group->setObjectName(QStringLiteral("group"));
    group->setGeometry(180, 110, 200, 100);
    auto *list = new QTreeWidget(&window);
    list->setObjectName(QStringLiteral("list"));
    list->setHeaderLabels({QStringLiteral("Table"), QStringLiteral("Rows")});
    list->setGeometry(10, 220, 200, 100);
    list->setColumnWidth(0, 170);
    auto *pages = new QWidget(&window);
    pages->setObjectName(QStringLiteral("pages"));
    pages->setGeometry(250, 220, 240, 100);
    auto *first = new QWidget(pages);
    first->setObjectName(QStringLiteral("first"));
    auto *second = new QWidget(pages);
    second->setObjectName(QStringLiteral("second"));
    auto *name = new QLineEdit(second);
    name->setObjectName(QStringLiteral("name"));
    name->setGeometry(0, 0, 100, 24);
    auto *stack = new QStackedLayout(pages);
    stack->addWidget(first);
    stack->addWidget(second);
    window.show();
    QCoreApplication::processEvents();
    // The pages as a handler that hides and shows them leaves them.
    first->setVisible(false);
    second->setVisible(true);
    second->resize(100, 30);
    EXPECT_FALSE(unseenControls(window, {{QStringLiteral("covered"), QStringLiteral("group")}})
                     .join(QLatin1Char('\n'))
                     .contains(QStringLiteral("covered is covered")));
    const QStringList found = unseenControls(window);
    const QStringList expected {QStringLiteral("low is 4 px high, lower than a line of its font"),
        QStringLiteral("outside lies outside its window"), QStringLiteral("cut \"Name\" is cut by frame"),
        QStringLiteral("covered is covered by group"), QStringLiteral("list header \"Rows\" is"),
        QStringLiteral("second is shown while another page of its stack is current")};
    ASSERT_EQ(found.size(), expected.size()) << found.join(QLatin1Char('\n')).toStdString();
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(found[i].startsWith(expected[i])) << found[i].toStdString();

    stack->setCurrentWidget(second);
    second->resize(100, 30);
    EXPECT_EQ(
        misplacedPages(window), QStringList {QStringLiteral("second is left at 100 x 30, never placed by its stack")});

    low->resize(200, low->sizeHint().height());
    outside->move(400, 10);
    cut->move(10, 20);
    group->move(220, 110);
    list->setColumnWidth(0, 100);
    stack->setCurrentWidget(second);
    stack->setGeometry(pages->rect());
    QCoreApplication::processEvents();
    EXPECT_EQ(unseenControls(window), QStringList());
}

std::string windowCaseName(const testing::TestParamInfo<WindowCase> &info)
{
    return std::string(info.param.language) + kGroupNames[int(info.param.group)];
}

INSTANTIATE_TEST_SUITE_P(LanguagesAndWindows, EveryWindowTest, testing::ValuesIn(kWindowCases), windowCaseName);

} // namespace
