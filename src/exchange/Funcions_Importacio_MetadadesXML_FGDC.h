#pragma once

#include "core/isoCodeListElement.h"
#include "core/isoVariablesGlobals.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <libxml/tree.h>
#include <memory>
#include <optional>

class QMdiArea;
class QWidget;

namespace kelmo {
class EditContext;
class CI_Citation;
class CI_ResponsibleParty;
class MD_Keywords;
class md_metadata;
class RvCustomizer;
class isoKeywordCollection;
} // namespace kelmo

// The FGDC import's mapping: where each FGDC element is found (the mapping file), and the pieces
// the section mappers share: keywords, translations of FGDC texts into code-list values, FGDC
// dates, contacts and citations.
namespace kelmo::Funcions_Importacio_MetadadesXML_FGDC {

// The mapping file's sections and their keys, in the order they are read.
struct MappingSection {
    const char *name;
    QStringList keys;
};
const QList<MappingSection> &seccionsImportacio();

// Reads resource/import.ini of the program folder into rutesImportacio. False, after a box that
// says why, when the file is missing or lacks a key: the import must not run on part of it.
bool CarregarFitxerImportacio();
// Reads one key through the settings store's disk reading (an underscore reads as a blank) into
// rutesImportacio. Throws RuntimeError when the key is missing.
void LlegirRuta(RvCustomizer &fitxer, const QString &section, const QString &key);
// The expression of a key, as read; the empty text for a key that was not read.
QString rutesImportacio(const QString &key);

// FGDC domain texts as code-list values of the globals object; the unset value (id -1) for a
// text that matches nothing. Fixed FGDC texts first, then the code list's names in English, both
// compared without regard to letter case and to blanks at either end; the value is the list's own.
CodeElementPtr TraduirClassificacio(const GlobalsPtr &globals, const QString &text);
CodeElementPtr TraduirProgres(const GlobalsPtr &globals, const QString &text);
CodeElementPtr TraduirFrequencia(const GlobalsPtr &globals, const QString &text);
CodeElementPtr TraduirRestriccio(const GlobalsPtr &globals, const QString &text);
CodeElementPtr TraduirTipusObjecteGeometric(const GlobalsPtr &globals, const QString &text);
CodeElementPtr TraduirNomMitja(const GlobalsPtr &globals, const QString &text);
CodeElementPtr TraduirFormatMitja(const GlobalsPtr &globals, const QString &text);

// An FGDC calendar date "yyyymmdd", "yyyymm" (day 1) or "yyyy" (1 January). Any other text (a word
// such as "Unknown"), an impossible month or day, or a text that is not digits gives no date (an
// invalid QDate): never a carry into the next month.
QDate LlegirDataFGDC(const QString &text);
// The denominator of a map scale as records write it: a whole number ("50000") or a ratio
// ("1:1000000"), the thousands of either maybe parted by commas, points or blanks ("1:50,000",
// "1 : 24 000"); nothing for any other text ("Unknown", "1:50,00") or a denominator that is not a
// positive 32-bit whole number.
std::optional<qint32> LlegirEscala(const QString &text);
// The address an online link gives, by the export's own rule (xml::linkAddress): the one inside
// the old wrapper "<URL:http://...>", whole or in part, else the text without its end blanks.
QString LlegirEnllac(const QString &text);

// The topic category a file's text names: its name in any letter case, with blanks anywhere or
// none ("inlandWaters", " Inland Waters "); the unset value for any other text.
CodeElementPtr TraduirCategoria(const GlobalsPtr &globals, const QString &text);

// The theme, place, stratum and temporal keywords of the document into the record's keyword sets,
// each thesaurus and keyword found in the database or added to it.
void ImportarKeywords(const GlobalsPtr &globals, MD_Keywords &keywords, xmlNodePtr document);
// One keyword list: each non-empty node of keywordPath as a keyword of that type, under the
// thesaurus named by thesaurusPath ("FGDC-CSGDM" when none is named). Where that names the
// topic-category thesaurus, a topic category takes its entry there; any other keyword goes to a
// thesaurus named as the file names it, as a keyword of an unknown thesaurus does, so that the
// topic-category thesaurus holds the topic categories alone.
void AfegirKeywords(const GlobalsPtr &globals, xmlNodePtr document, const QString &thesaurusPath,
    const QString &keywordPath, isoKeywordCollection &keywords, qint16 type);

// While one exists, the mapping notes each value the file gives that no list knows, where the
// record then lacks the value (a security classification, or topic categories none of which is
// one): by the field whose rule then fails, the reason that quotes it, for the refusal to give
// instead of the rule's "missing".
class UnknownValues {
public:
    UnknownValues();
    ~UnknownValues();
    UnknownValues(const UnknownValues &) = delete;
    UnknownValues &operator=(const UnknownValues &) = delete;

    // The last one made that still exists, or none.
    static UnknownValues *current();

