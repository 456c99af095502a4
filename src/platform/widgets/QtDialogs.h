#pragma once

#include "platform/Dialogs.h"

#include <QIdentityProxyModel>

class QWidget;

namespace kelmo::platform {

// Set (true) on a window that must never own a box, such as the window of a wait, which goes once
// the wait is over whether or not the box was answered.
inline constexpr char kOwnsNoBox[] = "kelmoOwnsNoBox";

// The window a box belongs to: the active window or, where that owns no box, the window it stands
// over.
QWidget *boxOwner();

// The columns of Qt's file dialog that its file-system model writes in the system's locale, the
// size and the date of change, written in the program's locale (that of the interface language).
class FileDialogLocale : public QIdentityProxyModel {
public:
    static constexpr int kSizeColumn = 1;
    static constexpr int kDateColumn = 3;

    explicit FileDialogLocale(QObject *parent = nullptr);
    QVariant data(const QModelIndex &index, int role) const override;
};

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

private:
    enum class FileChoice { Open, Save, Folder };
    // Qt's own file dialog (object name "fileDialog"), with sizes and dates in the program's
    // locale; the path chosen, or empty when cancelled.
    static QString fileDialog(const QString &title, const QString &start, const QString &filter, FileChoice choice);
};

} // namespace kelmo::platform
