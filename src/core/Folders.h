#pragma once

#include <QString>

namespace kelmo {

// True when the folder exists or, with allowCreate, when the user agrees to create it and it could
// be made, with every missing folder on its way. A folder that cannot be made is told with its
// cause in the interface language (the system's words go to the log), and nothing made on its
// way is left behind. The program's own export folders are made without asking.
bool okFolder(const QString &path, bool allowCreate);

// Makes path when it is xml/ or Zip/ of the program folder and missing: those are made when
// something is first written into them, not before. True when path is a folder after.
bool makeOwnExportFolder(const QString &path);

// Where exports go: the folder stored under key ("XMLPATH" for the documents, "ZIPPATH" for the
// packages) in the installation's settings, kept as it is when the user chose it; else, and when the
// stored one is the default, xml/ or Zip/ of the program folder, which an export makes when it
// writes there. Never the program folder itself, which holds the build's own files.
QString exportFolder(const QString &key);
QString defaultExportFolder(const QString &key);

} // namespace kelmo
