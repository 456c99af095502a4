#pragma once

// What a user reads in a window, and whether it reads whole: the texts of every kind of control,
// the words among them that belong to another interface language, the texts shown cut, and the
// controls that lie over one another.
#include "platform/widgets/WrappedRows.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <QWidget>
#include <functional>

namespace kelmo::test {

// Words that belong to the interface languages named and to no other: a text of any other
// interface language that holds one of them was left untranslated. Compared without regard to
// case, as whole words; a hyphen joins words ("esborreu-los" is one).
inline const struct {
    const char *belongsTo;
    const char *words;
} kWordLists[] = {
    {"CA",
        "sortir desar tancar veure esborrar afegir cercar tots totes paraules fitxer fitxers arxiu arxius dades amb "
        "destí desti edició informació descripció títol nom tipus contacte contactes citació dimensió procés "
        "qualitat representació referència contingut distribució fulls sèrie coordenades límits graus versió ajuda "
        "carregant prèvia processador dels els les metadades metadada llista nou nova mètode escull gestió aquesta "
        "aquest sense també quan resultat anglès espanyol català cancel·lar acceptar següent sel.leccionar antiga "
        "crèdit extensió línia"},
    {"ES",
        "salir cancelar borrar aceptar nuevo nueva todos todas ninguno sin fecha fechas archivo archivos título "
        "descripción información gestión versión versiones ayuda cargando palabras clave contacto contactos "
        "citación dimensión proceso calidad representación contenido distribución hojas hoja coordenadas grados "
        "los las con destino tesauro página metadatos metadato lista elija seleccione tipo método datos inglés "
        "español catalán siguiente arriesgando antigua crédito extensión línea"},
    {"EN",
        "help preview loading edit cancel save delete close exit select all new show view contact contacts "
        "citation bounding box degrees page role processor keywords keyword title date name file folder language "
        "languages quality reference system content distribution sheets sheet the of and with for from search open "
        "yes cities gazetteer gazetter metadata converter list type method scale source target english spanish "
        "catalan next online offline grid credit theme place"},
    {"CA ES",
        "guardar editar eliminar mostrar seleccionar conversor idioma idiomas convertir escala origen mapa exportar "
        "importar validar"},
};

inline const char *const kLanguages[] = {"CA", "ES", "EN"};

inline QSet<QString> foreignWords(const QString &language)
{
    QSet<QString> words;
    for (const auto &list : kWordLists) {
        if (QString::fromLatin1(list.belongsTo).split(QLatin1Char(' ')).contains(language))
            continue;
        for (const QString &word : QString::fromUtf8(list.words).split(QLatin1Char(' ')))
            words.insert(word);
    }
    return words;
}

inline QStringList strayWords(const QString &text, const QSet<QString> &foreign)
{
    static const QRegularExpression word(QStringLiteral("[\\w·.-]*\\w"));
    QStringList stray;
    QString plain = text;
    plain.remove(QLatin1Char('&'));
    for (const QRegularExpressionMatch &m : word.globalMatch(plain.toLower())) {
        if (foreign.contains(m.captured()))
            stray << m.captured();
    }
    return stray;
}

struct Shown {
    QString where;
    QString text;
};

inline void addShown(QList<Shown> &shown, const QObject *owner, const QString &what, const QString &text)
{
    if (!text.trimmed().isEmpty())
        shown.append({owner->objectName() + QLatin1Char(' ') + what, text});
}

// Every row of a model, its children and every column the view shows included.
inline void addRows(QList<Shown> &shown, const QObject *owner, const QAbstractItemModel &model,
    const std::function<bool(int)> &columnShown, const QModelIndex &parent = {})
{
    for (int row = 0; row < model.rowCount(parent); ++row) {
        for (int column = 0; column < model.columnCount(parent); ++column) {
            if (!columnShown(column))
                continue;
            const QModelIndex index = model.index(row, column, parent);
            addShown(shown, owner, QStringLiteral("row %1").arg(row), index.data(Qt::DisplayRole).toString());
        }
        const QModelIndex first = model.index(row, 0, parent);
        if (model.hasChildren(first))
            addRows(shown, owner, model, columnShown, first);
    }
}

inline bool insideCombo(const QWidget *w)
{
    for (const QWidget *up = w->parentWidget(); up; up = up->parentWidget()) {
        if (qobject_cast<const QComboBox *>(up))
            return true;
    }
    return false;
}

// The texts a user reads in a window: its title, and the labels, buttons, tabs, group titles,
// placeholders, column headers, menus, combo rows, rows of lists, trees and tables, and the text of
// read-only text panes (help and information panes) of everything in it, shown or not yet shown.
// What a user types into editable boxes is the record's, not the window's.
inline QList<Shown> textsOf(const QWidget &window)
{
    QList<Shown> shown;
    addShown(shown, &window, QStringLiteral("title"), window.windowTitle());
    const QList<QWidget *> widgets = window.findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (w->isWindow() && !qobject_cast<QMenu *>(w))
            addShown(shown, w, QStringLiteral("title"), w->windowTitle());
        if (auto *label = qobject_cast<QLabel *>(w))
            addShown(shown, w, QStringLiteral("label"), label->text());
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            addShown(shown, w, QStringLiteral("button"), button->text());
        if (auto *group = qobject_cast<QGroupBox *>(w))
            addShown(shown, w, QStringLiteral("group"), group->title());
        if (auto *tabs = qobject_cast<QTabBar *>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                addShown(shown, w, QStringLiteral("tab"), tabs->tabText(i));
        }
        if (auto *line = qobject_cast<QLineEdit *>(w))
            addShown(shown, w, QStringLiteral("placeholder"), line->placeholderText());
        if (auto *plain = qobject_cast<QPlainTextEdit *>(w)) {
            addShown(shown, w, QStringLiteral("placeholder"), plain->placeholderText());
            if (plain->isReadOnly())
                addShown(shown, w, QStringLiteral("pane"), plain->toPlainText());
        }
        if (auto *rich = qobject_cast<QTextEdit *>(w)) {
            addShown(shown, w, QStringLiteral("placeholder"), rich->placeholderText());
            if (rich->isReadOnly())
                addShown(shown, w, QStringLiteral("pane"), rich->toPlainText());
        }
        if (auto *header = qobject_cast<QHeaderView *>(w); header && header->model()) {
            for (int i = 0; i < header->count(); ++i)
                addShown(shown, w->parent(), QStringLiteral("header"),
                    header->model()->headerData(i, header->orientation(), Qt::DisplayRole).toString());
        }
        if (auto *combo = qobject_cast<QComboBox *>(w)) {
            for (int i = 0; i < combo->count(); ++i)
                addShown(shown, w, QStringLiteral("combo row"), combo->itemText(i));
        }
        if (auto *view = qobject_cast<QAbstractItemView *>(w);
            view && view->model() && !qobject_cast<QHeaderView *>(w) && !insideCombo(w)) {
            const QHeaderView *columns = nullptr;
            if (auto *tree = qobject_cast<QTreeView *>(w))
                columns = tree->header();
            else if (auto *table = qobject_cast<QTableView *>(w))
                columns = table->horizontalHeader();
            addRows(shown, w, *view->model(),
                [columns](int column) { return !columns || !columns->isSectionHidden(column); });
        }
        if (auto *menu = qobject_cast<QMenu *>(w)) {
            addShown(shown, w, QStringLiteral("menu"), menu->title());
            for (const QAction *action : menu->actions())
                addShown(shown, w, QStringLiteral("menu item"), action->text());
        }
        if (auto *bar = qobject_cast<QMenuBar *>(w)) {
            for (const QAction *action : bar->actions())
                addShown(shown, w, QStringLiteral("menu"), action->text());
        }
    }
    return shown;
}

