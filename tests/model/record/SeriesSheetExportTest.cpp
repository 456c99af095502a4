/*
 * Checks how a series record is made ready for export as one of its sheets.
 * SeriesSheetExport::prepararFullPerExportar changes the given record in place: a test builds a
 * series in memory, fills in the sheet through m_sheet, makes the call and reads the same record
 * again. The sheet is chosen by its position in FULLS, counted from 1. What the sheet leaves blank
 * matters as much as what it gives, so the tests look at fields that must stay as well as at those
 * that change. Stored series are needed just for the list of sheet identifiers.
 */
#include "model/record/SeriesSheetExport.h"

#include "ExportFixture.h"
#include "platform/RuntimeError.h"

namespace kelmo::test {

namespace {

class SeriesSheetExportTest : public ExportTest {
protected:
    // A series record in memory holding one sheet titled "Full 7"; its citation has an edition,
    // one creation date and an identifier.
    std::unique_ptr<md_metadata> seriesWithSheet()
    {
        auto record = newRecord(md_metadata::SeriesLevel);
        CI_Citation &citation = *record->identificationInfo->Item(1)->citation;
        // Two languages, so that a test can tell which text becomes the series name and which one
        // stays in the title.
        citation.title->setTXT(QStringLiteral("Sèrie"), QStringLiteral("ca"));
        citation.title->setTXT(QStringLiteral("Serie"), QStringLiteral("es"));
        citation.edition = QStringLiteral("1a");
        citation.identifier = QStringLiteral("SERIE");
        auto date = std::make_shared<CI_Date>();
        date->var_date = QDate(2003, 5, 2);
        date->dateType = m_globals->dateTypeCode->getbyId(1);
        citation.var_date->Add(date);
        m_sheet = std::make_shared<MD_Full>();
        record->FULLS->Add(m_sheet);
        m_sheet->titol = QStringLiteral("Full 7");
        return record;
    }

    // Refers into the record, so it shows later changes without being fetched again; the record
    // must outlive it and still have its first identification section.
    static CI_Citation &citationOf(const md_metadata &record) { return *record.identificationInfo->Item(1)->citation; }
    static QString lineageSource(const md_metadata &record)
    {
        return record.dataQualityInfo->Item(1)->lineage->source->description->getTXT();
    }

