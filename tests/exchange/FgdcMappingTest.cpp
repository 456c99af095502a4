/*
 * Tests the functions that turn an FGDC metadata document into the record model, from the small
 * parts up: the mapping of keys to XPath expressions, reading and translating texts, finding or
 * adding parties, thesauri and keywords in the database, then whole sections of a record. Tests
 * that take paths from the mapping load it first with CarregarFitxerImportacio. They then parse a
 * fixture, set up an empty object on m_globals and have one import function fill it. A record
 * filled in several calls gets its entity first, then identification, quality and spatial
 * representation. The expected values are written out from what the fixtures hold.
 */
#include "FgdcFixture.h"
#include "core/isoString.h"
#include "editor/frm_MD_Metadata.h"
#include "exchange/Funcions_Importacio_MetadadesXML_FGDC.h"
#include "exchange/Funcions_Importacio_MetadadesXML_shared.h"
#include "model/citation/CI_Address.h"
#include "model/citation/CI_Contact.h"
#include "model/citation/CI_OnlineResourceCollection.h"
#include "model/citation/CI_Series.h"
#include "model/citation/CI_Telephone.h"
#include "model/citation/MD_Keywords.h"
#include "model/content/MD_ContentInformation.h"
#include "model/content/MD_ContentInformationC.h"
#include "model/content/MD_CoverageDescription.h"
#include "model/identification/ConstraintSubClass.h"
#include "model/identification/EX_GeographicBoundingBox.h"
#include "model/identification/EX_GeographicBoundingBoxC.h"
#include "model/identification/MD_BrowseGraphicCollection.h"
#include "model/identification/MD_Constraints.h"
#include "model/identification/MD_DataIdentification.h"
#include "model/identification/MD_DigitalTransferOptions.h"
#include "model/identification/MD_DigitalTransferOptionsC.h"
#include "model/identification/MD_Distributor.h"
#include "model/identification/MD_DistributorCollection.h"
#include "model/identification/MD_MaintenanceInformation.h"
#include "model/identification/MD_MaintenanceInformationC.h"
#include "model/quality/LI_Lineage.h"
#include "model/quality/LI_ProcessStep.h"
#include "model/quality/LI_ProcessStepCollection.h"
#include "model/quality/LI_Source.h"
#include "model/quality/MD_Dimension.h"
#include "model/quality/MD_DimensionCollection.h"
#include "model/quality/MD_GridSpatialRepresentation.h"
#include "model/quality/MD_SpatialRepresentation.h"
#include "model/quality/MD_SpatialRepresentationC.h"
#include "model/quality/dq_dataquality.h"
#include "model/record/EditContext.h"
#include "model/record/FullRecordFixture.h"
#include "model/record/MD_Identification.h"
#include "platform/XmlDocument.h"

#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <gtest/gtest.h>
#include <libxml/xpath.h>

