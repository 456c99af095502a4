#pragma once

#include <QObject>
#include <chrono>
#include <functional>

class QTextEdit;

namespace kelmo::platform {

// Lays a rich-text page out once for each width its view shows it at. The view's vertical scroll bar
// is always there, so that a page that grows taller than the view is not laid out again a scroll bar
// narrower; and a page whose layout costs longer than a resize may freeze the window keeps, at a
// resize, the width it was laid out at and scrolls, where Qt would lay it out whole again each time
// the width changes. A page laid out quickly follows the view's width, once for each width, as a view
// that wraps at its width does.
class PageWidth : public QObject {
public:
    // The processor time a page's layout may take and still follow a resize.
    static constexpr std::chrono::milliseconds kQuickLayout {250};

    explicit PageWidth(QTextEdit *view);

    // Gives the view, emptied, its page (`give` sets it) at the view's present width. `layout` is what
    // laying the page out whole costs, as its preparation measured it in a view of this form: a page
    // that costs less than kQuickLayout is laid out whole at once; a larger one only as far as the
    // view shows, the rest in the view's own steps as the window's event loop turns, never the whole
    // page at once.
    void show(const std::function<void()> &give, std::chrono::microseconds layout);
    // Whether the page shown follows the view's width; false once a page took long to lay out.
    bool followsWidth() const { return m_follows; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void takeWidth();

    QTextEdit *m_view;
    QObject *m_viewport;
    bool m_follows = true;
};

} // namespace kelmo::platform