// The cells of a tree, table or list narrower or lower than what they show (text, icon and tick
// box, on as many lines as the view lays the text on) unless they show the start of a line whose
// whole text is their tip, or whose text reaches beyond the view's width, column by column; the
// rows of collapsed branches and the hidden columns are not shown and not measured. The view is
// named in tipped (when given) where it shows a value's start with the whole value as its tip.
inline QStringList cutCells(const QAbstractItemView &view, QStringList *tipped = nullptr)
{
    QStringList cut;
    const QAbstractItemModel &model = *view.model();
    const QHeaderView *columns = nullptr;
    bool wrap = false;
    if (auto *tree = qobject_cast<const QTreeView *>(&view)) {
        columns = tree->header();
        wrap = tree->wordWrap();
    } else if (auto *table = qobject_cast<const QTableView *>(&view)) {
        columns = table->horizontalHeader();
        wrap = table->wordWrap();
    }
    const std::function<void(const QModelIndex &)> measure = [&](const QModelIndex &parent) {
        for (int row = 0; row < model.rowCount(parent); ++row) {
            for (int column = 0; column < model.columnCount(parent); ++column) {
                if (columns && columns->isSectionHidden(column))
                    continue;
                const QModelIndex index = model.index(row, column, parent);
                const QRect rect = view.visualRect(index);
                const QString text = index.data(Qt::DisplayRole).toString();
                if (!rect.isValid() || text.isEmpty())
                    continue;
                QStyleOptionViewItem option;
                option.initFrom(&view);
                option.font = view.font();
                option.fontMetrics = view.fontMetrics();
                option.rect = rect;
                option.decorationSize = view.iconSize().isValid()
                    ? view.iconSize()
                    : QSize(view.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &view),
                        view.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &view));
                option.textElideMode = view.textElideMode();
                if (wrap)
                    option.features |= QStyleOptionViewItem::WrapText;
                const QSize needed = view.itemDelegateForIndex(index)->sizeHint(option, index);
                // A text reaching beyond the view's width is read only by scrolling sideways.
                const bool beyond = rect.left() < -1
                    || rect.left() + std::min(rect.width(), needed.width()) > view.viewport()->width() + 1;
                // A text on one line may show its start, the rest elided, and give itself whole as the
                // cell's tip.
                const bool startAndTip
                    = !wrap && view.textElideMode() == Qt::ElideRight && index.data(Qt::ToolTipRole).toString() == text;
                if ((needed.width() > rect.width() + 1 && !startAndTip) || needed.height() > rect.height() + 1
                    || beyond)
                    cut << view.objectName() + QStringLiteral(" row %1 column %2 \"").arg(row).arg(column) + text
                            + QLatin1Char('"');
                else if (needed.width() > rect.width() + 1 && tipped)
                    *tipped << view.objectName();
            }
            const QModelIndex first = model.index(row, 0, parent);
            if (model.hasChildren(first))
                measure(first);
        }
    };
    measure({});
    return cut;
}

