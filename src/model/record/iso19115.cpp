/*
 * Keeps one metadata record under edit and reads, saves, copies and deletes metasets in the
 * database, besides building the lists an editor picks from. The lists and identifiers go through
 * the shared globals, whose range Inicialitzar sets from the installation number, while language
 * choices follow the globals of the edited record when it has them. Saving, copying and deleting
 * first refuse a read-only database or a secondary connection, then do their work in one
 * transaction. A save also carries the record's graphic overview along: the image is copied before
 * the record is stored and renamed into place after the commit, or the change is undone on
 * failure. Features and keywords are cached one list at a time, by citation and language, until a
 * reload is asked for.
 */
#include "iso19115.h"

#include "EditContext.h"
#include "core/GraphicOverviewFile.h"
#include "core/MessageTexts.h"
#include "core/Readers.h"
#include "core/RootGlobals.h"
#include "core/RvLog.h"
#include "md_metadata.h"
#include "model/citation/CI_ResponsiblePartyCollection.h"
#include "model/citation/MD_Keyword_CitationC.h"
#include "model/citation/ModelSupport.h"
#include "model/citation/isoKeywordCollection.h"
#include "model/content/MD_Feature_CitationC.h"
#include "model/content/isoFeatureCollection.h"
#include "model/quality/MD_ReferenceSystemCollection.h"
#include "model/quality/MD_VerticalReferenceSystemC.h"
#include "platform/Database.h"
#include "platform/FoundFile.h"
#include "platform/HeldFiles.h"
#include "platform/ProgramFolder.h"
#include "platform/RuntimeError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <optional>
#include <vector>

namespace kelmo {

using platform::Database;
using platform::RuntimeError;

namespace {

// Shared by the save and delete wrappers, which put their own source and text beside it; a
// database refusal is passed on with its own number instead.
constexpr long ErrorMetaset = 513;
const QString kIso19115Source = QStringLiteral("Kelmo.iso19115");

// A RuntimeError gives its own description; another exception has only what(), whose bytes are
// read in the local 8-bit encoding.
QString descriptionOf(const std::exception &e)
{
    if (const auto *error = dynamic_cast<const RuntimeError *>(&e))
        return error->description();
    return QString::fromLocal8Bit(e.what());
}

// The ordering column of a catalogue named in three languages, by the metaset-language code.
QString orderedByLanguage(const QString &code, const QString &catalan, const QString &spanish, const QString &english)
{
    // An empty or unknown code falls through to the Catalan column, so a record without a language
    // still gets a valid ORDER BY: "" gives FEATURE, "en" gives FEATURE_EN.
    if (code == QLatin1String("es"))
        return spanish;
    if (code == QLatin1String("en"))
        return english;
    return catalan;
}

// NULL and an empty text both come back empty, which is the one test triarNomIdioma uses to decide
// that a name is missing.
QString textOf(const platform::Cursor &row, int column)
{
    const QVariant value = row.value(column);
    return value.isNull() ? QString() : value.toString();
}

} // namespace

// The last feature list read, with the citation and language it was read for. The language belongs
// to the key because it decides the sort order of the list.
struct iso19115::FeatureCache {
    std::shared_ptr<isoFeatureCollection> list;
    qint64 citationId = 0;
    QString language;
};

// As FeatureCache, with the keyword type as a further part of the key: the same citation can have
// keywords of several types.
struct iso19115::KeywordCache {
    std::shared_ptr<isoKeywordCollection> list;
    qint64 citationId = 0;
    qint16 type = 0;
    QString language;
};

// The metaset's graphic overview is kept as images/<file identifier>.jpg, named by the identifier
// the save really takes (another computer may have taken the one forecast). Inside the save's
// transaction the image is copied to a temporary file and the record is given its final name;
// once the transaction has committed the copy is renamed into place. A failed save removes the
// copy and gives the record its name back, so the images folder and the record stay as they were.
// A stored metaset whose record now names a file that is not there (chosen, then moved or deleted
// before the save) keeps the overview it had stored: a dead path never replaces it.
class iso19115::OverviewCopy {
public:
    // The overview a stored metaset had: its file's name and type.
    struct Stored {
        QString fileName;
        QString fileType;
    };
    // Returns a value in each case: a metaset without an overview gives two empty texts, while an
    // empty optional is left to mean that there was no stored metaset at all. The texts are
    // copies, so they outlast the deletion of the record they came from.
    static std::optional<Stored> storedOf(const md_metadata &record)
    {
        if (record.identificationInfo->Count() == 0)
            return Stored {};
        const auto &overviews = record.identificationInfo->Item(1)->graphicOverview;
        if (overviews->Count() == 0)
            return Stored {};
        return Stored {overviews->Item(1)->FileName, overviews->Item(1)->fileType};
    }

