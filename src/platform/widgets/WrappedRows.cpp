#include "WrappedRows.h"

#include <QApplication>
#include <QHeaderView>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QTreeView>
#include <algorithm>
#include <cmath>
#include <functional>

namespace kelmo::platform {

namespace {

// The text with a break allowed where a name joined of words goes on to its next word: after an
// underscore and before a capital that follows a small letter ("DQ_Thematic|Classification|
// Correctness"), so that such a name longer than its row breaks between its words.
QString withNameBreaks(const QString &text)
{
    QString broken;
    broken.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i > 0 && text[i].isUpper() && text[i - 1].isLower())
            broken += QChar(0x200B);
        broken += text[i];
        if (text[i] == QLatin1Char('_') && i + 1 < text.size())
            broken += QChar(0x200B);
    }
    return broken;
}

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
    // width gives the room of an index's cell across: a list's whole width, a tree's column less
    // the row's indentation.
    WrappedRowDelegate(QAbstractItemView *view, std::function<int(const QModelIndex &)> width)
        : QStyledItemDelegate(view)
        , m_width(std::move(width))
    {
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QString text = opt.text;
        // The height of one line, whatever wrapping the view asks for: the lines are counted here.
        QStyleOptionViewItem single(option);
        single.features &= ~QStyleOptionViewItem::WrapText;
        const QSize oneLine = QStyledItemDelegate::sizeHint(single, index);
        const int width = m_width(index);
        opt.rect = QRect(0, 0, width, oneLine.height());
        const QRect room = textRoom(opt);
        QTextLayout layout(withNameBreaks(text), opt.font);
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

        QTextLayout layout(withNameBreaks(text), opt.font);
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

    std::function<int(const QModelIndex &)> m_width;
};

} // namespace

void wrapRows(QListView *list)
{
    list->setItemDelegate(new WrappedRowDelegate(list, [list](const QModelIndex &) { return list->viewport()->width(); }));
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setUniformItemSizes(false);
    list->setWordWrap(true);
    // Laid out again at every change of width, the rows follow the list's width.
    list->setResizeMode(QListView::Adjust);
}

void wrapTreeRows(QTreeView *tree)
{
    tree->setItemDelegate(new WrappedRowDelegate(tree, [tree](const QModelIndex &index) {
        int width = tree->header()->sectionSize(index.column());
        if (index.column() == tree->treePosition() || (tree->treePosition() < 0 && index.column() == 0)) {
            int depth = tree->rootIsDecorated() ? 1 : 0;
            for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
                ++depth;
            width -= depth * tree->indentation();
        }
        return std::max(1, width);
    }));
    tree->setTextElideMode(Qt::ElideNone);
    tree->setWordWrap(true);
    tree->setUniformRowHeights(false);
    tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tree->header()->setStretchLastSection(true);
    // A tree keeps the heights of its rows until told to lay them out again: it is, whenever a
    // column's width changes.
    QObject::connect(tree->header(), &QHeaderView::sectionResized, tree, [tree] { tree->doItemsLayout(); },
        Qt::QueuedConnection);
}

int wrappedHeight(const QString &text, const QFont &font, int width)
{
    QTextLayout layout(withNameBreaks(text), font);
    return int(std::ceil(layOut(layout, width)));
}

} // namespace kelmo::platform