// The name of a control for a report: a box's own line is named after the spin box, date box or
// combo that holds it.
inline QString controlName(const QWidget *w)
{
    const QWidget *owner = w->parentWidget();
    if (owner && (qobject_cast<const QAbstractSpinBox *>(owner) || qobject_cast<const QComboBox *>(owner)))
        return owner->objectName();
    return w->objectName();
}

// The widest text a date box shows for a date of the year it shows, a day of two digits in each
// month, in its language.
inline QString widestDate(const QDateTimeEdit &box, const QLineEdit &line)
{
    QString widest = line.displayText();
    const int year = box.date().isValid() ? box.date().year() : 2026;
    for (int month = 1; month <= 12; ++month) {
        for (int day : {22, 28}) {
            const QString shown = box.locale().toString(QDate(year, month, day), box.displayFormat());
            if (line.fontMetrics().horizontalAdvance(shown) > line.fontMetrics().horizontalAdvance(widest))
                widest = shown;
        }
    }
    return widest;
}

// The room a line gives its text: its contents less its frame, text margins and the margin of two
// pixels each side that it draws its text within.
inline int lineRoom(const QLineEdit &line)
{
    QStyleOptionFrame option;
    option.initFrom(&line);
    option.rect = line.contentsRect();
    option.lineWidth = line.hasFrame() ? line.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &line) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    option.features = QStyleOptionFrame::None;
    const QRect contents = line.style()->subElementRect(QStyle::SE_LineEditContents, &option, &line);
    const QMargins margins = line.textMargins();
    return contents.width() - margins.left() - margins.right() - 4;
}

