/*
 * Hands the export of a metaset to a MetasetExport built for this one call and reduces its result
 * to a bool.
 */
#include "MetasetExport.h"
#include "iso19115.h"

namespace kelmo {

bool iso19115::ExportarXML(qint64 fileIdentifier, QString &pathXML, const QString &pathXSL, QString &pathZIP,
    const QList<qint64> &llistaIdFulls, ExportProgress *progress, platform::FileBatch *files)
{
    MetasetExport exportacio(*this, progress, files);
    return exportacio.ExportarXML(fileIdentifier, pathXML, pathXSL, pathZIP, llistaIdFulls) == ExportResult::Exported;
}

} // namespace kelmo
