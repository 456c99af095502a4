/*
 * Takes the complete record made by FullRecordBuilder and tops up its lists until each holds a set
 * number of entries. build() picks the first identification and the first data quality, then
 * passes each list to a helper that counts what is there and appends only the difference. The
 * entry number runs on from that count and goes into the texts, dates and codes, so the contents
 * are the same on every run. Keywords and parties are written to the database behind the shared
 * globals during the build, while the record itself is handed back for the caller to save.
 */
#pragma once

#include "FullRecordFixture.h"

namespace kelmo::test {

// A large series metaset for the save's rollback tests and its benchmark: the full record with texts
// in the three metadata languages, grown to 40 keywords, 20 process steps, 10 quality reports, a
// feature catalogue of 50 types with 8 attributes each, 4 distributors and the given number of
// sheets. The thesaurus entries and directory parties it uses are stored on the way.
class LargeMetasetBuilder {
public:
    explicit LargeMetasetBuilder(GlobalsPtr globals)
        : m_globals(std::move(globals))
        , m_full(m_globals)
    {
    }

    // The counts are totals to reach, not amounts to add. With 3 sheets in the full record and
    // sheets = 100, numbers 4 to 100 are appended; with a total at or below what is held, that
    // list stays as it is.
    MetadataPtr build(int sheets = 100) const
    {
        MetadataPtr record = m_full.build();
        // Item() counts from 1, so this is the first identification; the full record has to
        // contain at least one, and likewise one data quality below.
        const IdentificationPtr identification = record->identificationInfo->Item(1);
        addKeywords(*identification->descriptiveKeywords, 40);
        const DataQualityPtr quality = record->dataQualityInfo->Item(1);
        addProcessSteps(*quality->lineage->processStep, 20);
        addReports(*quality->Report, 10);
        // Content information comes in several kinds behind subClasse. The cast gives null for
        // those that are not a feature catalogue, and they are left unchanged.
        for (const ContentInformationPtr &content : record->contentInfo->items()) {
            if (auto catalogue = std::dynamic_pointer_cast<MD_FeatureCatalogueDescription>(content->subClasse))
                addFeatureTypes(*catalogue->featureTypes, 50, 8);
        }
        addDistributors(*record->distributionInfo->distributor, 4);
        addSheets(*record->FULLS, sheets);
        return record;
    }

    // Grows the keywords of the record to total, new entries of the users' thesaurus.
    void growKeywords(md_metadata &record, int total) const
    {
        // A total no larger than the number already held writes no row and changes nothing.
        addKeywords(*record.identificationInfo->Item(1)->descriptiveKeywords, total);
    }

private:
    using Text = FullRecordBuilder;

    // New entries of the users' thesaurus, one per keyword, over the five keyword types.
    void addKeywords(MD_Keywords &keywords, int total) const
    {
        // Keywords are kept in one list per type, so the number held is the sum over the five
        // lists.
        int held = 0;
        for (qint64 type = 1; type <= 5; ++type)
            held += keywords.llistaDelTipus(type)->Count();
        platform::Database &db = *m_globals->conn;
        for (int n = held + 1; n <= total; ++n) {
            auto entry = std::make_shared<isoKeyword>();
            entry->Inicialitzar(m_globals);
            // The id is asked for once per entry, and the row is inserted in the same pass, before
            // the next id is taken.
            entry->id = m_globals->SelectMax(QStringLiteral("ID"), QStringLiteral("KEYWORDLIST"));
            entry->CITATION_ID = isoKeyword::UserThesaurus;
            // Gives 1 to 5 in turn, for example 5 for n = 9 and 1 for n = 10. It must stay within
            // the types counted above, or a later growKeywords would miss entries and reuse their
            // numbers.
            entry->type_id = qint16(1 + n % 5);
            entry->keyword = QStringLiteral("paraula %1").arg(n);
            entry->keyword_sp = QStringLiteral("palabra %1").arg(n);
            entry->keyword_en = QStringLiteral("word %1").arg(n);
            db.execute(QStringLiteral("INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, KEYWORD_SP, "
                                      "KEYWORD_EN) VALUES (?, ?, ?, ?, ?, ?)"),
                {entry->id, entry->CITATION_ID, entry->type_id, entry->keyword, entry->keyword_sp, entry->keyword_en});
            keywords.llistaDelTipus(entry->type_id)->Add(entry);
        }
    }

    void addProcessSteps(LI_ProcessStepCollection &steps, int total) const
    {
        // One stored party serves all the steps added here. They share the object, so a change to
        // it or its role shows in each of them.
        const ResponsiblePartyPtr processor = m_full.storedParty(QStringLiteral("Processador"), QString());
        processor->role = m_full.code(m_globals->rolecode, 8);
        for (int n = steps.Count() + 1; n <= total; ++n) {
            auto step = std::make_shared<LI_ProcessStep>();
            steps.Add(step);
            Text::text(step->description, QStringLiteral("Pas de procés %1").arg(n));
            // The month runs from 1 to 12 and the day from 1 to 28, which is valid in every month:
            // n = 11 gives 12 December, n = 12 gives 13 January.
            step->dateTime = QDate(2003, 1 + n % 12, 1 + n % 28);
            step->processor = processor;
        }
    }

