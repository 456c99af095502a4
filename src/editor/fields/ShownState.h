#pragma once

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

class QAbstractItemView;
class QLineEdit;
class QWidget;

namespace kelmo::fields {

// What a window shows and what the user chose in it, taken before work that fills the window again
// from its record (a save's refill), and put back once that work is done, so that the work changes
// on screen only what it stored differently:
// - every list, tree and table keeps its chosen row by what the row is (a check list's row by its
//   key, or its value where it has no key; any other row by its text and how many rows of that text
//   come before it among its siblings, from the top level down), none where none was chosen, its
//   open branches and where it was scrolled to; a row no longer there, or no longer the same, leaves
//   none chosen rather than another;
// - a text box that shows the text it showed before keeps its cursor and its selection;
// - the window's focus goes back to the field that had it.
// A row chosen again is chosen as a key would choose it, so that what follows the list's choice
// (the detail it shows, the commands on its row) follows it. The views named in `skipped` are left
// to whoever fills them.
class ShownState {
public:
    ShownState(QWidget &window, const QSet<QString> &skipped);
    ShownState(const ShownState &) = delete;
    ShownState &operator=(const ShownState &) = delete;

    void restore();

private:
    // A row by what it is: one step a level, from the top level down.
    using RowId = QStringList;
    struct View {
        QPointer<QAbstractItemView> view;
        std::optional<RowId> chosen; // none when no row was chosen
        QList<RowId> expanded;
        int horizontal = 0;
        int vertical = 0;
    };
    struct Box {
        QPointer<QLineEdit> box;
        QString text;
        int cursor = 0;
        int selectionStart = -1;
        int selectionLength = 0;
    };

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_focus;
    QList<View> m_views;
    QList<Box> m_boxes;
};

} // namespace kelmo::fields