    void add(const QString &field, const QString &reason);
    // The reasons noted for the field, in the file's order.
    QStringList reasons(const QString &field) const;

private:
    QList<QPair<QString, QString>> m_reasons; // field, reason
    UnknownValues *m_previous = nullptr;
};

// Fills the party from the FGDC contact element at base (its cntinfo or the element holding it);
// nothing changes when base selects nothing.
void ImportarContacte(CI_ResponsibleParty &party, xmlNodePtr document, const QString &base, const CodeElementPtr &role);
// Fills the citation from the FGDC citation element at base, every originator a cited party in the
// file's order; a publication date that is no date gives the unknown date. Nothing changes when
// the citation has no title.
void ImportarCitacio(CI_Citation &citation, xmlNodePtr document, const QString &base);

// The metadata entity of the record from the document: the English metadata language (also the
// metaset language of the record's globals object), the dataset level, the date stamp (today when
// the document gives none), the fixed standard, the metadata contact, constraints and maintenance.
void ImportarEntitatMetadades(md_metadata &record, xmlNodePtr document);
// The record's one identification from the document's idinfo: citation and its online links (in a
// distributor when the document names a distribution contact, else in the citation's other
// details), texts, status, maintenance, bounding box (a missing coordinate stays not given),
// keywords (each group under its own thesaurus), constraints (a text that names no restriction
// kept as text), point of contact (in either contact form), browse graphic, credit, environment
// and cross reference. The data language is English, like the metadata language, and the theme
// keywords of the thesaurus "ISO 19115 Topic Category" (in any letter case, or "Categories") also
// set the topic categories they name.
void ImportarIdentificacio(md_metadata &record, xmlNodePtr document);

// The record's one data-quality element from the document's dataqual: the first lineage source
// (the others as paragraphs of the lineage statement) and every process step, each step's
// description, date and processor read inside its own procstep; and the cloud cover on a coverage
// description, which every imported record gets.
void ImportarQualitat(md_metadata &record, xmlNodePtr document);
// The record's one spatial representation from spdoinfo: vector with its geometric objects, or grid
// (also for "Raster") with a dimension for each of its row, column and vertical counts (counts
// above 32 767 included) and the cell geometry its raster object type names, and the
// representation type of the identification; any other method leaves it without a kind, which
// validation then reports.
void ImportarRepresentacioEspacial(md_metadata &record, xmlNodePtr document);

// An empty step of the mapping order; it does nothing.
void ImportarBuit(md_metadata &record, xmlNodePtr document);
// The distribution of the document, the last mapper: each section that names a distributor is one,
// with its contact, format, transfer options and order processes, the first of them holding the
// citation's online links; a section that names none adds its own to that first one. The first
// resource description a section gives as the citation's identifier, the liability in the other constraints of the
// first legal resource constraint and the technical prerequisites in the supplemental information
// (each added only when the document gives it); the format's version and its date joined by a
// blank; an availability date that is missing or no date stays not given.
void ImportarDistribucio(md_metadata &record, xmlNodePtr document);
// Fills a freshly initialised record from the document: the metadata entity, then the
// identification, quality, spatial representation and distribution, in that order. The empty
// text, or the description of the error that stopped the mapping. The record is filled in memory
// only; the thesauri and keywords it names are found in the database or added to it.
QString ImportarDocumentFGDC(md_metadata &record, xmlNodePtr document);

// The largest FGDC file imported as a record. Its tree and what the mapping makes of it are held
// whole, at up to some 70 times the file's size for a file of many small elements: this keeps one
// record's import within about 1 GB.
constexpr qint64 kLargestRecord = qint64(16) << 20;

// Imports one FGDC file as a new metaset of the database of globals, in one transaction of its
// own: the file is read and recognised, the record mapped, its parties linked to the directory,
// validated, and then stored. Answers the empty text when the metaset was stored; otherwise why not:
// the parser's reason for a file that is not XML (after a box that names the file), the text
// "frm_ImportacioMD.noEsFGDC" for a document that is not FGDC, the description of an error (logged,
// with the error box), or for a record that does not validate and that the user chooses not to
// edit, "MB059" and one tabbed line per failed rule. In all of these the database is as before.
// When the user chooses to edit it, the thesauri, keywords and contacts it names stay, the editor
// opens on it in area (importDialog hidden) and RuntimeError 6969 (source "UnloadImportForm") is
// thrown so that the import dialog ends. Runs on a secondary connection too. A file larger than
// kLargestRecord is refused with that reason, unread.
QString ImportarXML(const GlobalsPtr &globals, const QString &path, QMdiArea *area, QWidget *importDialog);

// Opens the metaset editor on an imported record that did not validate, owned by the context, as
// for a metaset opened from the list: the import dialog is hidden first, and the validation
// collector emptied, so that the editor's own validation reports only what it finds. The record is
// saved from the editor as a new metaset.
void ObrirMetasetEditor(QMdiArea *area, std::unique_ptr<EditContext> context, QWidget *importDialog);

} // namespace kelmo::Funcions_Importacio_MetadadesXML_FGDC