namespace kelmo::test {
namespace {

namespace Fgdc = Funcions_Importacio_MetadadesXML_FGDC;
namespace Shared = Funcions_Importacio_MetadadesXML_shared;

// The four loads share one mapping in memory and run in a fixed order: two that succeed, then one
// with a key missing and one with the file missing. Since a good mapping is in place before the
// first failure, the test can tell a mapping that was dropped from one that was never there.
TEST_F(FgdcTest, TheMappingLoadsWholeOrNotAtAll)
{
    ASSERT_TRUE(Fgdc::CarregarFitxerImportacio());
    // As an absolute XPath, /proccont alone would select only a root element of that name, so this
    // value makes sense as the tail of a longer path.
    EXPECT_EQ(Fgdc::rutesImportacio(QStringLiteral("procstep_srcprod")), QStringLiteral("/proccont"));

    // An underscore reads as a blank; extra keys and sections change nothing.
    writeMapping(shippedMapping().replace(QStringLiteral("datacred=/metadata/idinfo/datacred"),
                     QStringLiteral("datacred=/metadata/idinfo/datacred_x"))
        + QStringLiteral("\n[EXTRA]\nsomething=else\n"));
    // Writing the file changes nothing in memory; the mapping has to be loaded again before the
    // new value can be seen.
    ASSERT_TRUE(Fgdc::CarregarFitxerImportacio());
    // The ending " x" proves two things at once: the file was read again, as the first load would
    // still give the path without it, and the underscore became a blank.
    EXPECT_EQ(Fgdc::rutesImportacio(QStringLiteral("datacred")), QStringLiteral("/metadata/idinfo/datacred x"));

    // Emptied so that the count of messages below belongs to this load alone.
    m_dialogs->clear();
    // QString::remove does nothing when the text is not found, so this line must match the shipped
    // mapping to the letter. Otherwise the file stays whole and the load succeeds.
    writeMapping(shippedMapping().remove(QStringLiteral("procstep_proccont=/proccont")));
    EXPECT_FALSE(Fgdc::CarregarFitxerImportacio());
    // An assertion that stops the test, because the next line indexes the list and an index past
    // its end is undefined in Qt.
    ASSERT_EQ(m_dialogs->messages().size(), 1);
    EXPECT_EQ(m_dialogs->messages()[0].text, textosIdioma().Item(QStringLiteral("ImportarXML.errorImportIni")));
    // The citation key is still in the file and was loaded twice before. That it now gives nothing
    // shows that one missing key empties the whole mapping, not just its own entry.
    EXPECT_TRUE(Fgdc::rutesImportacio(QStringLiteral("citation")).isEmpty());

    m_dialogs->clear();
    QFile::remove(path(QStringLiteral("resource/import.ini")));
    EXPECT_FALSE(Fgdc::CarregarFitxerImportacio());
    ASSERT_EQ(m_dialogs->messages().size(), 1);
    // Only the beginning is compared: the text, then a blank. What the message says after it is
    // left open.
    EXPECT_TRUE(m_dialogs->messages()[0].text.startsWith(
        textosIdioma().Item(QStringLiteral("ImportarXML.fitxerNoTrobat")) + QLatin1Char(' ')));
}

// Walks the sections and keys that the code itself declares, not those of the file, so a key that
// the file lacks shows up here by name. The second half uses two of the paths as a mark of the
// format: a document with both a citation and an abstract counts as FGDC, complete or not.
TEST_F(FgdcTest, TheShippedMappingHasEveryKeyAsXPathAndRecognisesEveryFixture)
{
    ASSERT_TRUE(Fgdc::CarregarFitxerImportacio());
    int keys = 0;
    for (const auto &section : Fgdc::seccionsImportacio()) {
        for (const QString &key : section.keys) {
            ++keys;
            const QString value = Fgdc::rutesImportacio(key);
            ASSERT_FALSE(value.isEmpty()) << key.toStdString();
            // Checked apart from the compilation because libxml2 also compiles relative
            // expressions, so a path without its leading slash would pass the next check.
            EXPECT_TRUE(value.startsWith(QLatin1Char('/'))) << key.toStdString();
            // The byte array made by toUtf8 lives until the end of this statement, which covers
            // the call; keeping its pointer for later use would leave it dangling. Compiling
            // checks the syntax only, not whether any document has such an element.
            xmlXPathCompExprPtr compiled
                = xmlXPathCompile(reinterpret_cast<const xmlChar *>(value.toUtf8().constData()));
            EXPECT_NE(compiled, nullptr) << key.toStdString() << " " << value.toStdString();
            // The caller owns the compiled expression. Freeing a null one is allowed, so this line
            // also holds after the check above has failed.
            xmlXPathFreeCompExpr(compiled);
        }
    }
    // Fixes the total over all sections. Without it, a key dropped from the declared lists would
    // simply not be visited and the loop would still pass. Adding a key means raising this number.
    EXPECT_EQ(keys, 138);
    for (const char *name : {"complete.xml", "complete-pretty.xml", "grid.xml", "invalid.xml"}) {
        // The document stays in a variable while its nodes are used, since a libxml2 node belongs
        // to its document and goes with it.
        const platform::XmlDocument document = fixture(QString::fromLatin1(name));
        for (const char *key : {"citation", "descript_abstract"})
            EXPECT_TRUE(Shared::existeixNode(documentNode(document), Fgdc::rutesImportacio(QString::fromLatin1(key))))
                << name << " " << key;
    }
    const platform::XmlDocument other = fixture(QStringLiteral("not-fgdc.xml"));
    EXPECT_FALSE(Shared::existeixNode(documentNode(other), Fgdc::rutesImportacio(QStringLiteral("citation"))));
}

TEST_F(FgdcTest, NodeTextsAreTrimmedAndTheFirstOfSeveral)
{
    const platform::XmlDocument pretty = fixture(QStringLiteral("complete-pretty.xml"));
    const xmlNodePtr node = documentNode(pretty);
    // The comparison is exact, so a line break or indentation left around the text would fail it.
    EXPECT_EQ(Shared::getNodeText(node, QStringLiteral("//status/progress")), QStringLiteral("Complete"));
    EXPECT_EQ(
        Shared::getNodeText(node, QStringLiteral("//citation/citeinfo/origin")), QStringLiteral("River Survey Office"));
    // Qt treats a null and an empty QString as equal, so this says that no text comes back, not
    // which of the two it is.
    EXPECT_EQ(Shared::getNodeText(node, QStringLiteral("//nothing")), QString());
    // Only the voice numbers below metc count. The point of contact has two of its own, which a
    // path without metc would add.
    EXPECT_EQ(Shared::getNodeTexts(node, QStringLiteral("//metc//cntvoice")).size(), 3);
    // A malformed expression is an error and not an empty result, so a mistake in a path cannot
    // pass for an element that the file does not give.
    EXPECT_THROW(Shared::getNodeText(node, QStringLiteral("//[")), platform::RuntimeError);
}

// The exception has to come from fixture() itself: no document object then exists that a caller
// could go on reading.
TEST_F(FgdcTest, AnExternalEntityIsNeverLoaded)
{
    // The document that declares it is refused, so its text is never read.
    EXPECT_THROW(fixture(QStringLiteral("external-entity.xml")), platform::RuntimeError);
}

TEST_F(FgdcTest, TranslatorsAndDates)
{
    struct Case {
        const char *what;
        // The translators share one signature, so a single loop serves them all and a new case is
        // just a new row.
        CodeElementPtr (*translator)(const GlobalsPtr &, const QString &);
        const char *text;
        // An id of -1 stands for no code, as for the progress "Someday" or an empty restriction.
        // Frequency differs: a text outside its table gives 12, not -1.
        qint64 id;
    };
    // Two ways to a code are covered: a fixed FGDC text, such as "In work" for progress 4, and the
    // name of the code itself, such as "obsolete" for progress 3. Either may come in another case
    // or between blanks, where a tab and a no-break space count as blanks too.
    const Case cases[] = {
        {"frequency, any case", Fgdc::TraduirFrequencia, "Monthly", 5},
        {"frequency, upper case", Fgdc::TraduirFrequencia, "MONTHLY", 5},
        {"frequency, none planned", Fgdc::TraduirFrequencia, "None planned", 11},
        {"frequency, not in the table", Fgdc::TraduirFrequencia, "Fortnightly", 12},
        {"progress", Fgdc::TraduirProgres, "In work", 4},
        {"progress by name", Fgdc::TraduirProgres, "obsolete", 3},
        {"progress by name, other case and blanks", Fgdc::TraduirProgres, " Obsolete\u00a0", 3},
        {"progress, fixed text between blanks", Fgdc::TraduirProgres, "  in work ", 4},
        {"frequency, between blanks", Fgdc::TraduirFrequencia, " annually\t", 8},
        {"progress, nothing", Fgdc::TraduirProgres, "Someday", -1},
        {"classification, fixed text", Fgdc::TraduirClassificacio, "top Secret", 5},
        {"classification, fixed text in another case", Fgdc::TraduirClassificacio, "TOP SECRET", 5},
        {"classification by name", Fgdc::TraduirClassificacio, "restricted", 2},
        {"classification by name, as FGDC writes it", Fgdc::TraduirClassificacio, "Unclassified", 1},
        {"restriction by name", Fgdc::TraduirRestriccio, "copyright", 1},
        {"restriction by name, other case", Fgdc::TraduirRestriccio, "OtherRestrictions", 8},
        {"geometric object type by name, as FGDC writes it", Fgdc::TraduirTipusObjecteGeometric, "Point", 4},
        {"restriction, empty", Fgdc::TraduirRestriccio, "", -1},
        {"medium name", Fgdc::TraduirNomMitja, "CD-ROM", 1},
        {"medium name, 1/4-inch tape", Fgdc::TraduirNomMitja, "1/4-inch cartridge tape", 13},
        {"medium format", Fgdc::TraduirFormatMitja, "ISO 9660 with Apple HFS extensions", 6},
        {"medium format, blank before", Fgdc::TraduirFormatMitja, " cpio", 1},
        {"medium format by name, other case", Fgdc::TraduirFormatMitja, "HIGHSIERRA", 3},
    };
    // The texts are read as UTF-8 because one of them ends in U+00A0, which is two bytes. The
    // result is dereferenced at once, so a translator has to return an element even when nothing
    // matches.
    for (const Case &c : cases)
        EXPECT_EQ(c.translator(m_globals, QString::fromUtf8(c.text))->id, c.id) << c.what;

    struct DateCase {
        const char *text;
        QDate date;
    };
    // Eight, six and four digits are dates, the missing parts taken as 1; seven digits are not.
    // "Unknown!" and "2004-6-1" are eight characters long, so a check of the length alone would
    // let them through to the date conversion.
    const DateCase dates[] = {
        {"20040615", QDate(2004, 6, 15)},
        {"200406", QDate(2004, 6, 1)},
        {"2004", QDate(2004, 1, 1)}, // a year alone: its first day
        {"2004061", QDate()},
        {"Unpublished material", QDate()},
        {"19991301", QDate()}, // month 13: no date, not January 2000
        {"20040231", QDate()},
        {"Unknown!", QDate()},
        {"2004-6-1", QDate()},
        {"", QDate()},
    };
    // Invalid dates built by QDate() compare equal, so a row with QDate() asks for no date at all.
    for (const DateCase &c : dates)
        EXPECT_EQ(Fgdc::LlegirDataFGDC(QString::fromLatin1(c.text)), c.date) << c.text;
}

// Runs top to bottom against one database, and later checks use what earlier ones stored: the
// entry added first is the one to be found again, and the thesaurus made in the middle holds the
// keyword at the end. Moving a block changes what the next one finds.
TEST_F(FgdcTest, FindOrInsertFindsWhatItAddedWhateverTheCase)
{
    // Apostrophes, case and accents; an empty name matches a NULL or an empty column.
    auto party = std::make_shared<CI_ResponsibleParty>();
    party->Inicialitzar(m_globals);
    party->organisationName = QStringLiteral("Servei d'Aigües");
    // The result arrives in the party's id: that of an entry already stored, or that of a new one.
    Shared::ResoldreContacte(*party);
    const qint64 added = party->id;
    ASSERT_GT(added, 0);
    auto again = std::make_shared<CI_ResponsibleParty>();
    again->Inicialitzar(m_globals);
    // The upper-case Ü matters here: a comparison that folds ASCII letters only would treat the
    // two names as different and store a second entry.
    again->organisationName = QStringLiteral("SERVEI D'AIGÜES");
    Shared::ResoldreContacte(*again);
    EXPECT_EQ(again->id, added);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CI_RESPONSIBLEPARTY WHERE ORGANISATIONNAME = ?"),
                  {QStringLiteral("Servei d'Aigües")}),
        1);
    // An entry of the same names stands for a party only when the party adds nothing to it; a party
    // that does is a new entry, and the stored one stays as it was.
    const auto withMail = [this](const QString &mail) {
        // Builds a new party on each call, with the same two names, so that the e-mail is the only
        // thing in which the calls differ. The id tells which stored entry it ended up as.
        auto p = std::make_shared<CI_ResponsibleParty>();
        p->Inicialitzar(m_globals);
        p->individualName = QStringLiteral("Ann Smith");
        p->organisationName = QStringLiteral("River Office");
        // With an empty argument the address list stays empty, which gives the party that adds
        // nothing to a stored one.
        if (!mail.isEmpty()) {
            auto entry = std::make_shared<isoString>();
            entry->str = mail;
            p->contactInfo->address->electronicMailAddress->Add(entry);
        }
        Shared::ResoldreContacte(*p);
        return p->id;
    };
    // The five calls trace the rule. The first stores an entry for Ann's address, and the second
    // call and the one without an address come back to it. The office address is new, so it makes
    // a second entry, and its repetition must find that second one although the first has the same
    // names.
    const qint64 first = withMail(QStringLiteral("ann@river.example.org"));
    EXPECT_EQ(withMail(QStringLiteral("ann@river.example.org")), first);
    EXPECT_EQ(withMail(QString()), first) << "names alone add nothing";
    const qint64 second = withMail(QStringLiteral("office@river.example.org"));
    EXPECT_NE(second, first);
    EXPECT_EQ(withMail(QStringLiteral("office@river.example.org")), second) << "found again among the two";
    CI_ResponsibleParty stored;
    stored.Inicialitzar(m_globals);
    // Loaded from the database rather than taken from a party in memory, so it shows what is
    // stored: the first entry must not have gained the office address.
    stored.Load(first);
    ASSERT_EQ(stored.contactInfo->address->electronicMailAddress->Count(), 1);
    // Item counts from 1 in these collections, so Item(1) is the first element.
    EXPECT_EQ(
        stored.contactInfo->address->electronicMailAddress->Item(1)->str, QStringLiteral("ann@river.example.org"));

