#include "WrappedRows.h"

#include <QApplication>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace kelmo::platform {

namespace {

// Lays the text out in lines of the given width and answers the height it takes.
qreal layOut(QTextLayout &layout, int width)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1, width));
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

class WrappedRowDelegate : public QStyledItemDelegate {
public:
    explicit WrappedRowDelegate(QListView *list)
        : QStyledItemDelegate(list)
        , m_list(list)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QString text = opt.text;
        const QSize oneLine = QStyledItemDelegate::sizeHint(option, index);
        const int width = m_list->viewport()->width();
        opt.rect = QRect(0, 0, width, oneLine.height());
        const QRect room = textRoom(opt);
        QTextLayout layout(text, opt.font);
        const int lines = int(std::ceil(layOut(layout, room.width())));
        return {width, std::max(oneLine.height(), oneLine.height() - opt.fontMetrics.height() + lines)};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QRect room = textRoom(opt);
        const QString text = opt.text;
        opt.text.clear();
        const QWidget *widget = opt.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

        QTextLayout layout(text, opt.font);
        const qreal height = layOut(layout, room.width());
        const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
            : (opt.state & QStyle::State_Active)                                ? QPalette::Normal
                                                                                : QPalette::Inactive;
        painter->save();
        painter->setPen(opt.palette.color(
            group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
        layout.draw(painter, QPointF(room.left(), room.top() + (room.height() - height) / 2));
        painter->restore();
    }

private:
    // Where the row's text goes: beside its check box and icon, within the style's margins.
    static QRect textRoom(const QStyleOptionViewItem &opt)
    {
        const QWidget *widget = opt.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        QStyleOptionViewItem probe(opt);
        probe.text = QStringLiteral(" ");
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &probe, widget);
        return QRect(text.left() + margin, opt.rect.top(), opt.rect.right() - margin - text.left() - margin + 1,
            opt.rect.height());
    }

    QListView *m_list;
};

} // namespace

void wrapRows(QListView *list)
{
    list->setItemDelegate(new WrappedRowDelegate(list));
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setUniformItemSizes(false);
    list->setWordWrap(true);
    // Laid out again at every change of width, the rows follow the list's width.
    list->setResizeMode(QListView::Adjust);
}

int wrappedHeight(const QString &text, const QFont &font, int width)
{
    QTextLayout layout(text, font);
    return int(std::ceil(layOut(layout, width)));
}

} // namespace kelmo::platform
