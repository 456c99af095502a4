#pragma once

#include <QString>

namespace kelmo {

// True when the folder exists or, with allowCreate, when the user agrees to create it (one level:
// its parent must exist) and it could be made. A failure to create it is logged and told.
bool okFolder(const QString &path, bool allowCreate);

// Where exports go: the folder stored under key ("XMLPATH" for the documents, "ZIPPATH" for the
// packages) in the installation's settings, kept as it is when the user chose it; else, and when the
// stored one is the default, xml/ or Zip/ of the program folder, made when missing. Never the program
// folder itself, which holds the build's own files.
QString exportFolder(const QString &key);
QString defaultExportFolder(const QString &key);

} // namespace kelmo
