#pragma once

#include "Dialogs.h"

#include <QList>
#include <deque>
#include <variant>

namespace kelmo::platform {

// Answers boxes and pickers from a queue and records everything that was shown. An empty queue
// answers a box with its default, an input with cancel and a picker with the empty text.
class ScriptedDialogs : public Dialogs {
public:
    enum class Kind { Message, Input, SecretInput, OpenFile, SaveFile, ChooseFolder, Popup };
    struct Shown {
        Kind kind;
        QString text; // the box's text; for the open-file picker, the folder it starts in
        QString title;
        MessageIcon icon = MessageIcon::None;
        MessageButtons buttons = MessageButtons::Ok;
        int popupIcon = 0;
        double seconds = 0;
        // Whether a write transaction of this process was open while it was shown.
        bool duringWrite = false;
        QString filter {}; // a file picker's name filters
    };
    using Answer = std::variant<MessageAnswer, std::optional<QString>>;

    void enqueue(Answer answer) { m_answers.push_back(std::move(answer)); }
    // Drops the answers no box has taken yet.
    void dropAnswers() { m_answers.clear(); }
    const QList<Shown> &shown() const { return m_shown; }
    QList<Shown> messages() const;
    void clear() { m_shown.clear(); }

    MessageAnswer message(const QString &text, MessageIcon icon, MessageButtons buttons, MessageAnswer defaultAnswer,
        const QString &title) override;
    std::optional<QString> input(const QString &prompt, const QString &title, const QString &text) override;
    // Records the prompt only, never the answer.
    std::optional<QString> secretInput(const QString &prompt, const QString &title) override;
    QString openFile(const QString &title, const QString &folder, const QString &filter) override;
    QString saveFile(const QString &title, const QString &path, const QString &filter) override;
    QString chooseFolder(const QString &title, const QString &folder) override;
    void popup(const QString &text, double seconds, int icon, bool hideContinue) override;

private:
    std::optional<QString> nextText();
    void record(Shown shown);

    std::deque<Answer> m_answers;
    QList<Shown> m_shown;
};

// Installs a new scripted service for the program and answers it, for tests.
ScriptedDialogs &installScriptedDialogs();

} // namespace kelmo::platform