    // The sheet of the record built last. Each call of seriesWithSheet() replaces it, so values
    // set here no longer reach a record built earlier.
    FullPtr m_sheet;
};

// With "es" as export language, the Spanish series title "Serie" becomes the series name and "Full
// 7" replaces that one text; the Catalan title stays. The identifier is emptied rather than kept,
// because "SERIE" names the series and the sheet has none of its own.
TEST_F(SeriesSheetExportTest, BareSheetChangesOnlyLevelSeriesTitleAndIdentifier)
{
    auto record = seriesWithSheet();
    m_globals->idiomaExportacio = language(QStringLiteral("es"));
    SeriesSheetExport::prepararFullPerExportar(*record, 1);

    const CI_Citation &citation = citationOf(*record);
    EXPECT_EQ(record->hierarchyLevel->id, md_metadata::DatasetLevel);
    EXPECT_EQ(citation.series->name, QStringLiteral("Serie"));
    EXPECT_EQ(citation.title->campIdiomatic.Item(QStringLiteral("es"))->str, QStringLiteral("Full 7"));
    EXPECT_EQ(citation.title->campIdiomatic.Item(QStringLiteral("ca"))->str, QStringLiteral("Sèrie"));
    // Without a sheet edition the edition of the series stays in its place and is not moved to the
    // issue identification.
    EXPECT_EQ(citation.edition, QStringLiteral("1a"));
    EXPECT_TRUE(citation.series->issueIdentification.isEmpty());
    EXPECT_EQ(citation.var_date->Item(1)->var_date, QDate(2003, 5, 2));
    EXPECT_EQ(citation.var_date->Item(1)->dateType->id, 1);
    EXPECT_TRUE(citation.identifier.isEmpty());
    EXPECT_EQ(record->identificationInfo->Item(1)->dataid->geographicBox->Count(), 0);
    // The record starts without a quality section; the preparation adds one even when there is no
    // lineage text to write, and then leaves its scope empty.
    ASSERT_EQ(record->dataQualityInfo->Count(), 1);
    EXPECT_TRUE(lineageSource(*record).isEmpty());
    EXPECT_EQ(record->dataQualityInfo->Item(1)->scope->level->Count(), 0);
}

// The edition of the sheet takes the place of "1a", which moves to the issue identification of the
// series. The edition date overwrites the first date, whose type changes from 1 to 2.
TEST_F(SeriesSheetExportTest, EditionAndEditionDateOfTheSheet)
{
    auto record = seriesWithSheet();
    m_sheet->edicio = QStringLiteral("3a");
    m_sheet->dataEdicio = QDate(2001, 2, 1);
    m_sheet->identificadorFull = QStringLiteral("F-7");
    SeriesSheetExport::prepararFullPerExportar(*record, 1);
    const CI_Citation &citation = citationOf(*record);
    EXPECT_EQ(citation.series->issueIdentification, QStringLiteral("1a"));
    EXPECT_EQ(citation.edition, QStringLiteral("3a"));
    EXPECT_EQ(citation.var_date->Item(1)->var_date, QDate(2001, 2, 1));
    EXPECT_EQ(citation.var_date->Item(1)->dateType->id, 2);
    EXPECT_EQ(citation.identifier, QStringLiteral("F-7"));

    auto undated = seriesWithSheet();
    citationOf(*undated).var_date->Remove(1);
    // m_sheet is now the sheet of the undated series. Its edition date has no date to overwrite,
    // and none is added.
    m_sheet->dataEdicio = QDate(2001, 2, 1);
    SeriesSheetExport::prepararFullPerExportar(*undated, 1);
    EXPECT_EQ(citationOf(*undated).var_date->Count(), 0);
}

TEST_F(SeriesSheetExportTest, SheetBoundsGoToTheFirstBoxOnlyWhenTheNorthBoundIsGiven)
{
    struct Case {
        const char *shows;
        int boxesBefore;
        // Optional, because a bound that is not given must differ from a bound of 0, which is the
        // equator.
        std::optional<double> sheetNorth;
        int boxesAfter;
        std::optional<double> firstNorth, secondNorth;
    } cases[] = {
        {"no north bound: the stored box stays", 1, {}, 1, 10.0, {}},
        {"no box yet: one is added", 0, 42.5, 1, 42.5, {}},
        {"two boxes: only the first changes", 2, 42.5, 2, 42.5, 10.0},
        {"north bound 0 is a bound", 1, 0.0, 1, 0.0, {}},
    };
    for (const Case &c : cases) {
        auto record = seriesWithSheet();
        const auto &boxes = record->identificationInfo->Item(1)->dataid->geographicBox;
        for (int i = 0; i < c.boxesBefore; ++i) {
            auto box = std::make_shared<EX_GeographicBoundingBox>();
            boxes->Add(box);
            box->northBoundLatitude = 10.0;
        }
        m_sheet->caixa->westBoundLongitude = 0.0;
        m_sheet->caixa->eastBoundLongitude = 1.5;
        m_sheet->caixa->southBoundLatitude = 0.0;
        m_sheet->caixa->northBoundLatitude = c.sheetNorth;
        SeriesSheetExport::prepararFullPerExportar(*record, 1);
        ASSERT_EQ(boxes->Count(), c.boxesAfter) << c.shows;
        EXPECT_EQ(boxes->Item(1)->northBoundLatitude, c.firstNorth) << c.shows;
        // The sheet gives 1.5 in every case, yet the north bound decides for the whole box: in the
        // first case the east bound stays unset.
        EXPECT_EQ(boxes->Item(1)->eastBoundLongitude, c.sheetNorth ? std::optional<double>(1.5) : std::nullopt)
            << c.shows;
        if (c.boxesAfter == 2) {
            EXPECT_EQ(boxes->Item(2)->northBoundLatitude, c.secondNorth) << c.shows;
        }
    }
}

// The parts are joined by " , " and follow the stored text after a blank: "Font" and "Vol de 2000"
// give "Font Vol de 2000 , Data de vol:...". With both texts empty, the blank and a heading come
// first.
TEST_F(SeriesSheetExportTest, FlightDataAndDescriptionGoToTheLineageSource)
{
    const QString heading = QStringLiteral("\r\nInformació sobre els fulls:\r\n");
    struct Case {
        const char *shows;
        QString description, scale;
        QDate flight;
        QString stored, expected;
    } cases[] = {
        {"flight date only", {}, {}, QDate(2000, 3, 15), {}, QStringLiteral(" ") + heading + "Data de vol:2000-03-15"},
        {"flight scale only", {}, QStringLiteral("1:20000"), {}, {},
            QStringLiteral(" ") + heading + "Escala de vol:1:20000"},
        {"date and scale", {}, QStringLiteral("1:20000"), QDate(2000, 3, 15), {},
            QStringLiteral(" ") + heading + "Data de vol:2000-03-15 , Escala de vol:1:20000"},
        {"after the stored description", QStringLiteral("Vol de 2000"), QStringLiteral("1:20000"), QDate(2000, 3, 15),
            QStringLiteral("Font"),
            QStringLiteral("Font Vol de 2000 , Data de vol:2000-03-15 , Escala de vol:1:20000")},
    };
    for (const Case &c : cases) {
        auto record = seriesWithSheet();
        auto quality = std::make_shared<dq_dataquality>();
        record->dataQualityInfo->Add(quality);
        quality->lineage->source->description->setTXT(c.stored);
        m_sheet->descripcio->setTXT(c.description);
        m_sheet->escalaDeVol = c.scale;
        m_sheet->dataDeVol = c.flight;
        SeriesSheetExport::prepararFullPerExportar(*record, 1);
        EXPECT_EQ(lineageSource(*record), c.expected) << c.shows;
        // Once lineage text is written, the section is scoped to the dataset level, unlike the
        // section added for a bare sheet.
        ASSERT_EQ(quality->scope->level->Count(), 1) << c.shows;
        EXPECT_EQ(quality->scope->level->Item(1)->id, md_metadata::DatasetLevel) << c.shows;
    }
}

TEST_F(SeriesSheetExportTest, SheetListAndMissingParts)
{
    const qint64 series = storeSeries(3);
    const QList<qint64> ids = SeriesSheetExport::getIdsFulls(m_globals, series);
    ASSERT_EQ(ids.size(), 3);
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    EXPECT_TRUE(SeriesSheetExport::getIdsFulls(m_globals, storeSeries(0)).isEmpty());

    auto record = seriesWithSheet();
    EXPECT_THROW(SeriesSheetExport::prepararFullPerExportar(*record, 2), platform::RuntimeError);
    // Removed after the check of position 2, so that each exception has one cause: first a sheet
    // that does not exist, then a valid sheet in a record without identification.
    record->identificationInfo->Remove(1);
    EXPECT_THROW(SeriesSheetExport::prepararFullPerExportar(*record, 1), platform::RuntimeError);
}

} // namespace

} // namespace kelmo::test
