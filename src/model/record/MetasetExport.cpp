#include "MetasetExport.h"

#include "SeriesSheetExport.h"
#include "ZipPackage.h"
#include "core/Folders.h"
#include "core/GraphicOverviewFile.h"
#include "core/MessageTexts.h"
#include "core/RvCustomizer.h"
#include "core/RvLog.h"
#include "core/xml.h"
#include "iso19115.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/FileBatch.h"
#include "platform/ProgramFolder.h"
#include "platform/RuntimeError.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <libxml/tree.h>

namespace kelmo {

using platform::RuntimeError;

namespace {

const QString kMetasetExportSource = QStringLiteral("Kelmo.Export");
const char *const kEncoding = "ISO-8859-1";

bool isEmptyDefaultNamespace(xmlAttrPtr attr)
{
    if (attr->ns || QByteArray(reinterpret_cast<const char *>(attr->name)).toLower() != "xmlns")
        return false;
    xmlChar *value = xmlNodeListGetString(attr->doc, attr->children, 1);
    const bool empty = !value || !*value;
    xmlFree(value);
    return empty;
}

void dropEmptyDefaultNamespaces(xmlNodePtr node)
{
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        for (xmlNsPtr *link = &node->nsDef; *link;) {
            xmlNsPtr ns = *link;
            if (!ns->prefix && (!ns->href || !*ns->href) && node->ns != ns) {
                *link = ns->next;
                ns->next = nullptr;
                xmlFreeNs(ns);
            } else {
                link = &ns->next;
            }
        }
        for (xmlAttrPtr attr = node->properties; attr;) {
            xmlAttrPtr next = attr->next;
            if (isEmptyDefaultNamespace(attr))
                xmlRemoveProp(attr);
            attr = next;
        }
        dropEmptyDefaultNamespaces(node->children);
    }
}

void logFailure(const QString &procedure, const RuntimeError &e, bool showMessage)
{
    logErrors().append(procedure, e.source(), QString::number(e.number()), e.description(), showMessage);
}

// Tells the dialog which file a failure refused and why, in the interface language, when it
// refused a file of the open database. True when told: the dialog's report says it, so the log's
// box does not say it again.
bool tellRefusal(ExportProgress *progress, const RuntimeError &e)
{
    const auto *held = dynamic_cast<const platform::HeldFileRefused *>(&e);
    if (!progress || !held)
        return false;
    const QString why = openDatabaseFileRefusal(held->path());
    progress->refused(why.isEmpty() ? messageText("bdd.esArxiuDeLaBaseOberta").arg(held->path()) : why);
    return true;
}

} // namespace

MetasetExport::MetasetExport(iso19115 &root, ExportProgress *progress, platform::FileBatch *files)
    : m_root(root)
    , m_context(root.globals)
    , m_progress(progress)
    , m_files(files)
{
}

QString MetasetExport::nomFitxerXML(
    const QString &guid, const QString &fileIdentifier, const QString &partFull, const QString &codiIdioma)
{
    QString name = guid + QLatin1Char('_') + fileIdentifier;
    if (!partFull.isEmpty())
        name += QLatin1Char('_') + partFull.left(20);
    name += QLatin1Char('_') + codiIdioma + QStringLiteral(".xml");
    name.replace(QLatin1Char('\\'), QLatin1Char('X'));
    name.replace(QLatin1Char('/'), QLatin1Char('X'));
    return name;
}

void MetasetExport::treureEspaisNomsBuits(platform::XmlDocument &document)
{
    dropEmptyDefaultNamespaces(xmlDocGetRootElement(document.doc()));
}

QString MetasetExport::getNomFitxerOverview(const md_metadata &record)
{
    if (record.identificationInfo->Count() == 0)
        return {};
    const auto &overviews = *record.identificationInfo->Item(1)->graphicOverview;
    if (overviews.Count() == 0)
        return {};
    return overviews.Item(1)->FileName;
}

