/*
 * Drops unwanted typing before a field sees it, through event filters owned by the field. One
 * filter tests characters: key presses are consumed whole, while input-method commits are cut down
 * to what passes. The other asks a callback on each key press or input-method event and blocks
 * edits while it answers false. Qt calls the filter installed last first, and a consumed event
 * goes no further.
 */
#include "KeyFilters.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QObject>
#include <QWidget>

namespace kelmo::dialogs {

namespace Funcions_Metadata {

char16_t filtreTeclaDecimal(char16_t key, bool allowMinus)
{
    if (key < 32 || key == u'.' || key == u',' || (key >= u'0' && key <= u'9') || (key == u'-' && allowMinus))
        return key;
    return 0;
}

// Enter (13) passes despite the name: only the two separators are refused here, and the rest
// follows the decimal rule.
char16_t filtreTeclaEnter(char16_t key, bool allowMinus)
{
    if (key == u'.' || key == u',')
        return 0;
    return filtreTeclaDecimal(key, allowMinus);
}

// ASCII letters only: é gives 0. Backspace (8) is the one control code let through here;
// filtered() keeps the others before asking.
char16_t filtreTeclaLletra(char16_t key)
{
    if ((key >= u'A' && key <= u'Z') || (key >= u'a' && key <= u'z') || key == 8)
        return key;
    return 0;
}

} // namespace Funcions_Metadata

namespace {

// A character that types nothing into a field: a control code (Backspace, Tab, Enter) or Delete.
bool typesNothing(QChar c)
{
    // 127 needs its own test, as the number filters pass control codes only below 32.
    return c.unicode() < 32 || c.unicode() == 127;
}

// The text with only the characters that pass the filter.
template<class Passes> QString filtered(const QString &text, Passes passes)
{
    QString kept;
    for (const QChar c : text) {
        if (typesNothing(c) || passes(c.unicode()) != 0)
            kept.append(c);
    }
    return kept;
}

class KeyFilterObject : public QObject {
public:
    KeyFilterObject(QObject *parent, KeyFilter filter, Minus minus)
        : QObject(parent)
        , m_filter(filter)
        , m_minus(minus == Minus::Allowed)
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const auto passes = [this](char16_t key) { return this->passes(key); };
        if (event->type() == QEvent::KeyPress) {
            const QString typed = static_cast<QKeyEvent *>(event)->text();
            // A press without text, such as an arrow key, compares equal and goes on to the field.
            return filtered(typed, passes) != typed;
        }
        if (event->type() == QEvent::InputMethod) {
            // Composed text arrives here, not as a key: commit only what passes.
            auto *input = static_cast<QInputMethodEvent *>(event);
            const QString kept = filtered(input->commitString(), passes);
            // Changed in place and still passed on, so the composition itself keeps reaching the
            // field; for Integer, a commit of "1.5" becomes "15".
            if (kept != input->commitString())
                input->setCommitString(kept, input->replacementStart(), input->replacementLength());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    char16_t passes(char16_t key) const
    {
        switch (m_filter) {
        case KeyFilter::Decimal:
            return Funcions_Metadata::filtreTeclaDecimal(key, m_minus);
        case KeyFilter::Integer:
            return Funcions_Metadata::filtreTeclaEnter(key, m_minus);
        case KeyFilter::Letter:
            return Funcions_Metadata::filtreTeclaLletra(key);
        }
        return 0;
    }

    KeyFilter m_filter;
    bool m_minus;
};

class TypingGate : public QObject {
public:
    TypingGate(QObject *parent, std::function<bool()> typingAllowed)
        : QObject(parent)
        , m_typingAllowed(std::move(typingAllowed))
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && !m_typingAllowed()) {
            const auto *key = static_cast<QKeyEvent *>(event);
            const bool moves = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
            // Tab carries text, so it needs the exemption. Enter carries text too and is dropped;
            // arrows carry none and pass.
            return !moves
                && (!key->text().isEmpty() || key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace);
        }
        if (event->type() == QEvent::InputMethod && !m_typingAllowed()) {
            auto *input = static_cast<QInputMethodEvent *>(event);
            // The default replacement range is empty, so no existing text is removed either.
            if (!input->commitString().isEmpty())
                input->setCommitString(QString());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool()> m_typingAllowed;
};

} // namespace

void declareKeyFilter(QWidget *field, KeyFilter filter, Minus minus)
{
    field->installEventFilter(new KeyFilterObject(field, filter, minus));
}

void declareTypingGate(QWidget *field, std::function<bool()> typingAllowed)
{
    field->installEventFilter(new TypingGate(field, std::move(typingAllowed)));
}

} // namespace kelmo::dialogs
