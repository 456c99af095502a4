#include "editor/fields/CheckList.h"

#include "support/UserInput.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <functional>
#include <gtest/gtest.h>

using kelmo::fields::CheckList;

TEST(CheckListTest, RowsKeepTheirOrderValuesAndMarks)
{
    CheckList list;
    list.addRow(QStringLiteral("b"), 7);
    list.addRow(QStringLiteral("a"), 0xFFFFFFFFu);
    list.addRow(QStringLiteral("c"), 3);
    list.setRowSelected(2, true);
    list.setRowSelected(0, true);

    EXPECT_EQ(list.rowText(0), QStringLiteral("b"));
    EXPECT_EQ(list.rowValue(1), 0xFFFFFFFFu);
    EXPECT_EQ(list.selectedRows(), (QList<int> {0, 2}));
    list.clearRows();
    EXPECT_EQ(list.rowCount(), 0);
    EXPECT_TRUE(list.selectedRows().isEmpty());
}

TEST(CheckListTest, CodeThatHighlightsARowIsHandledLikeAClick)
{
    CheckList list;
    list.addRow(QStringLiteral("a"));
    list.addRow(QStringLiteral("b"));
    QList<int> highlighted;
    QObject::connect(&list, &CheckList::rowHighlighted, &list, [&](int row) { highlighted.append(row); });

    list.setHighlighted(1);
    list.setHighlighted(1);
    list.setCurrentRow(0); // as a click does

    EXPECT_EQ(highlighted, (QList<int> {1, 1, 0}));
    EXPECT_EQ(list.highlighted(), 0);
}

TEST(CheckListTest, AHandlerThatChangesMarksIsNotCalledAgainForThem)
{
    CheckList list;
    for (const char *text : {"none", "a", "b"})
        list.addRow(QString::fromLatin1(text));
    // "none" excludes the others, as the answer to a check does in the forms.
    QList<int> seen;
    QObject::connect(&list, &CheckList::checkChanged, &list, [&](int row, bool selected) {
        seen.append(row);
        if (row == 0 && selected) {
            list.setRowSelected(1, false);
            list.setRowSelected(2, false);
        } else if (selected) {
            list.setRowSelected(0, false);
        }
    });

    list.setRowSelected(1, true);
    list.setRowSelected(2, true);
    list.item(0)->setCheckState(Qt::Checked); // the user's click on the mark
    list.item(0)->setText(QStringLiteral("cap")); // a text change is no change of mark

    EXPECT_EQ(seen, (QList<int> {1, 2, 0}));
    EXPECT_EQ(list.selectedRows(), (QList<int> {0}));
}

// Every route by which a user or code makes a row current: the row highlighted() answers is the
// row the route made current (none once a Ctrl+click took the highlight off), and every
// rowHighlighted handler sees that same row, never a half-made choice.
TEST(CheckListTest, EveryRouteHighlightsTheRowItMadeCurrentAndTheHandlersSeeIt)
{
    const struct {
        const char *route;
        std::function<void(CheckList &)> act;
        int highlighted; // -1: none, the current row left unselected
        int current;
    } kRoutes[] = {
        {"a mouse click", [](CheckList &list) { kelmo::test::clickRow(list, 4); }, 4, 4},
        {"a click on the highlighted row", [](CheckList &list) { kelmo::test::clickRow(list, 1); }, 1, 1},
        {"a Ctrl+click on another row", [](CheckList &list) { kelmo::test::clickRow(list, 3, Qt::ControlModifier); }, 3,
            3},
        {"a Shift+click", [](CheckList &list) { kelmo::test::clickRow(list, 2, Qt::ShiftModifier); }, 2, 2},
        {"a Ctrl+click on the highlighted row",
            [](CheckList &list) { kelmo::test::clickRow(list, 1, Qt::ControlModifier); }, -1, 1},
        {"Down", [](CheckList &list) { kelmo::test::pressKey(list, Qt::Key_Down); }, 2, 2},
        {"Up", [](CheckList &list) { kelmo::test::pressKey(list, Qt::Key_Up); }, 0, 0},
        {"End", [](CheckList &list) { kelmo::test::pressKey(list, Qt::Key_End); }, 5, 5},
        {"Home", [](CheckList &list) { kelmo::test::pressKey(list, Qt::Key_Home); }, 0, 0},
        {"Page Down", [](CheckList &list) { kelmo::test::pressKey(list, Qt::Key_PageDown); }, 5, 5},
        {"setHighlighted", [](CheckList &list) { list.setHighlighted(3); }, 3, 3},
        {"setCurrentRow", [](CheckList &list) { list.setCurrentRow(2); }, 2, 2},
    };
    for (const auto &route : kRoutes) {
        SCOPED_TRACE(route.route);
        CheckList list;
        for (const char *text : {"Sistema de referència local", "Sistema de referencia local (edición)", "Local grid A",
                 "Local grid B", "Local grid C", "ETRS89 / UTM fus 31N"})
            list.addRow(QString::fromUtf8(text));
        list.resize(320, 90); // fewer rows than the list holds are in view
        list.show();
        QCoreApplication::processEvents();
        list.setFocus();
        list.setHighlighted(1);
        QList<int> told;
        QObject::connect(&list, &CheckList::rowHighlighted, &list, [&](int row) {
            // What the handler is told is what it finds when it asks.
            EXPECT_EQ(row, list.highlighted());
            told.append(list.highlighted());
        });

        route.act(list);

        EXPECT_EQ(list.highlighted(), route.highlighted);
        EXPECT_EQ(list.currentRow(), route.current);
        if (route.highlighted >= 0) {
            EXPECT_TRUE(list.item(route.current)->isSelected());
        }
        // A route that changed the highlight told it, once, with the row it made.
        if (route.highlighted != 1 || !told.isEmpty()) {
            EXPECT_EQ(told, QList<int> {route.highlighted});
        }
    }
}