// The values shown cut in a window: the text of a line, spin box or date box (the widest date of
// its year), or its placeholder when it holds none, wider than its room; the current
// text (or placeholder) of a combo wider than its field; and the cells of trees, tables and lists
// (per column) narrower or lower than their text, on one line or on several. The controls that
// show a value's start with the whole value as their tip are named in tipped (when given).
inline QStringList cutValues(const QWidget &window, QStringList *tipped = nullptr)
{
    QStringList cut;
    const auto report = [&](const QWidget *w, const QString &what, const QString &text) {
        cut << controlName(w) + QLatin1Char(' ') + what + QStringLiteral(" \"") + text + QLatin1Char('"');
    };
    for (const QWidget *w : window.findChildren<QWidget *>()) {
        if (!w->isVisible() || w->width() <= 1)
            continue;
        if (const auto *line = qobject_cast<const QLineEdit *>(w)) {
            const bool placeholder = line->text().isEmpty();
            QString text = placeholder ? line->placeholderText() : line->displayText();
            // A date box holds any date of its year: it is measured on the widest of them.
            if (const auto *date = qobject_cast<const QDateTimeEdit *>(w->parentWidget()); date && !placeholder)
                text = widestDate(*date, *line);
            if (text.isEmpty())
                continue;
            // A text that fits is drawn from its start whatever the cursor. A longer one may show its
            // start and give itself whole as the box's tip.
            const bool startAndTip = !placeholder && line->cursorPosition() == 0 && line->toolTip() == text;
            if (line->fontMetrics().horizontalAdvance(text) <= lineRoom(*line))
                continue;
            if (!startAndTip)
                report(w, placeholder ? QStringLiteral("placeholder") : QStringLiteral("value"), text);
            else if (tipped)
                *tipped << controlName(w);
        } else if (const auto *combo = qobject_cast<const QComboBox *>(w); combo && !combo->isEditable()) {
            const bool placeholder = combo->currentIndex() < 0;
            const QString text = placeholder ? combo->placeholderText() : combo->currentText();
            if (text.isEmpty())
                continue;
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = false;
            option.frame = combo->hasFrame();
            option.currentText = text;
            option.currentIcon = placeholder ? QIcon() : combo->itemIcon(combo->currentIndex());
            option.iconSize = combo->iconSize();
            QRect field
                = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
            if (!option.currentIcon.isNull())
                field.setLeft(field.left() + option.iconSize.width() + 4);
            // The label is drawn a pixel in from each side of the field. A longer value may show its
            // start and give itself whole as the box's tip.
            if (combo->fontMetrics().horizontalAdvance(text) <= field.width() - 2)
                continue;
            if (placeholder || combo->toolTip() != text)
                report(w, placeholder ? QStringLiteral("placeholder") : QStringLiteral("value"), text);
            else if (tipped)
                *tipped << controlName(w);
        } else if (const auto *view = qobject_cast<const QAbstractItemView *>(w); view && view->model()
                   && !qobject_cast<const QHeaderView *>(w) && !qobject_cast<const QListWidget *>(w)
                   && !insideCombo(w)) {
            cut << cutCells(*view, tipped);
        }
    }
    return cut;
}

// The controls a user works with: buttons, boxes, lists and combos, without the parts Qt builds
// inside them (a combo's list, a scroll area's bars, a spin box's line).
inline bool isControl(const QWidget *w)
{
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w)
        || qobject_cast<const QAbstractScrollArea *>(w) || qobject_cast<const QComboBox *>(w)
        || qobject_cast<const QAbstractSpinBox *>(w);
}

inline bool insideControl(const QWidget *w, const QWidget &window)
{
    for (const QWidget *up = w->parentWidget(); up && up != &window; up = up->parentWidget()) {
        if (isControl(up) || qobject_cast<const QTabBar *>(up))
            return true;
    }
    return false;
}

// The controls and frames that reach beyond the widget that holds them (a frame, a page, a field
// made of several controls), which cuts them off where they pass its edge; what scrolls within a
// view and the parts Qt builds inside a control are not measured.
inline QStringList clippedControls(const QWidget &window)
{
    QStringList cut;
    for (const QWidget *w : window.findChildren<QWidget *>()) {
        const QWidget *container = w->parentWidget();
        if (!w->isVisible() || w->isWindow() || !container || !(isControl(w) || qobject_cast<const QGroupBox *>(w)))
            continue;
        if (insideControl(w, window) || qobject_cast<const QAbstractScrollArea *>(container->parentWidget()))
            continue;
        if (!container->rect().contains(w->geometry()))
            cut << w->objectName() + QStringLiteral(" reaches beyond ") + container->objectName();
    }
    return cut;
}

