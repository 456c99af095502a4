/*
 * Keeps a bibliographic citation together with its dates, responsible parties, series,
 * presentation forms and multilingual texts, and moves it between memory, the database and XML.
 * Inicialitzar must run first, because validating, saving and loading all go through the shared
 * globals. Gravar takes an identifier, writes the main row and then the dependent rows that refer
 * to it; Load reads the main row first and uses its identifier to fetch the rest. Borrar removes
 * the dependent rows along with the citation. Clone builds an independent copy of the contents.
 */
#include "CI_Citation.h"

#include "ModelSupport.h"
#include "core/Readers.h"
#include "core/RvSqlBuilder.h"
#include "core/TypedText.h"
#include "core/xml.h"
#include "platform/Database.h"
#include "platform/RuntimeError.h"

namespace kelmo {

using platform::RuntimeError;

namespace {

const QString kTitle = QStringLiteral("TITLE");
const QString kOtherDetails = QStringLiteral("OTHERCITATIONDETAILS");
const QString kAlternateTitle = QStringLiteral("ALTERNATETITLE");
const QString kCollectiveTitle = QStringLiteral("COLLECTIVETITLE");
const QString kOwnerColumn = QStringLiteral("CITATION_ID");

QString table()
{
    return QString::fromLatin1(CI_Citation::Table);
}

} // namespace

void CI_Citation::Inicialitzar(const GlobalsPtr &var_globals)
{
    globals = var_globals;
    var_date->Inicialitzar(globals);
    citedResponsibleParty->Inicialitzar(globals);
    series->Inicialitzar(globals);
    for (const VersioIdiomaticaPtr &text : {title, alternateTitle, otherCitationDetails, collectiveTitle})
        text->Inicialitzar(globals);
    // This list gets a plain pointer and no share in the ownership; the citation's own globals
    // member keeps the object alive.
    presentationForm->Inicialitzar(globals.get());
}

bool CI_Citation::Validar(bool isMsgBox, const QString &const_del_camp) const
{
    bool valid = true;
    if (title->getTXT().isEmpty()) {
        globals->Errors->generarErrorValidacio(QStringLiteral("CITATION_1"), const_del_camp, isMsgBox);
        valid = false;
    }
    // Items count from 1. The role belongs to the citation as a whole, so when it is unset (-1)
    // each party with a nonzero id raises its own message: parties 7, 0 and 9 give two.
    for (int i = 1; i <= citedResponsibleParty->Count(); ++i) {
        if (rolecode->id == -1 && citedResponsibleParty->Item(i)->id != 0) {
            globals->Errors->generarErrorValidacio(QStringLiteral("CITATION_5"), const_del_camp, isMsgBox);
            valid = false;
        }
    }
    // The dates are checked in a statement of their own so that an earlier failure does not skip
    // them; one call reports the problems of title, role and dates together.
    const bool datesValid = var_date->Validar(isMsgBox, const_del_camp);
    return valid && datesValid;
}

qint64 CI_Citation::Gravar()
{
    // A citation without a title is not stored, nor is anything that hangs from it; -1 tells the
    // caller there is no row to refer to.
    if (title->getTXT().isEmpty())
        return -1;
    // The identifier must be settled before any write, since the main row and every dependent row
    // below carry it.
    id = globals->SelectMax(QStringLiteral("ID"), table());
    // The series is saved before the citation row is inserted, because that row holds the series
    // identifier.
    insertRow(series->Gravar());
    title->GravarTXTIdiomes(table(), id, kTitle);
    otherCitationDetails->GravarTXTIdiomes(table(), id, kOtherDetails);
    // Each document of the metaset writes these titles in its own language, so every language
    // is kept, like the title's.
    alternateTitle->GravarTXTIdiomes(table(), id, kAlternateTitle);
    collectiveTitle->GravarTXTIdiomes(table(), id, kCollectiveTitle);
    var_date->Gravar(id);
    // All the parties are linked with the same role, which is why loadRole can read it back from
    // the first party alone.
    citedResponsibleParty->Gravar(kOwnerColumn, id, rolecode->id);
    presentationForm->Gravar(
        QString::fromLatin1(PresentationFormTable), kOwnerColumn, QStringLiteral("PRESENTATIONCD_ID"), id);
    return id;
}

void CI_Citation::insertRow(qint64 seriesId) const
{
    RvSqlBuilder builder;
    builder.SetTable(table());
    builder.AddColumn(QStringLiteral("ID"), id);
    builder.AddColumn(kTitle, title->getTXT());
    builder.AddColumn(QStringLiteral("IDENTIFIER"), identifier);
    builder.AddColumn(QStringLiteral("ISBN"), ISBN);
    builder.AddColumn(QStringLiteral("EDITION"), edition);
    builder.AddColumn(kOtherDetails, otherCitationDetails->getTXT());
    builder.AddColumn(QStringLiteral("ISSN"), ISSN);
    builder.AddColumn(QStringLiteral("EDITIONDATE"), editionDate);
    builder.AddColumn(kCollectiveTitle, collectiveTitle->getTXT());
    builder.AddColumn(kAlternateTitle, alternateTitle->getTXT());
    // With -1 there is no series to point to, so the column is left out of the insert instead of
    // storing -1 as if it were a reference.
    if (seriesId != -1)
        builder.AddColumn(QStringLiteral("SERIES_ID"), seriesId);
    builder.execute(*globals->conn);
}

void CI_Citation::Borrar()
{
    try {
        // Getting the connection is inside the try as well, so a failure there reaches the caller
        // as the same ErrorBorrar error as a failed delete.
        platform::Database &db = model::connectionOf(globals, table());
        // Rows that refer to the citation go first and the citation last, so no link is left
        // pointing at a deleted row. For the parties, just the links in ROLEREL are removed here.
        for (const char *statement : {"DELETE FROM CI_CITATIONMD_PRESENTATIONFORMCODE WHERE CITATION_ID = ?",
                 "DELETE FROM CI_DATE WHERE CITATION_ID = ?", "DELETE FROM ROLEREL WHERE CITATION_ID = ?",
                 "DELETE FROM CI_CITATION WHERE ID = ?"})
            db.execute(QString::fromLatin1(statement), {id});
        // The series goes after the citation row that held its identifier.
        series->Borrar();
        title->Borrar(table(), id, kTitle);
        otherCitationDetails->Borrar(table(), id, kOtherDetails);
        alternateTitle->Borrar(table(), id, kAlternateTitle);
        collectiveTitle->Borrar(table(), id, kCollectiveTitle);
    } catch (const std::exception &) {
        throw RuntimeError(ErrorBorrar, table(), QStringLiteral("Error Borrant CI_Citation"));
    }
}

void CI_Citation::Load(qint64 CITATION_ID)
{
    // Zero stands for no citation: the object stays as it was and no query is run.
    if (CITATION_ID == 0)
        return;
    platform::Cursor row
        = globals->conn->query(QStringLiteral("SELECT * FROM CI_CITATION WHERE ID = ?"), {CITATION_ID});
    if (row.next())
        readRow(row);
    // The row gave one text for each of these; the versions by language are stored apart, found by
    // table, identifier and column name, the same three that Gravar used.
    title->LoadTXTIdiomes(table(), id, kTitle);
    otherCitationDetails->LoadTXTIdiomes(table(), id, kOtherDetails);
    alternateTitle->LoadTXTIdiomes(table(), id, kAlternateTitle);
    collectiveTitle->LoadTXTIdiomes(table(), id, kCollectiveTitle);
    presentationForm->Load(QString::fromLatin1(PresentationFormTable), kOwnerColumn,
        QStringLiteral("PRESENTATIONCD_ID"), id, QStringLiteral("CI_PRESENTATIONFORMCODE"));
    // loadRole asks for the first party, so it may run only when readRow has loaded at least one.
    if (citedResponsibleParty->Count() > 0)
        loadRole(CITATION_ID);
}

void CI_Citation::readRow(const platform::Cursor &row)
{
    // The identifier comes first because the dates and parties further down are loaded by it.
    id = readers::storedId(row, QStringLiteral("ID"));
    title->setTXT(model::textOf(row, kTitle));
    identifier = model::textOf(row, QStringLiteral("IDENTIFIER"));
    edition = model::textOf(row, QStringLiteral("EDITION"));
    editionDate = readers::storedDate(row, QStringLiteral("EDITIONDATE"));
    ISBN = model::textOf(row, QStringLiteral("ISBN"));
    ISSN = model::textOf(row, QStringLiteral("ISSN"));
    otherCitationDetails->setTXT(model::textOf(row, kOtherDetails));
    var_date->Load(id);
    citedResponsibleParty->Load(kOwnerColumn, id);
    // The raw column value is passed on, as insertRow may have left SERIES_ID without a value.
    series->Load(row.value(QStringLiteral("SERIES_ID")));
    // Older databases lack these two columns.
    alternateTitle->setTXT(row.valueIfPresent(kAlternateTitle).toString());
    collectiveTitle->setTXT(row.valueIfPresent(kCollectiveTitle).toString());
}

// Found among the citation's own links: the party's index (the unary + keeps SQLite from it) would
// walk every link of a party that thousands of metasets name.
void CI_Citation::loadRole(qint64 CITATION_ID)
{
    platform::Cursor link = globals->conn->query(
        QStringLiteral("SELECT ROLECODE_ID FROM ROLEREL WHERE CITATION_ID = ? AND +RESPARTY_ID = ? ORDER BY rowid"),
        {CITATION_ID, citedResponsibleParty->Item(1)->id});
    // Without a link the role keeps its present value. If the party is linked more than once, the
    // row order makes the earliest link win.
    if (link.next())
        rolecode = codeElementOrUnset(*globals->rolecode, link.value(0));
}

void CI_Citation::fillXMLElement(
    const platform::XmlElement &pare, const QString &tagName, const QString &fileidentifierPerAlternateTitle) const
{
    Q_UNUSED(fileidentifierPerAlternateTitle);
    if (!inUse())
        return;
    // The children follow the element sequence of the ISO 19139 schema, so moving a call changes
    // the order in the output and can make the document invalid.
    platform::XmlElement property = xml::newElement(pare, tagName);
    platform::XmlElement citation = xml::newElement(property, QStringLiteral("CI_Citation"));
    xml::addCharacterString(citation, QStringLiteral("title"), title->getTXTforXML());
    xml::addCharacterString(citation, QStringLiteral("alternateTitle"), alternateTitle->getTXTforXML());
    var_date->fillXMLElement(citation, QStringLiteral("date"));
    xml::addCharacterString(citation, QStringLiteral("edition"), edition);
    if (editionDate.isValid())
        xml::addDate(citation, QStringLiteral("editionDate"), editionDate);
    // The identifier needs two wrapping elements, built here by hand; the test keeps an empty pair
    // out of the document.
    if (!identifier.isEmpty()) {
        platform::XmlElement identifierProperty = xml::newElement(citation, QStringLiteral("identifier"));
        platform::XmlElement mdIdentifier = xml::newElement(identifierProperty, QStringLiteral("MD_Identifier"));
        xml::addCharacterString(mdIdentifier, QStringLiteral("code"), identifier);
        xml::appendElement(identifierProperty, mdIdentifier);
        xml::appendElement(citation, identifierProperty);
    }
    citedResponsibleParty->fillXMLElement(citation, QStringLiteral("citedResponsibleParty"));
    presentationForm->fillXMLElement(
        citation, QStringLiteral("presentationForm"), QStringLiteral("CI_PresentationFormCode"));
    series->fillXMLElement(citation, QStringLiteral("series"));
    xml::addCharacterString(citation, QStringLiteral("otherCitationDetails"), otherCitationDetails->getTXTforXML());
    xml::addCharacterString(citation, QStringLiteral("collectiveTitle"), collectiveTitle->getTXTforXML());
    xml::addCharacterString(citation, QStringLiteral("ISBN"), ISBN);
    xml::addCharacterString(citation, QStringLiteral("ISSN"), ISSN);
    xml::appendElement(property, citation);
    xml::appendElement(pare, property);
}

bool CI_Citation::inUse() const
{
    if (!title->getTXT().isEmpty() || var_date->Count() > 0)
        return true;
    // This is wider than the condition in Gravar: a citation with just an ISBN is in use and
    // appears in the XML, yet it is not stored until it has a title.
    return !edition.isEmpty() || editionDate.isValid() || !identifier.isEmpty() || citedResponsibleParty->Count() > 0
        || series->inUse() || !otherCitationDetails->getTXT().isEmpty() || !ISBN.isEmpty() || !ISSN.isEmpty();
}

QString CI_Citation::getDescription() const
{
    // The leading space is always there: "Atlas" gives " Atlas", and an empty title gives a single
    // space.
    return QLatin1Char(' ') + title->getTXT();
}

CitationPtr CI_Citation::Clone() const
{
    // The identifier is not carried over, so the copy does not stand for the stored row; Gravar
    // gives it one of its own.
    auto copy = std::make_shared<CI_Citation>();
    copy->globals = globals;
    copy->title = title->Clone();
    copy->alternateTitle = alternateTitle->Clone();
    copy->otherCitationDetails = otherCitationDetails->Clone();
    copy->collectiveTitle = collectiveTitle->Clone();
    copy->series = series->Clone();
    copy->var_date = var_date->Clone();
    copy->edition = edition;
    copy->editionDate = editionDate;
    copy->identifier = identifier;
    copy->ISBN = ISBN;
    copy->ISSN = ISSN;
    copy->citedResponsibleParty = citedResponsibleParty->Clone();
    // Unlike the other parts, this list is not replaced by a clone but filled in the copy's own
    // list, which therefore needs the globals first.
    copy->presentationForm->Inicialitzar(globals.get());
    for (const CodeElementPtr &form : presentationForm->items())
        copy->presentationForm->Add(model::copyOfCode(form, globals ? globals->presentationFormCode : nullptr));
    // Without globals there is no code list to hand over, so null is passed instead of reading
    // through an empty pointer.
    copy->rolecode = model::copyOfCode(rolecode, globals ? globals->rolecode : nullptr);
    return copy;
}

// Accepts no text: the argument is ignored, the title stays unchanged and the result is false. The
// text is set on the title object itself, as readRow does.
bool CI_Citation::settitle(const QString &)
{
    return false;
}

bool CI_Citation::setotherCitationDetails(const QString &)
{
    return false;
}

bool CI_Citation::setedition(const QString &str)
{
    // A text that typedText refuses leaves the previous edition untouched, and false tells the
    // caller so. The ISBN, ISSN and identifier setters keep the same rule.
    const std::optional<QString> text = typedText(str);
    if (!text)
        return false;
    edition = *text;
    return true;
}

bool CI_Citation::seteditionDate(const QString &str)
{
    // The member itself is handed to typedDate, whose result is returned as it is.
    return readers::typedDate(str, editionDate);
}

bool CI_Citation::setISBN(const QString &str)
{
    const std::optional<QString> text = typedText(str);
    if (!text)
        return false;
    ISBN = *text;
    return true;
}

bool CI_Citation::setISSN(const QString &str)
{
    const std::optional<QString> text = typedText(str);
    if (!text)
        return false;
    ISSN = *text;
    return true;
}

bool CI_Citation::setidentifier(const QString &str)
{
    const std::optional<QString> text = typedText(str);
    if (!text)
        return false;
    identifier = *text;
    return true;
}

} // namespace kelmo
