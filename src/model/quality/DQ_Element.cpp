/*
 * Gathers the texts, date, kind and results of one quality report and moves them between memory,
 * the DQ_ELEMENT row and XML. inUse gates storing, validation and export, so an element without
 * content passes through all three without effect. Gravar and Load set id, by which the translated
 * texts and the result links are found, so one of them must run before Borrar. For export,
 * resultWriters turns the results into deferred calls; reportCount counts them and fillXMLElement
 * writes one slice, so a caller asks for the count and then for each part from 0.
 */
#include "DQ_Element.h"

#include "QualityRows.h"
#include "core/Readers.h"
#include "core/RvSqlBuilder.h"
#include "core/xml.h"
#include "platform/Database.h"

#include <algorithm>
#include <libxml/tree.h>

namespace kelmo {

namespace {

const QString kDQElementSource = QStringLiteral("DQ_Element");
const QString kDQElementTable = QStringLiteral("DQ_ELEMENT");
const QString kMeasureDescription = QStringLiteral("MEASUREDESCRIPTION");
const QString kNameOfMeasure = QStringLiteral("NAMEOFMEASURE");
const QString kEvaluationMethod = QStringLiteral("EVALUATIONMETHODDESCRIPTION");

bool isElementName(const QString &name)
{
    if (name.isEmpty())
        return false;
    const QByteArray bytes = name.toUtf8();
    // A return of 0 means the name is valid, and the 0 passed in forbids blanks around it. An
    // NCName has no colon, so "DQ_Report" passes while "a:b", "2nd" and "DQ Report" do not.
    return xmlValidateNCName(reinterpret_cast<const xmlChar *>(bytes.constData()), 0) == 0;
}

} // namespace

void DQ_Element::Inicialitzar(const GlobalsPtr &var_globals)
{
    globals = var_globals;
    result->Inicialitzar(globals);
    measureDescription->Inicialitzar(globals);
    nameOfMeasure->Inicialitzar(globals);
    evaluationMethodDescription->Inicialitzar(globals);
    resultQuantitative->Inicialitzar(globals);
}

bool DQ_Element::inUse() const
{
    // Kind and date do not count: with only those set, Gravar stores nothing, Validar passes the
    // element and fillXMLElement writes nothing.
    return !nameOfMeasure->getTXT().isEmpty() || !measureDescription->getTXT().isEmpty()
        || !evaluationMethodDescription->getTXT().isEmpty() || result->Count() > 0 || resultQuantitative->inUse();
}

bool DQ_Element::hasKnownKind() const
{
    // The name test matters for a kind that Load kept as a bare number: its id is not -1, yet it
    // has no name to write as an element.
    return tipusReport && tipusReport->id != -1 && isElementName(tipusReport->name);
}

qint64 DQ_Element::Gravar()
{
    if (!inUse())
        return -1;
    platform::Database &db = qualityRows::connection(globals, kDQElementSource);
    id = globals->SelectMax(QStringLiteral("ID"), kDQElementTable);
    RvSqlBuilder builder;
    builder.SetTable(kDQElementTable);
    builder.AddColumn(QStringLiteral("ID"), id);
    builder.AddColumn(QStringLiteral("DATETIME2"), dateTime);
    builder.AddColumn(kMeasureDescription, measureDescription->getTXT());
    builder.AddColumn(kNameOfMeasure, nameOfMeasure->getTXT());
    builder.AddColumn(kEvaluationMethod, evaluationMethodDescription->getTXT());
    // With no kind the column is left out, so Load reads a null and ends with a fresh, unset kind
    // instead of looking up -1.
    if (tipusReport && tipusReport->id != -1)
        builder.AddColumn(QStringLiteral("SUBCLASS_ID"), tipusReport->id);
    builder.execute(db);

    // Translations are filed under table, id and column, so these calls need the id chosen above,
    // and the column names must be the ones used in Load and Borrar.
    measureDescription->GravarTXTIdiomes(kDQElementTable, id, kMeasureDescription);
    nameOfMeasure->GravarTXTIdiomes(kDQElementTable, id, kNameOfMeasure);
    evaluationMethodDescription->GravarTXTIdiomes(kDQElementTable, id, kEvaluationMethod);
    result->Gravar(id);
    resultQuantitative->Gravar(id);
    return id;
}

void DQ_Element::Load(qint64 dqelement_id)
{
    platform::Cursor row = qualityRows::connection(globals, kDQElementSource)
                               .query(QStringLiteral("SELECT * FROM DQ_ELEMENT WHERE ID = ?"), {dqelement_id});
    if (row.next()) {
        id = dqelement_id;
        dateTime = readers::storedDate(row.value(QStringLiteral("DATETIME2")));
        evaluationMethodDescription->setTXT(readers::storedText(row.value(kEvaluationMethod)));
        measureDescription->setTXT(readers::storedText(row.value(kMeasureDescription)));
        nameOfMeasure->setTXT(readers::storedText(row.value(kNameOfMeasure)));
        // A kind missing from the list keeps its number, so that saving the metaset again keeps it;
        // validation reports it and the export leaves its report empty.
        const QVariant kind = row.value(QStringLiteral("SUBCLASS_ID"));
        // A fresh object is needed because the old pointer may be a value shared with the code
        // list, and the number written below would then change that list for every element using
        // it.
        tipusReport = std::make_shared<isoCodeListElement>();
        if (!kind.isNull()) {
            const qint64 kindId = readers::storedId(kind);
            if (CodeElementPtr known = globals->tipusReportCode->getbyId(kindId))
                tipusReport = known;
            else
                tipusReport->id = qint16(kindId);
        }
    }
    measureDescription->LoadTXTIdiomes(kDQElementTable, id, kMeasureDescription);
    nameOfMeasure->LoadTXTIdiomes(kDQElementTable, id, kNameOfMeasure);
    evaluationMethodDescription->LoadTXTIdiomes(kDQElementTable, id, kEvaluationMethod);
    result->Load(dqelement_id);
    resultQuantitative->Load(dqelement_id);
}

void DQ_Element::Borrar()
{
    result->Borrar(id);
    // This takes no identifier: it deletes by the id that the quantitative result received in its
    // own Load or Gravar.
    resultQuantitative->Borrar();
    qualityRows::connection(globals, kDQElementSource).execute(QStringLiteral("DELETE FROM DQ_ELEMENT WHERE ID = ?"), {id});
    measureDescription->Borrar(kDQElementTable, id, kMeasureDescription);
    nameOfMeasure->Borrar(kDQElementTable, id, kNameOfMeasure);
    evaluationMethodDescription->Borrar(kDQElementTable, id, kEvaluationMethod);
}

bool DQ_Element::Validar(bool isMsgBox, const QString &const_del_camp) const
{
    if (!inUse())
        return true;
    bool valid = true;
    if (!hasKnownKind()) {
        globals->Errors->generarErrorValidacio(QStringLiteral("DATAQUALITY_3"), const_del_camp, isMsgBox);
        valid = false;
    }
    if (!result->inUse() && !resultQuantitative->inUse()) {
        globals->Errors->generarErrorValidacio(QStringLiteral("DATAQUALITY_5"), const_del_camp, isMsgBox);
        valid = false;
    }
    // Both calls are made before their answers are combined, because && on the calls themselves
    // would skip the second after a failure and lose its messages.
    const bool resultsValid = result->Validar(isMsgBox, const_del_camp);
    const bool quantitativeValid = resultQuantitative->Validar(isMsgBox, const_del_camp);
    return valid && resultsValid && quantitativeValid;
}

// Counting and writing both start from this one list, so they cannot disagree about which results
// are exported. Order matters: fillXMLElement picks results by their position here.
QList<std::function<void(const xml::Element &)>> DQ_Element::resultWriters() const
{
    QList<std::function<void(const xml::Element &)>> writers;
    // Item counts from 1, so the loop runs to Count inclusive.
    for (int i = 1; i <= result->Count(); ++i) {
        const ConformanceResultPtr conformance = result->Item(i)->confResult;
        // The writer captures the shared pointer by value, which keeps the result alive for as
        // long as the writer exists.
        if (conformance->writesXML())
            writers.append([conformance](const xml::Element &slot) {
                conformance->fillXMLElement(slot, QStringLiteral("DQ_ConformanceResult"));
            });
    }
    if (resultQuantitative->inUse())
        writers.append([quantitative = resultQuantitative](const xml::Element &slot) {
            quantitative->fillXMLElement(slot, QStringLiteral("DQ_QuantitativeResult"));
        });
    return writers;
}

int DQ_Element::reportCount() const
{
    if (!inUse())
        return 0;
    // Adding one less than the pair size rounds up: 3 writers give (3 + 1) / 2 = 2 copies and 4
    // give 5 / 2 = 2. No writers give 0, which is raised to 1 so that an element in use still gets
    // its report.
    return std::max(1, int((resultWriters().size() + ResultsPerReport - 1) / ResultsPerReport));
}

void DQ_Element::fillXMLElement(const platform::XmlElement &pare, const QString &tagName, int part) const
{
    // The name becomes a tag in the document, so one that is not a valid XML name is turned away
    // before anything is created.
    if (!inUse() || !isElementName(tagName))
        return;
    xml::Element element = xml::newElement(pare, tagName);
    xml::addAttribute(element, QStringLiteral("id"), globals->getXMLId());
    // Each part repeats the measure, the method and the date, so every copy stands as a complete
    // report.
    xml::addCharacterString(element, QStringLiteral("nameOfMeasure"), nameOfMeasure->getTXTforXML());
    xml::addCharacterString(element, QStringLiteral("measureDescription"), measureDescription->getTXTforXML());
    xml::addCharacterString(
        element, QStringLiteral("evaluationMethodDescription"), evaluationMethodDescription->getTXTforXML());
    xml::addDateTime(element, QStringLiteral("dateTime"), dateTime);

    // An element holds one or two results, each in a result element of its own; a report without
    // any still has its one (empty) result, which the element cannot go without.
    const QList<std::function<void(const xml::Element &)>> writers
        = resultWriters().mid(qsizetype(part) * ResultsPerReport, ResultsPerReport);
    // With three writers, part 0 holds the first two and part 1 takes mid(2, 2), which is the
    // third alone. The list is empty when no result is written, or when part lies past the last
    // slice.
    if (writers.isEmpty())
        xml::addEmptyElement(element, QStringLiteral("result"));
    for (const auto &write : writers)
        write(xml::addEmptyElement(element, QStringLiteral("result")));
    xml::appendElement(pare, element);
}

bool DQ_Element::setnameOfMeasure(const QString &text)
{
    return qualityRows::setMetasetText(*nameOfMeasure, text);
}

bool DQ_Element::setmeasureDescription(const QString &text)
{
    return qualityRows::setMetasetText(*measureDescription, text);
}

bool DQ_Element::setevaluationMethodDescription(const QString &text)
{
    return qualityRows::setMetasetText(*evaluationMethodDescription, text);
}

bool DQ_Element::setdateTime(const QString &text)
{
    return readers::typedDate(text, dateTime);
}

ElementPtr DQ_Element::Clone() const
{
    // The id is left at 0, so the copy is not tied to the stored row and Gravar gives it a new
    // one.
    auto copy = std::make_shared<DQ_Element>();
    copy->globals = globals;
    // A value of the list is shared like every code-list value; a kind missing from it is copied.
    const bool listed = globals && globals->tipusReportCode && tipusReport
        && globals->tipusReportCode->getbyId(tipusReport->id) == tipusReport;
    // The test above compares pointers, not numbers: only the very object held by the list is
    // shared. An object that merely has the same id is cloned, and a null kind stays null.
    copy->tipusReport = listed || !tipusReport ? tipusReport : tipusReport->Clone();
    copy->dateTime = dateTime;
    copy->evaluationMethodDescription = evaluationMethodDescription->Clone();
    copy->measureDescription = measureDescription->Clone();
    copy->nameOfMeasure = nameOfMeasure->Clone();
    copy->result = result->Clone();
    copy->resultQuantitative = resultQuantitative->Clone();
    return copy;
}

} // namespace kelmo
