/*
 * Prepares a database, folders and stored records for tests of the metaset export, and reads back
 * what an export leaves on disk. A test stores a record with storeMetaset or storeSeries, passes
 * the returned identifier to exportMetaset, and then looks at the XML files, the ZIP entries or
 * the list of written documents. The installation GUID is fixed, so file names can be predicted. A
 * recording progress object can stand in for the real one, to check labels or to cancel part way.
 */
#pragma once

#include "core/GlobalsFixture.h"
#include "model/record/EditContext.h"
#include "model/record/ExportProgress.h"
#include "model/record/MetasetExport.h"
#include "model/record/iso19115.h"
#include "model/record/md_metadata.h"
#include "platform/XmlDocument.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <zip.h>

namespace kelmo::test {

// The export puts this value at the start of the document names, so documentName can build the
// expected name from it.
inline const QString kGuid = QStringLiteral("{0A1B2C3D-0000-4000-8000-00000000ABCD}");

// A progress that records what the export shows and asks to cancel before a given sheet.
class RecordingProgress : public ExportProgress {
public:
    int cancelBefore = 0; // 0: never
    int maximum = -1;
    QStringList labels;

    void setMaximum(int value) override { maximum = value; }
    void setValue(int value, const QString &label) override
    {
        // The position is kept because cancelRequested compares against it. With cancelBefore = 2,
        // setValue(1) lets the export go on and setValue(2) makes the next query answer true.
        m_current = value;
        labels << label;
    }
    void processEvents() override { }
    bool cancelRequested() const override { return cancelBefore != 0 && m_current >= cancelBefore; }

private:
    int m_current = 0;
};

// The default database opened with its code lists, a root object with a known installation GUID,
// and an XML, a ZIP and the images folder in the program folder.
class ExportTest : public GlobalsTest {
protected:
    void SetUp() override
    {
        objecteArrel(); // its globals give way to the fixture's below
        GlobalsTest::SetUp();
        // This has to come before the language lines, which search the code lists held by
        // m_globals and use the element found at once.
        m_globals->Inicialitzar(100000);
        // The metaset language is a clone, while the export language is the element of the code
        // list itself.
        m_globals->idiomaDelMetaset = language(QStringLiteral("ca"))->Clone();
        m_globals->idiomaExportacio = language(QStringLiteral("ca"));
        m_root.globals = m_globals;
        m_root.identificadorGUID = kGuid;
        // The fixture's own root and the program-wide one get the same GUID, so names agree
        // whichever of them is read.
        objecteArrel().identificadorGUID = kGuid;
        for (const char *folder : {"xml", "zip", "images"})
            QDir(m_folder.path()).mkpath(QString::fromLatin1(folder));
        m_xmlFolder = path(QStringLiteral("xml"));
        m_zipFolder = path(QStringLiteral("zip"));
    }

    void TearDown() override
    {
        // The default locale belongs to the whole process; putting it back keeps a test that
        // changed it from affecting later ones.
        QLocale::setDefault(QLocale::system());
        GlobalsTest::TearDown();
    }

    // Matches on the element's definition, such as "ca" or "es", and returns null when the list
    // has no such language.
    CodeElementPtr language(const QString &code) const
    {
        for (const CodeElementPtr &element : m_globals->languageCode->items()) {
            if (element->definition == code)
                return element;
        }
        return nullptr;
    }

    // A record in memory with Catalan as metaset language and a titled identification.
    std::unique_ptr<md_metadata> newRecord(qint16 level = md_metadata::DatasetLevel)
    {
        // Both languages are set again for each record, because a test may have changed them since
        // SetUp.
        m_globals->idiomaDelMetaset = language(QStringLiteral("ca"))->Clone();
        m_globals->idiomaExportacio = language(QStringLiteral("ca"));
        auto record = std::make_unique<md_metadata>();
        record->Inicialitzar(m_globals);
        record->language = language(QStringLiteral("ca"));
        record->hierarchyLevel = m_globals->scopeCode->getbyId(level);
        auto identification = std::make_shared<MD_Identification>();
        record->identificationInfo->Add(identification);
        identification->citation->title->setTXT(QStringLiteral("Mapa"));
        identification->Abstract->setTXT(QStringLiteral("Resum"));
        return record;
    }

    qint64 store(md_metadata &record)
    {
        // The record is saved inside one transaction, committed before its identifier is handed
        // out for the export.
        m_globals->connBeginTrans();
        record.Gravar(0, false, true);
        m_globals->connCommitTrans();
        return record.fileIdentifier;
    }

