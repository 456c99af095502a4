#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace kelmo::platform {

// What a folder holds, as the system lists it: Qt's own lists of a folder leave out, without a
// word, every name that is not valid text, since no text would name that file again.
struct FolderFiles {
    // The readable plain files whose names end with the suffix asked for, links followed, hidden
    // ones left out, in order of name without regard to case.
    QStringList names;
    // The files that would be among them and the folders, whose names are not valid text: their
    // bytes, in order.
    QList<QByteArray> unnamed;
};

// Nothing when the folder cannot be read.
FolderFiles filesOf(const QString &folder, const QString &suffix);

} // namespace kelmo::platform
