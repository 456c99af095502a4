/*
 * Tests complete FGDC imports: a file goes through ImportarXML, the stored record is loaded back
 * from the database, and its fields are compared as text before its export is validated against
 * the schema. The fixture class does that round trip and can derive a changed file from
 * complete.xml, so a case needs only a pattern and a replacement. Small functions turn parts of a
 * record into text for tables of expected values. For refusals, an answer is queued before the
 * import and the returned reasons are compared. Where storing does not matter, a parsed document
 * is mapped directly with ImportarDocumentFGDC.
 */
#include "FgdcFixture.h"
#include "core/LanguageTexts.h"
#include "core/MessageTexts.h"
#include "core/isoString.h"
#include "exchange/Funcions_Importacio_MetadadesXML_FGDC.h"
#include "exchange/Funcions_Importacio_MetadadesXML_shared.h"
#include "exchange/RecordParties.h"
#include "model/citation/CI_Address.h"
#include "model/citation/CI_Citation.h"
#include "model/citation/CI_Contact.h"
#include "model/citation/CI_OnlineResourceCollection.h"
#include "model/citation/MD_Keywords.h"
#include "model/citation/isoKeyword.h"
#include "model/citation/isoKeywordCollection.h"
#include "model/identification/EX_GeographicBoundingBox.h"
#include "model/identification/EX_GeographicBoundingBoxC.h"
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
#include "model/identification/MD_Medium.h"
#include "model/identification/MD_SecurityConstraints.h"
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
#include "model/record/iso19115.h"
#include "support/SchemaValidator.h"
#include "support/StatementTrace.h"

#include <QMdiArea>
#include <QRegularExpression>
#include <functional>
#include <tuple>

namespace kelmo::test {
namespace {

namespace Fgdc = Funcions_Importacio_MetadadesXML_FGDC;
using platform::MessageAnswer;

// Records shaped like those that libraries and surveys publish, imported through the driver and read
// back from the database.
class FgdcRecordsTest : public FgdcLoadedTest {
protected:
    // The metaset stored from the fixture, or null (after a failure) when it was not stored.
    md_metadata *imported(const QString &name) { return importedFile(kFixtures + name); }

    // Imports a file and loads what was stored. Callers must check for null: a failure is recorded
    // here without ending the test, because the stopping assertions of GoogleTest only work in
    // functions that return nothing.
    md_metadata *importedFile(const QString &file)
    {
        // The identifier is asked for before the import and used after it. This works because it
        // is the number the new metaset then gets, so nothing else may store a metaset in between.
        const qint64 fid = m_globals->SelectMax(QStringLiteral("fileidentifier"), QStringLiteral("MD_METADATA"), true);
        const QString result = Fgdc::ImportarXML(m_globals, file, &m_area, nullptr);
        // An empty result means that the file was stored; otherwise the result is the text of the
        // refusal.
        EXPECT_EQ(result, QString()) << file.toStdString();
        if (!result.isEmpty())
            return nullptr;
        // The context is kept in a member so that the returned pointer stays good after the
        // function ends. The next import in the same test replaces it, so values needed later must
        // be copied out before then.
        m_stored = std::make_unique<EditContext>(m_globals);
        return &m_stored->Load(fid, 0, true);
    }