    // A metaset with texts in Catalan and Spanish and, when named, a graphic overview.
    qint64 storeMetaset(const QString &overview = {})
    {
        auto record = newRecord();
        // Only the title gets a Spanish text; the abstract from newRecord stays in Catalan alone.
        record->identificationInfo->Item(1)->citation->title->setTXT(QStringLiteral("Mapa es"), QStringLiteral("es"));
        if (!overview.isEmpty()) {
            auto graphic = std::make_shared<MD_BrowseGraphic>();
            record->identificationInfo->Item(1)->graphicOverview->Add(graphic);
            graphic->FileName = overview;
        }
        return store(*record);
    }

    // A series in Catalan and Spanish with sheets titled "Full 1", "Full 2", ...
    qint64 storeSeries(int sheets)
    {
        auto record = newRecord(md_metadata::SeriesLevel);
        record->identificationInfo->Item(1)->citation->title->setTXT(QStringLiteral("Sèrie es"), QStringLiteral("es"));
        // Numbering starts at 1, so storeSeries(2) gives "Full 1" with F1 and "Full 2" with F2,
        // and 0 gives a series without sheets.
        for (int i = 1; i <= sheets; ++i) {
            auto sheet = std::make_shared<MD_Full>();
            record->FULLS->Add(sheet);
            sheet->titol = QStringLiteral("Full %1").arg(i);
            sheet->identificadorFull = QStringLiteral("F%1").arg(i);
        }
        return store(*record);
    }

    ExportResult exportMetaset(qint64 fid, const QList<qint64> &sheets = {}, ExportProgress *progress = nullptr)
    {
        MetasetExport exportacio(m_root, progress);
        const ExportResult result = exportacio.ExportarXML(fid, m_xmlFolder, QString(), m_zipFolder, sheets);
        // The exporter is local to this call, so its list of documents is copied out before it
        // goes; each further export replaces the list.
        m_written = exportacio.documents();
        return result;
    }

    QString documentName(qint64 fid, const QString &part, const QString &code) const
    {
        // For record 100001, part "full7" and code "es" the name ends in _100001_full7_es.xml.
        // With an empty part the separator goes too, giving _100001_es.xml.
        return kGuid + QLatin1Char('_') + QString::number(fid) + (part.isEmpty() ? QString() : QLatin1Char('_') + part)
            + QLatin1Char('_') + code + QStringLiteral(".xml");
    }

    // The stored sheets of a series, in the order of their identifiers.
    QList<qint64> sheetIds(qint64 fid) const
    {
        QList<qint64> ids;
        platform::Cursor rows = m_globals->conn->query(
            QStringLiteral("SELECT ID FROM MD_FULL WHERE METADATA_FILEIDENTIFIER = ? ORDER BY ID"), {fid});
        while (rows.next())
            ids << rows.value(0).toLongLong();
        return ids;
    }

    static QString sheetPart(qint64 sheetId) { return QStringLiteral("full%1").arg(sheetId); }

    // QDir sorts by name by default, so the result does not depend on the order in which the files
    // were written.
    QStringList xmlFiles() const { return QDir(m_xmlFolder).entryList({QStringLiteral("*.xml")}, QDir::Files); }

    platform::XmlDocument readDocument(const QString &name) const
    {
        QFile file(QDir(m_xmlFolder).filePath(name));
        // EXPECT is used because the ASSERT macros of GoogleTest cannot be used in a function that
        // returns a value. The test fails but carries on to the parsing.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        return platform::XmlDocument::parse(file.readAll());
    }

    // The entry names of a ZIP file, sorted; empty when it cannot be opened.
    static QStringList zipEntries(const QString &zipPath)
    {
        QStringList names;
        int error = 0;
        zip_t *archive = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &error);
        if (!archive)
            return names;
        // libzip keeps ownership of the returned names, so each is copied into a QString before
        // the archive is released.
        for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i)
            names << QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), 0));
        // Releases the archive without writing to it, which is all that is needed after reading.
        zip_discard(archive);
        names.sort();
        return names;
    }

    QString zipOf(qint64 fid) const
    {
        // The archive is named after the record number alone, for example 100001.zip, without the
        // GUID or a language.
        return QDir(m_zipFolder).filePath(QString::number(fid) + QStringLiteral(".zip"));
    }

    iso19115 m_root;
    QString m_xmlFolder;
    QString m_zipFolder;
    QStringList m_written;
};

} // namespace kelmo::test
