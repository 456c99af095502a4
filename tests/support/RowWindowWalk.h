#pragma once

#include "UserInput.h"
#include "platform/ScriptedDialogs.h"

#include <QAbstractItemView>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <utility>

namespace kelmo::test {

// A window that lists stored rows beside an edit area, or with commands on a chosen row, as the
// walk below drives it.
//
// The windows outside the record editor were found by reading every list and tree control that
// src/app, src/dialogs, src/thesaurus, src/exchange and src/map make (grep for the item views),
// keeping those with an edit area or a command on a chosen row: the contact directory, the
// thesaurus window's keywords, the data languages, the keyword picker's list of the record and the
// metaset list. Each test program walks its own. The others are tick lists (medium formats, the
// mandatory fields' languages and topics, the import and export lists), lists whose command acts
// at once with no question on rows held in memory (the citation's dates, the import's chosen
// files), or dialogs with no list (a process step, a keyword's texts). A command the window lacks is left empty; shown
// is empty where the window has no edit area.
struct RowWindow {
    const char *name;
    // Opens and shows the window with at least two rows listed.
    std::function<void()> open;
    std::function<QAbstractItemView *()> list;
    // The key of the row the window has chosen: the one its commands act on.
    std::function<QString()> key;
    // The row's values in the store, as the edit area shows them; empty once the row is gone.
    std::function<QStringList(const QString &key)> stored;
    // What the edit area shows.
    std::function<QStringList()> shown = {};
    std::function<void()> edit = {};
    // Types into every box of the edit area.
    std::function<void()> typeEverywhere = {};
    std::function<void()> cancel = {};
    // Changes one box and gives its position among shown's values and the text it now holds.
    std::function<std::pair<int, QString>()> changeOne = {};
    std::function<void()> save = {};
    std::function<void()> remove = {};
    // How many rows the store holds.
    std::function<qint64()> count = {};
    // The boxes of the edit area, which the walk types keys into with no row chosen.
    std::function<QList<QWidget *>()> boxes = {};
    // The commands that act on the chosen row: off while none is chosen.
    std::function<QList<QWidget *>()> rowCommands = {};
};

inline void keyOn(QWidget &w, int key)
{
    pressKey(w, Qt::Key(key));
}

// A Ctrl+click on the row, which takes the highlight off a highlighted row.
inline void ctrlClickRow(QAbstractItemView &view, int row)
{
    clickRow(view, row, Qt::ControlModifier);
}

// With the highlight taken off row, by a click under the rows, a Ctrl+click or by code, nothing
// is chosen: the edit area shows nothing, and Edit, keys typed into its boxes, Save and Delete,
// answered Yes to any question, name no row and change none. The row is chosen again by a click at
// the end.
inline void walkClearedHighlight(
    const RowWindow &w, platform::ScriptedDialogs &dialogs, int row, const QString &key, const QStringList &stored)
{
    QAbstractItemView &view = *w.list();
    const struct {
        const char *how;
        std::function<void()> clear;
    } clearings[] = {
        {"click under the rows", [&] { ASSERT_TRUE(clickUnderRows(view)); }},
        {"Ctrl+click", [&] { ctrlClickRow(view, row); }},
        {"selection cleared by code",
            [&] {
                view.selectionModel()->clearSelection();
                view.setCurrentIndex(QModelIndex());
            }},
    };
    for (const auto &clearing : clearings) {
        SCOPED_TRACE(clearing.how);
        clearing.clear();
        EXPECT_FALSE(view.selectionModel()->hasSelection());
        EXPECT_TRUE(w.key().isEmpty()) << w.key().toStdString();
        const auto showsNothing = [&](const char *when) {
            if (w.shown) {
                for (const QString &value : w.shown())
                    EXPECT_TRUE(value.isEmpty()) << when << ": " << value.toStdString();
            }
        };
        showsNothing("with no row");
        if (w.rowCommands) {
            for (const QWidget *command : w.rowCommands())
                EXPECT_FALSE(command->isEnabled()) << command->objectName().toStdString();
        }
        const qint64 before = w.count();
        dialogs.clear();
        if (w.edit)
            w.edit();
        if (w.boxes) {
            for (QWidget *box : w.boxes())
                QTest::keyClicks(box, QStringLiteral("7"));
        }
        showsNothing("after keys typed");
        if (w.save)
            w.save();
        EXPECT_EQ(w.count(), before) << "after Save";
        dialogs.enqueue(platform::MessageAnswer::Yes);
        w.remove();
        for (const auto &asked : dialogs.messages())
            EXPECT_FALSE(asked.text.contains(stored.first())) << asked.text.toStdString();
        EXPECT_EQ(w.count(), before);
        EXPECT_EQ(w.stored(key), stored);
        dialogs.clear();
        clickRow(view, row);
        ASSERT_EQ(w.key(), key);
    }
}

// Row A chosen by the mouse is what the edit area shows. Row B reached by the keyboard: B is what the edit area shows
// and what every command acts on; with the highlight taken off B, no command acts on it. Cancel shows B as stored; a
// save stores B with the one change; a deletion, after a question that names B, deletes B alone, shows no deleted row,
// and a save after it brings nothing back.
inline void walkRowWindow(const RowWindow &w, platform::ScriptedDialogs &dialogs)
{
    SCOPED_TRACE(w.name);
    w.open();
    QAbstractItemView &view = *w.list();
    clickRow(view, 0);
    const QString a = w.key();
    ASSERT_FALSE(a.isEmpty());
    // The row the mouse chose is the row shown.
    const QStringList storedA = w.stored(a);
    if (w.shown) {
        EXPECT_EQ(w.shown(), storedA) << "after the click";
    }
    view.setFocus();
    keyOn(view, Qt::Key_Down);
    const QString b = w.key();
    ASSERT_NE(b, a);
    QStringList stored = w.stored(b);
    ASSERT_FALSE(stored.isEmpty());
    if (w.shown) {
        EXPECT_EQ(w.shown(), stored);
    }
    walkClearedHighlight(w, dialogs, view.currentIndex().row(), b, stored);
    if (w.shown) {
        EXPECT_EQ(w.shown(), stored);
    }

    if (w.typeEverywhere) {
        if (w.edit)
            w.edit();
        w.typeEverywhere();
        if (w.cancel) {
            w.cancel();
            EXPECT_EQ(w.key(), b);
            EXPECT_EQ(w.shown(), stored);
            EXPECT_EQ(w.stored(b), stored);
        }
    }

    if (w.changeOne) {
        if (w.edit)
            w.edit();
        const auto [at, text] = w.changeOne();
        w.save();
        stored[at] = text;
        EXPECT_EQ(w.stored(b), stored);
        EXPECT_EQ(w.stored(a), storedA) << "the save changed another row";
    }

    const qint64 before = w.count();
    dialogs.clear();
    dialogs.enqueue(platform::MessageAnswer::Yes);
    w.remove();
    ASSERT_FALSE(dialogs.messages().isEmpty());
    EXPECT_TRUE(dialogs.messages().first().text.contains(stored.first()))
        << dialogs.messages().first().text.toStdString();
    EXPECT_TRUE(w.stored(b).isEmpty());
    EXPECT_EQ(w.count(), before - 1);
    EXPECT_NE(w.key(), b);
    if (w.shown) {
        EXPECT_NE(w.shown(), stored);
    }
    if (w.save) {
        w.save();
        EXPECT_EQ(w.count(), before - 1);
        EXPECT_TRUE(w.stored(b).isEmpty());
    }
}

} // namespace kelmo::test
