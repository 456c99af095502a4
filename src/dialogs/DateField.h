#pragma once

#include <QDate>
#include <QWidget>
#include <optional>

class QCheckBox;
class QDateEdit;

namespace kelmo::dialogs {

// A date picker that shows its date with the month's name in the language of its locale (the
// interface language's: "13 des. 2026", "13 dic 2026", "13 Dec 2026"), so that day and month are
// never taken for each other, and the year in four digits. An optional field has a tick box:
// unticked means no date, and the picker starts at today so that ticking it offers today. A
// required field has no tick box and always holds a date.
class DateField : public QWidget {
    Q_OBJECT

public:
    enum class Kind { Optional, Required };

    explicit DateField(QWidget *parent, const QString &name, Kind kind = Kind::Optional);

    // Nothing while unticked.
    std::optional<QDate> date() const;
    // Nothing (or an invalid date) unticks the field and leaves the picker where it was.
    void setDate(const std::optional<QDate> &date);

    QCheckBox *tickBox() const { return m_tick; }
    QDateEdit *picker() const { return m_picker; }

Q_SIGNALS:
    void changed();

protected:
    void changeEvent(QEvent *event) override;

private:
    // Keeps the picker wide enough for the widest date of its language.
    void fitWidestDate();

    QCheckBox *m_tick = nullptr;
    QDateEdit *m_picker;
};

// The locale's short date format with the year written in four digits.
QString fourDigitYearFormat(const QLocale &locale);

// The format in which a date field shows its date: day, the month's short name, four-digit year.
inline constexpr char kDateFieldFormat[] = "d MMM yyyy";

} // namespace kelmo::dialogs