// Lays out now what is only due to be laid out, as a user sees it once the events are handled: the
// layouts asked for by the last events (a combo box that follows its contents resizes itself on a
// timer, and only posts the layout that puts it back in its place), then the rows of the lists that
// follow their width (a list lays its rows out again a tenth of a second after it is resized).
inline void settle(const QWidget &window)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (QListView *list : window.findChildren<QListView *>()) {
        if (list->isVisible() && list->resizeMode() == QListView::Adjust)
            list->doItemsLayout();
    }
}

// The texts shown cut in a window as it stands: labels, buttons and group titles narrower than
// their text (a tool button showing its icon alone shows its text as a tip), word-wrapped labels
// lower than their lines, buttons that show neither a text nor an icon, controls cut off by what
// holds them, and the values shown cut (those shown in part with their tip named in tipped).
inline QStringList cutTexts(const QWidget &window, QStringList *tipped = nullptr)
{
    settle(window);
    QStringList cut;
    const auto plain = [](QString text) { return text.remove(QLatin1Char('&')); };
    for (const QWidget *w : window.findChildren<QWidget *>()) {
        if (!w->isVisible() || w->width() <= 1)
            continue;
        const QFontMetrics metrics = w->fontMetrics();
        QString text;
        bool isCut = false;
        if (const auto *label = qobject_cast<const QLabel *>(w); label && label->pixmap().isNull()) {
            text = label->text();
            if (text.isEmpty() || label->textFormat() == Qt::RichText || Qt::mightBeRichText(text))
                continue;
            isCut = label->wordWrap() ? label->heightForWidth(label->contentsRect().width()) > label->height() + 2
                                      : label->sizeHint().width() > label->width() + 1;
        } else if (const auto *button = qobject_cast<const QAbstractButton *>(w)) {
            text = button->text();
            if (text.isEmpty()) {
                // A tick box shows its box; a tab bar's scroll arrows are Qt's own.
                const auto *tool = qobject_cast<const QToolButton *>(w);
                const bool pushed = qobject_cast<const QPushButton *>(w) || tool;
                if (pushed && button->icon().isNull() && (!tool || tool->arrowType() == Qt::NoArrow)
                    && !qobject_cast<const QTabBar *>(w->parentWidget()))
                    cut << w->objectName() + QStringLiteral(" shows neither a text nor an icon");
                continue;
            }
            // A tool button that shows its icon alone shows its text as its tip.
            if (const auto *tool = qobject_cast<const QToolButton *>(w);
                tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull()
                && !tool->toolTip().isEmpty())
                continue;
            // A tick box or a round button draws its indicator beside the text.
            const bool indicator = qobject_cast<const QCheckBox *>(w) || qobject_cast<const QRadioButton *>(w);
            isCut = metrics.horizontalAdvance(plain(text)) + (indicator ? 20 : 6) > button->width();
        } else if (const auto *group = qobject_cast<const QGroupBox *>(w)) {
            text = group->title();
            isCut = !text.isEmpty() && metrics.horizontalAdvance(plain(text)) + 12 > group->width();
        }
        if (isCut)
            cut << w->objectName() + QStringLiteral(" \"") + text + QLatin1Char('"');
    }
    cut << clippedControls(window);
    cut << cutValues(window, tipped);
    return cut;
}