    auto nameless = std::make_shared<CI_ResponsibleParty>();
    nameless->Inicialitzar(m_globals);
    Shared::ResoldreContacte(*nameless);
    // A party with no name at all gets no entry, and its id is 0.
    EXPECT_EQ(nameless->id, 0);

    // Thesauri only among thesaurus citations, never a metaset's own citation.
    m_globals->conn->execute(
        QStringLiteral("INSERT INTO CI_CITATION (ID, TITLE) VALUES (500, 'Rivers of O''Brien Creek')"));
    // The row inserted above has exactly this title, the doubled apostrophe in SQL being one
    // apostrophe, yet it is no thesaurus. The answer -1 means a title that no thesaurus bears,
    // where 0 on the next line means that no title was given.
    EXPECT_EQ(Shared::BuscarCitacio(m_globals, QStringLiteral("Rivers of O'Brien Creek")), -1);
    EXPECT_EQ(Shared::BuscarCitacio(m_globals, QString()), 0);
    const qint64 thesaurus = Shared::CrearThesaurus(QStringLiteral("Rivers of O'Brien Creek"));
    EXPECT_EQ(Shared::BuscarCitacio(m_globals, QStringLiteral("rivers of o'brien creek")), thesaurus);

    // A keyword is its thesaurus's entry with the same texts, of whatever type.
    isoKeyword keyword;
    keyword.Inicialitzar(m_globals);
    keyword.CITATION_ID = thesaurus;
    keyword.type_id = 5;
    // The same text goes into all three language fields, as for a keyword that a file gives in one
    // form only.
    keyword.keyword = keyword.keyword_sp = keyword.keyword_en = QStringLiteral("Riu d'Ègua");
    ASSERT_TRUE(Shared::ResoldreKeyword(m_globals, keyword));
    const qint64 entry = keyword.id;
    // A copy with the id set back to 0, so that the id found is the work of the lookup and not
    // left over. The type changes from 5 to 2 and one of the three texts is in capitals; neither
    // may lead to a new entry.
    isoKeyword place = keyword;
    place.id = 0;
    place.type_id = 2;
    place.keyword = QStringLiteral("RIU D'ÈGUA");
    ASSERT_TRUE(Shared::ResoldreKeyword(m_globals, place));
    EXPECT_EQ(place.id, entry);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KEYWORDLIST WHERE CITATION_ID = ?"), {thesaurus}), 1);
}

