/*
 * Writes numbers and dates into the editor's fields and reads them back without losing digits or
 * bad input. Showing a number leaves two properties on the box, the text written and the full
 * value; reading goes through numberText, which picks between the full value and the typed text.
 * The read functions hand that text to a reader or a model setter and record the outcome in a
 * TypedRefusals, whose report later turns what is left into validation errors.
 */
#include "Numbers.h"

#include "core/LanguageTexts.h"
#include "core/Readers.h"
#include "core/isoTractamentErrorsValidacio.h"
#include "dialogs/DateField.h"
#include "editor/frm_MD_Metadata.h"

#include <QLineEdit>

namespace kelmo::fields {

namespace {

// What showNumber left in a box: the text it wrote, and the value shown with every digit.
constexpr char kShownText[] = "kelmoShownNumber";
constexpr char kShownValue[] = "kelmoShownNumberInFull";

// A number longer than its box shows its start: the sign and the whole part.
void show(QLineEdit &box, const QString &text, const QString &inFull)
{
    box.setText(text);
    box.setCursorPosition(0);
    // The two properties belong together: numberText compares the box with the first and answers
    // with the second.
    box.setProperty(kShownText, text);
    box.setProperty(kShownValue, inFull);
}

} // namespace

void showNumber(QLineEdit &box, std::optional<double> value)
{
    const QString text = readers::userText(value);
    show(box, text, text);
}

void showNumber(QLineEdit &box, std::optional<double> value, int significantDigits)
{
    // Shown with 15 digits, 0.30000000000000004 appears as 0.3 while the property keeps all 17
    // digits.
    show(box, readers::userText(value, significantDigits), readers::userText(value));
}

void showNumber(QLineEdit &box, std::optional<qint64> value)
{
    const QString text = readers::userText(value);
    show(box, text, text);
}

QString numberText(const QLineEdit &box)
{
    const QVariant shown = box.property(kShownText);
    // The comparison is by text alone: changing 0.3 to 0.4 yields 0.4, and typing 0.3 again yields
    // the full value once more.
    return shown.isValid() && shown.toString() == box.text() ? box.property(kShownValue).toString() : box.text();
}

namespace {

// Remembers or forgets the box's refusal after a read that answered `taken`; answers `taken`.
bool noteRead(TypedRefusals &refusals, const QLineEdit &box, const QString &fieldId, bool taken)
{
    // Entries are keyed by objectName, so boxes read into one collection need distinct names. The
    // refusal keeps the visible text, since that is what the user will recognise in the error.
    if (taken)
        refusals.accept(box.objectName());
    else
        refusals.refuse(box.objectName(), fieldId, box.text());
    return taken;
}

} // namespace

bool readReal(TypedRefusals &refusals, const QLineEdit &box, const QString &fieldId, std::optional<double> &value)
{
    return noteRead(refusals, box, fieldId, readers::typedReal(numberText(box), value));
}

bool readInteger(TypedRefusals &refusals, const QLineEdit &box, const QString &fieldId, qint64 minimum, qint64 maximum,
    std::optional<qint64> &value)
{
    return noteRead(refusals, box, fieldId, readers::typedInteger(numberText(box), minimum, maximum, value));
}

bool readNumber(TypedRefusals &refusals, const QLineEdit &box, const QString &fieldId,
    const std::function<bool(const QString &)> &setter)
{
    // The setter runs exactly once, and its answer alone decides whether a refusal is recorded or
    // forgotten.
    return noteRead(refusals, box, fieldId, setter(numberText(box)));
}

bool readReal(frm_MD_Metadata &editor, const QLineEdit &box, const QString &fieldId, std::optional<double> &value)
{
    return readReal(editor.typedRefusals, box, fieldId, value);
}

bool readInteger(frm_MD_Metadata &editor, const QLineEdit &box, const QString &fieldId, qint64 minimum, qint64 maximum,
    std::optional<qint64> &value)
{
    return readInteger(editor.typedRefusals, box, fieldId, minimum, maximum, value);
}

bool readNumber(frm_MD_Metadata &editor, const QLineEdit &box, const QString &fieldId,
    const std::function<bool(const QString &)> &setter)
{
    return readNumber(editor.typedRefusals, box, fieldId, setter);
}

void showDate(dialogs::DateField &field, const QDate &date)
{
    field.setDate(date.isValid() ? std::optional<QDate>(date) : std::nullopt);
}

QDate dateOf(const dialogs::DateField &field)
{
    return field.date().value_or(QDate());
}

void TypedRefusals::refuse(const QString &boxName, const QString &fieldId, const QString &text, bool shownAgain)
{
    // Inserting replaces an earlier entry, so a box has at most one refusal, its latest.
    m_refused.insert(boxName, Refusal {fieldId, text, shownAgain});
}

void TypedRefusals::accept(const QString &boxName)
{
    m_refused.remove(boxName);
}

void TypedRefusals::report(isoTreeNodeCollection &nodes) const
{
    if (m_refused.isEmpty())
        return;
    const QString text = textosIdioma().Item(QStringLiteral("NUMBERS_1"));
    // Errors come in order of box name. Reporting removes nothing, so a refusal is reported again
    // until its box is accepted or the collection is cleared.
    for (const Refusal &refusal : m_refused)
        nodes.AfegirNode(refusal.fieldId, text.arg(refusal.text.trimmed()));
}

} // namespace kelmo::fields