QString MetasetExport::nomOverviewExportat(const QString &fileIdentifier, const QString &stored)
{
    // The name may come from another system, with "\" as separator.
    const QString fileName = stored.section(QLatin1Char('\\'), -1).section(QLatin1Char('/'), -1);
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? fileIdentifier : fileIdentifier + fileName.mid(dot);
}

ExportResult MetasetExport::ExportarXML(qint64 fileIdentifier, QString &pathXML, const QString &pathXSL,
    QString &pathZIP, const QList<qint64> &llistaIdFulls)
{
    m_documents.clear();
    m_fulls = llistaIdFulls;
    m_overview.clear();
    // The documents go where the package is made from, never into whatever the current folder is.
    if (pathXML.isEmpty())
        pathXML = exportFolder(QStringLiteral("XMLPATH"));
    // Every question is asked before the export begins: nothing waits on the user while the
    // documents are read and written.
    if (pathZIP.isEmpty())
        pathZIP = exportFolder(QStringLiteral("ZIPPATH"));
    // A run that brings its own batch asked about both folders once, before its first metaset: its
    // metasets ask nothing more.
    const bool zipFolder = m_files ? makeOwnExportFolder(pathZIP) : okFolder(pathZIP, true);
    makeOwnExportFolder(pathXML);

    platform::FileBatch own;
    platform::FileBatch &files = m_files ? *m_files : own;
    if (!m_files) {
        // An export killed part-way left its unfinished files hidden in these folders; an export
        // run that brings its own batch has removed them once for the whole run.
        platform::FileBatch::removeLeftovers(pathXML);
        platform::FileBatch::removeLeftovers(pathZIP);
    }
    const PartyReadCache parties; // the same contacts recur in every section and every sheet
    const QString fid = QString::number(fileIdentifier);
    try {
        const ExportResult written = exportar(files, fileIdentifier, pathXML, pathXSL);
        if (written == ExportResult::Cancelled || written == ExportResult::Gone) {
            own.commit();
            return finish(written);
        }
        const bool packed = CrearZIP(files, fid, pathZIP, zipFolder, m_overview);
        own.commit();
        return finish(packed ? ExportResult::Exported : ExportResult::PackageFailed);
    } catch (const RuntimeError &e) {
        const bool told = tellRefusal(m_progress, e);
        logFailure(QStringLiteral("iso19115.ExportarXML"), e, mostrarErrors() && !told);
    } catch (const std::exception &e) {
        logErrors().append(QStringLiteral("iso19115.ExportarXML"), kMetasetExportSource, QStringLiteral("0"),
            QString::fromLocal8Bit(e.what()), mostrarErrors());
    }
    // The documents written before the failure stay, as whole files.
    try {
        own.commit();
    } catch (const RuntimeError &e) {
        logFailure(QStringLiteral("iso19115.ExportarXML"), e, false);
    }
    return finish(ExportResult::Failed);
}

ExportResult MetasetExport::finish(ExportResult result)
{
    if (m_progress)
        m_progress->finished(result);
    return result;
}