// Imports the same file twice. The first run adds what the database lacks, and the second has to
// find all of it, so the totals after the loop would show any duplicate.
TEST_F(FgdcTest, KeywordListsSkipEmptyNodesAndFindTheirThesauriAgain)
{
    ASSERT_TRUE(Fgdc::CarregarFitxerImportacio());
    const qint64 before = count(QStringLiteral("SELECT COUNT(*) FROM KEYWORDLIST"));
    for (int run = 0; run < 2; ++run) {
        const platform::XmlDocument document = fixture(QStringLiteral("complete.xml"));
        MD_Keywords keywords;
        keywords.Inicialitzar(m_globals);
        Fgdc::ImportarKeywords(m_globals, keywords, documentNode(document));
        QStringList place;
        for (const KeywordPtr &k : keywords.keyword_place->items())
            place << k->keyword;
        EXPECT_EQ(place, QStringList({QStringLiteral("Riverton"), QStringLiteral("Valley")}));
        // Every theme keyword, under the thesaurus of its own group.
        QStringList themes;
        // The thesaurus title is fetched from the database through the keyword's CITATION_ID,
        // which proves that the link is stored and not only set in memory.
        for (const KeywordPtr &k : keywords.keyword_theme->items())
            themes << k->keyword + QLatin1Char('@')
                    + m_globals->conn
                          ->scalar(QStringLiteral("SELECT TITLE FROM CI_CITATION WHERE ID = ?"), {k->CITATION_ID})
                          .toString();
        // The two topic categories come back under the Catalan names of the entries already
        // stored, not under the English keys of the file, such as inlandWaters. The others keep
        // the text of the file.
        EXPECT_EQ(themes,
            QStringList({QStringLiteral("Aigües continentals@Categories temàtiques ISO 19115"),
                QStringLiteral("Medi ambient@Categories temàtiques ISO 19115"),
                QStringLiteral("stream@River Thesaurus"), QStringLiteral("O'Brien Creek@River Thesaurus")}));
        EXPECT_EQ(keywords.keyword_temporal->Count(), 1);
        for (const KeywordPtr &k : keywords.keyword_place->items())
            EXPECT_GT(k->id, 0);
    }
    // Place keywords without a thesaurus name go to "FGDC-CSGDM", made once; nothing added twice.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CI_CITATION WHERE TITLE = 'FGDC-CSGDM'")), 1);
    // The topic categories are the entries the topic-category thesaurus holds.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KEYWORDLIST")), before + 5);
}

