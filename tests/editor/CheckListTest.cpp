#include "editor/fields/CheckList.h"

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