ExportResult MetasetExport::exportar(
    platform::FileBatch &files, qint64 fileIdentifier, const QString &pathXML, const QString &pathXSL)
{
    const GlobalsPtr &globals = m_context.globals();
    platform::Database &db = *globals->conn;
    QList<CodeElementPtr> idiomes;
    // Each metaset, each sheet, is read in a short read transaction of its own and its files are
    // written after it ends: a long export never keeps another computer from saving.
    md_metadata *loaded = nullptr;
    {
        platform::ReadTransaction read(db);
        // Another program may have deleted the metaset since it was chosen: that is told, not logged.
        if (!m_root.ExisteixMetaset(fileIdentifier))
            return ExportResult::Gone;
        loaded = &m_context.Load(fileIdentifier);
        idiomes = globals->idiomesUtilitzats->items();
        if (loaded->isSerie() && m_fulls.isEmpty())
            m_fulls = SeriesSheetExport::getIdsFulls(globals, fileIdentifier);
    }
    md_metadata &record = *loaded;
    if (record.isSerie()) {
        for (const CodeElementPtr &idioma : idiomes) {
            globals->idiomaExportacio = idioma;
            if (!exportarFulls(files, fileIdentifier, pathXML, pathXSL, idioma->definition))
                return ExportResult::Cancelled;
        }
        return ExportResult::Exported;
    }
    // Writing changes nothing in the record, so the record read once gives the document of every
    // language, each with its XML ids counted from the first.
    renombrarOverview(record, QString::number(record.fileIdentifier));
    QList<QByteArray> documents;
    {
        platform::ReadTransaction read(db);
        for (const CodeElementPtr &idioma : idiomes) {
            globals->idiomaExportacio = idioma;
            globals->resetXMLId();
            documents << exportarDocument(record, pathXSL, QString(), idioma->definition);
        }
    }
    for (qsizetype i = 0; i < idiomes.size(); ++i)
        saveXML(
            files, documents[i], pathXML, QString::number(record.fileIdentifier), QString(), idiomes[i]->definition);
    return ExportResult::Exported;
}

bool MetasetExport::exportarFulls(platform::FileBatch &files, qint64 fileIdentifier, const QString &pathXML,
    const QString &pathXSL, const QString &codiIdioma)
{
    const GlobalsPtr &globals = m_context.globals();
    const qsizetype count = m_fulls.size();
    if (m_progress)
        m_progress->setMaximum(int(count));
    md_metadata *loaded = nullptr;
    {
        platform::ReadTransaction read(*globals->conn);
        loaded = &m_context.Load(fileIdentifier);
    }
    md_metadata &record = *loaded;
    const QString recordIdentifier = QString::number(record.fileIdentifier);
    renombrarOverview(record, recordIdentifier);
    SeriesSheetExport::EstatSerie serie(record);
    for (qsizetype k = 1; k <= count; ++k) {
        if (m_progress) {
            const double percent = std::nearbyint(100.0 / double(count) * double(k));
            m_progress->setValue(int(k), QString::number(percent, 'f', 0) + QStringLiteral(" %"));
            m_progress->processEvents();
            if (m_progress->cancelRequested())
                return false;
        }
        QByteArray document;
        QString partFull;
        {
            platform::ReadTransaction read(*globals->conn);
            record.FULLS->RemoveAll();
            record.FULLS->Load(fileIdentifier, m_fulls[k - 1]);
            SeriesSheetExport::prepararFullPerExportar(record, 1);
            partFull = SeriesSheetExport::partDelFull(*record.FULLS->Item(1));
            globals->resetXMLId();
            document = exportarDocument(record, pathXSL, partFull, codiIdioma);
        }
        serie.restaurar();
        saveXML(files, document, pathXML, recordIdentifier, partFull, codiIdioma);
    }
    return true;
}

QByteArray MetasetExport::exportarDocument(
    md_metadata &record, const QString &pathXSL, const QString &partFull, const QString &codiIdioma)
{
    QString fid = QString::number(record.fileIdentifier);
    if (!partFull.isEmpty())
        fid += QLatin1Char('_') + partFull;
    fid += QLatin1Char('_') + codiIdioma;
    platform::XmlDocument document = record.getXMLDocument(pathXSL, fid, QString::fromLatin1(kEncoding));
    treureEspaisNomsBuits(document);
    return document.toBytes(kEncoding);
}

void MetasetExport::renombrarOverview(md_metadata &record, const QString &fileIdentifier)
{
    m_overview = getNomFitxerOverview(record);
    // An overview given by its address is written as that address, out of any wrapper, and there is
    // no file to pack.
    if (GraphicOverviewFile::esAdrecaWeb(m_overview)) {
        record.identificationInfo->Item(1)->graphicOverview->Item(1)->FileName = xml::linkAddress(m_overview);
        m_overview.clear();
    }
    if (!m_overview.isEmpty())
        record.identificationInfo->Item(1)->graphicOverview->Item(1)->FileName
            = nomOverviewExportat(fileIdentifier, m_overview);
}