// The contacts and the citation read from a fixture, as text to compare.
QStringList contactsAndCitation(const GlobalsPtr &globals, const QString &name)
{
    const platform::XmlDocument document = fixture(name);
    const xmlNodePtr node = documentNode(document);
    QStringList read;
    // Three contacts in different places of the document go through the same function, told apart
    // by their base path alone. The role passed in is the same for each, as it is not among the
    // compared fields.
    for (const char *key : {"metainfo_metc", "idonfo_ptcontac", "distrib"}) {
        CI_ResponsibleParty party;
        party.Inicialitzar(globals);
        Fgdc::ImportarContacte(
            party, node, Fgdc::rutesImportacio(QString::fromLatin1(key)), globals->rolecode->getbyId(7));
        QStringList voices;
        for (const StringPtr &voice : party.contactInfo->phone->VOICE->items())
            voices << voice->str;
        QStringList delivery;
        for (const StringPtr &line : party.contactInfo->address->deliveryPoint->items())
            delivery << line->str;
        // The arg call with all seven values fills the places in one pass, so a percent sign
        // inside a value is not taken for another place.
        read << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                    .arg(party.individualName, party.organisationName, party.positionName, voices.join(','),
                        delivery.join(','), party.contactInfo->address->CITY,
                        party.contactInfo->hoursOfService->getTXT());
    }
    CI_Citation citation;
    citation.Inicialitzar(globals);
    Fgdc::ImportarCitacio(citation, node, Fgdc::rutesImportacio(QStringLiteral("citation")));
    // Counts go in beside the first items: an extra date or originator would change the list even
    // though only the first of each is read out.
    read << citation.title->getTXT() << citation.edition << citation.series->name << citation.collectiveTitle->getTXT()
         << QString::number(citation.var_date->Count()) << citation.var_date->Item(1)->var_date.toString(Qt::ISODate)
         << QString::number(citation.citedResponsibleParty->Count())
         << citation.citedResponsibleParty->Item(1)->individualName
         << citation.citedResponsibleParty->Item(1)->contactInfo->address->CITY
         << QString::number(citation.rolecode->id);
    return read;
}