    // Must run before the record is stored, since it changes the name that will be written. Only
    // the first overview of the first identification is handled; Item counts from 1. The order of
    // the tests matters: the file already in place, then the missing file, then the database's own
    // files, and only after these the tests and the copy that deal with the file's content. An
    // early return that leaves m_graphic null makes place() and undo() do nothing.
    OverviewCopy(md_metadata &record, qint64 fileIdentifier, const std::optional<Stored> &stored = std::nullopt)
    {
        if (record.identificationInfo->Count() == 0)
            return;
        const auto &overviews = record.identificationInfo->Item(1)->graphicOverview;
        if (overviews->Count() == 0)
            return;
        BrowseGraphicPtr graphic = overviews->Item(1);
        if (graphic->FileName.isEmpty())
            return;
        const QString identifier = QString::number(fileIdentifier);
        const QString image = GraphicOverviewFile::fitxerGrafic(identifier);
        // Found once: what is checked, compared and copied is that file, read through what was found.
        const platform::FoundFile found(graphic->FileName);
        // The record already names the metaset's own image, perhaps by another path, so there is
        // nothing to copy. Identities are compared rather than texts; copying would replace the
        // file with itself.
        if (found.allowed() && platform::ResolvedPath(image).file() == found.identity())
            return;
        // A new metaset passes no stored overview and so never takes this branch. A name equal to
        // the stored one is left alone too, as there is nothing to go back to, and a web address
        // is not a missing file.
        if (stored && found.refusal() == platform::FileRefusal::Missing && graphic->FileName != stored->fileName
            && !GraphicOverviewFile::esAdrecaWeb(graphic->FileName)) {
            logErrors().append(QStringLiteral("iso19115.gravarMetaset()"), QStringLiteral("iso19115"),
                QStringLiteral("0"),
                QStringLiteral("The graphic overview '%1' is no longer there; the metaset keeps its stored overview "
                               "'%2'")
                    .arg(graphic->FileName, stored->fileName),
                false);
            // m_graphic is set while m_temporary stays empty: undo() then has a name and a type to
            // give back, and place() finds no copy to rename. If the stored metaset had no
            // overview, the record's name becomes empty here.
            m_graphic = graphic;
            m_previousName = graphic->FileName;
            m_previousType = graphic->fileType;
            m_gone = graphic->FileName;
            graphic->FileName = stored->fileName;
            graphic->fileType = stored->fileType;
            return;
        }
        // Opening the open database, or a file SQLite keeps beside it, as an image would drop this
        // program's locks on it, inside the save's transaction: the record keeps naming it, and
        // nothing opens it.
        if (found.namesHeldFile()) {
            logErrors().append(QStringLiteral("iso19115.gravarMetaset()"), QStringLiteral("iso19115"),
                QStringLiteral("0"),
                QStringLiteral("The graphic overview '%1' is a file of the database the program has open; it is "
                               "not copied")
                    .arg(graphic->FileName),
                false);
            return;
        }
        if (GraphicOverviewFile::isTooLargeAnOverview(found)) {
            // Copied, it would cost the save a copy of every byte: the record keeps naming it.
            logErrors().append(QStringLiteral("iso19115.gravarMetaset()"), QStringLiteral("iso19115"),
                QStringLiteral("0"),
                QStringLiteral("The graphic overview '%1' holds %2 bytes, more than the %3 an overview may hold; it is "
                               "not copied")
                    .arg(graphic->FileName)
                    .arg(qint64(found.status().st_size))
                    .arg(GraphicOverviewFile::kLargestOverviewBytes),
                false);
            return;
        }
        if (!GraphicOverviewFile::esFitxerImatge(found)) {
            // A web address, a file gone or not an image: the record keeps naming it as it is.
            logErrors().append(QStringLiteral("iso19115.gravarMetaset()"), QStringLiteral("iso19115"),
                QStringLiteral("0"),
                QStringLiteral("The graphic overview '%1' is not an image file; it is not copied")
                    .arg(graphic->FileName),
                false);
            return;
        }
        m_temporary = GraphicOverviewFile::copiaFitxerTemporal(found, graphic->FileName);
        // Thrown before the record is touched. An exception from this constructor leaves the
        // caller's optional empty, so undo() would not be called to repair a changed name.
        if (m_temporary.isEmpty() || !QFileInfo(m_temporary).isFile()) {
            m_temporary.clear();
            throw RuntimeError(platform::ErrorNumber::DatabaseFailure, kIso19115Source,
                QStringLiteral("Cannot copy the graphic overview '%1' into '%2'")
                    .arg(graphic->FileName, GraphicOverviewFile::carpetaImatges()));
        }
        // From here on the object owns a temporary file, which ends either renamed by place() or
        // removed by undo(). For identifier 1234 the record now names the image fitxerGrafic gives
        // for "1234", although that file is written only after the commit.
        m_graphic = graphic;
        m_previousName = graphic->FileName;
        m_identifier = identifier;
        graphic->FileName = image;
    }