// The rows of lists that do not read whole within their list: a row reaching beyond the list's
// width, which the user reads by scrolling sideways, a row lower than its text takes laid out in
// lines of the row's width, and a row with a word longer than the row, which breaks within it;
// unless the row shows the start of its text on one line and the whole text as its tip (the list
// is then named in tipped, when given).
inline QStringList cutRows(const QWidget &window, QStringList *tipped = nullptr)
{
    settle(window);
    QStringList cut;
    for (const QListWidget *list : window.findChildren<QListWidget *>()) {
        if (!list->isVisible())
            continue;
        const int room = list->viewport()->width();
        for (int row = 0; row < list->count(); ++row) {
            const QListWidgetItem *item = list->item(row);
            const QRect rect = list->visualItemRect(item);
            // A row draws a tick box when it has a check state, whatever its flags allow.
            const int tick = item->data(Qt::CheckStateRole).isValid() ? 24 : 4;
            const int advance = list->fontMetrics().horizontalAdvance(item->text());
            // A row of a list that does not wrap is as wide as the list's widest row.
            const bool beyond = rect.left() < 0 || rect.left() + std::min(rect.width(), tick + advance) > room + 2;
            // The room for the text beside the row's check box within the list, give or take the
            // rounding of its margins.
            const int textRoom = std::min(rect.width(), room - rect.left()) - tick + 2;
            const int lines = platform::wrappedHeight(item->text(), list->font(), textRoom);
            // A word longer than the row is broken within itself; a name joined of words (by
            // underscores or capitals) reads as well broken between them.
            static const QRegularExpression between(QStringLiteral("\\s+|(?<=_)|(?<=\\p{Ll})(?=\\p{Lu})"));
            int longest = 0;
            for (const QString &word : item->text().split(between, Qt::SkipEmptyParts))
                longest = std::max(longest, list->fontMetrics().horizontalAdvance(word));
            if (!beyond && lines <= rect.height() && longest <= textRoom)
                continue;
            const bool startAndTip = !beyond && !list->wordWrap() && list->textElideMode() == Qt::ElideRight
                && item->toolTip() == item->text() && !item->text().contains(QLatin1Char('\n'));
            if (!startAndTip)
                cut << list->objectName() + QStringLiteral(" row \"") + item->text() + QLatin1Char('"');
            else if (tipped)
                *tipped << list->objectName();
        }
    }
    return cut;
}

// A window whose frame reaches beyond its screen's available area, by how much on each side.
inline QString offScreen(const QWidget &window)
{
    const QRect area = window.screen()->availableGeometry();
    const QRect frame = window.frameGeometry();
    if (area.contains(frame))
        return {};
    return QStringLiteral("%1 x %2 at %3, %4 reaches beyond the screen's %5 x %6")
        .arg(frame.width())
        .arg(frame.height())
        .arg(frame.left())
        .arg(frame.top())
        .arg(area.width())
        .arg(area.height());
}

// Pairs of visible controls of which one lies over the other (more than a pixel or two, that a
// frame's border may share), each named once.
inline QStringList coveredControls(const QWidget &window)
{
    settle(window);
    struct Placed {
        const QWidget *widget;
        QRect rect;
    };
    QList<Placed> controls;
    for (const QWidget *w : window.findChildren<QWidget *>()) {
        if (!w->isVisible() || !isControl(w) || insideControl(w, window) || w->isWindow())
            continue;
        if (qobject_cast<const QScrollBar *>(w))
            continue;
        controls.append({w, QRect(w->mapTo(&window, QPoint(0, 0)), w->size())});
    }
    QStringList covered;
    for (qsizetype i = 0; i < controls.size(); ++i) {
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            const QRect overlap = controls[i].rect.intersected(controls[j].rect);
            if (overlap.width() > 2 && overlap.height() > 2)
                covered << controls[i].widget->objectName() + QStringLiteral(" and ")
                        + controls[j].widget->objectName();
        }
    }
    // A label's text, where it is drawn, over a control.
    for (const QLabel *label : window.findChildren<QLabel *>()) {
        if (!label->isVisible() || label->text().isEmpty() || !label->pixmap().isNull() || label->isWindow()
            || insideControl(label, window))
            continue;
        QString text = label->text();
        QRect drawn = label->contentsRect();
        if (!label->wordWrap() && label->textFormat() != Qt::RichText && !Qt::mightBeRichText(text))
            drawn = label->style()->itemTextRect(label->fontMetrics(), drawn, int(label->alignment()),
                label->isEnabled(), text.remove(QLatin1Char('&')));
        const QRect onWindow(label->mapTo(&window, drawn.topLeft()), drawn.size());
        for (const Placed &control : std::as_const(controls)) {
            const QRect overlap = onWindow.intersected(control.rect);
            if (overlap.width() > 2 && overlap.height() > 2)
                covered << label->objectName() + QStringLiteral(" over ") + control.widget->objectName();
        }
    }
    return covered;
}

} // namespace kelmo::test