TEST_F(FgdcTest, ContactsAndCitationsReadTheSameFromCompactAndPrettyFiles)
{
    ASSERT_TRUE(Fgdc::CarregarFitxerImportacio());
    const QStringList compact = contactsAndCitation(m_globals, QStringLiteral("complete.xml"));
    // The indented file has to give the same list as the compact one, and the compact one is then
    // compared with values written by hand. Together they show that both are right, not merely
    // alike.
    EXPECT_EQ(compact, contactsAndCitation(m_globals, QStringLiteral("complete-pretty.xml")));
    // Three contacts and then ten values of the citation, in the order in which the function above
    // reads them. The second contact begins with an empty field because an organisation-primary
    // contact here names no person.
    const QStringList expected = {// person-primary metadata contact with three voice numbers
        QStringLiteral("John Doe|River Survey Office|Data manager|+1 555 0100,+1 555 0101,+1 555 0102|"
                       "12 River Road,Building 3|Riverton|9:00-17:00"),
        // organisation-primary point of contact
        QStringLiteral("|River Survey Office|Data manager|+1 555 0100,+1 555 0101|12 River Road,Building 3|Riverton|"
                       "9:00-17:00"),
        QStringLiteral("Ann Smith|River Survey Office|Data manager|+1 555 0100|12 River Road,Building 3|Riverton|"
                       "9:00-17:00"),
        QStringLiteral("Rivers of the valley"), QStringLiteral("2nd"), QStringLiteral("River series"),
        QStringLiteral("Hydrography of the state"), QStringLiteral("1"), QStringLiteral("2004-06-15"),
        // every originator; the first has the place of publication as its city
        QStringLiteral("2"), QStringLiteral("River Survey Office"), QStringLiteral("Riverton, Oregon"),
        QStringLiteral("6")};
    EXPECT_EQ(compact, expected);

    // A base that selects nothing leaves the party as it was; a citation without title gets nothing.
    const platform::XmlDocument invalid = fixture(QStringLiteral("invalid.xml"));
    CI_ResponsibleParty untouched;
    untouched.Inicialitzar(m_globals);
    Fgdc::ImportarContacte(untouched, documentNode(invalid), Fgdc::rutesImportacio(QStringLiteral("metainfo_metc")),
        m_globals->rolecode->getbyId(6));
    // The role keeps the -1 it had before the call. Had the function gone on after finding no
    // contact, the role passed in would be set and the id would be 6.
    EXPECT_EQ(untouched.role->id, -1);
    CI_Citation none;
    none.Inicialitzar(m_globals);
    Fgdc::ImportarCitacio(none, documentNode(invalid), Fgdc::rutesImportacio(QStringLiteral("crossref")));
    EXPECT_EQ(none.var_date->Count(), 0);

    // A publication year alone gives its first day.
    const platform::XmlDocument complete = fixture(QStringLiteral("complete.xml"));
    CI_Citation larger;
    larger.Inicialitzar(m_globals);
    // The base is written out here, not taken from the mapping: it reaches into the main citation
    // to the larger work it belongs to.
    Fgdc::ImportarCitacio(larger, documentNode(complete), QStringLiteral("/metadata/idinfo/citation/citeinfo/lwork"));
    ASSERT_EQ(larger.var_date->Count(), 1);
    EXPECT_EQ(larger.var_date->Item(1)->var_date, QDate(2003, 1, 1));
    EXPECT_EQ(larger.var_date->Item(1)->dateType->id, 2);
}

TEST_F(FgdcTest, AnInvalidRecordOpensInTheEditorWithAnEmptyCollector)
{
    QMdiArea area;
    // Shown first, so that its being hidden afterwards is the effect of opening the editor.
    QWidget importDialog;
    importDialog.show();
    auto context = std::make_unique<EditContext>(m_globals);
    md_metadata &record = context->NouDataset();
    auto identification = std::make_shared<MD_Identification>();
    record.identificationInfo->Add(identification);
    identification->citation->title->setTXT(QStringLiteral("Unfinished record"), QStringLiteral("ca"));
    record.Validar();
    // The context is handed over to the editor function, so the record reference above, which came
    // from it, is not used after this point.
    Fgdc::ObrirMetasetEditor(&area, std::move(context), &importDialog);
    EXPECT_FALSE(importDialog.isVisible());
    frm_MD_Metadata *editor = frm_MD_Metadata::current();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(area.subWindowList().size(), 1);
    // Deleted while the area still exists. Deleting a Qt widget takes it away from its parent, so
    // the area's own destructor does not come to it a second time.
    delete editor;
}