QString MetasetExport::saveXML(platform::FileBatch &files, const QByteArray &document, const QString &pathXML,
    const QString &fileIdentifier, const QString &partFull, const QString &codiIdioma)
{
    try {
        if (pathXML.isEmpty())
            throw RuntimeError(ErrorPathNotFound, kMetasetExportSource, QStringLiteral("No XML folder is given"));
        const QString name = nomFitxerXML(m_root.identificadorGUID, fileIdentifier, partFull, codiIdioma);
        const QString path = QDir(pathXML).filePath(name);
        if (files.size() >= m_fitxersPerLot)
            files.commit();
        files.write(path, document);
        m_documents.append(path);
        return path;
    } catch (const RuntimeError &e) {
        logFailure(QStringLiteral("iso19115.saveXML()"), e, false);
        throw;
    }
}

QString MetasetExport::overviewDelPaquet(const QString &fileIdentifier, const QString &stored)
{
    const QFileInfo file(QFileInfo(stored).canonicalFilePath());
    const QString images = QDir(platform::programPath(QStringLiteral("images"))).canonicalPath();
    if (file.exists() && file.isFile() && !images.isEmpty() && file.absolutePath() == images
        && file.completeBaseName() == fileIdentifier)
        return file.filePath();
    logErrors().append(QStringLiteral("CrearZIP(") + fileIdentifier + stored + QLatin1Char(')'), kMetasetExportSource,
        QStringLiteral("0"),
        QStringLiteral("The graphic overview '%1' is not the copy of the images folder named %2: it is not packed")
            .arg(stored, fileIdentifier),
        false);
    return {};
}

bool MetasetExport::CrearZIP(platform::FileBatch &files, const QString &fileIdentifier, const QString &pathZIP,
    bool zipFolder, const QString &overview)
{
    // A folder that is missing, or something else standing at its name, was told by the folder check
    // or let be by the user: the log keeps it without its box.
    bool told = !zipFolder;
    try {
        if (!zipFolder)
            throw RuntimeError(ErrorPathNotFound, kMetasetExportSource, QStringLiteral("No ZIP folder '%1'").arg(pathZIP));
        const QString zipPath = QDir(pathZIP).filePath(fileIdentifier + QStringLiteral(".zip"));
        // The package holds the documents as this export wrote them, read back one at a time
        // from wherever the batch holds them now.
        ZipPackage package;
        for (const QString &document : std::as_const(m_documents))
            package.addFile(files.location(document), QFileInfo(document).fileName());
        processEvents();
        if (!overview.isEmpty()) {
            const QString copy = overviewDelPaquet(fileIdentifier, overview);
            if (!copy.isEmpty())
                package.addFile(copy, nomOverviewExportat(fileIdentifier, overview));
        }
        if (package.count() == 0) {
            // An older package would publish documents that this export no longer makes.
            files.drop(zipPath);
            if (!platform::Database::isOpenDatabaseFile(zipPath))
                QFile::remove(zipPath);
            throw RuntimeError(
                ZipPackage::ErrorZip, QString::fromLatin1(ZipPackage::ErrorSource), QStringLiteral("Nothing to pack"));
        }
        try {
            package.write(files.reserve(zipPath));
        } catch (const RuntimeError &e) {
            told = tellRefusal(m_progress, e);
            files.drop(zipPath);
            throw RuntimeError(ZipPackage::ErrorZip, QString::fromLatin1(ZipPackage::ErrorSource), e.description());
        }
        return true;
    } catch (const RuntimeError &e) {
        told = tellRefusal(m_progress, e) || told;
        logFailure(
            QStringLiteral("CrearZIP(") + fileIdentifier + overview + QLatin1Char(')'), e, mostrarErrors() && !told);
        return false;
    }
}

void MetasetExport::processEvents()
{
    if (m_progress)
        m_progress->processEvents();
}

} // namespace kelmo
