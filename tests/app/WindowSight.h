#pragma once

// Whether a window shows the user every box, list, button and label it offers: each at least one
// line of its font high, within its window and within everything that holds it, covered by no
// sibling, and each page of a stacked layout shown only while it is the current one.
#include "WindowTexts.h"

#include <QHeaderView>
#include <QLabel>
#include <QStackedLayout>
#include <QWidget>
#include <set>
#include <utility>

namespace kelmo::test {

// Pairs of siblings (by objectName, the one drawn over first) that lie over one another by design.
using IntendedOverlaps = std::set<std::pair<QString, QString>>;

// What a user reads or works with: a control, or a label with a text.
inline bool showsSomething(const QWidget *w)
{
    if (const auto *label = qobject_cast<const QLabel *>(w))
        return !label->text().trimmed().isEmpty();
    return isControl(w);
}

// Whether a widget scrolls within a view (a scroll area's contents), where only part of it is
// meant to be seen at a time.
inline bool scrollsWithinView(const QWidget *w, const QWidget &window)
{
    for (const QWidget *up = w->parentWidget(); up && up != &window; up = up->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea *>(up->parentWidget())
            && up == static_cast<const QAbstractScrollArea *>(up->parentWidget())->viewport())
            return true;
    }
    return false;
}

// The part of a widget that the user reads: a label's drawn text, the whole of anything else.
inline QRect drawnRect(const QWidget *w)
{
    const auto *label = qobject_cast<const QLabel *>(w);
    if (!label || label->wordWrap() || label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text()))
        return w->rect();
    QString text = label->text();
    return label->style()->itemTextRect(label->fontMetrics(), label->contentsRect(), int(label->alignment()),
        label->isEnabled(), text.remove(QLatin1Char('&')));
}

// Whether a sibling may cover others: what is drawn (a control, a label, a frame or a group) and
// a plain holder of something shown.
inline bool mayCover(const QWidget *w)
{
    if (!w->isVisible() || w->isWindow() || (qobject_cast<const QLabel *>(w) && !showsSomething(w)))
        return false;
    if (isControl(w) || qobject_cast<const QLabel *>(w))
        return true;
    if (const auto *frame = qobject_cast<const QFrame *>(w); frame && frame->frameShape() != QFrame::NoFrame)
        return true;
    if (qobject_cast<const QGroupBox *>(w) || w->autoFillBackground())
        return true;
    for (const QWidget *inner : w->findChildren<QWidget *>()) {
        if (inner->isVisible() && showsSomething(inner))
            return true;
    }
    return false;
}

inline QString describe(const QWidget *w)
{
    QString name = controlName(w);
    if (name.isEmpty())
        name = QString::fromLatin1(w->metaObject()->className());
    if (const auto *label = qobject_cast<const QLabel *>(w))
        name += QStringLiteral(" \"") + label->text().left(40) + QLatin1Char('"');
    return name;
}