    // The complete record with the first match of the pattern replaced, written as a file of the test.
    QString variant(const char *name, const char *pattern, const char *replacement)
    {
        QFile file(kFixtures + QStringLiteral("complete.xml"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QString content = QString::fromUtf8(file.readAll());
        // Only the first match is replaced. A dot does not match a line break here, so patterns
        // such as <metc>.*?</metc> need the whole element on one line of complete.xml.
        const QRegularExpressionMatch match = QRegularExpression(QString::fromUtf8(pattern)).match(content);
        EXPECT_TRUE(match.hasMatch()) << name;
        // In a replacement, \0 stands for the text that was matched. Writing it first adds
        // something after the original, and writing it last puts something before it, so a second
        // distribution section can be added without repeating the first.
        content.replace(match.capturedStart(), match.capturedLength(),
            QString::fromUtf8(replacement).replace(QStringLiteral("\\0"), match.captured(0)));
        // The case's name becomes the file name, so it has to be usable as one. Two cases of the
        // same name in one test would write the same file.
        const QString written = path(QString::fromUtf8(name) + QStringLiteral(".xml"));
        QFile out(written);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The file is closed when the function ends, which writes out what is still buffered
        // before the caller reads it by name.
        out.write(content.toUtf8());
        return written;
    }

    QString thesaurusOf(const isoKeyword &keyword) const
    {
        return m_globals->conn
            ->scalar(QStringLiteral("SELECT TITLE FROM CI_CITATION WHERE ID = ?"), {keyword.CITATION_ID})
            .toString();
    }

    // Each keyword with the title of its thesaurus, in order.
    QString keywords(const isoKeywordCollection &list) const
    {
        QStringList read;
        for (const KeywordPtr &keyword : list.items())
            read << keyword->keyword + QLatin1Char('@') + thesaurusOf(*keyword);
        return read.join(QLatin1Char('|'));
    }

    // The export of the stored metaset: schema problems, and whether a date 1900-01-01 is in it.
    QByteArray expectExportValid(md_metadata &record, const char *name)
    {
        QString reason;
        const SchemaValidator *schemas = SchemaValidator::instance(&reason);
        EXPECT_NE(schemas, nullptr) << reason.toStdString();
        // Without schemas nothing can be checked; the empty result then also fails callers that
        // look for a text in the export.
        if (!schemas)
            return {};
        // The export is made in ISO-8859-1, so the schema check also covers a document that is not
        // in UTF-8.
        const QByteArray document
            = record.getXMLDocument({}, QString::number(record.fileIdentifier), QStringLiteral("ISO-8859-1")).toBytes();
        const QStringList problems = schemas->validate(document);
        EXPECT_TRUE(problems.isEmpty()) << name << ": " << problems.join(QLatin1Char('\n')).toStdString();
        // The date 1900-01-01 is how an unknown date is stored. In an export it would pass for a
        // real one, so it must not appear there.
        EXPECT_FALSE(document.contains("1900-01-01")) << name;
        return document;
    }

    QMdiArea m_area;
    std::unique_ptr<EditContext> m_stored;
};

using Read = std::function<QString(const md_metadata &)>;

// One row of a comparison: a label for the failure message, a function that reads a value as text,
// and the text expected. Passing the function and not the value lets compare call it where an
// exception can be caught.
struct Field {
    const char *what;
    Read read;
    QString expected;
};

// Reads the first identification, counting from 1. The helpers that build on it take for granted
// that the record has one, as an imported record does here.
const MD_Identification &ident(const md_metadata &r)
{
    return *r.identificationInfo->Item(1);
}

const MD_DataIdentification &data(const md_metadata &r)
{
    return *ident(r).dataid;
}

const LI_Lineage &lineage(const md_metadata &r)
{
    return *r.dataQualityInfo->Item(1)->lineage;
}

// An invalid date reads as "none". That keeps a date that is missing apart from 1900-01-01, which
// is a valid date to Qt and reads as itself.
QString date(const QDate &value)
{
    return value.isValid() ? value.toString(Qt::ISODate) : QStringLiteral("none");
}

QString strings(const isoStringCollection &list)
{
    QStringList texts;
    for (const StringPtr &s : list.items())
        texts << s->str;
    return texts.join(QLatin1Char('|'));
}

// Lists the names of the codes in their order. An empty list gives an empty text, which is how a
// table row states that no code was set.
QString codes(const isoCodeList &list)
{
    QStringList names;
    for (const CodeElementPtr &element : list.items())
        names << element->name;
    return names.join(QLatin1Char('|'));
}

// Person, organisation and e-mail addresses, parted by bars. The addresses are in because two
// parties with the same names can be different entries of the directory.
QString party(const CI_ResponsibleParty &p)
{
    return p.individualName + QLatin1Char('|') + p.organisationName + QLatin1Char('|')
        + strings(*p.contactInfo->address->electronicMailAddress);
}

// A cast to a reference throws when the constraints are of another kind. Within compare that
// becomes a failure of the one field that asked.
const MD_LegalConstraints &legal(const md_metadata &r)
{
    return dynamic_cast<const MD_LegalConstraints &>(*ident(r).resourceConstraints->Item(1)->subClasse());
}

// Gathers the links of each distributor through its transfer options into one line, in stored
// order. A record without distributors gives an empty text, which the raster test relies on.
QString onlineLinks(const md_metadata &r)
{
    QStringList links;
    for (const DistributorPtr &distributor : r.distributionInfo->distributor->items()) {
        for (const auto &options : distributor->distributorTransferOptions->items()) {
            for (const auto &resource : options->onLine->items())
                links << resource->LINKAGE;
        }
    }
    return links.join(QLatin1Char('|'));
}

// One entry for each step, so a step without a date keeps its place: a year, a word and a day read
// as 2011-01-01|none|2011-06-15.
QString stepDates(const md_metadata &r)
{
    QStringList dates;
    for (const ProcessStepPtr &step : lineage(r).processStep->items())
        dates << date(step->dateTime);
    return dates.join(QLatin1Char('|'));
}

// For records whose box is complete only: each bound is an optional that is read without asking
// whether it is there.
QString box(const md_metadata &r)
{
    const EX_GeographicBoundingBox &b = *data(r).geographicBox->Item(1);
    return QStringLiteral("W %1 E %2 S %3 N %4")
        .arg(*b.westBoundLongitude)
        .arg(*b.eastBoundLongitude)
        .arg(*b.southBoundLatitude)
        .arg(*b.northBoundLatitude);
}

// The number of dimensions, the cell geometry, then each axis with its size, as in 2|area|row
// 396|column 852. The cast to a pointer gives null for a vector record, which reads as "no grid"
// and not as an error.
QString grid(const md_metadata &r)
{
    const auto *grid
        = dynamic_cast<const MD_GridSpatialRepresentation *>(r.spatialRepresentationInfo->Item(1)->subClasse.get());
    if (!grid)
        return QStringLiteral("no grid");
    QStringList text {QString::number(grid->numberOfDimensions), grid->cellGeometry->name};
    for (const auto &dimension : grid->axisDimensionProperties->items())
        text << dimension->dimensionName->name + QLatin1Char(' ') + QString::number(dimension->dimensionSize);
    return text.join(QLatin1Char('|'));
}

void compare(const md_metadata &record, const QList<Field> &fields, const char *fixture)
{
    for (const Field &field : fields) {
        // Caught for each field, so that a field that cannot be read, such as constraints of the
        // wrong kind, is reported by its label and the rows after it are still compared.
        try {
            EXPECT_EQ(field.read(record), field.expected) << fixture << ": " << field.what;
        } catch (const std::exception &e) {
            ADD_FAILURE() << fixture << ": " << field.what << ": " << e.what();
        }
    }
}

// A vector record with several thesauri, links, contacts and sources, where each value has a near
// neighbour it could be mixed up with. The rows check that each one lands in its own place.
TEST_F(FgdcRecordsTest, ALibraryVectorRecordArrivesWholeAndTrue)
{
    md_metadata *record = imported(QStringLiteral("library-roads.xml"));
    ASSERT_NE(record, nullptr);
    const QString lcsh = QStringLiteral("Library of Congress Subject Headings");
    const QString gnis = QStringLiteral("Geographic Names Information System");
    // The titles are put in by number, so in the theme row %1 is the Library of Congress list and
    // in the place row it is the names list. That the same Library of Congress title appears in
    // both rows shows that a thesaurus is not tied to one type of keyword.
    const QList<Field> fields = {
        {"title", [](auto &r) { return ident(r).citation->title->getTXT(); },
            QStringLiteral("Roads of Lakeland County, Minnesota, 2011")},
        {"a year alone is its first day", [](auto &r) { return date(ident(r).citation->var_date->Item(1)->var_date); },
            QStringLiteral("2011-01-01")},
        {"every originator, in order",
            [](auto &r) {
                // An originator's name is read from individualName even when it is an
                // organisation; the import does not split them by kind.
                QStringList names;
                for (const auto &p : ident(r).citation->citedResponsibleParty->items())
                    names << p->individualName;
                return names.join(QLatin1Char('|'));
            },
            QStringLiteral("Lakeland County Highway Department|Northfield University Library|Lee, Ana")},
        {"the place of publication",
            [](auto &r) { return ident(r).citation->citedResponsibleParty->Item(1)->contactInfo->address->CITY; },
            QStringLiteral("Northfield, Minnesota")},
        {"theme keywords, each under its own thesaurus",
            [this](auto &r) { return keywords(*ident(r).descriptiveKeywords->keyword_theme); },
            QStringLiteral("Transport@%2|Límits@%2|Roads@%1|Transportation@%1")
                .arg(lcsh, QStringLiteral("Categories temàtiques ISO 19115"))},
        {"place keywords, each under its own thesaurus",
            [this](auto &r) { return keywords(*ident(r).descriptiveKeywords->keyword_place); },
            QStringLiteral("Lakeland County@%1|Minnesota@%1|Lakeland County (Minn.)@%2").arg(gnis, lcsh)},
        {"temporal keywords", [this](auto &r) { return keywords(*ident(r).descriptiveKeywords->keyword_temporal); },
            QStringLiteral("2011@None")},
        {"topic categories of the plural thesaurus", [](auto &r) { return codes(*data(r).topicCategory); },
            QStringLiteral("transportation|boundaries")},
        {"a free access text: other restrictions", [](auto &r) { return codes(*legal(r).accessConstraints); },
            QStringLiteral("otherRestrictions")},
        {"the access text kept, with the liability", [](auto &r) { return legal(r).otherConstraints->getTXT(); },
            QStringLiteral("None. The data are open to the public.\r\n\r\nDistribution Liability: The library makes no "
                           "warranty as to the accuracy of the data.")},
        {"the licence as use limitation",
            [](auto &r) { return ident(r).resourceConstraints->Item(1)->useLimitation->getTXT(); },
            QStringLiteral("Licensed under Creative Commons Attribution 4.0 International. Please cite the library.")},
        {"no use code for the licence", [](auto &r) { return codes(*legal(r).useConstraints); }, QString()},
        {"point of contact with its own e-mail", [](auto &r) { return party(*ident(r).pointOfContact->Item(1)); },
            QStringLiteral("Maps and Geospatial Services|Northfield University Library|maps@northfield.example.edu")},
        {"metadata contact, same names, its own e-mail", [](auto &r) { return party(*r.contact); },
            QStringLiteral(
                "Maps and Geospatial Services|Northfield University Library|metadata@northfield.example.edu")},
        {"two directory entries for the two e-mails",
            [](auto &r) { return QString::number(r.contact->id != ident(r).pointOfContact->Item(1)->id); },
            QStringLiteral("1")},
        {"the distributor is the point of contact's entry",
            [](auto &r) {
                // Comparing the ids shows that both roles share one directory entry, not just
                // equal texts. The truth value is written as 1 or 0 to fit a table of texts.
                return QString::number(r.distributionInfo->distributor->Item(1)->distributorContact->id
                    == ident(r).pointOfContact->Item(1)->id);
            },
            QStringLiteral("1")},
        {"the citation's links and the network resource", [](auto &r) { return onlineLinks(r); },
            QStringLiteral("https://maps.northfield.example.edu/roads2011|https://hdl.example.org/1234/5678|"
                           "https://maps.northfield.example.edu/roads2011.zip")},
        {"the first source", [](auto &r) { return lineage(r).source->sourceCitation->title->getTXT(); },
            QStringLiteral("Lakeland County highway map")},
        {"an unpublished source's date is the unknown date",
            [](auto &r) { return date(lineage(r).source->sourceCitation->var_date->Item(1)->var_date); },
            QStringLiteral("1900-01-01")},
        {"the second source, in the lineage statement", [](auto &r) { return lineage(r).statement->getTXT(); },
            QStringLiteral("Source 2: Minnesota county boundaries (Boundaries)\r\nOriginator: Minnesota Department of "
                           "Transportation\r\nPublication date: 2009\r\nScale denominator: 100000\r\nType of source "
                           "media: online\r\nSource contribution: County boundary\r\nSource time period of content: "
                           "Unknown (publication date)")},
        {"step dates: a year, a word, a day", [](auto &r) { return stepDates(r); },
            QStringLiteral("2011-01-01|none|2011-06-15")},
        {"vector", [](auto &r) { return codes(*data(r).spatialRepresentationType); }, QStringLiteral("vector")},
        {"date stamp", [](auto &r) { return date(r.dateStamp); }, QStringLiteral("2012-03-05")},
    };
    // The fields are compared before the export is made, so a failure there points at the import
    // and not at the writing of the document.
    compare(*record, fields, "library-roads.xml");
    // The unpublished source's date is written as unknown.
    EXPECT_TRUE(expectExportValid(*record, "library-roads.xml").contains("gco:nilReason=\"unknown\""));
}

// A raster survey in the middle of the 180th meridian. West is 178.2 and east is -178.9, so west
// is the greater number, and the box must arrive like that, neither swapped nor widened. It also
// covers forty sources, where the model has room for one.
TEST_F(FgdcRecordsTest, ASurveyRasterAcrossThe180DegreeMeridianArrivesWholeAndTrue)
{
    md_metadata *record = imported(QStringLiteral("survey-raster.xml"));
    ASSERT_NE(record, nullptr);
    const QList<Field> fields = {
        {"the box as given, across 180 degrees", [](auto &r) { return box(r); },
            QStringLiteral("W 178.2 E -178.9 S -19.2 N -15.9")},
        {"a grid of rows and columns of area cells", [](auto &r) { return grid(r); },
            QStringLiteral("2|area|row 396|column 852")},
        {"grid representation type", [](auto &r) { return codes(*data(r).spatialRepresentationType); },
            QStringLiteral("grid")},
        {"without a distribution contact the link stays with the citation",
            [](auto &r) { return ident(r).citation->otherCitationDetails->getTXT(); },
            QStringLiteral("Online link: https://data.ngso.example.gov/koro-sea")},
        {"and makes no distributor", [](auto &r) { return onlineLinks(r); }, QString()},
        {"topic categories of a thesaurus named in lower case", [](auto &r) { return codes(*data(r).topicCategory); },
            QStringLiteral("oceans|elevation")},
        {"the first of 40 sources", [](auto &r) { return lineage(r).source->sourceCitation->title->getTXT(); },
            QStringLiteral("Sounding survey 1")},
        {"the 39 others in the statement, in order",
            [](auto &r) {
                // The statement holds one paragraph for each further source, parted by blank
                // lines, and the first line of a paragraph names the source. Forty sources less
                // the one in the model leave 39, from Source 2 to Source 40, so the numbers
                // continue those of the file.
                QStringList titles;
                for (const QString &paragraph : lineage(r).statement->getTXT().split(QStringLiteral("\r\n\r\n")))
                    titles << paragraph.section(QStringLiteral("\r\n"), 0, 0);
                return QString::number(titles.size()) + QLatin1Char(' ') + titles.first() + QLatin1Char(' ')
                    + titles.last();
            },
            QStringLiteral("39 Source 2: Sounding survey 2 (Survey 2) Source 40: Sounding survey 40 (Survey 40)")},
        {"a year-only citation date", [](auto &r) { return date(ident(r).citation->var_date->Item(1)->var_date); },
            QStringLiteral("2015-01-01")},
        {"a year-only date stamp", [](auto &r) { return date(r.dateStamp); }, QStringLiteral("2016-01-01")},
        {"the text None kept as other constraints", [](auto &r) { return legal(r).otherConstraints->getTXT(); },
            QStringLiteral("None")},
        {"an organisation-only contact, once in the directory",
            [](auto &r) {
                // The 1 at the start of the expected text is the result of the comparison: the
                // metadata contact and the point of contact are the same entry, although they have
                // only an organisation to be known by.
                return QString::number(r.contact->id == ident(r).pointOfContact->Item(1)->id)
                    + r.contact->organisationName;
            },
            QStringLiteral("1National Geodetic Survey Office")},
    };
    compare(*record, fields, "survey-raster.xml");
    expectExportValid(*record, "survey-raster.xml");
}

TEST_F(FgdcRecordsTest, ARecordWithoutSpatialOrganisationIsRefusedForThatAlone)
{
    const qint64 before = count(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA"));
    // The refusal asks a question while the import runs, so the answer has to be waiting before
    // the call.
    m_dialogs->enqueue(MessageAnswer::No);
    // The result is compared as a whole below: the head MB059, a blank line, then each reason on a
    // line that starts with a tab. A second reason would make it longer and fail.
    const QString result
        = Fgdc::ImportarXML(m_globals, kFixtures + QStringLiteral("no-spdoinfo.xml"), &m_area, nullptr);
    // The missing kind is a rule's text, and the note about the aggregate data set is not a reason.
    EXPECT_EQ(
        result, QStringLiteral("MB059\r\n\r\n\t") + textosIdioma().Item(QStringLiteral("SPATIALREPRESENTATION_6")));
    // A refused file leaves the number of metasets as it was.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA")), before);
}

// Each name with its place, so a missing place still shows: "Air Photo Unit@" has a name and
// nothing after the sign.
QString originators(const CI_Citation &citation)
{
    QStringList names;
    for (const auto &p : citation.citedResponsibleParty->items())
        names << p->individualName + QLatin1Char('@') + p->contactInfo->address->CITY;
    return names.join(QLatin1Char('|'));
}

// The first format of the first distributor, which is enough for a fixture with a single one.
const MD_Format &format(const md_metadata &r)
{
    return *r.distributionInfo->distributor->Item(1)->distributorFormat->Item(1);
}

// Each source is read from its own element: the first gets its own originator and lacks the
// edition, place and contribution the second gives; the others keep theirs in the statement.
TEST_F(FgdcRecordsTest, EachLineageSourceArrivesFromItsOwnElement)
{
    md_metadata *record = imported(QStringLiteral("three-sources.xml"));
    ASSERT_NE(record, nullptr);
    // The return type is written out to keep this a reference; without it the lambda would return
    // a copy of the source.
    const auto source = [](const md_metadata &r) -> const LI_Source & { return *lineage(r).source; };
    // The second source has an edition, a place and a contribution that the first lacks, so a path
    // that reached beyond its own element would fill the first with them. The empty edition and
    // the empty place after "Air Photo Unit@" are what rule that out.
    const QList<Field> fields = {
        {"first: title", [&](auto &r) { return source(r).sourceCitation->title->getTXT(); },
            QStringLiteral("Aerial photographs 2003")},
        {"first: its own originator only, no place", [&](auto &r) { return originators(*source(r).sourceCitation); },
            QStringLiteral("Air Photo Unit@")},
        {"first: no edition of the second", [&](auto &r) { return source(r).sourceCitation->edition; }, QString()},
        {"first: date", [&](auto &r) { return date(source(r).sourceCitation->var_date->Item(1)->var_date); },
            QStringLiteral("2003-09-10")},
        {"first: scale", [&](auto &r) { return QString::number(source(r).scaleDenominator.value_or(-1)); },
            QStringLiteral("24000")},
        {"first: alternate title", [&](auto &r) { return source(r).sourceCitation->alternateTitle->getTXT(); },
            QStringLiteral("Photos")},
        {"first: type and time, no contribution of the second",
            [&](auto &r) { return source(r).description->getTXT(); },
            QStringLiteral("Type of source media: film\r\n\r\nSource time period of content: 20030910 (ground "
                           "condition)")},
        {"second and third, each from its own element", [](auto &r) { return lineage(r).statement->getTXT(); },
            QStringLiteral("Source 2: Stream gauges (Gauges)\r\nOriginator: State Survey; County Engineer\r\n"
                           "Publication place: Salem, Oregon\r\nPublication date: 1998\r\nScale denominator: "
                           "100000\r\nType of source media: paper\r\nSource contribution: Gauge positions\r\nSource "
                           "time period of content: 1998 (publication date)\r\n\r\nSource 3: Field notes "
                           "(Notes)\r\nOriginator: Valley Council\r\nPublication date: Unknown\r\nScale "
                           "denominator: 5000\r\nType of source media: online\r\nSource contribution: Checks")},
        {"the cross reference's own originator", [](auto &r) { return originators(*data(r).aggregateDataSetName); },
            QStringLiteral("Valley Council@")},
        {"the citation's two originators",
            [](auto &r) { return QString::number(ident(r).citation->citedResponsibleParty->Count()); },
            QStringLiteral("2")},
    };
    compare(*record, fields, "three-sources.xml");
    expectExportValid(*record, "three-sources.xml");
}

// Scales as records write them: each arrives as its denominator, in the first source and in the
// paragraphs of the others alike, or stays in the source's text as written.
TEST_F(FgdcRecordsTest, SourceScalesArriveAsTheirDenominatorOrAsWritten)
{
    // A comma, a blank or a dot counts as a separator of thousands, so "1:24.000" is 24000 and not
    // 24. In "1:50,00" only two digits follow the comma, which is no grouping, and a denominator
    // of 0 is no scale. Those two and "Unknown" give no number and stay as text.
    const struct {
        const char *written;
        std::optional<qint32> denominator;
    } cases[] = {
        {"1:50,000", 50000},
        {"1:1000000", 1000000},
        {"1 : 24 000", 24000},
        {"1:24.000", 24000},
        {"50000", 50000},
        {"Unknown", std::nullopt},
        {"1:50,00", std::nullopt},
        {"1:0", std::nullopt},
    };
    QFile file(kFixtures + QStringLiteral("three-sources.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray original = file.readAll();
    for (const auto &c : cases) {
        // Each case starts from the file as it was read, since the replacements below would not
        // find the original scales in a content already changed.
        QByteArray content = original;
        // The first source has the scale 24000 and the second 100000. Both get the same new text
        // because they are stored in different ways: one in fields of its own, the other as lines
        // of the statement.
        content.replace("<srcscale>24000</srcscale>", "<srcscale>" + QByteArray(c.written) + "</srcscale>");
        content.replace("<srcscale>100000</srcscale>", "<srcscale>" + QByteArray(c.written) + "</srcscale>");
        EditContext mapped(m_globals);
        md_metadata &record = mapped.NouDataset();
        const platform::XmlDocument document = platform::XmlDocument::parse(content);
        // An empty result means that the document was mapped. Nothing is written to the database
        // here, so the cases do not affect each other.
        ASSERT_EQ(Fgdc::ImportarDocumentFGDC(record, documentNode(document)), QString()) << c.written;
        const LI_Source &first = *lineage(record).source;
        const QString statement = lineage(record).statement->getTXT();
        // Compares optionals, so a case without a denominator asks for no value at all, not for
        // zero.
        EXPECT_EQ(first.scaleDenominator, c.denominator) << c.written;
        if (c.denominator) {
            const QString line = QStringLiteral("Scale denominator: %1\r\n").arg(*c.denominator);
            // A scale that was understood is in its field and must not be repeated in words. The
            // search is for lower-case "scale", which is also what the label "Source scale:"
            // contains.
            EXPECT_FALSE(first.description->getTXT().contains(QLatin1String("scale"))) << c.written;
            EXPECT_TRUE(statement.contains(line)) << c.written << ": " << statement.toStdString();
        } else {
            const QString line = QStringLiteral("Source scale: ") + QString::fromUtf8(c.written);
            // In the description the unread scale comes first and a blank line follows it, whereas
            // in the statement it is one line among the others of its paragraph.
            EXPECT_TRUE(first.description->getTXT().startsWith(line + QStringLiteral("\r\n\r\n")))
                << c.written << ": " << first.description->getTXT().toStdString();
            EXPECT_TRUE(statement.contains(line + QStringLiteral("\r\n"))) << c.written;
        }
    }
}

// A format whose file gives no version keeps a version nobody knows: it validates, and the export
// says it is unknown.
TEST_F(FgdcRecordsTest, AFormatWithoutVersionArrivesWithTheVersionUnknown)
{
    md_metadata *record = imported(QStringLiteral("no-format-version.xml"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(format(*record).name, QStringLiteral("SHP"));
    // Unknown is a state of its own, different from an empty version: the first passes validation,
    // and the second is shown to fail it below.
    EXPECT_TRUE(format(*record).versionUnknown());
    const QByteArray document = expectExportValid(*record, "no-format-version.xml");
    EXPECT_TRUE(document.contains("<version gco:nilReason=\"unknown\"/>"));
    // A version left empty still fails its rule.
    MD_Format emptied = format(*record);
    // The change is made to a copy, so the loaded record stays as it was stored.
    emptied.version.clear();
    EXPECT_FALSE(emptied.Validar());
}

// A contact with a phone and an e-mail but nothing that names it is never dropped: under the
// position the file gives, or else as a reason the record is refused.
TEST_F(FgdcRecordsTest, AContactWithoutANameIsKeptOrNamedAsTheReasonOfARefusal)
{
    // Counts the rows of the tables before the import, so that the later comparison covers more
    // than the metasets: a thesaurus or a contact left over from the refused file would show as
    // well.
    const QMap<QString, qint64> before = rowCounts(*m_globals->conn);
    m_dialogs->enqueue(MessageAnswer::No);
    const QString refused
        = Fgdc::ImportarXML(m_globals, kFixtures + QStringLiteral("unnamed-contact.xml"), &m_area, nullptr);
    // The reason names the contact by its number among the points of contact and then says what is
    // wrong with it. Only this part is looked for, since the refusal may give other reasons too.
    EXPECT_TRUE(refused.contains(
        messageText("val.puntContacte").arg(1) + QStringLiteral(": ") + messageText("imp.contacteSenseNom")))
        << refused.toStdString();
    EXPECT_EQ(rowCounts(*m_globals->conn), before) << "nothing of the refused file stays";
    ASSERT_EQ(m_dialogs->messages().size(), 1);
    EXPECT_FALSE(m_dialogs->messages()[0].duringWrite) << "no write waits for the answer";

    QFile file(kFixtures + QStringLiteral("unnamed-contact.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray content = file.readAll();
    // Adds a position in front of the phone number, which is the only difference between the
    // refused file and the one that is kept.
    content.replace("<cntvoice>+1 555 0177", "<cntpos>Help desk</cntpos><cntvoice>+1 555 0177");
    const QString positioned = path(QStringLiteral("positioned.xml"));
    QFile out(positioned);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(content);
    // Closed before it is opened again for reading, so that its whole content is there.
    out.close();
    // Kept under its position with what it gives (validation then judges it as any party).
    EditContext mapped(m_globals);
    md_metadata &record = mapped.NouDataset();
    QFile read(positioned);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    const platform::XmlDocument document = platform::XmlDocument::parse(read.readAll());
    ASSERT_EQ(Fgdc::ImportarDocumentFGDC(record, documentNode(document)), QString());
    // Stops here when the contact was dropped, because the lines below read it.
    ASSERT_EQ(ident(record).pointOfContact->Count(), 1);
    const CI_ResponsibleParty &contact = *ident(record).pointOfContact->Item(1);
    EXPECT_EQ(contact.positionName, QStringLiteral("Help desk"));
    EXPECT_EQ(strings(*contact.contactInfo->phone->VOICE), QStringLiteral("+1 555 0177"));
    EXPECT_EQ(strings(*contact.contactInfo->address->electronicMailAddress), QStringLiteral("desk@example.org"));
}

// Description, scale and title in one text, parted by bars. A source without a scale reads "none"
// in the middle, and an untitled one ends in a bar, as in "Source scale: 1:24,000|24000|".
QString sourceGiven(const md_metadata &r)
{
    const LI_Source &source = *lineage(r).source;
    return source.description->getTXT() + QLatin1Char('|')
        + (source.scaleDenominator ? QString::number(*source.scaleDenominator) : QStringLiteral("none"))
        + QLatin1Char('|') + source.sourceCitation->title->getTXT();
}

// Each distributor: its contact's name and its links.
QString distributors(const md_metadata &r)
{
    QStringList each;
    for (const DistributorPtr &distributor : r.distributionInfo->distributor->items()) {
        QStringList links;
        for (const auto &options : distributor->distributorTransferOptions->items()) {
            for (const auto &resource : options->onLine->items())
                links << resource->LINKAGE;
        }
        // The name is followed by the links of that distributor alone, so a link that ended up
        // under the wrong distributor changes the text.
        each << distributor->distributorContact->individualName + QLatin1Char(' ') + links.join(QLatin1Char(' '));
    }
    return each.join(QLatin1Char('|'));
}

// The question mark makes the match stop at the first closing tag; without it the pattern would
// run on to the last source of the line and replace them all.
const char *const kFirstSource = "<srcinfo>.*?</srcinfo>";
// Keeps the section that was matched and adds a second one with its own distributor, format and
// link, each different from those of the first.
const char *const kSecondDistribution
    = "\\0<distinfo><distrib><cntinfo><cntperp><cntper>Ola Berg</cntper><cntorg>Valley Archive</cntorg></cntperp>"
      "<cntemail>ola@example.org</cntemail></cntinfo></distrib><stdorder><digform><digtinfo><formname>KML</formname>"
      "<formvern>2.2</formvern></digtinfo><digtopt><onlinopt><computer><networka><networkr>"
      "https://example.org/data/rivers.kml</networkr></networka></computer></onlinopt></digtopt></digform>"
      "<fees>None</fees></stdorder></distinfo>";

// Records shaped as collections write them, each the complete record changed where collections
// differ: each arrives, with what it gives, and exports valid.
TEST_F(FgdcRecordsTest, RecordsOfTheShapesCollectionsWriteArriveWithWhatTheyGive)
{
    // The complete record has two links, one from its citation and one from its distribution
    // section. The rows put further ones after, between or beside them.
    const QString links = QStringLiteral("https://example.org/data/rivers https://example.org/data/rivers.zip");
    // Shared by rows that look at the topic categories in the same way.
    const auto topics = [](auto &r) { return codes(*data(r).topicCategory); };
    // Each row changes one place of the complete record. A source that gives only its scale has it
    // in the description as well as in the denominator, which otherwise holds it alone. An
    // untitled source keeps its citation as lines of the description. A distribution section
    // without a distributor adds its link to the section that names one, whichever comes first.
    const struct {
        const char *name;
        const char *pattern;
        const char *replacement;
        Read read;
        QString expected;
        const char *exported = nullptr; // what the export holds
    } cases[] = {
        {"a first source that gives only its scale", kFirstSource, "<srcinfo><srcscale>1:24,000</srcscale></srcinfo>",
            sourceGiven, QStringLiteral("Source scale: 1:24,000|24000|")},
        {"a plain number", kFirstSource, "<srcinfo><srcscale>100000</srcscale></srcinfo>", sourceGiven,
            QStringLiteral("Source scale: 100000|100000|")},
        {"an untitled first source with originators", kFirstSource,
            "<srcinfo><srccite><citeinfo><origin>County Survey</origin><origin>Lee, Ana</origin><pubdate>1998"
            "</pubdate><pubinfo><pubplace>Salem</pubplace></pubinfo></citeinfo></srccite><srcscale>1:24,000"
            "</srcscale><srccitea>Survey sheets</srccitea></srcinfo>",
            sourceGiven,
            QStringLiteral("Source citation: Survey sheets\r\nOriginator: County Survey; Lee, Ana\r\nPublication "
                           "place: Salem\r\nPublication date: 1998|24000|")},
        {"an untitled first source with its link, publisher and edition", kFirstSource,
            "<srcinfo><srccite><citeinfo><origin>County Survey</origin><pubdate>1998</pubdate><edition>3rd</edition>"
            "<pubinfo><pubplace>Salem</pubplace><publish>State Printing Office</publish></pubinfo><onlink>&lt;URL:"
            "https://example.org/sources/survey.pdf&gt;</onlink></citeinfo></srccite><typesrc>paper</typesrc>"
            "</srcinfo>",
            sourceGiven,
            QStringLiteral("Originator: County Survey\r\nEdition: 3rd\r\nPublisher: State Printing Office\r\n"
                           "Publication place: Salem\r\nPublication date: 1998\r\nOnline link: "
                           "https://example.org/sources/survey.pdf\r\n\r\nType of source media: paper|none|"),
            "Online link: https://example.org/sources/survey.pdf"},
        {"a first source that gives only its citation", kFirstSource,
            "<srcinfo><srccite><citeinfo><origin>County Survey</origin><pubdate>1998</pubdate><title>Survey "
            "sheets</title></citeinfo></srccite></srcinfo>",
            sourceGiven, QStringLiteral("Source citation: Survey sheets|none|Survey sheets")},
        {"two distribution sections", "<distinfo>.*?</distinfo>", kSecondDistribution, distributors,
            QStringLiteral("Ann Smith %1|Ola Berg https://example.org/data/rivers.kml").arg(links)},
        {"a second section without a distributor of its own", "<distinfo>.*?</distinfo>",
            "\\0<distinfo><stdorder><digform><digtinfo><formname>KML</formname><formvern>2.2</formvern></digtinfo>"
            "<digtopt><onlinopt><computer><networka><networkr>https://example.org/data/rivers.kml</networkr>"
            "</networka></computer></onlinopt></digtopt></digform><fees>None</fees></stdorder></distinfo>",
            distributors, QStringLiteral("Ann Smith %1 https://example.org/data/rivers.kml").arg(links)},
        {"a first section without a distributor before one that names it", "<distinfo>",
            "<distinfo><stdorder><digform><digtinfo><formname>KML</formname><formvern>2.2</formvern></digtinfo>"
            "<digtopt><onlinopt><computer><networka><networkr>https://example.org/data/rivers.kml</networkr>"
            "</networka></computer></onlinopt></digtopt></digform><fees>None</fees></stdorder></distinfo>\\0",
            distributors,
            QStringLiteral("Ann Smith https://example.org/data/rivers https://example.org/data/rivers.kml "
                           "https://example.org/data/rivers.zip")},
        {"a wrapped browse address", "<browsen>.*?</browsen>", "<browsen>&lt;URL:http://x.org/browse.gif&gt;</browsen>",
            [](auto &r) { return ident(r).graphicOverview->Item(1)->FileName; },
            QStringLiteral("http://x.org/browse.gif"),
            "<gco:CharacterString>http://x.org/browse.gif</gco:CharacterString>"},
        {"links with long ports", "<onlink>.*?</onlink>", "<onlink>http://example.org:000080/data/rivers</onlink>",
            distributors,
            QStringLiteral("Ann Smith http://example.org:000080/data/rivers https://example.org/data/rivers.zip"),
            "<URL>http://example.org:000080/data/rivers</URL>"},
        {"topic values in other cases and between blanks", "<themekey>inlandWaters</themekey><themekey>environment",
            "<themekey> InlandWaters </themekey><themekey>ENVIRONMENT\u00a0</themekey>"
            "<themekey>geoscientificinformation",
            topics, QStringLiteral("inlandWaters|environment|geoscientificInformation"),
            "<MD_TopicCategoryCode>geoscientificInformation</MD_TopicCategoryCode>"},
        {"a capitalised topic alone", "<themekey>inlandWaters</themekey><themekey>environment</themekey>",
            "<themekey>Boundaries</themekey>", topics, QStringLiteral("boundaries")},
        {"a status in another case, between blanks", "<progress>Complete</progress>", "<progress> In Work </progress>",
            [](auto &r) { return codes(*ident(r).status); }, QStringLiteral("onGoing"), "codeListValue=\"onGoing\""},
        {"a medium name as an ISO name in another case", "<offmedia>CD-ROM</offmedia>", "<offmedia>CDROM</offmedia>",
            [](auto &r) {
                return r.distributionInfo->distributor->Item(1)
                    ->distributorTransferOptions->Item(1)
                    ->offLine->name->name;
            },
            QStringLiteral("cdRom"), "codeListValue=\"cdRom\""},
        {"a geometric object type as FGDC writes it", "<sdtstype>String</sdtstype>", "<sdtstype>Point</sdtstype>",
            [](auto &r) {
                // The pointer is null when the representation is not a vector one. The text "none"
                // covers that and also a number of geometric objects other than one, so the row
                // fails with a readable value.
                const auto *vector = dynamic_cast<const MD_VectorSpatialRepresentation *>(
                    r.spatialRepresentationInfo->Item(1)->subClasse.get());
                return vector && vector->geometricObjects->Count() == 1
                    ? vector->geometricObjects->Item(1)->geometricObjectType->name
                    : QStringLiteral("none");
            },
            QStringLiteral("point"), "codeListValue=\"point\""},
        {"topics under ISO Topic Category", "ISO 19115 Topic Category", "ISO Topic Category",
            [](auto &r) { return codes(*data(r).topicCategory); }, QStringLiteral("inlandWaters|environment")},
        {"topics under a name with a double and a trailing blank", "ISO 19115 Topic Category",
            "ISO 19115  Topic Category\u00a0", [](auto &r) { return codes(*data(r).topicCategory); },
            QStringLiteral("inlandWaters|environment")},
        {"topics under the standard's year, in lower case", "ISO 19115 Topic Category",
            "iso 19115:2003 topic categories", [](auto &r) { return codes(*data(r).topicCategory); },
            QStringLiteral("inlandWaters|environment")},
    };
    for (const auto &c : cases) {
        md_metadata *record = importedFile(variant(c.name, c.pattern, c.replacement));
        // The failure is already recorded by the import, so the loop goes on to the other shapes.
        if (!record)
            continue;
        // A table of a single row, which gives this case the same treatment of exceptions as the
        // long comparisons.
        compare(*record, {{c.name, c.read, c.expected}}, c.name);
        const QByteArray exported = expectExportValid(*record, c.name);
        // Only some rows name a text to find in the export; for the others it is enough that the
        // export is valid.
        if (c.exported) {
            EXPECT_TRUE(exported.contains(c.exported)) << c.name;
        }
    }
}

// The thesauri that bear a name of the topic-category thesaurus in any of their languages.
qint64 topicThesauri(platform::Database &db)
{
    // A citation counts as a thesaurus when its ORIGEN is filled in. The columns ISBN and ISSN are
    // searched along with the title because the shipped thesaurus has the title "Categories
    // temàtiques ISO 19115", which the pattern does not match; it is found through one of the
    // other two. The gaps in the pattern let both "topic category" and "Topic Categories" match.
    return db
        .scalar(QStringLiteral("SELECT COUNT(*) FROM CI_CITATION WHERE COALESCE(ORIGEN, '') <> '' AND (TITLE LIKE "
                               "'%topic%categor%' OR ISBN LIKE '%topic%categor%' OR ISSN LIKE '%topic%categor%')"))
        .toLongLong();
}

// Records that name the topic-category thesaurus each their own way share one thesaurus, with one
// entry for each category: the one the database holds, or else the one the first of them stores.
class FgdcTopicThesaurusTest : public FgdcRecordsTest {
protected:
    // Imports the complete record under three names of the same thesaurus and checks that one
    // thesaurus and one entry result. It makes no assumption about where the thesaurus comes from,
    // so both tests below can use it, one with the shipped thesaurus in place and one without.
    void importUnderThreeNames()
    {
        for (const char *name : {"ISO Topic Categories", "iso19115 topic category", "ISO 19115 Topic Category"}) {
            // The last of the three names is the one the file already has, so that round imports
            // the complete record unchanged.
            md_metadata *record = importedFile(variant(name, "ISO 19115 Topic Category", name));
            // Ends this function only and not the test that called it, so the caller's own check
            // still runs after a failure here.
            ASSERT_NE(record, nullptr) << name;
            EXPECT_EQ(codes(*data(*record).topicCategory), QStringLiteral("inlandWaters|environment")) << name;
        }
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CI_CITATION WHERE COALESCE(ORIGEN, '') <> '' AND "
                                       "(TITLE LIKE '%topic%categor%' OR ISBN LIKE '%topic%categor%' OR ISSN LIKE "
                                       "'%topic%categor%')")),
            1);
        // Counted over the whole table and not within one thesaurus, so a copy of the entry under
        // another citation would show too.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KEYWORDLIST WHERE KEYWORD_EN = 'inlandWaters'")), 1);
    }
};

TEST_F(FgdcTopicThesaurusTest, EveryNameOfItIsTheThesaurusTheDatabaseHolds)
{
    importUnderThreeNames();
    // Citation 2 is the shipped thesaurus. Its entry still has its Catalan text, so the import
    // used it and did not overwrite it with the English key.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KEYWORDLIST WHERE CITATION_ID = 2 AND KEYWORD_EN = "
                                   "'inlandWaters' AND KEYWORD = 'Aigües continentals'")),
        1);
}

TEST_F(FgdcTopicThesaurusTest, EveryNameOfItIsTheOneTheFirstRecordStores)
{
    // The entries go before the citation they refer to. The other way round they would for a
    // moment point at a row that is gone, which a database that enforces foreign keys refuses.
    m_globals->conn->execute(QStringLiteral("DELETE FROM KEYWORDLIST WHERE CITATION_ID = 2"));
    m_globals->conn->execute(QStringLiteral("DELETE FROM CI_CITATION WHERE ID = 2"));
    importUnderThreeNames();
    // With the shipped thesaurus removed, the first record stores one under the name it uses, and
    // the other two records find that one although they spell it differently.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CI_CITATION WHERE TITLE = 'ISO Topic Categories'")), 1);
}

// The shipped topic-category thesaurus holds the topic categories alone: a category in any case or
// with blanks takes its entry, while a misspelt category and a key of another kind stay keywords of
// the record under the thesaurus the file names, as any keyword of a thesaurus the database lacks.
TEST_F(FgdcTopicThesaurusTest, OnlyTopicCategoriesTakeEntriesOfTheShippedThesaurus)
{
    // A picture of the shipped entries as text, with ids and the three languages, in a fixed
    // order. Comparing it before and after shows an added, removed or altered row alike.
    const auto shipped = [this] {
        QStringList entries;
        platform::Cursor rows = m_globals->conn->query(QStringLiteral(
            "SELECT ID, KEYWORD, KEYWORD_SP, KEYWORD_EN FROM KEYWORDLIST WHERE CITATION_ID = 2 ORDER BY ID"));
        while (rows.next())
            entries << QStringList {rows.value(0).toString(), rows.value(1).toString(), rows.value(2).toString(),
                rows.value(3).toString()}
                           .join(QLatin1Char('|'));
        return entries;
    };
    const QStringList before = shipped();
    // One entry for each of the 19 topic categories of ISO 19115, and a guard as well: comparing
    // two empty lists at the end would prove nothing.
    ASSERT_EQ(before.size(), 19);
    // Four keys of three kinds. "INLANDWATERS" and " Inland Waters " are the same category in
    // other dress and have to give one keyword between them. "transportartion" is misspelt and
    // "Recreation" is no category, so both remain plain keywords.
    const QString file
        = variant("mixed topic keys", "<themekey>inlandWaters</themekey><themekey>environment</themekey>",
            "<themekey>INLANDWATERS</themekey><themekey>transportartion</themekey><themekey> Inland Waters </themekey>"
            "<themekey>Recreation</themekey>");
    // The first pass stores the file's own thesaurus and its two keywords; the second has to find
    // them. The counts are taken at the start of each pass, so in the second they already include
    // what the first added.
    for (int pass = 1; pass <= 2; ++pass) {
        const qint64 entries = count(QStringLiteral("SELECT COUNT(*) FROM KEYWORDLIST"));
        const qint64 thesauri
            = count(QStringLiteral("SELECT COUNT(*) FROM CI_CITATION WHERE COALESCE(ORIGEN, '') <> ''"));
        md_metadata *record = importedFile(file);
        ASSERT_NE(record, nullptr) << pass;
        // The two plain keywords must not appear here: only a recognised category becomes a code.
        EXPECT_EQ(codes(*data(*record).topicCategory), QStringLiteral("inlandWaters")) << pass;
        EXPECT_EQ(keywords(*ident(*record).descriptiveKeywords->keyword_theme),
            QStringLiteral("Aigües continentals@Categories temàtiques ISO 19115|transportartion@ISO 19115 Topic "
                           "Category|Recreation@ISO 19115 Topic Category|stream@River Thesaurus|O'Brien Creek@River "
                           "Thesaurus"))
            << pass;
        // Not checked in the first pass, where new entries are expected.
        if (pass == 2) {
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KEYWORDLIST")), entries)
                << "a second import adds nothing";
            EXPECT_EQ(
                count(QStringLiteral("SELECT COUNT(*) FROM CI_CITATION WHERE COALESCE(ORIGEN, '') <> ''")), thesauri);
        }
    }
    // The file's two other keys went to a thesaurus of their own, and the shipped entries are the
    // same to the letter after both passes.
    EXPECT_EQ(shipped(), before);
    // The thesaurus of the other keys is the file's, not a second name of the shipped one.
    EXPECT_EQ(topicThesauri(*m_globals->conn), 2);
}

// A value that begins with U+FEFF, as one pasted from a file saved with a byte-order mark does, is
// read whole and stored as the file gives it. In one run of files, a contact or a keyword whose name
// begins with the mark is not the one of the same name without it, whichever file comes first.
TEST_F(FgdcRecordsTest, AValueThatBeginsWithAByteOrderMarkArrivesWhole)
{
    const QString mark(QChar(0xFEFF));
    // The same character as the QString above, as the three bytes it takes in UTF-8, for inserting
    // into the raw file.
    const QByteArray bom("\xEF\xBB\xBF");
    QFile complete(kFixtures + QStringLiteral("complete.xml"));
    ASSERT_TRUE(complete.open(QIODevice::ReadOnly));
    const QByteArray plain = complete.readAll();
    QByteArray marked = plain;
    for (const QByteArray &value : {QByteArray("<title>Rivers of the valley"),
             QByteArray("<ptcontac><cntinfo><cntorgp><cntorg>River Survey Office"), QByteArray("<themekey>stream")}) {
        ASSERT_TRUE(marked.contains(value)) << value.constData();
        // The mark goes right behind the last tag of the searched text, at the start of the value.
        // For "<title>Rivers of the valley" the bracket is at index 6, so the bytes go in at 7.
        // The contact's text has three tags, which is why the last bracket is the one to look for.
        marked.insert(marked.indexOf(value) + value.lastIndexOf('>') + 1, bom);
    }
    // The entry's id cannot be known in advance, so it is 0 in the expected values and is not
    // compared with them. The two ids that arrive are compared with each other instead.
    const struct Arrived {
        QString title;
        QString organisation;
        qint64 entry;
        QString keyword;
    } expected[] = {
        {mark + QStringLiteral("Rivers of the valley"), mark + QStringLiteral("River Survey Office"), 0,
            mark + QStringLiteral("stream")},
        {QStringLiteral("Rivers of the valley"), QStringLiteral("River Survey Office"), 0, QStringLiteral("stream")},
    };
    // Both orders are tried because a lookup goes wrong in different ways: the marked name could
    // be taken for a plain one already there, or the plain one for a marked one.
    for (const bool markFirst : {true, false}) {
        SCOPED_TRACE(markFirst ? "the marked file first" : "the plain file first");
        // These two objects are not named again. They matter by being alive while both files are
        // imported, which makes the two imports one run, and they end with the iteration, so the
        // other order starts a new one.
        const DirectoryMatches directory;
        const Funcions_Importacio_MetadadesXML_shared::KeywordMatches keywords;
        Arrived arrived[2];
        for (const bool withMark : {markFirst, !markFirst}) {
            // The name holds both flags, written as 1 or 0, so the four files of the test are
            // different ones.
            QFile file(path(QStringLiteral("bom-%1-%2.xml").arg(markFirst).arg(withMark)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(withMark ? marked : plain);
            file.close();
            md_metadata *record = importedFile(file.fileName());
            ASSERT_NE(record, nullptr);
            const auto &contact = *ident(*record).pointOfContact->Item(1);
            QString keyword;
            for (const KeywordPtr &k : ident(*record).descriptiveKeywords->keyword_theme->items()) {
                // The ending is the same with and without the mark, so this finds the keyword in
                // either file and leaves the exact comparison for later.
                if (k->keyword.endsWith(QLatin1String("stream")))
                    keyword = k->keyword;
            }
            // Index 0 is always the marked file and 1 the plain one, whatever the order of import,
            // to fit the expected values. The values are copied because the next import replaces
            // the record they come from.
            arrived[withMark ? 0 : 1]
                = {ident(*record).citation->title->getTXT(), contact.organisationName, contact.id, keyword};
        }
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i == 0 ? "the marked file" : "the plain file");
            EXPECT_EQ(arrived[i].title, expected[i].title);
            EXPECT_EQ(arrived[i].organisation, expected[i].organisation);
            EXPECT_EQ(arrived[i].keyword, expected[i].keyword);
        }
        EXPECT_NE(arrived[0].entry, arrived[1].entry) << "one directory entry for each name";
    }
}

// A code value or fixed name that begins with U+FEFF is the one without it, where a name keeps the
// mark: records whose topic categories, topic-category thesaurus, progress, security class, spatial
// representation type and cell geometry each begin with the mark import as the ones without it,
// none dropped and nothing refused.
TEST_F(FgdcRecordsTest, ACodeValueThatBeginsWithAByteOrderMarkIsTheCodeWithoutIt)
{
    // Five values in the same order as the expected lists. Security class and grid have a fallback
    // text because a record may lack them: the raster record has no security class, and the
    // complete one is a vector record without a grid.
    const auto codesOf = [](const md_metadata &record) {
        const auto *security
            = dynamic_cast<const MD_SecurityConstraints *>(record.metadataConstraints->subClasse().get());
        return QStringList {codes(*data(record).topicCategory), codes(*ident(record).status),
            security ? security->classification->name : QStringLiteral("none"),
            codes(*data(record).spatialRepresentationType),
            record.spatialRepresentationInfo->Count() > 0 ? grid(record) : QStringLiteral("no grid")};
    };
    // The raster case first changes Pixel to Point in both of its files. Pixel arrives as the
    // geometry "area", as the survey test shows, and Point as "point", so the expected text
    // follows from the value that carries the mark.
    const struct {
        const char *fixture;
        QByteArray from; // the fixture's text that the plain file has in its place
        QByteArray to;
        QList<QByteArray> marked; // each value marked, after its tag
        QStringList expected;
    } cases[] = {
        {"complete.xml", {}, {},
            {"<themekey>inlandWaters", "<themekey>environment", "<themekt>ISO 19115 Topic Category",
                "<progress>Complete", "<metsc>Unclassified", "<direct>Vector"},
            {QStringLiteral("inlandWaters|environment"), QStringLiteral("completed"), QStringLiteral("unclassified"),
                QStringLiteral("vector"), QStringLiteral("no grid")}},
        {"survey-raster.xml", "<rasttype>Pixel", "<rasttype>Point",
            {"<themekt>iso 19115 topic category", "<direct>Raster", "<rasttype>Point"},
            {QStringLiteral("oceans|elevation"), QStringLiteral("completed"), QStringLiteral("none"),
                QStringLiteral("grid"), QStringLiteral("2|point|row 396|column 852")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fixture);
        QFile fixture(kFixtures + QString::fromLatin1(c.fixture));
        ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
        QByteArray plain = fixture.readAll();
        // The complete record has nothing to replace, so its plain file is the fixture itself.
        if (!c.from.isEmpty()) {
            ASSERT_TRUE(plain.contains(c.from));
            plain.replace(c.from, c.to);
        }
        QByteArray marked = plain;
        for (const QByteArray &tag : c.marked) {
            ASSERT_TRUE(marked.contains(tag)) << tag.constData();
            // Each of these texts has a single tag, so its first closing bracket is where the
            // value begins. Only the first place where the text occurs gets the mark.
            marked.insert(marked.indexOf(tag) + tag.indexOf('>') + 1, QByteArray("\xEF\xBB\xBF"));
        }
        // The plain file is held to the same expectation as the marked one, so a mistake in the
        // expected values shows without the mark being involved.
        for (const bool withMark : {false, true}) {
            SCOPED_TRACE(withMark ? "the marked file" : "the plain file");
            QFile file(path(QStringLiteral("codes-%1").arg(withMark) + QString::fromLatin1(c.fixture)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(withMark ? marked : plain);
            file.close();
            const md_metadata *record = importedFile(file.fileName());
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(codesOf(*record), c.expected);
        }
    }
}

// A lookup that compares texts without regard to case reads the rows of an index, never a whole
// table, so that a file costs no more as the database grows: walked over every statement the
// imports of records of each shape run, into a database that already holds what they name.
TEST_F(FgdcRecordsTest, EveryCaseBlindLookupOfAnImportReadsThroughAnIndex)
{
    const QStringList files {
        QStringLiteral("library-roads.xml"), QStringLiteral("survey-raster.xml"), QStringLiteral("complete.xml")};
    // A first round that only fills the database. On an empty one the lookups of the second round
    // would find nothing and the import would take the path that adds entries.
    for (const QString &file : files)
        ASSERT_NE(imported(file), nullptr) << file.toStdString();
    QStringList statements;
    {
        // Opened after the first round, so it holds the statements of the second alone. The block
        // ends the tracing before the plans are asked for, which would otherwise be recorded too;
        // the list is copied out in time.
        const StatementTrace trace(m_globals->conn->path());
        for (const QString &file : files)
            EXPECT_EQ(Fgdc::ImportarXML(m_globals, kFixtures + file, &m_area, nullptr), QString());
        statements = trace.statements;
    }
    // Marks the statements of interest: those that name a collation or use LIKE as a word of its
    // own.
    static const QRegularExpression caseBlind(QStringLiteral("COLLATE|\\sLIKE\\s"));
    // SQLite describes a step that reads a whole table as SCAN and the table's name with nothing
    // behind it. A step that uses an index goes on, as in SCAN t USING INDEX, or begins with
    // SEARCH, so neither matches.
    static const QRegularExpression wholeTable(QStringLiteral("\\|SCAN \\S+$"));
    int lookups = 0;
    for (const QString &sql : std::as_const(statements)) {
        // Statements that write, and lookups that compare exactly, are not what this test is
        // about.
        if (!sql.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) || !caseBlind.match(sql).hasMatch())
            continue;
        ++lookups;
        // The prefix makes SQLite return its plan instead of running the statement, so the check
        // does not depend on how many rows there are.
        for (const QString &step : rowsOf(*m_globals->conn, QStringLiteral("EXPLAIN QUERY PLAN ") + sql))
            EXPECT_FALSE(wholeTable.match(step).hasMatch()) << sql.toStdString() << "\n" << step.toStdString();
    }
    // Without this the test would also pass if the trace stayed empty or the expression stopped
    // matching.
    EXPECT_GT(lookups, 0);
}

// A refused record says which element each failed rule concerns: the process step, the metadata
// contact or the distributor, by its position among its kind.
TEST_F(FgdcRecordsTest, EachReasonOfARefusalNamesTheElementItConcerns)
{
    // Builds a reason the way the refusal words it: the place, a colon, then the text of the rule
    // that failed.
    const auto reason = [](const QString &place, const char *rule) {
        return place + QStringLiteral(": ") + textosIdioma().Item(QString::fromLatin1(rule));
    };
    // Each row breaks one rule in one place. The number in the place counts elements of the same
    // kind from 1: removing the second step's description has to name step 2, and the section
    // added after the first has to name distributor 2. The last row joins two places, the step and
    // its processor, and takes its reason from the import's messages and not from the rules.
    const struct {
        const char *name;
        const char *pattern;
        const char *replacement;
        QString expected;
    } cases[] = {
        {"a second process step without a description", "<procdesc>Checked the topology</procdesc>", "",
            reason(messageText("val.pasProces").arg(2), "DATAQUALITY_4")},
        {"no metadata contact", "<metc>.*?</metc>", "", reason(messageText("val.contacteMetadades"), "METADATA_2")},
        {"a distribution without a distributor", "<distrib>.*?</distrib>", "",
            reason(messageText("val.distribuidor").arg(1), "DISTRIBUTION_4")},
        {"a second distributor's format without a name", "<distinfo>.*?</distinfo>",
            "\\0<distinfo><distrib><cntinfo><cntperp><cntper>Ola Berg</cntper></cntperp></cntinfo></distrib>"
            "<stdorder><digform><digtinfo><formvern>2.2</formvern></digtinfo></digform></stdorder></distinfo>",
            reason(messageText("val.distribuidor").arg(2), "DISTRIBUTION_2")},
        {"a second process step's processor without a name", "<cntorgp><cntorg>Quality Team</cntorg></cntorgp>",
            "<cntemail>qa@example.org</cntemail>",
            messageText("val.pasProces").arg(2) + QStringLiteral(", ") + messageText("val.processador")
                + QStringLiteral(": ") + messageText("imp.contacteSenseNom")},
    };
    for (const auto &c : cases) {
        // One answer for each import, as each refusal asks once.
        m_dialogs->enqueue(MessageAnswer::No);
        const QString result
            = Fgdc::ImportarXML(m_globals, variant(c.name, c.pattern, c.replacement), &m_area, nullptr);
        // Compared whole, so the one broken rule must be the only reason given; a rule that failed
        // as a consequence of it would show.
        EXPECT_EQ(result, QStringLiteral("MB059\r\n\r\n\t") + c.expected) << c.name;
    }
    // The place and the reason in each language of the interface.
    for (const auto &[langid, said] : {std::pair {"CA", "Pas del procés 2, processador: Falta el nom."},
             std::pair {"ES", "Paso del proceso 2, procesador: Falta el nombre."},
             std::pair {"EN", "Process step 2, processor: Missing name."}}) {
        const QString language = QString::fromLatin1(langid);
        // The number is filled in after the text is fetched, so the place for it has to be there
        // in each language. The sentences are written out in full because texts built from the
        // same parts would agree even when a translation was wrong.
        EXPECT_EQ(messageText("val.pasProces", language).arg(2) + QStringLiteral(", ")
                + messageText("val.processador", language) + QStringLiteral(": ")
                + messageText("imp.contacteSenseNom", language),
            QString::fromUtf8(said));
    }
}

// A value the file gives that no list knows is quoted as it stands, once however often the file
// gives it; "missing" is said of what the file does not give.
TEST_F(FgdcRecordsTest, ARefusalQuotesAValueNoListKnows)
{
    // Rows come in pairs: a value that is not known and the same value absent. "Top  Secret" keeps
    // its two blanks in the message, as the file wrote it. Two unknown categories give two lines,
    // and the same one twice gives one.
    const struct {
        const char *name;
        const char *pattern;
        const char *replacement;
        QStringList expected;
    } cases[] = {
        {"a classification no list knows", "<metsc>Unclassified</metsc>", "<metsc>Top  Secret</metsc>",
            {messageText("imp.classificacioDesconeguda").arg(QStringLiteral("Top  Secret"))}},
        {"no classification", "<metsc>Unclassified</metsc>", "",
            {textosIdioma().Item(QStringLiteral("CONSTRAINTS_2"))}},
        {"topic categories none of which is one", "<themekey>inlandWaters</themekey><themekey>environment</themekey>",
            "<themekey>inlandWater</themekey><themekey>On going</themekey>",
            {messageText("imp.categoriaDesconeguda").arg(QStringLiteral("inlandWater")),
                messageText("imp.categoriaDesconeguda").arg(QStringLiteral("On going"))}},
        {"a topic category no list knows given twice",
            "<themekey>inlandWaters</themekey><themekey>environment</themekey>",
            "<themekey>inlandWater</themekey><themekey>inlandWater</themekey>",
            {messageText("imp.categoriaDesconeguda").arg(QStringLiteral("inlandWater"))}},
        {"no topic category", "<theme><themekt>ISO 19115 Topic Category</themekt>.*?</theme>", "",
            {textosIdioma().Item(QStringLiteral("IDENTIFICATION_2"))}},
    };
    for (const auto &c : cases) {
        m_dialogs->enqueue(MessageAnswer::No);
        const QString result
            = Fgdc::ImportarXML(m_globals, variant(c.name, c.pattern, c.replacement), &m_area, nullptr);
        // Several reasons follow each other, each on its own line after a tab, so two unknown
        // categories are expected in the order of the file.
        EXPECT_EQ(result, QStringLiteral("MB059\r\n\r\n\t") + c.expected.join(QStringLiteral("\r\n\t"))) << c.name;
    }
    // Fixes the pattern to the two topic categories of the complete record, which leaves only the
    // new keys to give.
    const auto variantOf = [this](const char *name, const char *replacement) {
        return variant(name, "<themekey>inlandWaters</themekey><themekey>environment</themekey>", replacement);
    };
    m_dialogs->enqueue(MessageAnswer::No);
    EXPECT_EQ(
        Fgdc::ImportarXML(m_globals,
            variantOf("one known among unknown", "<themekey>inlandWater</themekey><themekey>environment</themekey>"),
            &m_area, nullptr),
        QString())
        << "a record with a topic category is not refused for the keys that are none";
    // The reasons in each language of the interface.
    for (const auto &[langid, classification, topic] :
        {std::tuple {"CA", "La classificació 'Top Secret' no és un valor conegut.",
             "La categoria temàtica 'inlandWater' no és un valor conegut."},
            std::tuple {"ES", "La clasificación 'Top Secret' no es un valor conocido.",
                "La categoría temática 'inlandWater' no es un valor conocido."},
            std::tuple {"EN", "Classification 'Top Secret' is not a known value.",
                "Topic category 'inlandWater' is not a known value."}}) {
        const QString language = QString::fromLatin1(langid);
        // Checks the wording and the quotation marks around the value in each language, apart from
        // any import.
        EXPECT_EQ(messageText("imp.classificacioDesconeguda", language).arg(QStringLiteral("Top Secret")),
            QString::fromUtf8(classification));
        EXPECT_EQ(messageText("imp.categoriaDesconeguda", language).arg(QStringLiteral("inlandWater")),
            QString::fromUtf8(topic));
    }
}

} // namespace
} // namespace kelmo::test