// The routes to no row highlighted each tell -1 once; a list that first takes the focus with no
// current row makes its first row current but highlights nothing, and tells nothing.
TEST(CheckListTest, NoRowIsToldOnceAndOnlyWhenAHighlightGoes)
{
    const struct {
        const char *route;
        bool highlightedBefore;
        std::function<void(CheckList &)> act;
        QList<int> told;
    } kRoutes[] = {
        {"a click under the rows", true, [](CheckList &list) { ASSERT_TRUE(kelmo::test::clickUnderRows(list)); }, {-1}},
        {"a Ctrl+click on the highlighted row", true,
            [](CheckList &list) { kelmo::test::clickRow(list, 1, Qt::ControlModifier); }, {-1}},
        {"the first focus with no current row", false, [](CheckList &list) { list.setFocus(Qt::TabFocusReason); }, {}},
        {"a click under the rows with none highlighted", false,
            [](CheckList &list) { ASSERT_TRUE(kelmo::test::clickUnderRows(list)); }, {}},
    };
    for (const auto &route : kRoutes) {
        SCOPED_TRACE(route.route);
        QWidget window;
        auto *list = new CheckList(&window);
        auto *other = new QLineEdit(&window);
        other->move(0, 200);
        for (const char *text : {"Punt", "Corba", "Superfície"})
            list->addRow(QString::fromUtf8(text));
        list->resize(320, 180);
        window.resize(320, 240);
        if (route.highlightedBefore)
            list->setHighlighted(1);
        // The other box takes the focus as the window opens: the list's first focus is the route's.
        other->setFocus();
        QList<int> told;
        QObject::connect(list, &CheckList::rowHighlighted, list, [&](int row) { told.append(row); });
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        ASSERT_TRUE(told.isEmpty());

        route.act(*list);
        QCoreApplication::processEvents();

        EXPECT_EQ(told, route.told);
        EXPECT_EQ(list->highlighted(), -1);
        EXPECT_TRUE(list->hasFocus());
    }
}

// A handler that highlights another row in answer to one (a refusal that puts the highlight back)
// leaves the handlers connected after it with the row as it now is: none of them is told the row
// it replaced after the row that replaced it.
TEST(CheckListTest, AHandlerThatMovesTheHighlightLeavesTheLaterHandlersWithTheRowAsItNowIs)
{
    CheckList list;
    for (const char *text : {"a", "b", "c", "d"})
        list.addRow(QString::fromLatin1(text));
    list.resize(320, 180);
    list.show();
    QCoreApplication::processEvents();
    list.setHighlighted(0);
    QObject::connect(&list, &CheckList::rowHighlighted, &list, [&](int row) {
        if (row == 1)
            list.setHighlighted(3);
    });
    QList<int> told;
    QObject::connect(&list, &CheckList::rowHighlighted, &list, [&](int row) {
        EXPECT_EQ(row, list.highlighted());
        told.append(row);
    });

    kelmo::test::clickRow(list, 1);

    EXPECT_EQ(list.highlighted(), 3);
    ASSERT_FALSE(told.isEmpty());
    EXPECT_EQ(told.last(), 3);
    EXPECT_FALSE(told.contains(1)) << told.size();
}
