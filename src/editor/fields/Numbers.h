#pragma once

#include <QDate>
#include <QMap>
#include <QString>
#include <functional>
#include <optional>

class QLineEdit;

namespace kelmo {
class frm_MD_Metadata;
class isoTreeNodeCollection;
namespace dialogs {
class DateField;
}
} // namespace kelmo

// The one way the editor's tabs show numbers and dates and read them back.
//
// Showing: a number is written in the user's locale (its decimal sign) without group separators,
// the shortest text that reads back as the same number (a coordinate rounded to 15 significant
// digits); a value not given shows as the empty box and 0 shows as "0". A box read while it shows
// what it was shown gives back the value shown, every digit. Dates go to and from the date fields
// as dates, never through a short date text (whose two-digit years would have to guess their
// century).
//
// Reading: the box's text is read by the model's one rule (readers::typedReal / typedInteger, or
// the model's own setter, which uses them): either "," or "." as the decimal sign, the whole text
// or nothing, the empty text as "not given". A text that is refused is neither stored as 0 nor
// dropped quietly: the model keeps the value it had, and the editor remembers the refusal under
// the box's name. The editor's validation reports every remembered refusal as an error of its
// field identifier (the navigation tree leads to the box) and does not pass while one is left.
// The next read of the same box forgets its refusal when the box's text is taken.
//
// Typical use in a tab's update:
//     auto &box = binding::need<QLineEdit>(editor, QStringLiteral("txt_extent(0)"));
//     fields::readReal(editor, box, cc.CT_ID_EXTENT_MINIMUM, extent.verticalExtent_minimum);
//     fields::readNumber(editor, box, cc.CT_..., [&](const QString &text) { return x.setzone(text); });
// and in its loader:
//     fields::showNumber(box, extent.verticalExtent_minimum);
namespace kelmo::fields {

// Shows a number, empty when not given.
void showNumber(QLineEdit &box, std::optional<double> value);
// The same, rounded first to that many significant digits (coordinates carry 15).
void showNumber(QLineEdit &box, std::optional<double> value, int significantDigits);
void showNumber(QLineEdit &box, std::optional<qint64> value);
// The text a read takes from a number box: while the box shows what showNumber wrote there, the
// value shown with every digit, however the box rounded it; otherwise the text the box shows. So a
// number shown and not edited goes back as it was.
QString numberText(const QLineEdit &box);

// What the user typed into the editor's boxes that the record could not take: per box name, the
// field identifier and the text (boxes are told apart by their objectName). Held by the editor
// window (frm_MD_Metadata::typedRefusals).
class TypedRefusals {
public:
    struct Refusal {
        QString fieldId;
        QString text;
        // Whether a refill of the box shows the refused text again. Not for a box that stands
        // for several values in turn (the tab keeps their refusals itself).
        bool shownAgain = true;
    };

    void refuse(const QString &boxName, const QString &fieldId, const QString &text, bool shownAgain = true);
    void accept(const QString &boxName);
    void clear() { m_refused.clear(); }
    bool isEmpty() const { return m_refused.isEmpty(); }
    // By box name.
    const QMap<QString, Refusal> &refusals() const { return m_refused; }
    // Adds one validation error per refused box to the nodes: its field identifier and the text
    // "NUMBERS_1" in the interface language with the refused text.
    void report(isoTreeNodeCollection &nodes) const;

private:
    QMap<QString, Refusal> m_refused;
};

// Reads the box into value (the empty text: not given). A refused text keeps value and is
// remembered as an error of fieldId; answers whether the text was taken.
bool readReal(frm_MD_Metadata &editor, const QLineEdit &box, const QString &fieldId, std::optional<double> &value);
// A whole number within [minimum, maximum]; a fraction rounds half to even.
bool readInteger(frm_MD_Metadata &editor, const QLineEdit &box, const QString &fieldId, qint64 minimum, qint64 maximum,
    std::optional<qint64> &value);
// Hands the box's text to a model setter that reads it (and keeps its value when it answers
// false); a false answer is remembered as an error of fieldId.
bool readNumber(frm_MD_Metadata &editor, const QLineEdit &box, const QString &fieldId,
    const std::function<bool(const QString &)> &setter);

// A model date (the null QDate when there is none) in a date field, and back.
void showDate(dialogs::DateField &field, const QDate &date);
QDate dateOf(const dialogs::DateField &field);

// The same reads, for a form that keeps its refusals itself (the editor's dialogs, tests).
bool readReal(TypedRefusals &refusals, const QLineEdit &box, const QString &fieldId, std::optional<double> &value);
bool readInteger(TypedRefusals &refusals, const QLineEdit &box, const QString &fieldId, qint64 minimum, qint64 maximum,
    std::optional<qint64> &value);
bool readNumber(TypedRefusals &refusals, const QLineEdit &box, const QString &fieldId,
    const std::function<bool(const QString &)> &setter);

} // namespace kelmo::fields
