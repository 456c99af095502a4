/*
 * Pairs a date picker with an optional tick box that decides whether its date counts. Changes in
 * either widget come out through the one signal, and the picker's minimum width is measured again
 * whenever the language, font or style changes. A null tick box marks a required field, and
 * reading and setting both branch on that.
 */
#include "DateField.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionSpinBox>

namespace kelmo::dialogs {

QString fourDigitYearFormat(const QLocale &locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // A whole run of "y" is replaced at once, so "dd/MM/yy" becomes "dd/MM/yyyy" and a year
    // already in four digits stays as it is.
    static const QRegularExpression years(QStringLiteral("y+"));
    format.replace(years, QStringLiteral("yyyy"));
    return format;
}

DateField::DateField(QWidget *parent, const QString &name, Kind kind)
    : QWidget(parent)
    , m_picker(new QDateEdit(QDate::currentDate(), this))
{
    setObjectName(name);
    m_picker->setObjectName(name + QStringLiteral("_date"));
    m_picker->setCalendarPopup(true);
    m_picker->setDisplayFormat(QString::fromLatin1(kDateFieldFormat));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    if (kind == Kind::Optional) {
        m_tick = new QCheckBox(this);
        m_tick->setObjectName(name + QStringLiteral("_tick"));
        row->addWidget(m_tick);
        // Matches the unticked start by hand, because toggled fires only when the tick changes.
        m_picker->setEnabled(false);
        connect(m_tick, &QCheckBox::toggled, m_picker, &QWidget::setEnabled);
        connect(m_tick, &QCheckBox::toggled, this, &DateField::changed);
    }
    row->addWidget(m_picker, 1);
    connect(m_picker, &QDateEdit::dateChanged, this, &DateField::changed);
    // Comes after the display format is set, as the width is measured with that format.
    fitWidestDate();
}

void DateField::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::FontChange
        || event->type() == QEvent::StyleChange)
        fitWidestDate();
}

void DateField::fitWidestDate()
{
    // The picker's own size hint measures a date of its range, not the longest month name.
    const QFontMetrics metrics = m_picker->fontMetrics();
    // Day 28 exists in every month and has two digits, so only the month names make the widths
    // differ much.
    int widest = 0;
    for (int month = 1; month <= 12; ++month) {
        widest = std::max(widest,
            metrics.horizontalAdvance(m_picker->locale().toString(QDate(2000, month, 28), m_picker->displayFormat())));
    }
    // The room the box's frame and button take (the style places the line a few pixels further in
    // than its edit field), and the margin the line keeps each side.
    QStyleOptionSpinBox option;
    // The width of 400 is only a trial size: what counts is how much of it the edit field does not
    // get. If the field gets 370, frame and buttons take 30, and a widest date of 90 gives a
    // minimum of 90 + 4 + 6 + 30 = 130.
    option.initFrom(m_picker);
    option.rect = QRect(0, 0, 400, m_picker->sizeHint().height());
    option.subControls
        = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField | QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    option.frame = true;
    const int field
        = m_picker->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxEditField, m_picker).width();
    m_picker->setMinimumWidth(widest + 4 + 6 + (option.rect.width() - field));
}

std::optional<QDate> DateField::date() const
{
    if (m_tick && !m_tick->isChecked())
        return std::nullopt;
    return m_picker->date();
}

void DateField::setDate(const std::optional<QDate> &date)
{
    // The date is set before the tick, so changed can fire twice in one call, and at the first
    // signal a field that was unticked still reads as having no date. A required field given
    // nothing keeps its date.
    const bool given = date && date->isValid();
    if (given)
        m_picker->setDate(*date);
    if (m_tick)
        m_tick->setChecked(given);
}

} // namespace kelmo::dialogs
