#include "Funcions_Importacio_MetadadesXML_FGDC.h"

#include "ComparisonKeys.h"
#include "Funcions_Importacio_MetadadesXML_shared.h"
#include "RecordParties.h"
#include "core/LanguageTexts.h"
#include "core/MessageTexts.h"
#include "core/Readers.h"
#include "core/RvCustomizer.h"
#include "core/RvLog.h"
#include "core/UnknownDate.h"
#include "core/isoCodeList.h"
#include "core/isoString.h"
#include "core/xml.h"
#include "editor/frm_MD_Metadata.h"
#include "model/citation/CI_Address.h"
#include "model/citation/CI_Citation.h"
#include "model/citation/CI_Contact.h"
#include "model/citation/CI_Date.h"
#include "model/citation/CI_OnlineResourceCollection.h"
#include "model/citation/CI_ResponsibleParty.h"
#include "model/citation/CI_Series.h"
#include "model/citation/CI_Telephone.h"
#include "model/citation/MD_Keywords.h"
#include "model/citation/isoKeyword.h"
#include "model/citation/isoKeywordCollection.h"
#include "model/content/MD_ContentInformation.h"
#include "model/content/MD_ContentInformationC.h"
#include "model/content/MD_CoverageDescription.h"
#include "model/identification/EX_GeographicBoundingBox.h"
#include "model/identification/EX_GeographicBoundingBoxC.h"
#include "model/identification/MD_BrowseGraphic.h"
#include "model/identification/MD_BrowseGraphicCollection.h"
#include "model/identification/MD_Constraints.h"
#include "model/identification/MD_ConstraintsCollection.h"
#include "model/identification/MD_DataIdentification.h"
#include "model/identification/MD_DigitalTransferOptions.h"
#include "model/identification/MD_DigitalTransferOptionsC.h"
#include "model/identification/MD_Distributor.h"
#include "model/identification/MD_DistributorCollection.h"
#include "model/identification/MD_Format.h"
#include "model/identification/MD_FormatCollection.h"
#include "model/identification/MD_LegalConstraints.h"
#include "model/identification/MD_MaintenanceInformation.h"
#include "model/identification/MD_MaintenanceInformationC.h"
#include "model/identification/MD_Medium.h"
#include "model/identification/MD_SecurityConstraints.h"
#include "model/identification/MD_StandardOrderProcess.h"
#include "model/identification/MD_StandardOrderProcessCollection.h"
#include "model/quality/DQ_DataQualityCollection.h"
#include "model/quality/LI_Lineage.h"
#include "model/quality/LI_ProcessStep.h"
#include "model/quality/LI_ProcessStepCollection.h"
#include "model/quality/LI_Source.h"
#include "model/quality/MD_Dimension.h"
#include "model/quality/MD_DimensionCollection.h"
#include "model/quality/MD_GeometricObjects.h"
#include "model/quality/MD_GeometricObjectsCollection.h"
#include "model/quality/MD_GridSpatialRepresentation.h"
#include "model/quality/MD_SpatialRepresentation.h"
#include "model/quality/MD_SpatialRepresentationC.h"
#include "model/quality/MD_VectorSpatialRepresentation.h"
#include "model/quality/dq_dataquality.h"
#include "model/record/EditContext.h"
#include "model/record/MD_Identification.h"
#include "model/record/md_metadata.h"
#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"
#include "platform/RuntimeError.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QWidget>
#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

