#include "DateField.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QRegularExpression>

namespace kelmo::dialogs {

QString fourDigitYearFormat(const QLocale &locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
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
        m_picker->setEnabled(false);
        connect(m_tick, &QCheckBox::toggled, m_picker, &QWidget::setEnabled);
        connect(m_tick, &QCheckBox::toggled, this, &DateField::changed);
    }
    row->addWidget(m_picker, 1);
    connect(m_picker, &QDateEdit::dateChanged, this, &DateField::changed);
}

std::optional<QDate> DateField::date() const
{
    if (m_tick && !m_tick->isChecked())
        return std::nullopt;
    return m_picker->date();
}

void DateField::setDate(const std::optional<QDate> &date)
{
    const bool given = date && date->isValid();
    if (given)
        m_picker->setDate(*date);
    if (m_tick)
        m_tick->setChecked(given);
}

} // namespace kelmo::dialogs
