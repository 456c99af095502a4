/*
 * Keeps the process's one dialogs service and implements the scripted one, which answers from a
 * queue instead of showing a box. Each scripted call first records what was asked; a question then
 * takes the front answer only if its type fits, while a pop-up takes none. Messages and text
 * questions share that queue, so answers must stand in the order the questions come.
 */
#include "Dialogs.h"

#include "DatabaseFile.h"
#include "RuntimeError.h"
#include "ScriptedDialogs.h"

namespace kelmo::platform {

namespace {

std::unique_ptr<Dialogs> &current()
{
    static std::unique_ptr<Dialogs> service;
    return service;
}

} // namespace

Dialogs &dialogs()
{
    auto &service = current();
    // Answering a question with its default when nobody can see it would act on the user's behalf.
    if (!service)
        throw RuntimeError(ErrorNumber::NoDialogs, QStringLiteral("Kelmo"),
            QStringLiteral("A box was asked for, but no dialogs service is installed"));
    return *service;
}

// Destroys the service installed before, so a reference from dialogs() must not be kept across
// this call. After a null service, dialogs() throws again.
void setDialogs(std::unique_ptr<Dialogs> service)
{
    current() = std::move(service);
}

QList<ScriptedDialogs::Shown> ScriptedDialogs::messages() const
{
    QList<Shown> result;
    for (const Shown &s : m_shown) {
        if (s.kind == Kind::Message)
            result.append(s);
    }
    return result;
}

void ScriptedDialogs::record(Shown shown)
{
    // Read at the moment of the call, since the transaction may have ended by the time the record
    // is examined.
    shown.duringWrite = openWriteTransactions() > 0;
    m_shown.append(std::move(shown));
}

MessageAnswer ScriptedDialogs::message(
    const QString &text, MessageIcon icon, MessageButtons buttons, MessageAnswer defaultAnswer, const QString &title)
{
    record({Kind::Message, text, title, icon, buttons, 0, 0});
    // An answer of the other type stays queued: with a text in front, a message returns
    // defaultAnswer and the text waits for the next text question.
    if (!m_answers.empty() && std::holds_alternative<MessageAnswer>(m_answers.front())) {
        const MessageAnswer answer = std::get<MessageAnswer>(m_answers.front());
        m_answers.pop_front();
        return answer;
    }
    return defaultAnswer;
}

std::optional<QString> ScriptedDialogs::nextText()
{
    if (m_answers.empty() || !std::holds_alternative<std::optional<QString>>(m_answers.front()))
        return std::nullopt;
    // Copied out before pop_front destroys the element. A queued nullopt is consumed as a cancel,
    // yet returns the same as an empty queue.
    const bool given = std::get<std::optional<QString>>(m_answers.front()).has_value();
    const QString text = given ? *std::get<std::optional<QString>>(m_answers.front()) : QString();
    m_answers.pop_front();
    if (!given)
        return std::nullopt;
    return text;
}

std::optional<QString> ScriptedDialogs::input(const QString &prompt, const QString &title, const QString &)
{
    record({Kind::Input, prompt, title});
    return nextText();
}

std::optional<QString> ScriptedDialogs::secretInput(const QString &prompt, const QString &title)
{
    record({Kind::SecretInput, prompt, title});
    return nextText();
}

QString ScriptedDialogs::openFile(const QString &title, const QString &folder, const QString &filter)
{
    Shown shown {Kind::OpenFile, folder, title};
    shown.filter = filter;
    record(std::move(shown));
    return nextText().value_or(QString());
}

QString ScriptedDialogs::saveFile(const QString &title, const QString &, const QString &)
{
    record({Kind::SaveFile, {}, title});
    return nextText().value_or(QString());
}

QString ScriptedDialogs::chooseFolder(const QString &title, const QString &)
{
    record({Kind::ChooseFolder, {}, title});
    return nextText().value_or(QString());
}

void ScriptedDialogs::popup(const QString &text, double seconds, int icon, bool)
{
    record({Kind::Popup, text, {}, MessageIcon::None, MessageButtons::Ok, icon, seconds});
}

ScriptedDialogs &installScriptedDialogs()
{
    auto service = std::make_unique<ScriptedDialogs>();
    // Taken before the move, which passes on ownership but leaves the object at its address.
    ScriptedDialogs &result = *service;
    setDialogs(std::move(service));
    return result;
}

} // namespace kelmo::platform