// Two import calls on one record, followed by checks of what each filled in. The second record,
// read from the incomplete fixture, shows what the same calls leave when the file gives nothing.
TEST_F(FgdcTest, TheMetadataEntityAndTheIdentificationOfACompleteRecord)
{
    ASSERT_TRUE(Fgdc::CarregarFitxerImportacio());
    const platform::XmlDocument document = fixture(QStringLiteral("complete-pretty.xml"));
    EditContext context(m_globals);
    md_metadata &record = context.NouDataset();
    Fgdc::ImportarEntitatMetadades(record, documentNode(document));
    Fgdc::ImportarIdentificacio(record, documentNode(document));

    EXPECT_EQ(record.language->definition, QStringLiteral("en"));
    EXPECT_EQ(record.hierarchyLevel->id, md_metadata::DatasetLevel);
    EXPECT_EQ(record.dateStamp, QDate(2004, 7, 20));
    EXPECT_EQ(record.metadataStandardVersion, QStringLiteral("IS"));
    EXPECT_EQ(record.contact->individualName, QStringLiteral("John Doe"));
    // Role 6 here and role 7 for the point of contact further down: the same organisation may
    // serve as both, and the role keeps them apart.
    EXPECT_EQ(record.contact->role->id, 6);
    // A classification system alone keeps the metadata constraints as security constraints.
    EXPECT_EQ(record.metadataConstraints->subClasse()->getType(), QStringLiteral("SECURITY"));
    EXPECT_EQ(record.metadataMaintenance->dateOfNextUpdate, QDate(2006, 1, 1));

    ASSERT_EQ(record.identificationInfo->Count(), 1);
    const MD_Identification &identification = *record.identificationInfo->Item(1);
    const MD_DataIdentification &data = *identification.dataid;
    EXPECT_EQ(identification.citation->title->getTXT(), QStringLiteral("Rivers of the valley"));
    EXPECT_TRUE(identification.Abstract->getTXT().startsWith(QStringLiteral("Rivers and streams")));
    EXPECT_EQ(identification.status->Item(1)->id, 1);
    EXPECT_EQ(identification.resourceMaintenance->Item(1)->maintenanceAndUpdateFrequency->id, 8);
    const EX_GeographicBoundingBox &box = *data.geographicBox->Item(1);
    EXPECT_EQ(box.westBoundLongitude, -123.5);
    // Comparing an empty optional with 0.0 is false, so this also shows that the latitude was
    // given and that zero was not taken for a missing value.
    EXPECT_EQ(box.southBoundLatitude, 0.0); // on the equator: a value
    // The organisation-primary point of contact counts.
    ASSERT_EQ(identification.pointOfContact->Count(), 1);
    EXPECT_EQ(identification.pointOfContact->Item(1)->organisationName, QStringLiteral("River Survey Office"));
    EXPECT_EQ(identification.rolecode->id, 7);
    // Topic categories from the topic-category thesaurus; English as the data language.
    QList<qint64> topics;
    for (const CodeElementPtr &topic : data.topicCategory->items())
        topics << topic->id;
    EXPECT_EQ(topics.size(), 2);
    ASSERT_EQ(data.language->Count(), 1);
    EXPECT_EQ(data.language->Item(1)->definition, QStringLiteral("en"));
    // The citation's online link makes a distributor with one download resource.
    ASSERT_EQ(record.distributionInfo->distributor->Count(), 1);
    // The distributor hangs on the record, not on the identification, although it comes from the
    // citation's link.
    const auto &options = record.distributionInfo->distributor->Item(1)->distributorTransferOptions;
    ASSERT_EQ(options->Count(), 1);
    EXPECT_EQ(options->Item(1)->onLine->Item(1)->LINKAGE, QStringLiteral("https://example.org/data/rivers"));
    EXPECT_EQ(identification.graphicOverview->Count(), 1);
    EXPECT_EQ(data.aggregateDataSetName->title->getTXT(), QStringLiteral("Valley land use"));
    EXPECT_EQ(data.associationType->id, 1);

    // A record without a bounding box keeps its coordinates not given.
    const platform::XmlDocument invalid = fixture(QStringLiteral("invalid.xml"));
    // A context of its own, so that nothing of the complete record can show up in the bare one.
    EditContext other(m_globals);
    md_metadata &bare = other.NouDataset();
    Fgdc::ImportarEntitatMetadades(bare, documentNode(invalid));
    Fgdc::ImportarIdentificacio(bare, documentNode(invalid));
    EXPECT_FALSE(bare.identificationInfo->Item(1)->dataid->geographicBox->Item(1)->westBoundLongitude.has_value());
    EXPECT_EQ(bare.identificationInfo->Item(1)->pointOfContact->Count(), 0);
    // The file gives no date stamp, so the day of the import stands in for it.
    EXPECT_EQ(bare.dateStamp, QDate::currentDate());
    // The counterpart of the SECURITY check above: without a classification the constraints are
    // legal ones.
    EXPECT_EQ(bare.metadataConstraints->subClasse()->getType(), QStringLiteral("LEGAL"));
}

