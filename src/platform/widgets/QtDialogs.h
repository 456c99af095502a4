#pragma once

#include "platform/Dialogs.h"

namespace kelmo::platform {

class QtDialogs : public Dialogs {
public:
    MessageAnswer message(const QString &text, MessageIcon icon, MessageButtons buttons, MessageAnswer defaultAnswer,
        const QString &title) override;
    std::optional<QString> input(const QString &prompt, const QString &title, const QString &text) override;
    std::optional<QString> secretInput(const QString &prompt, const QString &title) override;
    QString openFile(const QString &title, const QString &folder, const QString &filter) override;
    QString saveFile(const QString &title, const QString &path, const QString &filter) override;
    QString chooseFolder(const QString &title, const QString &folder) override;
    void popup(const QString &text, double seconds, int icon, bool hideContinue) override;
};

} // namespace kelmo::platform