    // The file the record named that was gone by the save, and which it no longer names; empty when
    // none was.
    const QString &gone() const { return m_gone; }

    // After the commit: the copy becomes the metaset's image.
    void place()
    {
        // Also returns when the stored overview was kept, where the record was changed but no copy
        // was made.
        if (!m_graphic || m_temporary.isEmpty())
            return;
        // The database has already committed by now, so a failed rename is logged instead of
        // thrown: an exception would report as failed a save that is stored.
        if (GraphicOverviewFile::renombraFitxerTemporal(m_temporary, m_identifier).isEmpty()) {
            QFile::remove(m_temporary);
            logErrors().append(QStringLiteral("iso19115.gravarMetaset()"), QStringLiteral("iso19115"),
                QString::number(platform::ErrorNumber::DatabaseFailure),
                QStringLiteral("The graphic overview could not be put in place as '%1'").arg(m_graphic->FileName),
                true);
        }
    }

    // Gives the record back what the constructor changed and removes the copy. It is meant for a
    // save that failed, in place of place(), not after it.
    void undo()
    {
        if (!m_graphic)
            return;
        m_graphic->FileName = m_previousName;
        // The type is changed only where a missing file gave way to the stored overview, and only
        // there is m_previousType filled. m_gone tells the two cases apart, so it is cleared after
        // this test and not before.
        if (!m_gone.isEmpty())
            m_graphic->fileType = m_previousType;
        m_gone.clear();
        if (!m_temporary.isEmpty())
            QFile::remove(m_temporary);
    }

private:
    // Null as long as the record has not been changed; place() and undo() both take that as
    // nothing to do.
    BrowseGraphicPtr m_graphic;
    QString m_previousName;
    QString m_previousType;
    // Path of the copy waiting for the commit; empty when no copy was made.
    QString m_temporary;
    QString m_identifier;
    QString m_gone;
};

iso19115::iso19115()
    : globals(std::make_shared<isoVariablesGlobals>())
    , microhelp(std::make_shared<isoMicroHelpCollection>())
{
}

// Defaulted here, where FeatureCache and KeywordCache are complete types, which a std::unique_ptr
// needs to destroy what it holds.
iso19115::~iso19115() = default;

// Turns the installation number into the start of its identifier range: " 7 " is trimmed and gives
// 7 * RangeSize. An empty or non-numeric text throws before the globals are touched. The help
// texts come second because they are given the globals just set up.
void iso19115::Inicialitzar()
{
    bool ok = false;
    const qint64 number = identificadorRegistre.trimmed().toLongLong(&ok);
    if (!ok)
        throw RuntimeError(13, QStringLiteral("iso19115.Inicialitzar"),
            QStringLiteral("The installation number '%1' is not a number").arg(identificadorRegistre));
    globals->Inicialitzar(number * isoVariablesGlobals::RangeSize);
    microhelp->init(globals);
}

Database &iso19115::connection() const
{
    return model::connectionOf(globals, kIso19115Source);
}

// The one place that checks for a record, so that callers can use a reference without testing it.
// The reference does not keep the record alive: NouDataset lets go of the old one.
md_metadata &iso19115::editedRecord() const
{
    if (!dataset)
        throw RuntimeError(
            platform::ErrorNumber::InvalidArgument, kIso19115Source, QStringLiteral("There is no record"));
    return *dataset;
}

// The edited record may carry globals of its own, with its own metaset language; without a record,
// or without globals in it, the root's are used. The result refers to a member, so it must not be
// kept across a change of dataset.
const GlobalsPtr &iso19115::editingGlobals() const
{
    return dataset && dataset->globals ? dataset->globals : globals;
}

// Empty when no language has been chosen, which orderedByLanguage treats as Catalan.
QString iso19115::metasetLanguageCode() const
{
    const GlobalsPtr &editing = editingGlobals();
    return editing->idiomaDelMetaset ? editing->idiomaDelMetaset->definition : QString();
}

// Drops this object's hold on the previous record, saved or not. CarregarValorsPredefinits needs a
// record and so comes after this.
void iso19115::NouDataset()
{
    dataset = std::make_shared<md_metadata>();
}

// Sets the language, character set and standard of the edited record, and throws when there is
// none. The code is lowered before the comparison, so "EN" finds the element defined as "en"; the
// definitions themselves are compared as they stand.
void iso19115::CarregarValorsPredefinits(const QString &codiIdioma)
{
    md_metadata &record = editedRecord();
    const QString code = codiIdioma.toLower();
    const CodeListPtr &languages = globals->languageCode;
    CodeElementPtr language;
    // Assumes identifiers run from 1 to Count(); one without an element is skipped, and the first
    // match ends the loop.
    for (int id = 1; id <= languages->Count() && !language; ++id) {
        CodeElementPtr candidate = languages->getbyId(id);
        if (candidate && candidate->definition == code)
            language = candidate;
    }
    // An unknown code falls back to element 3. If that is missing as well, an empty element is
    // stored, so that record.language is never left null.
    if (!language)
        language = languages->getbyId(3);
    record.language = language ? language : std::make_shared<isoCodeListElement>();
    // The globals share the record's language element. The cached feature and keyword lists
    // compare their language with this one, so a change here makes the next request read them
    // again.
    editingGlobals()->idiomaDelMetaset = record.language;
    CodeElementPtr characterSet = globals->characterSetCode->getbyId(6);
    record.characterSet = characterSet ? characterSet : std::make_shared<isoCodeListElement>();
    record.metadataStandardName = QStringLiteral("ISO 19115:2003/Cor.1:2006 Geographic Information - Metadata");
    record.metadataStandardVersion = QStringLiteral("IS");
}

// The parameter lets a caller read the directory through other globals; null means the root's own.
// The local name hides the member on purpose of the lines below, which must all use the same
// globals.
std::shared_ptr<CI_ResponsiblePartyCollection> iso19115::getResponsiblePartys(const GlobalsPtr &through)
{
    const GlobalsPtr &globals = through ? through : this->globals;
    auto list = std::make_shared<CI_ResponsiblePartyCollection>();
    list->Inicialitzar(globals);
    for (const ResponsiblePartyPtr &party : CI_ResponsibleParty::LoadDirectory(globals))
        list->Add(party);
    return list;
}

std::shared_ptr<MD_ReferenceSystemCollection> iso19115::getReferenceSystems()
{
    auto list = std::make_shared<MD_ReferenceSystemCollection>();
    list->Inicialitzar(globals);
    // Only the keys are read here; each system is then loaded by its key.
    platform::Cursor rows = connection().query(QStringLiteral("SELECT ID FROM MD_REFERENCESYSTEM ORDER BY ID"));
    while (rows.next()) {
        auto system = std::make_shared<MD_ReferenceSystem>();
        system->Inicialitzar(globals);
        system->Load(readers::storedId(rows.value(0)));
        list->Add(system);
    }
    return list;
}

// Unlike the other systems, these are filled straight from the row. ORDRE sets the order and ID
// settles ties, so that the list comes out the same each time.
std::shared_ptr<MD_VerticalReferenceSystemC> iso19115::getVerticalReferenceSystems()
{
    auto list = std::make_shared<MD_VerticalReferenceSystemC>();
    list->Inicialitzar(globals);
    platform::Cursor rows
        = connection().query(QStringLiteral("SELECT ID, CODE, DESCRIPTION FROM VERTICAL_EXTENTS ORDER BY ORDRE, ID"));
    while (rows.next()) {
        auto system = std::make_shared<MD_VerticalReferenceSystem>();
        system->Inicialitzar(globals);
        system->id = readers::storedId(rows.value(0));
        system->epsgCode = rows.value(1).toString();
        system->description = rows.value(2).toString();
        list->Add(system);
    }
    return list;
}

// Citations are found through the features that name them, so one without features does not
// appear, and DISTINCT gives one entry to a citation with many.
std::shared_ptr<MD_Feature_CitationC> iso19115::getFeatureCitations()
{
    auto list = std::make_shared<MD_Feature_CitationC>();
    list->Inicialitzar(globals);
    platform::Cursor rows
        = connection().query(QStringLiteral("SELECT DISTINCT CITATION_ID FROM FEATURESLIST ORDER BY CITATION_ID"));
    while (rows.next()) {
        auto citation = std::make_shared<MD_Feature_Citation>();
        citation->Inicialitzar(globals);
        citation->Load(readers::storedId(rows.value(0)));
        list->Add(citation);
    }
    return list;
}

// Answers from the cache when citation and language both match. The cache does not notice changes
// in FEATURESLIST: after one, the caller has to pass Recarregar. The list returned is the cached
// object itself, so whoever changes it changes what later callers get.
std::shared_ptr<isoFeatureCollection> iso19115::getFeatures(const MD_Feature_Citation &citation, bool Recarregar)
{
    const QString language = metasetLanguageCode();
    if (m_features && m_features->citationId == citation.id && m_features->language == language && !Recarregar)
        return m_features->list;
    auto cache = std::make_unique<FeatureCache>();
    cache->list = std::make_shared<isoFeatureCollection>();
    cache->list->Inicialitzar(editingGlobals());
    cache->citationId = citation.id;
    cache->language = language;
    const QString order = orderedByLanguage(
        language, QStringLiteral("FEATURE"), QStringLiteral("FEATURE_SP"), QStringLiteral("FEATURE_EN"));
    // The column name is put into the text because a column cannot be bound; it is one of the
    // three literals above, never text from outside. UNICODE_NOCASE is not built into SQLite and
    // must be registered on the connection, or the statement fails. A feature without a name in
    // the ordering language sorts at the start, though it is shown with another language's name in
    // brackets.
    platform::Cursor rows
        = connection().query(QStringLiteral("SELECT ID, FEATURE, FEATURE_SP, FEATURE_EN, CITATION_ID FROM FEATURESLIST "
                                            "WHERE CITATION_ID = ? ORDER BY %1 COLLATE UNICODE_NOCASE, ID")
                                 .arg(order),
            {citation.id});
    while (rows.next()) {
        auto feature = std::make_shared<isoFeature>();
        feature->Inicialitzar(globals);
        feature->id = readers::storedId(rows.value(0));
        const QString ca = textOf(rows, 1);
        const QString sp = textOf(rows, 2);
        const QString en = textOf(rows, 3);
        feature->name = triarNomIdioma(ca, sp, en, 1);
        feature->name_en = triarNomIdioma(ca, sp, en, 3);
        feature->name_sp = triarNomIdioma(ca, sp, en, 2);
        feature->CITATION_ID = readers::storedId(rows.value(4));
        cache->list->Add(feature);
    }
    // The cache is replaced only once the whole list has been read, so a statement that throws
    // leaves the previous list in use.
    m_features = std::move(cache);
    return m_features->list;
}

// Works as getFeatures does, with the type added to both the cache key and the WHERE clause.
// Asking in turn for two types of one citation reads the database each time, since a single list
// is kept.
std::shared_ptr<isoKeywordCollection> iso19115::getKeywords(
    const MD_Keyword_Citation &citation, qint16 type_id, bool Recarregar)
{
    const QString language = metasetLanguageCode();
    if (m_keywords && m_keywords->citationId == citation.id && m_keywords->type == type_id
        && m_keywords->language == language && !Recarregar)
        return m_keywords->list;
    auto cache = std::make_unique<KeywordCache>();
    cache->list = std::make_shared<isoKeywordCollection>();
    cache->list->Inicialitzar(editingGlobals());
    cache->citationId = citation.id;
    cache->type = type_id;
    cache->language = language;
    const QString order = orderedByLanguage(
        language, QStringLiteral("KEYWORD"), QStringLiteral("KEYWORD_SP"), QStringLiteral("KEYWORD_EN"));
    platform::Cursor rows = connection().query(
        QStringLiteral("SELECT ID, KEYWORD, KEYWORD_SP, KEYWORD_EN, CITATION_ID, KEYTYPCD_ID FROM KEYWORDLIST "
                       "WHERE CITATION_ID = ? AND KEYTYPCD_ID = ? ORDER BY %1 COLLATE UNICODE_NOCASE, ID")
            .arg(order),
        {citation.id, type_id});
    while (rows.next()) {
        auto keyword = std::make_shared<isoKeyword>();
        keyword->Inicialitzar(globals);
        keyword->id = readers::storedId(rows.value(0));
        const QString ca = textOf(rows, 1);
        const QString sp = textOf(rows, 2);
        const QString en = textOf(rows, 3);
        keyword->keyword = triarNomIdioma(ca, sp, en, 1);
        keyword->keyword_en = triarNomIdioma(ca, sp, en, 3);
        keyword->keyword_sp = triarNomIdioma(ca, sp, en, 2);
        keyword->CITATION_ID = readers::storedId(rows.value(4));
        // A stored type that is NULL becomes 0.
        keyword->type_id = qint16(readers::storedInteger(rows.value(5)).value_or(0));
        cache->list->Add(keyword);
    }
    m_keywords = std::move(cache);
    return m_keywords->list;
}

// Lists the citations that have at least one keyword of the type. Nothing is cached, and the
// cloned globals are handed to the list and to each citation, so that all of them use the
// connection given and not the root's.
std::shared_ptr<MD_Keyword_CitationC> iso19115::getKeywordCitations(
    qint16 tipus, const std::shared_ptr<platform::Database> &conn)
{
    // The citations read their titles from the database the statement ran on, and name themselves
    // in the language of the record being edited.
    const GlobalsPtr reader = editingGlobals()->Clone(conn);
    auto list = std::make_shared<MD_Keyword_CitationC>();
    list->Inicialitzar(reader);
    platform::Cursor rows = model::connectionOf(reader, kIso19115Source)
                                .query(QStringLiteral("SELECT DISTINCT CITATION_ID FROM KEYWORDLIST "
                                                      "WHERE KEYTYPCD_ID = ? ORDER BY CITATION_ID"),
                                    {tipus});
    while (rows.next()) {
        auto citation = std::make_shared<MD_Keyword_Citation>();
        citation->Inicialitzar(reader);
        citation->Load(readers::storedId(rows.value(0)));
        list->Add(citation);
    }
    return list;
}

// Identifier 0 stores a new metaset; another one replaces the stored metaset by deleting it and
// storing the edited record under the same identifier, in one transaction. Failure is reported by
// exception only, so the result is true whenever it returns.
bool iso19115::GravarMetaset(qint64 fileIdentifier)
{
    refuseOnReadOnlyDatabase(connection().path(), QStringLiteral("iso19115.gravarMetaset"));
    model::refuseOnSecondaryConnection(
        globals, QStringLiteral("iso19115.gravarMetaset"), QStringLiteral("Saving a metaset"));
    md_metadata &record = editedRecord();
    Database &db = connection();
    // A store that fails as late as its commit still leaves the record as it was, so that the user
    // can save it again.
    const qint64 storedAs = record.fileIdentifier;
    // Cleared before the work starts, so that a failed save does not leave the missing file of an
    // earlier one to be reported.
    m_overviewGone.clear();
    // Declared outside the try block because both the handler and the steps after the commit need
    // it. It stays empty if the failure comes before the overview is handled.
    std::optional<OverviewCopy> overview;
    try {
        platform::Transaction transaction(db);
        if (fileIdentifier == 0) {
            // Inside the transaction nobody else can insert: this is the identifier Gravar takes.
            overview.emplace(record, getPrevisioFID(0));
            record.Gravar(0, false, true);
        } else {
            // The stored version is loaded in a context of its own, apart from the edited record.
            // Its overview must be read before Borrar, and the new name set before Gravar writes
            // it.
            EditContext stored(globals);
            md_metadata &was = stored.Load(fileIdentifier);
            const std::optional<OverviewCopy::Stored> storedOverview = OverviewCopy::storedOf(was);
            was.Borrar(false);
            overview.emplace(record, fileIdentifier, storedOverview);
            record.Gravar(fileIdentifier, true, false);
        }
        transaction.commit();
    } catch (const std::exception &e) {
        // The transaction object has already been destroyed when this handler runs. What is left
        // is the state in memory and the temporary file, which no rollback reaches.
        if (overview)
            overview->undo();
        // Gravar may already have given the record its new identifier; left there, a retry would
        // start from a record that claims to be stored.
        record.fileIdentifier = storedAs;
        record.saveRolledBack();
        // A busy or read-only database passes as it is, so that the editor can say so in words.
        if (isDatabaseRefusal(e))
            throw;
        throw RuntimeError(ErrorMetaset, QStringLiteral("iso19115.gravarMetaset"),
            QStringLiteral("Error Gravant/Modificant Metaset ") + descriptionOf(e));
    }
    if (overview) {
        // Only after the commit: renamed earlier, the image could replace the one in place for a
        // save that then failed.
        overview->place();
        m_overviewGone = overview->gone();
    }
    record.saveCommitted();
    return true;
}

// Selects a constant, so a NULL result can only mean that there is no such row.
bool iso19115::ExisteixMetaset(qint64 fileIdentifier)
{
    if (!globals || !globals->conn)
        throw RuntimeError(platform::ErrorNumber::DatabaseFailure, QStringLiteral("iso19115.ExisteixMetaset"),
            QStringLiteral("No database is open"));
    return !globals->conn->scalar(
                             QStringLiteral("SELECT 1 FROM MD_METADATA WHERE FILEIDENTIFIER = ?"), {fileIdentifier})
                .isNull();
}

// Returns the identifiers of the list that have no row, in ascending order and without duplicates.
// For 5, 9 and 7 with 5 and 7 stored, first is 5 and span is 5; flags 0 and 2 are set, flag 4 is
// not, and the result is 9.
QList<qint64> iso19115::metasetsNoLongerStored(const QList<qint64> &fileIdentifiers)
{
    if (!globals || !globals->conn)
        throw RuntimeError(platform::ErrorNumber::DatabaseFailure, QStringLiteral("iso19115.metasetsNoLongerStored"),
            QStringLiteral("No database is open"));
    // minmax_element on an empty list gives end iterators, which must not be dereferenced below.
    if (fileIdentifiers.isEmpty())
        return {};
    const auto [lowest, highest] = std::minmax_element(fileIdentifiers.cbegin(), fileIdentifiers.cend());
    const qint64 first = *lowest;
    const quint64 span = quint64(*highest - first) + 1;
    // A few are looked up by their keys. Many are found among the stored keys of their range, read
    // in one statement, which costs less than as many look-ups: each marked in a table of the range
    // when the keys lie close together, as a list's do, or else found in their sorted list.
    constexpr qsizetype kLookedUp = 500;
    QString sql = QStringLiteral("SELECT FILEIDENTIFIER FROM MD_METADATA WHERE FILEIDENTIFIER ");
    QVariantList keys;
    if (fileIdentifiers.size() <= kLookedUp) {
        // One placeholder for each identifier: three give "IN (?,?,?)". SQLite limits the
        // parameters of a statement, which matters if kLookedUp is raised.
        sql += QStringLiteral("IN (%1)").arg(QStringList(fileIdentifiers.size(), QStringLiteral("?")).join(u','));
        keys.reserve(fileIdentifiers.size());
        for (const qint64 fileIdentifier : fileIdentifiers)
            keys.append(fileIdentifier);
    } else {
        sql += QStringLiteral("BETWEEN ? AND ?");
        keys = {first, *highest};
    }
    platform::Cursor stored = globals->conn->query(sql, keys);
    QList<qint64> gone;
    // Allows at most 64 flags for each identifier asked about, so that a few far-apart keys do not
    // claim a huge table. 1000 identifiers over a range of 40000 use the table, as 40000 is under
    // 64000; 600 over a million exceed 38400 and use the sorted list.
    if (span <= quint64(fileIdentifiers.size()) * 64) {
        std::vector<bool> isStored(std::size_t(span), false);
        // The index stays within the table because both forms of the statement return only keys
        // between first and the highest.
        while (stored.next())
            isStored[std::size_t(stored.integer(0) - first)] = true;
        for (const qint64 fileIdentifier : fileIdentifiers) {
            if (!isStored[std::size_t(fileIdentifier - first)])
                gone.append(fileIdentifier);
        }
    } else {
        std::vector<qint64> found;
        while (stored.next())
            found.push_back(stored.integer(0));
        // The statement has no ORDER BY, and binary_search needs sorted values.
        std::sort(found.begin(), found.end());
        for (const qint64 fileIdentifier : fileIdentifiers) {
            if (!std::binary_search(found.cbegin(), found.cend(), fileIdentifier))
                gone.append(fileIdentifier);
        }
    }
    std::sort(gone.begin(), gone.end());
    // An identifier given twice was appended twice; unique removes only neighbours, hence the sort
    // before it.
    gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
    return gone;
}

// The metaset is loaded first because Borrar works on a loaded record. Errors are wrapped as in
// GravarMetaset, except a refusal by the database, which passes unchanged.
bool iso19115::BorrarMetaset(qint64 fileIdentifier)
{
    refuseOnReadOnlyDatabase(connection().path(), QStringLiteral("iso19115.BorrarMetaset"));
    model::refuseOnSecondaryConnection(
        globals, QStringLiteral("iso19115.BorrarMetaset"), QStringLiteral("Deleting a metaset"));
    try {
        platform::Transaction transaction(connection());
        EditContext stored(globals);
        stored.Load(fileIdentifier, 0, true).Borrar(true);
        transaction.commit();
    } catch (const std::exception &e) {
        if (isDatabaseRefusal(e))
            throw;
        throw RuntimeError(ErrorMetaset, QStringLiteral("iso19115.BorrarMetaset"),
            QStringLiteral("Error Borrant ") + descriptionOf(e));
    }
    return true;
}

// Loads the metaset into a context of its own, so the record being edited is not touched, and
// stores it as new. abansDeGravar may alter the copy and learns its identifier beforehand; it runs
// inside the transaction, and if it throws, nothing is committed. Errors leave here unwrapped. No
// overview image is copied here.
qint64 iso19115::CopiarMetaset(qint64 fileIdentifier, bool ambFulls, const AbansDeCopiar &abansDeGravar)
{
    refuseOnReadOnlyDatabase(connection().path(), QStringLiteral("iso19115.CopiarMetaset"));
    model::refuseOnSecondaryConnection(
        globals, QStringLiteral("iso19115.CopiarMetaset"), QStringLiteral("Copying a metaset"));
    // One transaction, so that a failed copy leaves no part of itself behind.
    platform::Transaction transaction(connection());
    EditContext copy(globals);
    md_metadata &record = copy.Load(fileIdentifier, 0, ambFulls);
    // Inside the transaction nobody else can insert: this is the identifier Gravar takes.
    const qint64 target = getPrevisioFID(0);
    if (abansDeGravar)
        abansDeGravar(record, target);
    record.Gravar(0, false, true);
    transaction.commit();
    return record.fileIdentifier;
}

// Tries the names as text first, which costs one statement, and compares files only if that finds
// nothing.
bool iso19115::imatgeReferenciada(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    Database &db = connection();
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM MD_BROWSEGRAPHIC WHERE FILENAME = ? OR FILENAME = ?"),
              {path, absolute})
            .toLongLong()
        > 0)
        return true;
    // A record may name the same file by another name: a link, another folder's name for it.
    const std::optional<platform::FileIdentity> image = platform::ResolvedPath(path).file();
    // A path that leads to no file has no identity to compare, so the text comparison has the last
    // word.
    if (!image)
        return false;
    platform::Cursor rows
        = db.query(QStringLiteral("SELECT DISTINCT FILENAME FROM MD_BROWSEGRAPHIC WHERE FILENAME <> ''"));
    while (rows.next()) {
        // A stored name that leads to no file gives an empty identity, which cannot equal the one
        // found above. Each distinct name costs a look at the file system, so this is the slow
        // part.
        if (platform::ResolvedPath(rows.value(0).toString()).file() == image)
            return true;
    }
    return false;
}

