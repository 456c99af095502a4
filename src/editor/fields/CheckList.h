#pragma once

#include <QItemSelection>
#include <QListWidget>
#include <QPersistentModelIndex>

namespace kelmo::fields {

// A list whose rows carry a check mark: a checked row is "selected" (the value is chosen), the
// current row is "highlighted" (the row the user is looking at, whose details a form may show).
// Each row holds a text, a 32-bit value and the key of what it stands for (0 for none). Rows are
// kept in the order they are added.
class CheckList : public QListWidget {
    Q_OBJECT

public:
    explicit CheckList(QWidget *parent = nullptr);

    // Empties the list; no signal is sent.
    void clearRows();
    // Appends an unchecked row and answers its index.
    int addRow(const QString &text, quint32 value = 0);
    int rowCount() const { return count(); }
    QString rowText(int row) const;
    quint32 rowValue(int row) const;
    void setRowValue(int row, quint32 value);
    qint64 rowKey(int row) const;
    void setRowKey(int row, qint64 key);

    bool isRowSelected(int row) const;
    // Checks or unchecks a row; sends checkChanged when the mark changes, unless a checkChanged
    // handler is running (what a handler changes in answer does not call it again).
    void setRowSelected(int row, bool selected);
    // The checked rows, in row order.
    QList<int> selectedRows() const;

    // The highlighted row, -1 for none: the current row while it is also selected (a row whose
    // highlight a Ctrl+click took off is not).
    int highlighted() const;
    // Highlights a row (-1 for none) and sends rowHighlighted, even when it was highlighted
    // already: code that highlights a row gets the same handling as a click.
    void setHighlighted(int row);

Q_SIGNALS:
    // The highlighted row changed, by the user or by code; row is highlighted() as it now is. A
    // mouse press makes its row current before it selects it, so what one mouse or key event
    // changes is sent once, when the event is done: a handler never sees the half-made choice.
    // Nothing is sent while the highlighted row stays the same (the first focus of a list with no
    // current row makes a row current without highlighting it). row refers to the list's own
    // record of the row told, read by each handler as it is called, so a handler that highlights
    // another row leaves the handlers called after it with the row as it now is, never the one it
    // replaced.
    void rowHighlighted(const int &row);
    // A row's check mark changed, by the user or by code.
    void checkChanged(int row, bool selected);

protected:
    bool event(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void onCurrentChanged();
    void onSelectionChanged(const QItemSelection &selected);
    QModelIndex highlightedIndex() const;
    void announceChange();
    void announce();
    // Runs the handling of one event of the user, and sends rowHighlighted after it if the event
    // changed the highlighted row.
    template<typename Handling> bool settling(Handling handling);
    void onItemChanged(QListWidgetItem *item);
    void emitCheckChanged(int row, bool selected);

    bool m_clearing = false;
    bool m_inCheckChange = false;
    bool m_highlighting = false;
    // Inside the handling of an event of the user, and whether it changed the current row or
    // the highlighted one.
    int m_settling = 0;
    bool m_changed = false;
    // The row last sent by rowHighlighted, followed through rows added or taken away, and whether
    // it was a row at all: a told row taken away leaves the index invalid, which is a change.
    QPersistentModelIndex m_announced;
    bool m_announcedRow = false;
    // The row rowHighlighted refers its handlers to.
    int m_toldRow = -1;
};

} // namespace kelmo::fields