    void addReports(DQ_ElementCollection &reports, int total) const
    {
        for (int n = reports.Count() + 1; n <= total; ++n) {
            auto element = std::make_shared<DQ_Element>();
            reports.Add(element);
            // Cycles through the code ids 1 to 15; n = 14 gives 15 and n = 15 starts again at 1.
            element->tipusReport = m_full.code(m_globals->tipusReportCode, 1 + n % 15);
            Text::text(element->nameOfMeasure, QStringLiteral("Mesura %1").arg(n));
            Text::text(element->measureDescription, QStringLiteral("Descripció de la mesura %1").arg(n));
            Text::text(element->evaluationMethodDescription, QStringLiteral("Mètode %1").arg(n));
            // The day is capped at 28 because the month is fixed to February.
            element->dateTime = QDate(2004, 2, 1 + n % 28);
            auto result = std::make_shared<DQ_Result>();
            element->result->Add(result);
            Text::text(result->confResult->specification->title, QStringLiteral("Especificació %1").arg(n));
            Text::text(result->confResult->explanation, QStringLiteral("Explicació %1").arg(n));
            result->confResult->pass = 1;
            element->resultQuantitative->valueType = QStringLiteral("Real");
            element->resultQuantitative->valueUnit = QStringLiteral("m");
            // QString::number keeps six significant digits by default, so n = 3 gives "0.3"
            // although 0.1 * 3 is not exactly 0.3 in binary.
            element->resultQuantitative->values = QString::number(0.1 * n);
        }
    }

    // Only the types added here receive attributes; those already in the catalogue keep their own.
    // Neither the globals nor the database is needed, hence static.
    static void addFeatureTypes(Feature_TypeCollection &types, int total, int attributes)
    {
        for (int n = types.Count() + 1; n <= total; ++n) {
            auto type = std::make_shared<Feature_Type>();
            type->setTypeName(QStringLiteral("Tipus %1").arg(n));
            type->setDefinition(QStringLiteral("Definició del tipus %1").arg(n));
            for (int a = 1; a <= attributes; ++a) {
                auto attribute = std::make_shared<Feature_Attribute>();
                // Type number first, then attribute number: the third attribute of type 2 is
                // "atribut_2_3". The definition below takes them the other way round, so its arg()
                // calls are swapped.
                attribute->setMemberName(QStringLiteral("atribut_%1_%2").arg(n).arg(a));
                attribute->setValueType(QStringLiteral("Text"));
                attribute->setDefinition(QStringLiteral("Atribut %1 del tipus %2").arg(a).arg(n));
                attribute->setCardinalityLower(QStringLiteral("0"));
                attribute->setCardinalityUpper(QStringLiteral("1"));
                type->getFeatureAttributes()->Add(attribute);
            }
            types.Add(type);
        }
    }

    void addDistributors(MD_DistributorCollection &distributors, int total) const
    {
        for (int n = distributors.Count() + 1; n <= total; ++n) {
            auto distributor = std::make_shared<MD_Distributor>();
            distributors.Add(distributor);
            // Each new distributor has a party of its own, unlike the process steps, so changing
            // one contact leaves the others alone.
            distributor->distributorContact = m_full.storedParty(QStringLiteral("Distribuïdor %1").arg(n), QString());
            distributor->distributorContact->role = m_full.code(m_globals->rolecode, 5);
            auto format = std::make_shared<MD_Format>();
            distributor->distributorFormat->Add(format);
            format->name = QStringLiteral("Format %1").arg(n);
            format->version = QStringLiteral("1.%1").arg(n);
            auto process = std::make_shared<MD_StandardOrderProcess>();
            distributor->distributionOrderProcess->Add(process);
            // The fee follows the number, so distributor 4 has "40 EUR", just as its format has
            // version "1.4".
            process->fees = QStringLiteral("%1 EUR").arg(10 * n);
            Text::text(process->orderingInstructions, QStringLiteral("Comanda %1").arg(n));
        }
    }

    void addSheets(MD_FullCollection &sheets, int total) const
    {
        for (int n = sheets.Count() + 1; n <= total; ++n) {
            auto sheet = std::make_shared<MD_Full>();
            sheets.Add(sheet);
            // Marks the sheet as pending, so that a save in update mode inserts it; without the
            // mark it would pass for one already stored and be skipped.
            sheet->isCreated = true;
            sheet->titol = QStringLiteral("Full %1").arg(n);
            sheet->identificadorFull = QStringLiteral("F-%1").arg(n);
            // Each box is half a degree wide and high and lies 0.01 degrees further east and north
            // than the one before. Sheet 100 spans 1.0 to 1.5 in longitude and 41.0 to 41.5 in
            // latitude. The northern bound stays within 90 degrees up to n = 4950.
            sheet->caixa->westBoundLongitude = 0.01 * n;
            sheet->caixa->eastBoundLongitude = 0.01 * n + 0.5;
            sheet->caixa->southBoundLatitude = 40.0 + 0.01 * n;
            sheet->caixa->northBoundLatitude = 40.5 + 0.01 * n;
            sheet->edicio = QStringLiteral("1a");
            // Only the month varies, from 1 to 12; the flight date below uses the same month one
            // year earlier.
            sheet->dataEdicio = QDate(2001, 1 + n % 12, 1);
            sheet->escalaDeVol = QStringLiteral("1:20000");
            sheet->dataDeVol = QDate(2000, 1 + n % 12, 15);
            Text::text(sheet->descripcio, QStringLiteral("Font del full %1").arg(n));
        }
    }

    // Must stay declared before m_full: members are initialised in declaration order, and m_full
    // is built from this one after the constructor's argument has been moved away.
    GlobalsPtr m_globals;
    FullRecordBuilder m_full;
};

} // namespace kelmo::test
