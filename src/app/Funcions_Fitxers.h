#pragma once

#include "core/Folders.h"

#include <QString>

// Small checks on folders and files, used by the windows that read or write them.
namespace kelmo::Funcions_Fitxers {

// The folder the user chooses, or "" when the user cancels.
QString escullDirectori(const QString &title);

// The folder check the export shares (core/Folders.h).
using kelmo::okFolder;

// True when a file (not a folder) exists at path.
bool okFile(const QString &path);

// True when a file exists at path and has exactly size bytes.
bool okFileAndSize(const QString &path, qint64 size);

// True when the file can be opened for reading; it is closed again at once. False, without opening
// it, for a database file this program has open.
bool okFileReadable(const QString &path);

} // namespace kelmo::Funcions_Fitxers
