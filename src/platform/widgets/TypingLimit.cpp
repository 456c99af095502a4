#include "TypingLimit.h"

#include <QLineEdit>
#include <QValidator>
#include <limits>

namespace kelmo::platform {

namespace {

// Judges each text the box is about to show against the text it showed before. Qt asks it after
// every change, whatever its route, and takes back a change it refuses when the user made it; a text
// given by setText clears the box's undo history, which tells it apart from an edit.
class TypingLimitValidator : public QValidator {
public:
    TypingLimitValidator(QLineEdit &box, int limit)
        : QValidator(&box)
        , m_box(box)
        , m_limit(limit)
        , m_shown(box.text().size())
    {
        setObjectName(QStringLiteral("kelmoTypingLimit"));
        connect(&box, &QLineEdit::textChanged, this, [this](const QString &text) { m_shown = text.size(); });
    }

    int limit() const { return m_limit; }

    State validate(QString &input, int &) const override
    {
        if (input.size() <= m_limit || input.size() <= m_shown)
            return Acceptable;
        // Given, or the user's own edits stepped back or forth: each state was taken once already.
        if (!m_box.isUndoAvailable() || m_box.isRedoAvailable())
            return Acceptable;
        return Invalid;
    }

private:
    QLineEdit &m_box;
    int m_limit;
    qsizetype m_shown;
};

} // namespace

void limitTyping(QLineEdit &box, int limit)
{
    // No maximum length of Qt's: it would cut what the box is given.
    box.setMaxLength(std::numeric_limits<int>::max());
    box.setValidator(new TypingLimitValidator(box, limit));
}

int typingLimit(const QLineEdit &box)
{
    const auto *validator = dynamic_cast<const TypingLimitValidator *>(box.validator());
    return validator ? validator->limit() : 0;
}

} // namespace kelmo::platform
