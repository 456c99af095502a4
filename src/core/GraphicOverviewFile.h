#pragma once

#include <QString>
#include <QtGlobal>

// The graphic overview of a metaset is kept as a copy in the folder "images" of the program folder,
// named by the metaset's file identifier ("42.jpg" for 42), so that the metaset no longer depends
// on where the user's own image lies; the export packs that copy. These routines do the file work.
// None of them throws, logs or shows anything: each answers only by its result.
//
// How a save uses them:
//   const QString temporary = GraphicOverviewFile::copiaFitxerTemporal(graphic->FileName);
//   const QString image = GraphicOverviewFile::renombraFitxerTemporal(temporary, QString::number(fid));
//   if (!image.isEmpty())
//       graphic->FileName = image;   // else the file name stays as it was
namespace kelmo::platform {
class FoundFile;
}

namespace kelmo::GraphicOverviewFile {

// The largest graphic overview the program copies or shows, and the most pixels its header may
// give: an overview is a small picture of the data, and a file past these would cost a save, or a
// showing, by its own size (a copy of every byte; a decoded picture of four bytes a pixel, Qt's own
// allocation limit being 256 MB). One past them is refused with its reason and nothing is copied.
constexpr qint64 kLargestOverviewBytes = qint64(64) << 20;
constexpr qint64 kMostOverviewPixels = 64'000'000;
// True when the file found is larger than kLargestOverviewBytes.
bool isTooLargeAnOverview(const platform::FoundFile &found);

// The images folder: the program folder's "images".
QString carpetaImatges();

// Copies the source image, bytes unchanged, to "<images>/<source's file name>.tmp", first creating
// the images folder when needed and removing an earlier copy of that name (two sources with the
// same name share it). Answers the copy's path; "" for an empty source, for a database file this
// program has open (never opened here: see Database::isOpenDatabaseFile), for a source larger than
// kLargestOverviewBytes (nothing read), or when the copy fails. A source that does not exist is not
// copied and the path answered names no file.
QString copiaFitxerTemporal(const QString &source);
// The same for a source already found, copied through what was found; source is its name.
QString copiaFitxerTemporal(const platform::FoundFile &found, const QString &source);

// Makes the temporary copy the metaset's image "<images>/<file identifier>.jpg" in one rename,
// replacing the earlier image (the extension is ".jpg" whatever the format). Answers the image's
// path, or "" and the earlier image untouched when the copy is missing, is not a ".tmp" file of
// the images folder, or the identifier is not a decimal number.
QString renombraFitxerTemporal(const QString &temporaryPath, const QString &fileIdentifier);

// True for a regular file (not a folder, device or pipe) whose first bytes are those of a JPEG,
// PNG, GIF, BMP or TIFF image: what the save is willing to copy into the images folder. False,
// without opening it, for a database file this program has open.
bool esFitxerImatge(const QString &path);
// The same for a file already found, read through what was found.
bool esFitxerImatge(const platform::FoundFile &found);

// True for an image named by its address on the network ("https://example.org/vista.png"): a
// scheme of two letters or more, other than "file", then "//". Such an image has no file here to
// copy or pack; the address itself is the overview, also in the old wrapper "<URL:...>"
// (xml::linkAddress). A drive letter ("C:\...") is no scheme.
bool esAdrecaWeb(const QString &name);

// The path the metaset's image has in the images folder, whether it exists or not.
QString fitxerGrafic(const QString &fileIdentifier);

// Deletes the metaset's image; true when it was deleted, false when there was none or it could not
// be deleted.
bool esborraFitxerGrafic(const QString &fileIdentifier);

// Deletes every temporary copy ("*.tmp") of the images folder; true when copies were deleted,
// false when there was none or one could not be deleted.
bool esborraFitxersTemporals();

} // namespace kelmo::GraphicOverviewFile
