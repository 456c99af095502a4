/*
 * Lists the sheets of a series from MD_FULL and rewrites a series record in memory so that it
 * describes a single sheet. The rewrite works in place on the record's shared objects, moving the
 * series' own title and edition into the citation's series part before the sheet's values take
 * their place. An EstatSerie has to be made from the record before the first rewrite, and its
 * restaurar called before the next one; otherwise a second sheet would build on the values of the
 * first. Texts are written in the export language of the record's globals.
 */
#include "SeriesSheetExport.h"

#include "core/LanguageTexts.h"
#include "core/Readers.h"
#include "core/UnknownDate.h"
#include "platform/Database.h"

namespace kelmo {

namespace {

const QString kLineEnd = QStringLiteral("\r\n");

// Appends one labelled value to the sheet text: after what is there with " , ", or, as the first,
// under the heading of the sheet information.
void appendLabelled(QString &text, const QString &labelKey, const QString &value)
{
    // Label and value are joined with nothing between them, so any separator has to come with the
    // label's text.
    const QString labelled = textosIdioma().Item(labelKey) + value;
    if (!text.isEmpty())
        text += QStringLiteral(" , ") + labelled;
    else
        text = kLineEnd + textosIdioma().Item(QStringLiteral("export.infofull")) + kLineEnd + labelled;
}

// Takes the strings by position, not by language, so they can only go back to a text whose entries
// stand in the same order.
QStringList sheetTextsOf(const isoVersioIdiomatica &text)
{
    QStringList texts;
    for (int i = 1; i <= text.campIdiomatic.Count(); ++i)
        texts << text.campIdiomatic.Item(i)->str;
    return texts;
}

// Entries past the end of the list keep the text they have.
void setSheetTextsOf(isoVersioIdiomatica &text, const QStringList &texts)
{
    // The collection counts from 1 and the list from 0.
    for (int i = 1; i <= text.campIdiomatic.Count() && i <= texts.size(); ++i)
        text.campIdiomatic.Item(i)->str = texts[i - 1];
}

QString codiExportacio(const GlobalsPtr &globals)
{
    return globals->idiomaExportacio ? globals->idiomaExportacio->definition : QString();
}

// Writes into the first box, adding one when there is none; further boxes of the series stay as
// they are.
void posarCaixa(MD_Identification &identification, const EX_GeographicBoundingBox &caixa)
{
    EX_GeographicBoundingBoxC &boxes = *identification.dataid->geographicBox;
    if (boxes.Count() == 0)
        boxes.Add(std::make_shared<EX_GeographicBoundingBox>());
    const BoundingBoxPtr box = boxes.Item(1);
    box->northBoundLatitude = caixa.northBoundLatitude;
    box->southBoundLatitude = caixa.southBoundLatitude;
    box->eastBoundLongitude = caixa.eastBoundLongitude;
    box->westBoundLongitude = caixa.westBoundLongitude;
}

void posarCitacio(md_metadata &record, const MD_Full &full)
{
    const GlobalsPtr &globals = record.globals;
    CI_Citation &citation = *record.identificationInfo->Item(1)->citation;
    // Has to come before the title is set, or the series would be named after the sheet.
    citation.series->name = citation.title->getTXTforXML();
    citation.title->setTXT(full.titol, codiExportacio(globals));
    // With series edition "2" and sheet edition "3", the issue becomes "2" and the edition "3"; a
    // sheet without an edition leaves both as they were.
    if (!full.edicio.isEmpty()) {
        citation.series->issueIdentification = citation.edition;
        citation.edition = full.edicio;
    }
    // Only the first date is replaced, and a citation without dates gets none. The date keeps its
    // type when the code list has no entry 2.
    if (full.dataEdicio.isValid() && citation.var_date->Count() > 0) {
        const DatePtr date = citation.var_date->Item(1);
        date->var_date = full.dataEdicio;
        if (const CodeElementPtr publication = globals->dateTypeCode->getbyId(2))
            date->dateType = publication;
    }
    // Set without a condition: a sheet with an empty identifier clears that of the series.
    citation.identifier = full.identificadorFull;
}

} // namespace

QList<qint64> SeriesSheetExport::getIdsFulls(const GlobalsPtr &globals, qint64 fileidentifier)
{
    QList<qint64> ids;
    platform::Cursor rows = globals->conn->query(
        QStringLiteral("SELECT ID FROM MD_FULL WHERE METADATA_FILEIDENTIFIER=? ORDER BY ID"), {fileidentifier});
    while (rows.next())
        ids.append(readers::storedId(rows.value(0)));
    return ids;
}

QList<SeriesSheetExport::FullLlistat> SeriesSheetExport::llistaFulls(const GlobalsPtr &globals, qint64 fileidentifier)
{
    QList<FullLlistat> fulls;
    platform::Cursor rows = globals->conn->query(
        QStringLiteral("SELECT ID, TITOL FROM MD_FULL WHERE METADATA_FILEIDENTIFIER=? ORDER BY ID"), {fileidentifier});
    while (rows.next())
        fulls.append({readers::storedId(rows.value(0)), readers::storedText(rows.value(1))});
    return fulls;
}

bool SeriesSheetExport::esSerie(const GlobalsPtr &globals, qint64 fileidentifier)
{
    const QVariant scope = globals->conn->scalar(
        QStringLiteral("SELECT SCOPECD_ID FROM MD_METADATA WHERE FILEIDENTIFIER=?"), {fileidentifier});
    return readers::storedInteger(scope) == md_metadata::SeriesLevel;
}

qsizetype SeriesSheetExport::numFullsSerie(const GlobalsPtr &globals, qint64 fileidentifier)
{
    // Asked first, so that MD_FULL rows of a metaset that is not a series are not counted.
    if (!esSerie(globals, fileidentifier))
        return 0;
    return globals->conn
        ->scalar(QStringLiteral("SELECT COUNT(*) FROM MD_FULL WHERE METADATA_FILEIDENTIFIER=?"), {fileidentifier})
        .toLongLong();
}

QString SeriesSheetExport::partDelFull(const MD_Full &full)
{
    return QStringLiteral("full") + QString::number(full.id);
}

QString SeriesSheetExport::textDelFull(const MD_Full &full)
{
    QString text = full.descripcio->getTXTforXML();
    // The heading appears only when the description is empty, because appendLabelled looks at the
    // text gathered so far; after a description the values follow with " , ".
    if (full.dataDeVol.isValid() && !isUnknownDate(full.dataDeVol))
        appendLabelled(text, QStringLiteral("export.datadevol"), full.dataDeVol.toString(QStringLiteral("yyyy-MM-dd")));
    if (!full.escalaDeVol.isEmpty())
        appendLabelled(text, QStringLiteral("export.escaladevol"), full.escalaDeVol);
    return text;
}

void SeriesSheetExport::prepararFullPerExportar(md_metadata &record, int posicio)
{
    const FullPtr full = record.FULLS->Item(posicio);
    const GlobalsPtr &globals = record.globals;
    if (const CodeElementPtr dataset = globals->scopeCode->getbyId(md_metadata::DatasetLevel))
        record.hierarchyLevel = dataset;
    posarCitacio(record, *full);
    // The north latitude alone decides whether the sheet's box is used; without it the series' box
    // stays.
    if (full->caixa->northBoundLatitude)
        posarCaixa(*record.identificationInfo->Item(1), *full->caixa);
    // Done before the return below, so the document has a quality section even when the sheet adds
    // no text.
    if (record.dataQualityInfo->Count() == 0)
        record.dataQualityInfo->Add(std::make_shared<dq_dataquality>());

    const QString text = textDelFull(*full);
    if (text.isEmpty())
        return;
    const DataQualityPtr quality = record.dataQualityInfo->Item(1);
    // A level already there is kept. The one added is the hierarchy level set above, so that step
    // has to come first.
    if (quality->scope->level->Count() == 0)
        quality->scope->level->Add(record.hierarchyLevel);
    // Each document shows the source description in its own language (with the usual fallback),
    // so the sheet's text joins the text that this document writes, in this language.
    const VersioIdiomaticaPtr &description = quality->lineage->source->description;
    // "Scanned" and a sheet text "Roll 4" give "Scanned Roll 4"; rewriting again without restaurar
    // would append to that.
    description->setTXT(description->getTXTforXML() + QLatin1Char(' ') + text, codiExportacio(globals));
}

// Keeps a reference to the record, which must outlive this object. The level and date type are
// kept as pointers, since the rewrite swaps those; the citation's fields and the box are copied,
// since it changes them in place.
SeriesSheetExport::EstatSerie::EstatSerie(md_metadata &record)
    : m_record(record)
    , m_hierarchyLevel(record.hierarchyLevel)
{
    if (record.identificationInfo->Count() > 0) {
        const MD_Identification &identification = *record.identificationInfo->Item(1);
        m_citation = identification.citation;
        m_title = sheetTextsOf(*m_citation->title);
        m_edition = m_citation->edition;
        m_identifier = m_citation->identifier;
        m_seriesName = m_citation->series->name;
        m_seriesIssue = m_citation->series->issueIdentification;
        if (m_citation->var_date->Count() > 0) {
            m_date = m_citation->var_date->Item(1)->var_date;
            m_dateType = m_citation->var_date->Item(1)->dateType;
        }
        m_boxes = identification.dataid->geographicBox->Count();
        if (m_boxes > 0)
            m_box = *identification.dataid->geographicBox->Item(1);
    }
    m_qualities = record.dataQualityInfo->Count();
    if (m_qualities > 0) {
        const dq_dataquality &quality = *record.dataQualityInfo->Item(1);
        m_levels = quality.scope->level->Count();
        m_description = sheetTextsOf(*quality.lineage->source->description);
    }
}

// Leaves the saved values untouched, so one object serves every sheet in turn.
void SeriesSheetExport::EstatSerie::restaurar()
{
    m_record.hierarchyLevel = m_hierarchyLevel;
    if (m_citation) {
        setSheetTextsOf(*m_citation->title, m_title);
        m_citation->edition = m_edition;
        m_citation->identifier = m_identifier;
        m_citation->series->name = m_seriesName;
        m_citation->series->issueIdentification = m_seriesIssue;
        if (m_citation->var_date->Count() > 0) {
            m_citation->var_date->Item(1)->var_date = m_date;
            m_citation->var_date->Item(1)->dateType = m_dateType;
        }
        EX_GeographicBoundingBoxC &boxes = *m_record.identificationInfo->Item(1)->dataid->geographicBox;
        // With no box at first and one added by the rewrite, this removes that one; the first box
        // of a series that had any is then overwritten with its saved copy.
        while (boxes.Count() > m_boxes)
            boxes.Remove(boxes.Count());
        if (m_boxes > 0)
            *boxes.Item(1) = m_box;
    }
    while (m_record.dataQualityInfo->Count() > m_qualities)
        m_record.dataQualityInfo->Remove(m_record.dataQualityInfo->Count());
    // With no section at first, the added one is already gone, along with its level and
    // description.
    if (m_qualities > 0) {
        const dq_dataquality &quality = *m_record.dataQualityInfo->Item(1);
        while (quality.scope->level->Count() > m_levels)
            quality.scope->level->Remove(quality.scope->level->Count());
        setSheetTextsOf(*quality.lineage->source->description, m_description);
    }
}

} // namespace kelmo