namespace kelmo::Funcions_Importacio_MetadadesXML_FGDC {

namespace Shared = Funcions_Importacio_MetadadesXML_shared;

namespace {

QHash<QString, QString> &rutes()
{
    static QHash<QString, QString> paths;
    return paths;
}

QStringList keys(const char *list)
{
    return QString::fromLatin1(list).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

const QList<MappingSection> &seccionsImportacio()
{
    static const QList<MappingSection> sections = {
        {"METADATA",
            keys("citation descript_abstract descript_purpose descript_supplinf timeperd_timeinfo_sngdate_caldate "
                 "timeperd_timeinfo_sngdate_time timeperd_current status_progress status_update spdom_bounding_westbc "
                 "spdom_bounding_eastbc spdom_bounding_northbc spdom_bounding_southbc keywords_theme keywords_place "
                 "keywords_stratum keywords_temporal keywords_theme_thesaurus keywords_place_thesaurus "
                 "keywords_stratum_thesaurus keywords_temporal_thesaurus accconst useconst idonfo_ptcontac "
                 "browse_browsen browse_browsed browse_browset datacred secinfo_secsys secinfo_secclass "
                 "secinfo_sechandl native crossref attraccr attraccv attracce logic complete horizpar horizpav "
                 "horizpae vertaccr vertaccv vertacce srccite srcscale typesrc srctime_timeinfo_sngdate_caldate "
                 "srctime_timeinfo_sngdate_time srctime_srccurr srccitea srccontr procstep cloud indspref direct "
                 "ptvctinf_sdtsterm_sdtstype ptvctinf_sdtsterm_ptvctcnt rastinfo_rasttype rastinfo_rowcount "
                 "rastinfo_colcount rastinfo_vrtcount distrib resdesc distliab nondig formname formvern formverd "
                 "formspec formcont filedec transize networkr accinstr oncomp offmedia recden recdenu recfmt compat "
                 "fees ordering turnarnd custom techpreq availabl_caldate availabl_time metainfo_metd metainfo_metrd "
                 "metainfo_metfrd metainfo_metc metainfo_metstdn metainfo_metstdv metainfo_mettc metainfo_metac "
                 "metainfo_metuc metainfo_metsi_metscs metainfo_metsi_metsc metainfo_metsi_metshd "
                 "metainfo_metextns_onlink metainfo_metextns_metprof")},
        {"CONTACT",
            keys("contact_cntperp_cntper contact_cntperp_cntorg contact_cntorgp_cntper contact_cntorgp_cntorg "
                 "contact_cntpos contact_cntaddr_addrtype contact_cntaddr_address contact_cntaddr_city "
                 "contact_cntaddr_state contact_cntaddr_postal contact_cntaddr_country contact_cntvoice contact_cnttdd "
                 "contact_cntfax contact_cntemail contact_hours contact_cntinst")},
        {"CITATION",
            keys("citeinfo_origin citeinfo_pubdate citeinfo_pubtime citeinfo_title citeinfo_edition citeinfo_geoform "
                 "citeinfo_serinfo_sername citeinfo_serinfo_issue citeinfo_pubinfo_pubplace citeinfo_pubinfo_publish "
                 "citeinfo_othercit citeinfo_onlink citeinfo_lworkcit")},
        {"PROCESSTEP",
            keys("procstep_procdesc procstep_srcused procstep_procdate procstep_proctime procstep_srcprod "
                 "procstep_proccont")},
    };
    return sections;
}

void LlegirRuta(RvCustomizer &fitxer, const QString &section, const QString &key)
{
    rutes().insert(key, fitxer.getClauFromDisk(section, key));
}

bool CarregarFitxerImportacio()
{
    const QString path = platform::programPath(QStringLiteral("resource/import.ini"));
    RvCustomizer fitxer;
    fitxer.setPathFitxerIni(path);
    if (!QFileInfo(path).isFile()) {
        platform::dialogs().message(
            textosIdioma().Item(QStringLiteral("ImportarXML.fitxerNoTrobat")) + QLatin1Char(' ') + path);
        return false;
    }
    rutes().clear();
    try {
        for (const MappingSection &section : seccionsImportacio()) {
            for (const QString &key : section.keys)
                LlegirRuta(fitxer, QString::fromLatin1(section.name), key);
        }
    } catch (const platform::RuntimeError &) {
        // The import never runs on part of the mapping.
        rutes().clear();
        platform::dialogs().message(textosIdioma().Item(QStringLiteral("ImportarXML.errorImportIni")));
        return false;
    }
    return true;
}

QString rutesImportacio(const QString &key)
{
    return rutes().value(key);
}

// ---- Translators ----

namespace {

struct FixedText {
    const char *text;
    qint64 id;
};

CodeElementPtr unset()
{
    return std::make_shared<isoCodeListElement>();
}

CodeElementPtr byId(const CodeListPtr &list, qint64 id)
{
    CodeElementPtr element = list ? list->getbyId(id) : nullptr;
    return element ? element : unset();
}

// A file's text as the code lists' names and the fixed texts are compared with it: as a code value
// is read (comparisonkeys::codeText) and without regard to letter case.
QString comparedText(const QString &text)
{
    return comparisonkeys::caseFolded(comparisonkeys::codeText(text));
}

// Names are compared in the metaset language of the import, English, as files write them: in any
// letter case, with blanks at either end. The value is the list's own, in its own spelling.
CodeElementPtr byName(const CodeListPtr &list, const QString &text)
{
    const QString compared = comparedText(text);
    if (!list || compared.isEmpty())
        return unset();
    for (const CodeElementPtr &element : list->items()) {
        if (comparisonkeys::caseFolded(element->name) == compared)
            return element;
    }
    return unset();
}

// The first fixed text equal to the file's text gives its identifier, else the list's name does.
CodeElementPtr translate(const CodeListPtr &list, const QString &text, std::initializer_list<FixedText> fixed)
{
    const QString compared = comparedText(text);
    for (const FixedText &entry : fixed) {
        if (compared == QLatin1String(entry.text))
            return byId(list, entry.id);
    }
    return byName(list, text);
}

} // namespace

CodeElementPtr TraduirClassificacio(const GlobalsPtr &globals, const QString &text)
{
    return translate(globals->classificationCode, text, {{"top secret", 5}});
}

CodeElementPtr TraduirProgres(const GlobalsPtr &globals, const QString &text)
{
    return translate(globals->progressCode, text, {{"complete", 1}, {"in work", 4}, {"planned", 5}});
}

CodeElementPtr TraduirFrequencia(const GlobalsPtr &globals, const QString &text)
{
    static const FixedText fixed[] = {{"continually", 1}, {"daily", 2}, {"weekly", 3}, {"monthly", 5}, {"annually", 8},
        {"unknown", 12}, {"as needed", 9}, {"irregular", 10}, {"none planned", 11}};
    const QString compared = comparedText(text);
    for (const FixedText &entry : fixed) {
        if (compared == QLatin1String(entry.text))
            return byId(globals->maintenanceFrequencyCode, entry.id);
    }
    return byId(globals->maintenanceFrequencyCode, 12);
}

CodeElementPtr TraduirRestriccio(const GlobalsPtr &globals, const QString &text)
{
    return byName(globals->restrictionCode, text);
}

CodeElementPtr TraduirCategoria(const GlobalsPtr &globals, const QString &text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return byName(globals->topicCategoryCode, QString(text).remove(blanks));
}

CodeElementPtr TraduirTipusObjecteGeometric(const GlobalsPtr &globals, const QString &text)
{
    return byName(globals->geometricObjectTypeCode, text);
}

CodeElementPtr TraduirNomMitja(const GlobalsPtr &globals, const QString &text)
{
    return translate(globals->MediumNameCode, text,
        {{"cd-rom", 1}, {"3-1/2 inch floppy disk", 4}, {"5-1/4 inch floppy disk", 5}, {"9-track tape", 7},
            {"4 mm cartridge tape", 11}, {"8 mm cartridge tape", 12}, {"1/4-inch cartridge tape", 13}});
}

CodeElementPtr TraduirFormatMitja(const GlobalsPtr &globals, const QString &text)
{
    return translate(globals->MediumFormatCode, text,
        {{"cpio", 1}, {"tar", 2}, {"high sierra", 3}, {"iso 9660", 4}, {"iso 9660 with rock ridge extensions", 5},
            {"iso 9660 with apple hfs extensions", 6}});
}

QDate LlegirDataFGDC(const QString &text)
{
    if (text.size() != 8 && text.size() != 6 && text.size() != 4)
        return {};
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return {};
    }
    // A year alone is its first day, as a month alone is the first of the month.
    const int month = text.size() >= 6 ? text.mid(4, 2).toInt() : 1;
    const int day = text.size() == 8 ? text.mid(6, 2).toInt() : 1;
    // QDate refuses an impossible month or day instead of carrying it over.
    return QDate(text.left(4).toInt(), month, day);
}

std::optional<qint32> LlegirEscala(const QString &text)
{
    // "1:50,000" or "1 : 24 000": the denominator after the one.
    static const QRegularExpression ratio(QStringLiteral("^1\\s*:\\s*(\\S.*)$"));
    // Digits alone, or groups of three after the first, all parted by one and the same separator.
    static const QRegularExpression whole(
        QStringLiteral("^(?:\\d+|\\d{1,3}([,. \\x{00A0}\\x{202F}])\\d{3}(?:\\1\\d{3})*)$"));
    QString denominator = text.trimmed();
    if (const QRegularExpressionMatch match = ratio.match(denominator); match.hasMatch())
        denominator = match.captured(1).trimmed();
    if (!whole.match(denominator).hasMatch())
        return std::nullopt;
    denominator.remove(QRegularExpression(QStringLiteral("\\D")));
    bool ok = false;
    const qint64 value = denominator.toLongLong(&ok);
    if (!ok || value < 1 || value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(value);
}

QString LlegirEnllac(const QString &text)
{
    return xml::linkAddress(text);
}

namespace {

thread_local UnknownValues *t_unknownValues = nullptr;

// At most this many characters of a value quoted: the reason is one line of a box.
constexpr qsizetype kQuotedLength = 200;

void noteUnknown(const QString &field, const char *reason, const QString &text)
{
    if (UnknownValues *values = UnknownValues::current())
        values->add(field,
            messageText(reason).arg(
                text.size() > kQuotedLength ? text.left(kQuotedLength) + QStringLiteral("...") : text));
}

} // namespace

UnknownValues::UnknownValues()
    : m_previous(std::exchange(t_unknownValues, this))
{
}

UnknownValues::~UnknownValues()
{
    t_unknownValues = m_previous;
}

UnknownValues *UnknownValues::current()
{
    return t_unknownValues;
}

void UnknownValues::add(const QString &field, const QString &reason)
{
    m_reasons.append({field, reason});
}

QStringList UnknownValues::reasons(const QString &field) const
{
    QStringList found;
    for (const auto &[noted, reason] : m_reasons) {
        if (noted == field)
            found << reason;
    }
    return found;
}

// ---- Keywords ----

void AfegirKeywords(const GlobalsPtr &globals, xmlNodePtr document, const QString &thesaurusPath,
    const QString &keywordPath, isoKeywordCollection &keywords, qint16 type)
{
    QStringList texts = Shared::getNodeTexts(document, keywordPath);
    texts.removeAll(QString());
    if (texts.isEmpty())
        return;
    QString title = Shared::getNodeText(document, thesaurusPath);
    if (title.isEmpty())
        title = QStringLiteral("FGDC-CSGDM");
    // The topic categories are the entries of the one topic-category thesaurus, in its languages;
    // what else the group holds is no topic category and goes where the file names it.
    const qint64 topics = Shared::topicThesaurusNamed(globals, title);
    std::optional<qint64> named;
    for (const QString &text : std::as_const(texts)) {
        auto keyword = std::make_shared<isoKeyword>();
        keyword->Inicialitzar(globals);
        keyword->type_id = type;
        const CodeElementPtr category = topics > 0 ? TraduirCategoria(globals, text) : nullptr;
        const bool isCategory = category && category->id != -1;
        // A category as the list spells it, so that every spelling finds its one entry.
        const QString stored = isCategory ? category->name : text;
        keyword->keyword = stored;
        keyword->keyword_sp = stored;
        keyword->keyword_en = stored;
        if (isCategory) {
            keyword->CITATION_ID = topics;
            Shared::adoptEntryTexts(globals, topics, *keyword);
        } else {
            if (!named)
                named = Shared::ResoldreThesaurus(globals, title);
            keyword->CITATION_ID = *named;
        }
        if (Shared::ResoldreKeyword(globals, *keyword))
            keywords.Add(keyword);
    }
}

namespace {

// The keyword groups of one type (FGDC theme, place, stratum or temporal elements), each with the
// paths of its keywords and of its thesaurus inside it: the group is the element that holds the
// keywords, when the thesaurus path names an element of it too. Otherwise the document is read as
// one group.
struct FgdcKeywordGroups {
    QList<xmlNodePtr> groups;
    QString keywordPath;
    QString thesaurusPath;
};

FgdcKeywordGroups fgdcKeywordGroups(xmlNodePtr document, const char *keywordKey, const char *thesaurusKey)
{
    const QString keywordPath = rutesImportacio(QString::fromLatin1(keywordKey));
    const QString thesaurusPath = rutesImportacio(QString::fromLatin1(thesaurusKey));
    const QString group = keywordPath.left(keywordPath.lastIndexOf(QLatin1Char('/')));
    if (group.isEmpty() || !thesaurusPath.startsWith(group + QLatin1Char('/')))
        return {{document}, keywordPath, thesaurusPath};
    return {Shared::getNodes(document, group), QLatin1Char('.') + keywordPath.mid(group.size()),
        QLatin1Char('.') + thesaurusPath.mid(group.size())};
}

} // namespace

void ImportarKeywords(const GlobalsPtr &globals, MD_Keywords &keywords, xmlNodePtr document)
{
    const struct {
        KeywordCollectionPtr list;
        qint16 type;
        const char *keywordKey;
        const char *thesaurusKey;
    } lists[] = {
        {keywords.keyword_theme, 5, "keywords_theme", "keywords_theme_thesaurus"},
        {keywords.keyword_place, 2, "keywords_place", "keywords_place_thesaurus"},
        {keywords.keyword_stratum, 3, "keywords_stratum", "keywords_stratum_thesaurus"},
        {keywords.keyword_temporal, 4, "keywords_temporal", "keywords_temporal_thesaurus"},
    };
    // Each group's keywords go under that group's own thesaurus.
    for (const auto &row : lists) {
        const FgdcKeywordGroups read = fgdcKeywordGroups(document, row.keywordKey, row.thesaurusKey);
        for (xmlNodePtr group : read.groups)
            AfegirKeywords(globals, group, read.thesaurusPath, read.keywordPath, *row.list, row.type);
    }
}

// ---- Contacts and citations ----

namespace {

// Each step stands alone: a step that fails leaves its field as it was and the next one runs.
template<class Step> void step(const char *where, Step &&body)
{
    try {
        body();
    } catch (const std::exception &e) {
        if (isDatabaseRefusal(e))
            throw;
        const auto *error = dynamic_cast<const platform::RuntimeError *>(&e);
        logErrors().append(QString::fromLatin1(where), QStringLiteral("Funcions_Importacio_MetadadesXML_FGDC"),
            error ? QString::number(error->number()) : QString(),
            error ? error->description() : QString::fromLocal8Bit(e.what()), false);
    }
}

QString text(xmlNodePtr document, const QString &base, const char *key)
{
    return Shared::getNodeText(document, base + rutesImportacio(QString::fromLatin1(key)));
}

void appendAll(
    const GlobalsPtr &globals, isoStringCollection &list, xmlNodePtr document, const QString &base, const char *key)
{
    for (const QString &value : Shared::getNodeTexts(document, base + rutesImportacio(QString::fromLatin1(key)))) {
        auto entry = std::make_shared<isoString>();
        entry->Inicialitzar(globals);
        entry->str = value;
        list.Add(entry);
    }
}

} // namespace

void ImportarContacte(CI_ResponsibleParty &party, xmlNodePtr document, const QString &base, const CodeElementPtr &role)
{
    if (!Shared::existeixNode(document, base))
        return;
    const char *where = "Funcions_Importacio_MetadadesXML_FGDC.ImportarContacte()";
    const GlobalsPtr &globals = party.globals();
    step(where, [&] {
        // The person-primary form wins over the organisation-primary one, field by field.
        const QString person = text(document, base, "contact_cntperp_cntper");
        party.individualName = person.isEmpty() ? text(document, base, "contact_cntorgp_cntper") : person;
    });
    step(where, [&] {
        const QString organisation = text(document, base, "contact_cntperp_cntorg");
        party.organisationName = organisation.isEmpty() ? text(document, base, "contact_cntorgp_cntorg") : organisation;
    });
    step(where, [&] { party.positionName = text(document, base, "contact_cntpos"); });
    party.role = role;
    CI_Contact &contact = *party.contactInfo;
    step(where, [&] { appendAll(globals, *contact.phone->VOICE, document, base, "contact_cntvoice"); });
    step(where, [&] { appendAll(globals, *contact.phone->FACSIMILE, document, base, "contact_cntfax"); });
    step(where, [&] { contact.hoursOfService->setTXT(text(document, base, "contact_hours")); });
    step(where, [&] { contact.contactInstructions->setTXT(text(document, base, "contact_cntinst")); });
    step(
        where, [&] { appendAll(globals, *contact.address->deliveryPoint, document, base, "contact_cntaddr_address"); });
    step(where, [&] { contact.address->CITY = text(document, base, "contact_cntaddr_city"); });
    step(where, [&] { contact.address->administrativeArea = text(document, base, "contact_cntaddr_state"); });
    step(where, [&] { contact.address->postalCode = text(document, base, "contact_cntaddr_postal"); });
    step(where, [&] { contact.address->COUNTRY = text(document, base, "contact_cntaddr_country"); });
    step(where,
        [&] { appendAll(globals, *contact.address->electronicMailAddress, document, base, "contact_cntemail"); });
}

void ImportarCitacio(CI_Citation &citation, xmlNodePtr document, const QString &base)
{
    const char *where = "Funcions_Importacio_MetadadesXML_FGDC.ImportarCitacio()";
    QString title;
    step(where, [&] { title = text(document, base, "citeinfo_title"); });
    if (title.isEmpty())
        return;
    const GlobalsPtr &globals = citation.globals;
    step(where, [&] { citation.title->setTXT(title); });
    step(where, [&] { citation.setedition(text(document, base, "citeinfo_edition")); });
    step(where, [&] { citation.series->name = text(document, base, "citeinfo_serinfo_sername"); });
    step(where, [&] { citation.series->issueIdentification = text(document, base, "citeinfo_serinfo_issue"); });
    step(where, [&] { citation.otherCitationDetails->setTXT(text(document, base, "citeinfo_othercit")); });
    step(where, [&] { citation.collectiveTitle->setTXT(text(document, base, "citeinfo_lworkcit")); });
    step(where, [&] {
        auto date = std::make_shared<CI_Date>();
        date->Inicialitzar(globals);
        date->var_date = LlegirDataFGDC(text(document, base, "citeinfo_pubdate"));
        // A citation has a date: one the file does not give ("Unknown", "Unpublished material") is
        // the unknown date, which no export writes as a date.
        if (!date->var_date.isValid())
            date->var_date = unknownDate();
        date->dateType = byId(globals->dateTypeCode, 2);
        citation.var_date->Add(date);
    });
    step(where, [&] {
        // Every originator, in the file's order; the place of publication is the first one's city.
        QStringList origins = Shared::getNodeTexts(document, base + rutesImportacio(QStringLiteral("citeinfo_origin")));
        origins.removeAll(QString());
        for (const QString &origin : std::as_const(origins)) {
            auto originator = std::make_shared<CI_ResponsibleParty>();
            originator->Inicialitzar(globals);
            originator->individualName = origin;
            originator->role = byId(globals->rolecode, 6);
            citation.rolecode = originator->role;
            if (citation.citedResponsibleParty->Count() == 0)
                originator->contactInfo->address->CITY = text(document, base, "citeinfo_pubinfo_pubplace");
            citation.citedResponsibleParty->Add(originator);
        }
    });
}

void ObrirMetasetEditor(QMdiArea *area, std::unique_ptr<EditContext> context, QWidget *importDialog)
{
    if (importDialog)
        importDialog->hide();
    QCoreApplication::processEvents();
    context->globals()->Errors->getTreeNodes();
    QString caption;
    if (context->dataset && context->dataset->identificationInfo->Count() > 0)
        caption = context->dataset->identificationInfo->Item(1)->citation->title->getTXT();
    frm_MD_Metadata::ObrirMetasetEditor(area, std::move(context), caption);
}

// ---- Metadata entity and identification ----

namespace {

QString metadataText(xmlNodePtr document, const char *key)
{
    return Shared::getNodeText(document, rutesImportacio(QString::fromLatin1(key)));
}

// The path of the element that holds what a path selects: the path up to its last step.
QString parentPath(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash > 0 ? path.left(slash) : QString();
}

// The first element that a mapping path selects, through which the keys whose paths lie inside
// that path are read: the fields of one lineage source, cross reference, distribution or digital
// form then all come from that element, never from the first match in the whole document. A key
// that the mapping puts elsewhere is read from the document.
struct FgdcElement {
    xmlNodePtr document = nullptr;
    xmlNodePtr node = nullptr; // null when the document has no such element
    QString path;

    // The key's path relative to the element: empty for a key that lies elsewhere.
    QString relative(const QString &keyPath) const
    {
        return !path.isEmpty() && keyPath.startsWith(path + QLatin1Char('/'))
            ? QLatin1Char('.') + keyPath.mid(path.size())
            : QString();
    }

    QStringList texts(const char *key) const
    {
        const QString keyPath = rutesImportacio(QString::fromLatin1(key));
        const QString inner = relative(keyPath);
        if (inner.isEmpty())
            return Shared::getNodeTexts(document, keyPath);
        return node ? Shared::getNodeTexts(node, inner) : QStringList();
    }

    QString text(const char *key) const
    {
        const QStringList all = texts(key);
        return all.isEmpty() ? QString() : all.first();
    }

    // The text of a key inside this element only: empty for a key that lies elsewhere.
    QString own(const char *key) const
    {
        const QString inner = relative(rutesImportacio(QString::fromLatin1(key)));
        return node && !inner.isEmpty() ? Shared::getNodeText(node, inner) : QString();
    }

    // The first element inside this one that the mapping path selects (or, for a path that lies
    // elsewhere, the first in the document).
    FgdcElement first(const QString &elementPath) const
    {
        const QString inner = relative(elementPath);
        QList<xmlNodePtr> nodes;
        if (inner.isEmpty() && !elementPath.isEmpty())
            nodes = Shared::getNodes(document, elementPath);
        else if (node && !inner.isEmpty())
            nodes = Shared::getNodes(node, inner);
        return {document, nodes.isEmpty() ? nullptr : nodes.first(), elementPath};
    }
};

FgdcElement firstElement(xmlNodePtr document, const QString &path)
{
    return FgdcElement {document, nullptr, QString()}.first(path);
}

// Fills the citation from the citation element at citationPath inside the element (the first one
// in the document for a path that lies elsewhere).
void importCitationOf(CI_Citation &citation, const FgdcElement &element, const QString &citationPath)
{
    const FgdcElement found = element.first(citationPath);
    if (found.node)
        ImportarCitacio(citation, found.node, QStringLiteral("."));
}

// Theme keywords of the topic-category thesaurus name ISO topic categories.
void addTopicCategories(const GlobalsPtr &globals, MD_DataIdentification &data, xmlNodePtr document)
{
    const FgdcKeywordGroups themes = fgdcKeywordGroups(document, "keywords_theme", "keywords_theme_thesaurus");
    QStringList unknown;
    for (xmlNodePtr theme : themes.groups) {
        if (!Shared::isTopicThesaurus(Shared::getNodeText(theme, themes.thesaurusPath)))
            continue;
        for (const QString &name : Shared::getNodeTexts(theme, themes.keywordPath)) {
            const CodeElementPtr topic = TraduirCategoria(globals, name);
            if (topic->id == -1) {
                if (!name.isEmpty())
                    unknown << name;
                continue;
            }
            bool held = false;
            for (const CodeElementPtr &element : data.topicCategory->items())
                held = held || element->id == topic->id;
            if (!held)
                data.topicCategory->Add(topic);
        }
    }
    if (data.topicCategory->Count() == 0) {
        for (const QString &name : std::as_const(unknown))
            noteUnknown(globals->CC->CT_IDENT_CATEGORYCODE, "imp.categoriaDesconeguda", name);
    }
}

} // namespace

void ImportarEntitatMetadades(md_metadata &record, xmlNodePtr document)
{
    const GlobalsPtr &globals = record.globals;
    const CodeElementPtr english = byId(globals->languageCode, 3);
    globals->idiomaDelMetaset = english->Clone();
    record.hierarchyLevel = byId(globals->scopeCode, md_metadata::DatasetLevel);
    record.language = english;
    const QDate stamp = LlegirDataFGDC(metadataText(document, "metainfo_metd"));
    record.dateStamp = stamp.isValid() ? stamp : QDate::currentDate();
    record.metadataStandardName = QStringLiteral("ISO 19115:2003/Cor.1:2006 Geographic Information - Metadata");
    record.metadataStandardVersion = QStringLiteral("IS");
    ImportarContacte(
        *record.contact, document, rutesImportacio(QStringLiteral("metainfo_metc")), byId(globals->rolecode, 6));

    // The constraints are filled in their scratch objects, and the one that holds something
    // becomes the sub-class that is stored.
    MD_Constraints &constraints = *record.metadataConstraints;
    const auto security = std::make_shared<MD_SecurityConstraints>();
    security->Inicialitzar(globals);
    security->classificationSystem = metadataText(document, "metainfo_metsi_metscs");
    const QString classification = metadataText(document, "metainfo_metsi_metsc");
    security->classification = TraduirClassificacio(globals, classification);
    if (!classification.isEmpty() && security->classification->id == -1)
        noteUnknown(globals->CC->CT_MET_RESTRICTIONS_SECURITY_CONSTRAINTS_CLASSIFICATION,
            "imp.classificacioDesconeguda", classification);
    security->handlingDescription = metadataText(document, "metainfo_metsi_metshd");
    constraints.securityC_temp = security;
    if (security->inUse()) {
        constraints.setsubClasse(security);
    } else {
        const auto legal = std::make_shared<MD_LegalConstraints>();
        legal->Inicialitzar(globals);
        legal->accessConstraints->Add(TraduirRestriccio(globals, metadataText(document, "metainfo_metac")));
        legal->useConstraints->Add(TraduirRestriccio(globals, metadataText(document, "metainfo_metuc")));
        constraints.legalC_temp = legal;
        constraints.setsubClasse(legal);
    }

    MD_MaintenanceInformation &maintenance = *record.metadataMaintenance;
    maintenance.maintenanceNote->setTXT(metadataText(document, "metainfo_metrd"));
    maintenance.dateOfNextUpdate = LlegirDataFGDC(metadataText(document, "metainfo_metfrd"));
    maintenance.maintenanceAndUpdateFrequency = byId(globals->maintenanceFrequencyCode, 12);
}

void ImportarIdentificacio(md_metadata &record, xmlNodePtr document)
{
    const GlobalsPtr &globals = record.globals;
    auto identification = std::make_shared<MD_Identification>();
    identification->Inicialitzar(globals);
    MD_DataIdentification &data = *identification->dataid;
    ImportarCitacio(*identification->citation, document, rutesImportacio(QStringLiteral("citation")));

    QStringList links;
    for (const QString &link : Shared::getNodeTexts(document, rutesImportacio(QStringLiteral("citeinfo_onlink"))))
        links << LlegirEnllac(link);
    links.removeAll(QString());
    // A distributor needs a contact, which the file gives only with its distribution contact;
    // without one the links stay with the citation, where nothing more is needed.
    if (!links.isEmpty() && !Shared::existeixNode(document, rutesImportacio(QStringLiteral("distrib")))) {
        QStringList details;
        if (const QString other = identification->citation->otherCitationDetails->getTXT(); !other.isEmpty())
            details << other;
        for (const QString &link : std::as_const(links))
            details << QStringLiteral("Online link: ") + link;
        identification->citation->otherCitationDetails->setTXT(details.join(QStringLiteral("\r\n")));
    } else if (!links.isEmpty()) {
        auto distributor = std::make_shared<MD_Distributor>();
        distributor->Inicialitzar(globals);
        auto options = std::make_shared<MD_DigitalTransferOptions>();
        distributor->distributorTransferOptions->Add(options);
        for (const QString &link : links) {
            auto resource = std::make_shared<CI_OnlineResource>();
            options->onLine->Add(resource);
            resource->setlinkage(link);
            resource->var_function = byId(globals->onlineFunctionCode, 1);
        }
        record.distributionInfo->distributor->Add(distributor);
    }

    identification->Abstract->setTXT(metadataText(document, "descript_abstract"));
    identification->purpose->setTXT(metadataText(document, "descript_purpose"));
    data.supplementalInformation->setTXT(metadataText(document, "descript_supplinf"));
    identification->status->Add(TraduirProgres(globals, metadataText(document, "status_progress")));
    auto maintenance = std::make_shared<MD_MaintenanceInformation>();
    identification->resourceMaintenance->Add(maintenance);
    maintenance->maintenanceAndUpdateFrequency = TraduirFrequencia(globals, metadataText(document, "status_update"));

    // A coordinate the document does not give stays not given, so that validation reports it.
    auto box = std::make_shared<EX_GeographicBoundingBox>();
    data.geographicBox->Add(box);
    box->setwestBoundLongitude(metadataText(document, "spdom_bounding_westbc"));
    box->seteastBoundLongitude(metadataText(document, "spdom_bounding_eastbc"));
    box->setnorthBoundLatitude(metadataText(document, "spdom_bounding_northbc"));
    box->setsouthBoundLatitude(metadataText(document, "spdom_bounding_southbc"));

    ImportarKeywords(globals, *identification->descriptiveKeywords, document);
    addTopicCategories(globals, data, document);
    // No imported dataset could validate without a data language: English, like its metadata.
    data.language->Add(byId(globals->languageDataCode, 3));

    auto constraints = std::make_shared<MD_Constraints>();
    identification->resourceConstraints->Add(constraints);
    const auto legal = std::make_shared<MD_LegalConstraints>();
    legal->Inicialitzar(globals);
    // A licence or access text that names no restriction is kept in the record's language: an
    // access text as other constraints of the code otherRestrictions, a use text as the use
    // limitation.
    const QString access = metadataText(document, "accconst");
    if (!access.isEmpty()) {
        const CodeElementPtr restriction = TraduirRestriccio(globals, access);
        if (restriction->id != -1) {
            legal->accessConstraints->Add(restriction);
        } else {
            legal->accessConstraints->Add(byId(globals->restrictionCode, MD_LegalConstraints::OtherRestrictions));
            legal->otherConstraints->setTXT(access);
        }
    }
    const QString use = metadataText(document, "useconst");
    if (!use.isEmpty()) {
        const CodeElementPtr restriction = TraduirRestriccio(globals, use);
        if (restriction->id != -1)
            legal->useConstraints->Add(restriction);
        else
            constraints->useLimitation->setTXT(use);
    }
    constraints->legalC_temp = legal;
    constraints->setsubClasse(legal);

    // A point of contact counts in either contact form, and each contact element is a party of
    // its own.
    for (xmlNodePtr contact : Shared::getNodes(document, rutesImportacio(QStringLiteral("idonfo_ptcontac")))) {
        auto party = std::make_shared<CI_ResponsibleParty>();
        party->Inicialitzar(globals);
        ImportarContacte(*party, contact, QStringLiteral("."), byId(globals->rolecode, 7));
        // A contact without a name is kept with what it gives: the import then names it among the
        // reasons the record is refused.
        if (givesContact(*party)) {
            identification->rolecode = party->role;
            identification->pointOfContact->Add(party);
        }
    }

    const QString browse = metadataText(document, "browse_browsen");
    if (!browse.isEmpty()) {
        auto graphic = std::make_shared<MD_BrowseGraphic>();
        identification->graphicOverview->Add(graphic);
        // A graphic given by its web address is that address, wrapped or not.
        graphic->setfileName(LlegirEnllac(browse));
        graphic->setfileType(metadataText(document, "browse_browset"));
        graphic->fileDescription->setTXT(metadataText(document, "browse_browsed"));
    }
    identification->credit->setTXT(metadataText(document, "datacred"));
    data.environmentDescription->setTXT(metadataText(document, "native"));
    // Of several cross references, the first, read from its own element.
    importCitationOf(*data.aggregateDataSetName, FgdcElement {document, nullptr, QString()},
        rutesImportacio(QStringLiteral("crossref")));
    data.associationType = byId(globals->associationTypeCode, 1);
    record.identificationInfo->Add(identification);
}

// ---- Quality, lineage and spatial representation ----

namespace {

// The cell geometry codes: each cell a point, or an area.
constexpr qint64 kCellPoint = 1;
constexpr qint64 kCellArea = 2;

// A text that reads as a number, whole or with either decimal sign; nothing otherwise.
std::optional<double> number(const QString &text)
{
    std::optional<double> value;
    if (!readers::typedReal(text, value))
        return std::nullopt;
    return value;
}

// The relative path of a key evaluated inside one element.
QString inside(const char *key)
{
    return QLatin1Char('.') + rutesImportacio(QString::fromLatin1(key));
}

// The line of a lineage source's scale: its denominator, or the text as written when it gives none.
QString scaleLine(const QString &scale)
{
    if (const std::optional<qint32> denominator = LlegirEscala(scale))
        return QStringLiteral("Scale denominator: ") + QString::number(*denominator);
    return QStringLiteral("Source scale: ") + scale;
}

// The time of a lineage source's content: its date and what that date stands for.
QString sourceTime(const FgdcElement &source)
{
    const QString date = source.text("srctime_timeinfo_sngdate_caldate");
    const QString currentness = source.text("srctime_srccurr");
    if (date.isEmpty())
        return currentness;
    return currentness.isEmpty() ? date : date + QStringLiteral(" (") + currentness + QLatin1Char(')');
}

// The path of a citation's online links inside its citation element: the mapping names them for the
// identification's citation alone, as a complete path.
QString citationLinkPath()
{
    const QString links = rutesImportacio(QStringLiteral("citeinfo_onlink"));
    const QString citation = rutesImportacio(QStringLiteral("citation"));
    return !citation.isEmpty() && links.startsWith(citation + QLatin1Char('/')) ? links.mid(citation.size())
                                                                                : QString();
}

// What a source's citation gives that the citation cannot hold when the file gives it no title (a
// citation is stored only with one): its alternate title, its originators, its edition and series,
// who published it, where and when, its other details and its online links, one a line.
QString untitledCitation(const FgdcElement &source, const QString &citationPath)
{
    const FgdcElement citation = source.first(citationPath);
    const auto texts = [&citation](const QString &path) {
        QStringList found = citation.node && !path.isEmpty()
            ? Shared::getNodeTexts(citation.node, QLatin1Char('.') + path)
            : QStringList();
        found.removeAll(QString());
        return found;
    };
    const auto cite = [&texts](const char *key) { return texts(rutesImportacio(QString::fromLatin1(key))); };
    if (!cite("citeinfo_title").isEmpty())
        return {};
    QStringList lines;
    const auto line = [&lines](const char *label, const QStringList &given) {
        if (!given.isEmpty())
            lines << QLatin1String(label) + given.first();
    };
    if (const QString alternate = source.text("srccitea"); !alternate.isEmpty())
        lines << QStringLiteral("Source citation: ") + alternate;
    if (const QStringList origins = cite("citeinfo_origin"); !origins.isEmpty())
        lines << QStringLiteral("Originator: ") + origins.join(QStringLiteral("; "));
    line("Edition: ", cite("citeinfo_edition"));
    line("Series: ", cite("citeinfo_serinfo_sername"));
    line("Issue: ", cite("citeinfo_serinfo_issue"));
    line("Publisher: ", cite("citeinfo_pubinfo_publish"));
    line("Publication place: ", cite("citeinfo_pubinfo_pubplace"));
    line("Publication date: ", cite("citeinfo_pubdate"));
    line("Other citation details: ", cite("citeinfo_othercit"));
    for (const QString &link : texts(citationLinkPath())) {
        if (const QString address = LlegirEnllac(link); !address.isEmpty())
            lines << QStringLiteral("Online link: ") + address;
    }
    return lines.join(QStringLiteral("\r\n"));
}

// The description of a lineage source: what its untitled citation gives, its scale when it is no
// number (the source keeps it as written), its media type, its contribution and the time of its
// content, each labelled, a blank line between them. A source that gives none of these but a scale
// or a citation is described by that, so that no source is without a description.
QString sourceDescription(const FgdcElement &source, const CI_Citation &citation, const QString &citationPath)
{
    QStringList parts;
    if (const QString untitled = untitledCitation(source, citationPath); !untitled.isEmpty())
        parts << untitled;
    const QString scale = source.text("srcscale");
    if (!scale.isEmpty() && !LlegirEscala(scale))
        parts << scaleLine(scale);
    if (const QString media = source.text("typesrc"); !media.isEmpty())
        parts << QStringLiteral("Type of source media: ") + media;
    if (const QString contribution = source.text("srccontr"); !contribution.isEmpty())
        parts << QStringLiteral("Source contribution: ") + contribution;
    if (const QString time = sourceTime(source); !time.isEmpty())
        parts << QStringLiteral("Source time period of content: ") + time;
    if (parts.isEmpty() && !scale.isEmpty())
        parts << QStringLiteral("Source scale: ") + scale;
    if (parts.isEmpty() && !citation.title->getTXT().isEmpty()) {
        QString cited = QStringLiteral("Source citation: ") + citation.title->getTXT();
        if (const QString alternate = citation.alternateTitle->getTXT(); !alternate.isEmpty())
            cited += QStringLiteral(" (") + alternate + QLatin1Char(')');
        parts << cited;
    }
    return parts.join(QStringLiteral("\r\n\r\n"));
}

// The sources after the first, which the lineage cannot hold as sources, as paragraphs of its
// statement in the file's order, each read from its own source element: title and alternate
// title, originators and place of publication, publication date, scale, media type, contribution
// and time. The source element is the one that holds the source citation.
QString furtherSources(xmlNodePtr document)
{
    const QString citationPath = rutesImportacio(QStringLiteral("srccite"));
    const QString sourcePath = parentPath(citationPath);
    if (sourcePath.isEmpty())
        return {};
    QStringList paragraphs;
    const QList<xmlNodePtr> sources = Shared::getNodes(document, sourcePath);
    for (qsizetype i = 1; i < sources.size(); ++i) {
        const FgdcElement source {document, sources[i], sourcePath};
        const FgdcElement citation = source.first(citationPath);
        const FgdcElement cited {document, citation.node, QString()};
        const auto cite = [&cited](const char *key) {
            return cited.node
                ? Shared::getNodeText(cited.node, QLatin1Char('.') + rutesImportacio(QString::fromLatin1(key)))
                : QString();
        };
        QStringList lines;
        QString title = QStringLiteral("Source %1: ").arg(i + 1) + cite("citeinfo_title");
        if (const QString alternate = source.own("srccitea"); !alternate.isEmpty())
            title += QStringLiteral(" (") + alternate + QLatin1Char(')');
        lines << title;
        if (cited.node) {
            QStringList origins = Shared::getNodeTexts(
                cited.node, QLatin1Char('.') + rutesImportacio(QStringLiteral("citeinfo_origin")));
            origins.removeAll(QString());
            if (!origins.isEmpty())
                lines << QStringLiteral("Originator: ") + origins.join(QStringLiteral("; "));
        }
        if (const QString place = cite("citeinfo_pubinfo_pubplace"); !place.isEmpty())
            lines << QStringLiteral("Publication place: ") + place;
        if (const QString date = cite("citeinfo_pubdate"); !date.isEmpty())
            lines << QStringLiteral("Publication date: ") + date;
        if (const QString scale = source.own("srcscale"); !scale.isEmpty())
            lines << scaleLine(scale);
        if (const QString media = source.own("typesrc"); !media.isEmpty())
            lines << QStringLiteral("Type of source media: ") + media;
        if (const QString contribution = source.own("srccontr"); !contribution.isEmpty())
            lines << QStringLiteral("Source contribution: ") + contribution;
        const QString date = source.own("srctime_timeinfo_sngdate_caldate");
        const QString currentness = source.own("srctime_srccurr");
        if (!date.isEmpty() || !currentness.isEmpty())
            lines << QStringLiteral("Source time period of content: ")
                    + (date.isEmpty()               ? currentness
                            : currentness.isEmpty() ? date
                                                    : date + QStringLiteral(" (") + currentness + QLatin1Char(')'));
        // One line a field, a blank line between sources.
        paragraphs << lines.join(QStringLiteral("\r\n"));
    }
    return paragraphs.join(QStringLiteral("\r\n\r\n"));
}

} // namespace

void ImportarQualitat(md_metadata &record, xmlNodePtr document)
{
    const GlobalsPtr &globals = record.globals;
    if (record.dataQualityInfo->Count() == 0) {
        auto quality = std::make_shared<dq_dataquality>();
        quality->Inicialitzar(globals);
        record.dataQualityInfo->Add(quality);
    }
    const DataQualityPtr quality = record.dataQualityInfo->Item(1);
    LI_Source &source = *quality->lineage->source;
    // The first source, each of its fields read inside its own source element.
    const QString citationPath = rutesImportacio(QStringLiteral("srccite"));
    const FgdcElement first = firstElement(document, parentPath(citationPath));
    importCitationOf(*source.sourceCitation, first, citationPath);
    source.scaleDenominator = LlegirEscala(first.text("srcscale"));
    source.sourceCitation->alternateTitle->setTXT(first.text("srccitea"));
    source.description->setTXT(sourceDescription(first, *source.sourceCitation, citationPath));
    // The lineage holds one source: the others are kept in its statement rather than lost.
    if (const QString others = furtherSources(document); !others.isEmpty())
        quality->lineage->statement->setTXT(others);

    // Each step's elements are read inside its own procstep: a missing date shifts nothing.
    for (xmlNodePtr node : Shared::getNodes(document, rutesImportacio(QStringLiteral("procstep")))) {
        auto step = std::make_shared<LI_ProcessStep>();
        step->Inicialitzar(globals);
        step->description->setTXT(Shared::getNodeText(node, inside("procstep_procdesc")));
        // A step date that is no date ("Unknown") stays not given.
        step->dateTime = LlegirDataFGDC(Shared::getNodeText(node, inside("procstep_procdate")));
        ImportarContacte(*step->processor, node, inside("procstep_srcprod"), byId(globals->rolecode, 9));
        quality->lineage->processStep->Add(step);
    }

    if (record.contentInfo->Count() == 0) {
        auto content = std::make_shared<MD_ContentInformation>();
        content->Inicialitzar(globals);
        record.contentInfo->Add(content);
    }
    const ContentInformationPtr content = record.contentInfo->Item(1);
    if (const std::optional<double> cloud = number(metadataText(document, "cloud")))
        content->coverageDesc_temp->cloudCoverPercentage = cloud;
    // The description that holds the cloud cover is the one stored.
    if (!content->subClasse)
        content->subClasse = content->coverageDesc_temp;
}

void ImportarRepresentacioEspacial(md_metadata &record, xmlNodePtr document)
{
    const GlobalsPtr &globals = record.globals;
    if (record.spatialRepresentationInfo->Count() == 0) {
        auto representation = std::make_shared<MD_SpatialRepresentation>();
        representation->Inicialitzar(globals);
        record.spatialRepresentationInfo->Add(representation);
    }
    MD_SpatialRepresentation &representation = *record.spatialRepresentationInfo->Item(1);
    MD_DataIdentification &data = *record.identificationInfo->Item(1)->dataid;
    const QString method = comparedText(metadataText(document, "direct"));
    if (method == QLatin1String("vector")) {
        representation.setsubClasseAsVectorSpatialRepresentation();
        data.spatialRepresentationType->Add(byId(globals->spatialRepresentationTypeCode, 1));
        const CodeElementPtr type
            = TraduirTipusObjecteGeometric(globals, metadataText(document, "ptvctinf_sdtsterm_sdtstype"));
        if (type->id == -1)
            return;
        auto objects = std::make_shared<MD_GeometricObjects>();
        objects->geometricObjectType = type;
        if (const std::optional<double> count = number(metadataText(document, "ptvctinf_sdtsterm_ptvctcnt")))
            objects->geometricObjectCount = qint64(std::nearbyint(*count));
        std::static_pointer_cast<MD_VectorSpatialRepresentation>(representation.subClasse)
            ->geometricObjects->Add(objects);
    } else if (method == QLatin1String("grid") || method == QLatin1String("raster")) {
        representation.setsubClasseAsGridSpatialRepresentation();
        data.spatialRepresentationType->Add(byId(globals->spatialRepresentationTypeCode, 2));
        auto &grid = static_cast<MD_GridSpatialRepresentation &>(*representation.subClasse);
        // The raster object type names what a cell stands for, not a number of dimensions: a
        // point, or an area ("Pixel", "Grid Cell", "Voxel").
        if (const QString cell = metadataText(document, "rastinfo_rasttype"); !cell.isEmpty())
            grid.cellGeometry = byId(
                globals->cellGeometryCode, comparedText(cell) == QLatin1String("point") ? kCellPoint : kCellArea);
        const struct {
            const char *key;
            qint64 name;
        } dimensions[] = {{"rastinfo_rowcount", 1}, {"rastinfo_colcount", 2}, {"rastinfo_vrtcount", 3}};
        for (const auto &row : dimensions) {
            auto dimension = std::make_shared<MD_Dimension>();
            dimension->Inicialitzar(globals);
            if (!dimension->setdimensionSize(metadataText(document, row.key)) || dimension->dimensionSize == 0)
                continue;
            dimension->dimensionName = byId(globals->dimensionNameTypeCode, row.name);
            grid.axisDimensionProperties->Add(dimension);
        }
        // Rows and columns, and levels when the file counts them.
        grid.numberOfDimensions = qint16(grid.axisDimensionProperties->Count());
    }
}

// ---- Distribution and the whole document ----

namespace {

// The existing text, a blank line and the labelled addition; the addition alone when there is none.
QString appended(const QString &existing, const QString &addition)
{
    return existing.isEmpty() ? addition : existing + QStringLiteral("\r\n\r\n") + addition;
}

// The non-empty texts, joined by the separator (by default one a line).
QString joined(QStringList texts, const QString &separator = QStringLiteral("\r\n"))
{
    texts.removeAll(QString());
    return texts.join(separator);
}

} // namespace

void ImportarBuit(md_metadata &, xmlNodePtr) { }

namespace {

// One distribution element of the file into a distributor: its contact (unless the distributor has
// one), its first standard order, that order's first digital form with its own transfer options and
// link. The first transfer options of a new distributor are those the citation's links went to.
void importDistribution(md_metadata &record, MD_Distributor &distributor, const FgdcElement &distribution, bool first)
{
    const GlobalsPtr &globals = record.globals;
    MD_Identification &identification = *record.identificationInfo->Item(1);
    const FgdcElement order = distribution.first(parentPath(rutesImportacio(QStringLiteral("nondig"))));
    const FgdcElement form = order.first(parentPath(parentPath(rutesImportacio(QStringLiteral("formname")))));

    if (const FgdcElement contact = distribution.first(rutesImportacio(QStringLiteral("distrib")));
        contact.node && distributor.distributorContact->id == 0 && !givesContact(*distributor.distributorContact))
        ImportarContacte(
            *distributor.distributorContact, contact.node, QStringLiteral("."), byId(globals->rolecode, 5));
    // The resource has one identifier: the first that a section gives.
    if (const QString identifier = distribution.text("resdesc");
        !identifier.isEmpty() && identification.citation->identifier.isEmpty())
        identification.citation->identifier = identifier;

    const QString liability = distribution.text("distliab");
    if (!liability.isEmpty() && identification.resourceConstraints->Count() > 0) {
        const auto legal
            = std::dynamic_pointer_cast<MD_LegalConstraints>(identification.resourceConstraints->Item(1)->subClasse());
        const QString addition = QStringLiteral("Distribution Liability: ") + liability;
        // Sections that repeat one liability give it once.
        if (legal && !legal->otherConstraints->getTXT().contains(addition))
            legal->otherConstraints->setTXT(appended(legal->otherConstraints->getTXT(), addition));
    }

    auto orderProcess = std::make_shared<MD_StandardOrderProcess>();
    distributor.distributionOrderProcess->Add(orderProcess);
    orderProcess->orderingInstructions->setTXT(order.text("nondig"));

    auto format = std::make_shared<MD_Format>();
    format->Inicialitzar(globals);
    format->setname(form.text("formname"));
    // The version and the date of that version, read apart.
    format->setversion(joined({form.text("formvern"), form.text("formverd")}, QStringLiteral(" ")));
    format->specification = joined({form.text("formspec"), form.text("formcont")});
    format->fileDecompressionTechnique = form.text("filedec");
    // A format whose file gives no version has a version nobody knows, not an empty one.
    if (format->inUse() && format->version.isEmpty())
        format->version = MD_Format::unknownVersion();
    if (format->inUse())
        distributor.distributorFormat->Add(format);

    if (!first || distributor.distributorTransferOptions->Count() == 0)
        distributor.distributorTransferOptions->Add(std::make_shared<MD_DigitalTransferOptions>());
    MD_DigitalTransferOptions &options = first
        ? *distributor.distributorTransferOptions->Item(1)
        : *distributor.distributorTransferOptions->Item(distributor.distributorTransferOptions->Count());
    options.settransferSize(form.text("transize"));
    if (const QString network = LlegirEnllac(form.text("networkr")); !network.isEmpty()) {
        auto resource = std::make_shared<CI_OnlineResource>();
        options.onLine->Add(resource);
        // The network address is where the resource is reached: without it as the linkage, no
        // record with one could validate.
        resource->name = network;
        resource->setlinkage(network);
        resource->PROTOCOL = form.text("accinstr");
        resource->description = form.text("oncomp");
    }
    MD_Medium &medium = *options.offLine;
    medium.name = TraduirNomMitja(globals, form.text("offmedia"));
    medium.setdensity(form.text("recden"));
    medium.densityUnits = form.text("recdenu");
    for (const QString &recording : form.texts("recfmt"))
        medium.mediumFormat->Add(TraduirFormatMitja(globals, recording));
    medium.mediumNote = form.text("compat");

    if (const QString fees = order.text("fees"); !fees.isEmpty()) {
        orderProcess->fees = fees;
        orderProcess->orderingInstructions->setTXT(joined({order.text("ordering"), distribution.text("custom")}));
        orderProcess->turnaround->setTXT(order.text("turnarnd"));
        // A missing or unreadable availability date stays not given.
        orderProcess->plannedAvailableDateTime = LlegirDataFGDC(distribution.text("availabl_caldate"));
    }

    if (const QString prerequisites = distribution.text("techpreq"); !prerequisites.isEmpty()) {
        VersioIdiomaticaPtr &supplemental = identification.dataid->supplementalInformation;
        const QString addition = QStringLiteral("Technical Prerequisites: ") + prerequisites;
        if (!supplemental->getTXT().contains(addition))
            supplemental->setTXT(appended(supplemental->getTXT(), addition));
    }
}

} // namespace

void ImportarDistribucio(md_metadata &record, xmlNodePtr document)
{
    const GlobalsPtr &globals = record.globals;
    MD_DistributorCollection &distributors = *record.distributionInfo->distributor;
    const bool created = distributors.Count() == 0;
    DistributorPtr firstDistributor;
    if (created) {
        firstDistributor = std::make_shared<MD_Distributor>();
        firstDistributor->Inicialitzar(globals);
    } else {
        firstDistributor = distributors.Item(1);
    }

    // Each distribution element is a distributor of its own, every field read inside that element:
    // its first standard order and that order's first digital form, never a field of one with a
    // field of another. A file without one still maps its (empty) first.
    const QString sectionPath = parentPath(rutesImportacio(QStringLiteral("distrib")));
    QList<xmlNodePtr> sections = sectionPath.isEmpty() ? QList<xmlNodePtr>() : Shared::getNodes(document, sectionPath);
    if (sections.isEmpty())
        sections << nullptr;
    // Each section's distributor, when it names one.
    QList<DistributorPtr> named;
    for (xmlNodePtr node : std::as_const(sections)) {
        auto distributor = std::make_shared<MD_Distributor>();
        distributor->Inicialitzar(globals);
        const FgdcElement section {document, node, sectionPath};
        if (const FgdcElement contact = section.first(rutesImportacio(QStringLiteral("distrib"))); contact.node)
            ImportarContacte(
                *distributor->distributorContact, contact.node, QStringLiteral("."), byId(globals->rolecode, 5));
        named << (givesContact(*distributor->distributorContact) ? distributor : nullptr);
    }
    // The first section that names a distributor is the first distributor's, wherever it stands; a
    // section that names none is more of what that one distributes.
    const auto firstNamed = std::find_if(named.cbegin(), named.cend(), [](const auto &d) { return d != nullptr; });
    const qsizetype primary = firstNamed == named.cend() ? -1 : qsizetype(firstNamed - named.cbegin());
    QList<DistributorPtr> added;
    bool firstTaken = false;
    for (qsizetype i = 0; i < sections.size(); ++i) {
        const FgdcElement section {document, sections[i], sectionPath};
        if (named[i] && i != primary) {
            importDistribution(record, *named[i], section, false);
            added << named[i];
            continue;
        }
        importDistribution(record, *firstDistributor, section, !firstTaken);
        firstTaken = true;
    }
    if (created)
        distributors.Add(firstDistributor);
    for (const DistributorPtr &distributor : std::as_const(added))
        distributors.Add(distributor);
}

QString ImportarDocumentFGDC(md_metadata &record, xmlNodePtr document)
{
    try {
        ImportarEntitatMetadades(record, document);
        // The identification first: the later mappers write into it and continue its distributor.
        ImportarIdentificacio(record, document);
        ImportarQualitat(record, document);
        ImportarRepresentacioEspacial(record, document);
        ImportarBuit(record, document);
        ImportarDistribucio(record, document);
    } catch (const platform::RuntimeError &e) {
        // What the mapping file or the document caused is told; the database's failures are not the
        // document's and pass to the driver, a busy or read-only database unwrapped.
        if (e.number() != platform::ErrorNumber::InvalidArgument)
            throw;
        return e.description().isEmpty() ? QStringLiteral("The FGDC document could not be mapped") : e.description();
    }
    return QString();
}

} // namespace kelmo::Funcions_Importacio_MetadadesXML_FGDC