// True only for a metaset of series level with no rows in MD_FULL. A missing metaset or a NULL
// level gives no number, which differs from SeriesLevel, and so false.
bool iso19115::EsSerieSenseFulls(qint64 fileIdentifier)
{
    Database &db = connection();
    const QVariant scope
        = db.scalar(QStringLiteral("SELECT SCOPECD_ID FROM MD_METADATA WHERE FILEIDENTIFIER = ?"), {fileIdentifier});
    if (readers::storedInteger(scope) != md_metadata::SeriesLevel)
        return false;
    const QVariant sheets
        = db.scalar(QStringLiteral("SELECT COUNT(*) FROM MD_FULL WHERE METADATA_FILEIDENTIFIER = ?"), {fileIdentifier});
    return sheets.isNull() || sheets.toLongLong() == 0;
}

bool iso19115::ImportarXML(const QString &xmlSourcePath)
{
    Q_UNUSED(xmlSourcePath);
    return false;
}

// For 0 this is a forecast: outside a transaction another computer may take the identifier first.
// Callers that rely on it ask inside the transaction that stores the record.
qint64 iso19115::getPrevisioFID(qint64 fileIdent_ANTERIOR)
{
    if (fileIdent_ANTERIOR == 0)
        return md_metadata::nouFileIdentifier(*globals);
    return fileIdent_ANTERIOR;
}

// Gives the name in language 1 (ca), 2 (sp) or 3 (en), or another language's in brackets to show
// that it is borrowed. With ca empty, sp "Río" and en "River", 1 gives "[Río]", 2 "Río" and 3
// "River". With all three empty the result is "[]"; another number gives an empty text.
QString iso19115::triarNomIdioma(const QString &ca, const QString &sp, const QString &en, int which)
{
    const auto own = [](const QString &text, const QString &first, const QString &second) {
        if (!text.isEmpty())
            return text;
        return QLatin1Char('[') + (first.isEmpty() ? second : first) + QLatin1Char(']');
    };
    switch (which) {
    case 1:
        return own(ca, sp, en);
    case 2:
        return own(sp, ca, en);
    case 3:
        return own(en, ca, sp);
    default:
        return {};
    }
}

// Built on the first call and kept until the program ends. The second static follows root, so the
// globals are registered once, after they exist; the comma expression only gives that call a value
// to initialise with.
iso19115 &objecteArrel()
{
    static iso19115 root;
    static const bool registered = (setObjecteArrelGlobals(root.globals), true);
    Q_UNUSED(registered);
    return root;
}

} // namespace kelmo