TEST_F(FgdcTest, QualityLineageAndSpatialRepresentation)
{
    ASSERT_TRUE(Fgdc::CarregarFitxerImportacio());
    const platform::XmlDocument document = fixture(QStringLiteral("complete-pretty.xml"));
    EditContext context(m_globals);
    md_metadata &record = context.NouDataset();
    Fgdc::ImportarEntitatMetadades(record, documentNode(document));
    Fgdc::ImportarIdentificacio(record, documentNode(document));
    Fgdc::ImportarQualitat(record, documentNode(document));
    Fgdc::ImportarRepresentacioEspacial(record, documentNode(document));

    const dq_dataquality &quality = *record.dataQualityInfo->Item(1);
    const LI_Source &source = *quality.lineage->source;
    EXPECT_EQ(source.scaleDenominator, 24000);
    // Three separate elements of the source end up in one description, each behind its label and
    // parted by a blank line.
    EXPECT_EQ(source.description->getTXT(),
        QStringLiteral("Type of source media: film\r\n\r\nSource contribution: Stream lines\r\n\r\nSource time period "
                           "of content: 20030910 (ground condition)"));
    EXPECT_EQ(source.sourceCitation->title->getTXT(), QStringLiteral("Aerial photographs 2003"));
    // Each step read inside its own procstep: the second has no date, the third keeps its own.
    const auto &steps = quality.lineage->processStep->items();
    // Stops the test if a step is missing, as the list is indexed below. The plain list from
    // items() counts from 0, unlike Item.
    ASSERT_EQ(steps.size(), 3);
    EXPECT_EQ(steps[0]->dateTime, QDate(2004, 1, 1));
    EXPECT_FALSE(steps[1]->dateTime.isValid());
    EXPECT_EQ(steps[2]->dateTime, QDate(2004, 6, 15));
    EXPECT_EQ(steps[1]->description->getTXT(), QStringLiteral("Checked the topology"));
    EXPECT_EQ(steps[0]->processor->individualName, QStringLiteral("Maria Lopez"));
    EXPECT_EQ(steps[1]->processor->organisationName, QStringLiteral("Quality Team"));
    // The third step has no processor. A path that searched the whole document instead of the step
    // would bring in the name from another one.
    EXPECT_TRUE(steps[2]->processor->organisationName.isEmpty());
    EXPECT_EQ(record.contentInfo->Item(1)->subClasse->getType(), QStringLiteral("COVE"));
    // Without a cloud cover the content information is still a coverage description.
    EXPECT_FALSE(record.contentInfo->Item(1)->coverageDesc_temp->cloudCoverPercentage.has_value());
    EXPECT_EQ(record.spatialRepresentationInfo->Item(1)->subClasse->getType(), QStringLiteral("VECTOR"));
    EXPECT_EQ(record.identificationInfo->Item(1)->dataid->spatialRepresentationType->Item(1)->id, 1);

    // A raster whose counts exceed 32 767 becomes a grid with those sizes.
    const platform::XmlDocument raster = fixture(QStringLiteral("grid.xml"));
    EditContext other(m_globals);
    md_metadata &grid = other.NouDataset();
    Fgdc::ImportarEntitatMetadades(grid, documentNode(raster));
    Fgdc::ImportarIdentificacio(grid, documentNode(raster));
    Fgdc::ImportarQualitat(grid, documentNode(raster));
    Fgdc::ImportarRepresentacioEspacial(grid, documentNode(raster));
    // The cloud cover is on the coverage description that is stored.
    const auto coverage = std::dynamic_pointer_cast<MD_CoverageDescription>(grid.contentInfo->Item(1)->subClasse);
    ASSERT_NE(coverage, nullptr);
    EXPECT_EQ(coverage->cloudCoverPercentage, 15.0);
    const auto &representation = *grid.spatialRepresentationInfo->Item(1);
    // Has to hold before the static casts below, which do not check the type themselves.
    ASSERT_EQ(representation.subClasse->getType(), QStringLiteral("GRID"));
    const auto &dimensions
        = *static_cast<MD_GridSpatialRepresentation &>(*representation.subClasse).axisDimensionProperties;
    QList<qint32> sizes;
    for (int i = 1; i <= dimensions.Count(); ++i)
        sizes << dimensions.Item(i)->dimensionSize;
    // A signed 16-bit number ends at 32,767, so 40,000 and 35,000 would come out wrong if the
    // sizes passed through one. The three axes also agree with the number of dimensions checked
    // below.
    EXPECT_EQ(sizes, QList<qint32>({40000, 35000, 1}));
    // The raster object type "Grid Cell" is an area cell, not a number of dimensions.
    const auto &cells = static_cast<MD_GridSpatialRepresentation &>(*representation.subClasse);
    EXPECT_EQ(cells.numberOfDimensions, 3);
    EXPECT_EQ(cells.cellGeometry->id, 2);
}

} // namespace
} // namespace kelmo::test