inline QString sizeText(const QRect &r)
{
    return QStringLiteral("%1 x %2 at %3, %4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

// The column headers of a list whose text is not shown whole: a section narrower than its text
// with the header's margins, or a text drawn partly beyond the header's edge (its list scrolled
// sideways, or its columns wider than the list).
inline QStringList cutHeaders(const QWidget &window)
{
    QStringList cut;
    for (const QHeaderView *header : window.findChildren<QHeaderView *>()) {
        if (!header->isVisible() || !header->model() || header->orientation() != Qt::Horizontal)
            continue;
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int section = 0; section < header->count(); ++section) {
            if (header->isSectionHidden(section))
                continue;
            const QString text = header->model()->headerData(section, Qt::Horizontal).toString();
            if (text.isEmpty())
                continue;
            const int needed = header->fontMetrics().horizontalAdvance(text) + 2 * margin;
            const QRect room
                = QRect(header->sectionViewportPosition(section), 0, header->sectionSize(section), header->height())
                      .adjusted(margin, 0, -margin, 0);
            const auto alignment
                = Qt::Alignment(header->model()->headerData(section, Qt::Horizontal, Qt::TextAlignmentRole).toInt());
            const QRect drawn = header->style()->itemTextRect(
                header->fontMetrics(), room, int(alignment ? alignment : header->defaultAlignment()), true, text);
            if (needed > header->sectionSize(section) + 1 || drawn.left() < 0 || drawn.right() >= header->width())
                cut << QStringLiteral("%1 header \"%2\" is drawn from %3 to %4 px of a header %5 px wide, in a "
                                      "section %6 px wide")
                           .arg(describe(header->parentWidget()), text)
                           .arg(drawn.left())
                           .arg(drawn.right())
                           .arg(header->width())
                           .arg(header->sectionSize(section));
        }
    }
    return cut;
}

// The pages of the window's stacked layouts shown while not the current one, and current pages
// left at the size Qt gives a widget no layout has placed.
inline QStringList misplacedPages(const QWidget &window)
{
    QStringList found;
    for (const QStackedLayout *stack : window.findChildren<QStackedLayout *>()) {
        const QWidget *holder = stack->parentWidget();
        if (!holder || !holder->isVisible())
            continue;
        for (int i = 0; i < stack->count(); ++i) {
            const QWidget *page = stack->widget(i);
            if (!page || !page->isVisible())
                continue;
            if (page != stack->currentWidget())
                found << describe(page) + QStringLiteral(" is shown while another page of its stack is current");
            else if (page->size() == QSize(100, 30))
                found << describe(page) + QStringLiteral(" is left at 100 x 30, never placed by its stack");
        }
    }
    return found;
}

// Every fault of sight in a window as it stands, one line each: a visible, enabled box, list,
// button or label with a text lower than one line of its font, out of its window, cut by what
// holds it or covered by a sibling drawn over it (beside the overlaps intended); a list's column
// header not shown whole; a stacked layout's page out of place. A control smaller than Qt's size
// hint is no fault by itself.
inline QStringList unseenControls(const QWidget &window, const IntendedOverlaps &intended = {})
{
    settle(window);
    QStringList found;
    const QRect windowRect = window.rect();
    for (const QWidget *w : window.findChildren<QWidget *>()) {
        if (!w->isVisible() || !w->isEnabled() || w->isWindow() || !showsSomething(w) || insideControl(w, window))
            continue;
        const QString name = describe(w);
        const int line = w->fontMetrics().height();
        if (w->height() < line)
            found << QStringLiteral("%1 is %2 px high, lower than a line of its font (%3 px)")
                         .arg(name)
                         .arg(w->height())
                         .arg(line);
        if (scrollsWithinView(w, window))
            continue;
        const QRect drawn = drawnRect(w);
        const QRect onWindow(w->mapTo(&window, drawn.topLeft()), drawn.size());
        if (!windowRect.contains(onWindow)) {
            found << name + QStringLiteral(" lies outside its window: ") + sizeText(onWindow);
            continue;
        }
        // Each holder, and each sibling of each holder drawn over it, in turn.
        const QWidget *at = w;
        while (at != &window) {
            const QWidget *holder = at->parentWidget();
            const QRect inHolder(w->mapTo(holder, drawn.topLeft()), drawn.size());
            if (!holder->rect().contains(inHolder)) {
                found << name + QStringLiteral(" is cut by ") + describe(holder) + QStringLiteral(": ")
                        + sizeText(inHolder) + QStringLiteral(" within ") + sizeText(holder->rect());
                break;
            }
            const QObjectList &siblings = holder->children();
            for (qsizetype i = siblings.indexOf(at) + 1; i < siblings.size(); ++i) {
                const auto *over = qobject_cast<const QWidget *>(siblings[i]);
                if (!over || !mayCover(over) || intended.count({at->objectName(), over->objectName()}))
                    continue;
                const QRect overlap = over->geometry().intersected(inHolder);
                if (overlap.width() > 2 && overlap.height() > 2)
                    found << name + QStringLiteral(" is covered by ") + describe(over) + QStringLiteral(" over ")
                            + QStringLiteral("%1 x %2 px").arg(overlap.width()).arg(overlap.height());
            }
            at = holder;
        }
    }
    found << cutHeaders(window);
    found << misplacedPages(window);
    return found;
}

} // namespace kelmo::test
