/*
 * Shows messages, text prompts and file choices as Qt dialogs that block the caller, each in a
 * nested event loop, until it is answered or closed. Each box gets its parent from owner(), which
 * throws where no QApplication runs and otherwise hands on what boxOwner finds. A message's icon,
 * buttons and default go through the toQt overloads and the button pressed comes back through
 * fromQt. The three file methods differ in the mode they pass to fileDialog, which puts
 * FileDialogLocale over the dialog's file-system model. Nothing is kept between calls.
 */
#include "QtDialogs.h"

#include "platform/RuntimeError.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QLocale>
#include <QMessageBox>
#include <QTimer>

namespace kelmo::platform {

namespace {

// The owner of a box. Without a QApplication no box can show, and a question left unanswered must
// not pass for its default.
QWidget *owner()
{
    // The cast gives null both with no application at all and with a plain QCoreApplication, so a
    // console run throws here too.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        throw RuntimeError(ErrorNumber::NoDialogs, QStringLiteral("Kelmo"),
            QStringLiteral("A box was asked for, but no application runs to show it"));
    return boxOwner();
}

// There is no default label, so a compiler can warn of an icon added to the enum but not mapped;
// None leaves the switch and gives no icon.
QMessageBox::Icon toQt(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Critical:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton toQt(MessageAnswer answer)
{
    switch (answer) {
    case MessageAnswer::Ok:
        return QMessageBox::Ok;
    case MessageAnswer::Cancel:
        return QMessageBox::Cancel;
    case MessageAnswer::Yes:
        return QMessageBox::Yes;
    case MessageAnswer::No:
        return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

QMessageBox::StandardButtons toQt(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::Ok:
        return QMessageBox::Ok;
    case MessageButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

// Whatever is not Cancel, Yes or No reads as Ok, so a new MessageAnswer needs a case here as well
// as in toQt.
MessageAnswer fromQt(int button)
{
    switch (button) {
    case QMessageBox::Cancel:
        return MessageAnswer::Cancel;
    case QMessageBox::Yes:
        return MessageAnswer::Yes;
    case QMessageBox::No:
        return MessageAnswer::No;
    default:
        return MessageAnswer::Ok;
    }
}

} // namespace

QWidget *boxOwner()
{
    QWidget *window = QApplication::activeWindow();
    // A window without the property reads as false and ends the climb. Marked windows stacked on
    // each other are all passed over; where the last has no parent, the result is null and the box
    // has no owner.
    while (window && window->property(kOwnsNoBox).toBool())
        window = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    return window;
}

MessageAnswer QtDialogs::message(
    const QString &text, MessageIcon icon, MessageButtons buttons, MessageAnswer defaultAnswer, const QString &title)
{
    QMessageBox box(toQt(icon), title, text, toQt(buttons), owner());
    // Left to itself Qt would guess the format, and a text holding tags would be drawn as rich
    // text.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(toQt(defaultAnswer));
    const int result = box.exec();
    // Closing a Yes/No box with the window's close button answers its default.
    if (result == QMessageBox::Escape || result == 0)
        return defaultAnswer;
    return fromQt(result);
}

// An empty text accepted with OK comes back as an empty string; nullopt means cancelled only.
std::optional<QString> QtDialogs::input(const QString &prompt, const QString &title, const QString &text)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(owner(), title, prompt, QLineEdit::Normal, text, &ok);
    if (!ok)
        return std::nullopt;
    return answer;
}

std::optional<QString> QtDialogs::secretInput(const QString &prompt, const QString &title)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(owner(), title, prompt, QLineEdit::Password, QString(), &ok);
    if (!ok)
        return std::nullopt;
    return answer;
}

FileDialogLocale::FileDialogLocale(QObject *parent)
    : QIdentityProxyModel(parent)
{
}

// Rewrites the display text alone; sorting, icons and other roles pass through. In an English
// locale a file of 1536 bytes shows as 1.50 KiB; a folder's size cell keeps the model's own text.
QVariant FileDialogLocale::data(const QModelIndex &index, int role) const
{
    const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
    if (role == Qt::DisplayRole && files) {
        // The file-system model understands only its own indexes, so the proxy's index is mapped
        // before isDir, size or lastModified is asked.
        const QModelIndex source = mapToSource(index);
        if (index.column() == kSizeColumn && !files->isDir(source))
            return QLocale().formattedDataSize(files->size(source));
        if (index.column() == kDateColumn)
            return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
    }
    return QIdentityProxyModel::data(index, role);
}

QString QtDialogs::fileDialog(const QString &title, const QString &start, const QString &filter, FileChoice choice)
{
    QFileDialog dialog(owner(), title, start, filter);
    dialog.setObjectName(QStringLiteral("fileDialog"));
    // Qt's own dialog, whose texts come from the translation of the interface language; a
    // desktop's dialog would speak the desktop's language.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Comes after the native dialog is turned off, since a proxy model works only in Qt's own. The
    // dialog, as parent, deletes it.
    dialog.setProxyModel(new FileDialogLocale(&dialog));
    switch (choice) {
    case FileChoice::Open:
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        break;
    case FileChoice::Save:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        break;
    case FileChoice::Folder:
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        break;
    }
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // Each mode selects a single path; value(0) gives an empty string, not a failure, should the
    // list be empty.
    return dialog.selectedFiles().value(0);
}

QString QtDialogs::openFile(const QString &title, const QString &folder, const QString &filter)
{
    return fileDialog(title, folder, filter, FileChoice::Open);
}

QString QtDialogs::saveFile(const QString &title, const QString &path, const QString &filter)
{
    return fileDialog(title, path, filter, FileChoice::Save);
}

QString QtDialogs::chooseFolder(const QString &title, const QString &folder)
{
    return fileDialog(title, folder, QString(), FileChoice::Folder);
}

void QtDialogs::popup(const QString &text, double seconds, int, bool)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("Kelmo"), text, QMessageBox::NoButton, owner());
    box.setTextFormat(Qt::PlainText);
    box.setStandardButtons(QMessageBox::Ok);
    // Started before exec, which blocks until the box closes; 2.5 seconds become 2500 ms. With the
    // box as context, the timer does nothing once the user has closed it and it is destroyed.
    QTimer::singleShot(int(seconds * 1000), &box, &QMessageBox::accept);
    box.exec();
}

} // namespace kelmo::platform
