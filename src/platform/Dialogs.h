#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace kelmo::platform {

enum class MessageIcon { None, Information, Warning, Critical, Question };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageAnswer { Ok, Cancel, Yes, No };

// Every box, question and file picker the program shows goes through this service, so that
// the code behind windows runs headless with a scripted implementation. Texts are plain text.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    virtual MessageAnswer message(const QString &text, MessageIcon icon = MessageIcon::None,
        MessageButtons buttons = MessageButtons::Ok, MessageAnswer defaultAnswer = MessageAnswer::Ok,
        const QString &title = QStringLiteral("Kelmo"))
        = 0;
    // Nothing when the user cancels.
    virtual std::optional<QString> input(const QString &prompt, const QString &title, const QString &text) = 0;
    // A secret typed into a masked entry; nothing when the user cancels. Never recorded or logged.
    virtual std::optional<QString> secretInput(const QString &prompt, const QString &title) = 0;
    // The empty text when the user cancels.
    virtual QString openFile(const QString &title, const QString &folder, const QString &filter) = 0;
    virtual QString saveFile(const QString &title, const QString &path, const QString &filter) = 0;
    virtual QString chooseFolder(const QString &title, const QString &folder) = 0;
    // The self-closing message pop-up: a text, its seconds on screen, an icon number, and whether
    // the line that invites a click to continue is hidden.
    virtual void popup(const QString &text, double seconds, int icon, bool hideContinue) = 0;
};

// The service in use: the one installed last. With none installed (no application runs, or it has
// not installed one yet), a box raises RuntimeError ErrorNumber::NoDialogs instead of answering
// with its default.
Dialogs &dialogs();
void setDialogs(std::unique_ptr<Dialogs> service);

} // namespace kelmo::platform
