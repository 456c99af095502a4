/*
 * Builds a fully populated metadata record in memory and gives the record tests the means to save
 * it, load it back and compare two records as text. The builder starts from an initialised record,
 * fills its sections through shared helpers for texts, citations, parties and code values, and
 * writes parties and reference systems to the database on the way, leaving the record itself
 * unsaved. The test class turns a record into a dump of XML in three languages followed by plain
 * lines. Both work on one globals object, holding the connection, the code lists and the export
 * language, so SetUp has to run before a record is built or dumped.
 */
#pragma once

#include "core/GlobalsFixture.h"
#include "core/LanguageTexts.h"
#include "model/citation/CI_Contact.h"
#include "model/citation/isoKeyword.h"
#include "model/content/Feature_Attribute.h"
#include "model/content/Feature_Type.h"
#include "model/content/MD_ContentInformation.h"
#include "model/content/MD_CoverageDescription.h"
#include "model/content/MD_FeatureCatalogueDescription.h"
#include "model/identification/EX_Extent.h"
#include "model/identification/MD_BrowseGraphic.h"
#include "model/identification/MD_DigitalTransferOptions.h"
#include "model/identification/MD_Distributor.h"
#include "model/identification/MD_Format.h"
#include "model/identification/MD_LegalConstraints.h"
#include "model/identification/MD_Medium.h"
#include "model/identification/MD_Resolution.h"
#include "model/identification/MD_SecurityConstraints.h"
#include "model/identification/MD_StandardOrderProcess.h"
#include "model/quality/DQ_ConformanceResult.h"
#include "model/quality/DQ_Element.h"
#include "model/quality/DQ_QuantitativeResult.h"
#include "model/quality/DQ_Result.h"
#include "model/quality/LI_ProcessStep.h"
#include "model/quality/MD_Dimension.h"
#include "model/quality/MD_GeometricObjects.h"
#include "model/quality/MD_GridSpatialRepresentation.h"
#include "model/quality/MD_ReferenceSystem.h"
#include "model/quality/MD_SpatialRepresentation.h"
#include "model/quality/MD_VectorSpatialRepresentation.h"
#include "model/quality/dq_dataquality.h"
#include "model/record/md_metadata.h"
#include "platform/RuntimeError.h"
#include "platform/XmlDocument.h"
#include "texts/ProgramTexts.h"

#include <QRegularExpression>
#include <QStringList>

namespace kelmo::test {

// Builds a series metaset that sets every field of every section: texts in the three metadata
// languages (Catalan the metaset language), a contact and points of contact from the directory,
// an identification with citation, keywords, constraints of both kinds, maintenance, graphic
// overviews and the whole data-identification detail, a distribution, a quality section with
// conformance and quantitative results and a lineage with its source and two process steps, a grid
// with two dimensions and a vector representation, two reference systems of the catalogue, a
// coverage and a feature catalogue with nested attributes, and three sheets. The record validates
// without a single failed rule. Directory parties and catalogue entries are stored on the way, as
// the editor stores them before the metaset.
class FullRecordBuilder {
public:
    // The globals must already have their code lists loaded and their connection open: code()
    // throws on a missing element, and storedReferenceSystem() runs a query.
    explicit FullRecordBuilder(GlobalsPtr globals)
        : m_globals(std::move(globals))
    {
    }

    // The returned record is not saved, but building it has already written to the database. One
    // build saves ten parties: the metadata contact, two points of contact, one distributor, two
    // processors and one for each of the four citations. A second build saves new party objects
    // again, while the reference systems are looked up by name and reused.
    MetadataPtr build() const
    {
        auto record = std::make_shared<md_metadata>();
        // Has to come first: the lines below write straight through the record's sections and
        // lists without creating them.
        record->Inicialitzar(m_globals);
        record->language = code(m_globals->languageCode, 1);
        record->characterSet = code(m_globals->characterSetCode, 4);
        record->hierarchyLevel = code(m_globals->scopeCode, md_metadata::SeriesLevel);
        record->dateStamp = QDate(2024, 2, 29);
        record->temporal = 3;
        record->metadataStandardName = QStringLiteral("ISO 19115:2003 (perfil d'usuari)");
        record->metadataStandardVersion = QStringLiteral("1.0");
        record->contact = storedParty(QStringLiteral("Anna Puig"), QStringLiteral("Servei d'Informació"));
        // The role is set after storedParty() has saved the party, so that save does not include
        // it. It describes the part the party plays for this record and is not a property of the
        // directory entry.
        record->contact->role = code(m_globals->rolecode, 7);
        fillOnlineResource(*record->metadataExtensionInformation_OnLineResource, QStringLiteral("extensio"));
        fillMaintenance(*record->metadataMaintenance, QStringLiteral("Metadades"));
        // The legal part hangs under the constraints object as its subclass, while the use
        // limitation belongs to the constraints object itself. Both have to be filled for the
        // section to be complete.
        record->metadataConstraints->setsubClasse(legal(QStringLiteral("metadades")));
        text(record->metadataConstraints->useLimitation, QStringLiteral("Ús de les metadades"));

        auto identification = std::make_shared<MD_Identification>();
        // The identification joins the list while still empty and is filled through the same
        // shared pointer. Unlike the legal constraints it gets no Inicialitzar call here, so Add
        // is the one step that runs before fillIdentification() follows its nested pointers; keep
        // this order. The quality section below works the same way.
        record->identificationInfo->Add(identification);
        fillIdentification(*identification);

        fillDistribution(*record->distributionInfo);

        auto quality = std::make_shared<dq_dataquality>();
        record->dataQualityInfo->Add(quality);
        fillQuality(*quality);

        // The EPSG code counts only when the entry is first stored. If the catalogue already has
        // the name, the stored row is loaded and this argument is ignored.
        record->referenceSystemInfo->Add(storedReferenceSystem(QStringLiteral("Sistema A"), QStringLiteral("25831")));
        record->referenceSystemInfo->Add(storedReferenceSystem(QStringLiteral("Sistema B"), QStringLiteral("4258")));

        addGrid(*record->spatialRepresentationInfo);
        addVector(*record->spatialRepresentationInfo);
        addCoverage(*record->contentInfo);
        addFeatureCatalogue(*record->contentInfo);

        // Sheets are numbered from 1, since sheet() derives dates, scales and bounds from n.
        // Sheets 1 and 2 are the ones that carry a bound of exactly zero.
        for (int n = 1; n <= 3; ++n)
            record->FULLS->Add(sheet(n));
        return record;
    }

    // The element of the list with that identifier; a failure when the list lacks it.
    CodeElementPtr code(const CodeListPtr &list, qint64 id) const
    {
        // Looks the element up by its identifier, not by its position. Failing here names the
        // missing identifier, where a null element would otherwise surface later as a crash in
        // whichever code reads the field.
        CodeElementPtr element = list->getbyId(id);
        if (!element)
            throw platform::RuntimeError(
                9, QStringLiteral("FullRecordBuilder"), QStringLiteral("The code list has no element %1").arg(id));
        return element;
    }

    // The text in the three metadata languages: Catalan as given, then marked "[es]" and "[en]".
    static void text(const VersioIdiomaticaPtr &value, const QString &catalan)
    {
        // Writes into an existing value, so the caller's pointer must not be null. The three texts
        // differ on purpose of comparison: "Mapa font" becomes "Mapa font", "Mapa font [es]" and
        // "Mapa font [en]", so a language stored or read in the wrong place changes the result.
        value->setTXT(catalan, QStringLiteral("ca"));
        value->setTXT(catalan + QStringLiteral(" [es]"), QStringLiteral("es"));
        value->setTXT(catalan + QStringLiteral(" [en]"), QStringLiteral("en"));
    }

    // A party with every field, stored in the contact directory.
    ResponsiblePartyPtr storedParty(const QString &individual, const QString &organisation) const
    {
        // There is no lookup by name: two calls with the same names make two objects and save
        // twice. Either name may be a null string, which gives a party known only by its person or
        // only by its organisation. The role is left for the caller to set.
        auto party = std::make_shared<CI_ResponsibleParty>();
        party->Inicialitzar(m_globals);
        party->individualName = individual;
        party->organisationName = organisation;
        party->positionName = QStringLiteral("Cap de secció");
        const ContactPtr &contact = party->contactInfo;
        // Phones, delivery points and mail addresses are lists of string objects, so each value is
        // wrapped by string() first, whereas city, postal code and country are plain fields.
        contact->phone->VOICE->Add(string(QStringLiteral("+34 934 000 000")));
        contact->phone->FACSIMILE->Add(string(QStringLiteral("+34 934 000 001")));
        contact->address->deliveryPoint->Add(string(QStringLiteral("Carrer Major, 1")));
        contact->address->CITY = QStringLiteral("Girona");
        contact->address->administrativeArea = QStringLiteral("Catalunya");
        contact->address->postalCode = QStringLiteral("17001");
        contact->address->COUNTRY = QStringLiteral("Espanya");
        contact->address->electronicMailAddress->Add(string(QStringLiteral("info@example.org")));
        fillOnlineResource(*contact->onlineResource, QStringLiteral("contacte"));
        text(contact->hoursOfService, QStringLiteral("De 9 a 14 h"));
        text(contact->contactInstructions, QStringLiteral("Per correu"));
        // Saved last, once the fields and the nested contact are filled; whatever a caller changes
        // on the returned party afterwards is not part of this write.
        party->Gravar();
        return party;
    }

private:
    // Wraps a plain text in the object that the string lists hold, initialised with the same
    // globals as its owner.
    StringPtr string(const QString &value) const
    {
        auto s = std::make_shared<isoString>();
        s->Inicialitzar(m_globals);
        s->str = value;
        return s;
    }

    void fillOnlineResource(CI_OnlineResource &resource, const QString &name) const
    {
        // Initialising here lets the helper serve both a resource that already hangs on a record
        // or contact and one just made by fillDistribution(). It runs before the fields are set,
        // so whatever it resets cannot undo them.
        resource.Inicialitzar(m_globals);
        // The name is also the last part of the link and of the description, so the resources for
        // "extensio", "contacte" and "descarrega" can be told apart in a dump.
        resource.LINKAGE = QStringLiteral("http://example.org/") + name;
        resource.PROTOCOL = QStringLiteral("HTTP");
        resource.applicationProfile = QStringLiteral("perfil");
        resource.name = name;
        resource.description = QStringLiteral("Descripció de ") + name;
        resource.var_function = code(m_globals->onlineFunctionCode, 1);
    }

    // Serves the metadata's own maintenance and that of the resource. The two differ only in the
    // note, so the note is what reveals one being stored in place of the other.
    void fillMaintenance(MD_MaintenanceInformation &maintenance, const QString &note) const
    {
        maintenance.maintenanceAndUpdateFrequency = code(m_globals->maintenanceFrequencyCode, 3);
        maintenance.dateOfNextUpdate = QDate(2025, 1, 15);
        // Held as text in ISO 8601 duration form: P1Y is a period of one year.
        maintenance.userDefinedMaintenanceFrequency = QStringLiteral("P1Y");
        text(maintenance.maintenanceNote, note);
    }

    std::shared_ptr<MD_LegalConstraints> legal(const QString &other) const
    {
        // Returned without an owner: the caller attaches it with setsubClasse() and sets the use
        // limitation on the holder. The access and use lists get different codes, so swapping the
        // two lists would show.
        auto l = std::make_shared<MD_LegalConstraints>();
        l->Inicialitzar(m_globals);
        l->accessConstraints->Add(code(m_globals->restrictionCode, 1));
        l->useConstraints->Add(code(m_globals->restrictionCode, 2));
        text(l->otherConstraints, QStringLiteral("Altres restriccions de ") + other);
        return l;
    }

    // Fills the four citations of the record: the resource, the aggregated data set, the
    // conformance specification and the lineage source. Texts are derived from the title, so "Mapa
    // font" gives the identifier "ID-Mapa font" and the series "Sèrie Mapa font", and a citation
    // attached to the wrong owner stands out. Each call also saves a party to the directory.
    void fillCitation(CI_Citation &citation, const QString &title) const
    {
        text(citation.title, title);
        text(citation.alternateTitle, QStringLiteral("Altre títol de ") + title);
        // Two dates with different days and different types, so that losing one, or pairing a day
        // with the other's type, changes the record.
        for (const auto &[day, type] : {std::pair {QDate(2003, 5, 2), 1}, std::pair {QDate(2004, 6, 1), 2}}) {
            auto date = std::make_shared<CI_Date>();
            date->var_date = day;
            date->dateType = code(m_globals->dateTypeCode, type);
            citation.var_date->Add(date);
        }
        citation.edition = QStringLiteral("2a");
        citation.editionDate = QDate(2004, 1, 10);
        citation.identifier = QStringLiteral("ID-") + title;
        // A party listed by an owner plays the owner's role, as it does once loaded.
        citation.rolecode = code(m_globals->rolecode, 1);
        citation.citedResponsibleParty->Add(storedParty(QStringLiteral("Pere Vila"), QString()));
        // Lists count from 1, so Item(1) is the party just added, provided the citation came in
        // with no cited party. Both fields point at the same code element.
        citation.citedResponsibleParty->Item(1)->role = citation.rolecode;
        citation.presentationForm->Add(code(m_globals->presentationFormCode, 3));
        citation.series->name = QStringLiteral("Sèrie ") + title;
        citation.series->issueIdentification = QStringLiteral("7");
        text(citation.otherCitationDetails, QStringLiteral("Detalls de ") + title);
        citation.ISBN = QStringLiteral("978-84-000-0000-0");
        citation.ISSN = QStringLiteral("1234-5678");
    }

    // The nested citation, texts and lists must already exist, as they are written through
    // directly. The order matters for the role, which is set before the points of contact that
    // take it over.
    void fillIdentification(MD_Identification &identification) const
    {
        fillCitation(*identification.citation, QStringLiteral("Mapa topogràfic"));
        text(identification.Abstract, QStringLiteral("Resum del mapa"));
        text(identification.purpose, QStringLiteral("Propòsit del mapa"));
        text(identification.credit, QStringLiteral("Crèdit del mapa"));
        identification.status->Add(code(m_globals->progressCode, 1));
        identification.status->Add(code(m_globals->progressCode, 4));
        identification.rolecode = code(m_globals->rolecode, 7);
        // One contact has both a person and an organisation, the other has a null person name, so
        // both shapes of party pass through saving and loading.
        for (const auto &[individual, organisation] :
            {std::pair {QStringLiteral("Joan Soler"), QStringLiteral("Cartografia")},
                std::pair {QString(), QStringLiteral("Arxiu")}}) {
            identification.pointOfContact->Add(storedParty(individual, organisation));
            // With lists counting from 1, Item(Count()) is the last element, here the party added
            // on the line before.
            identification.pointOfContact->Item(identification.pointOfContact->Count())->role = identification.rolecode;
        }

        auto graphic = std::make_shared<MD_BrowseGraphic>();
        identification.graphicOverview->Add(graphic);
        graphic->FileName = QStringLiteral("vista.png");
        graphic->fileType = QStringLiteral("png");
        text(graphic->fileDescription, QStringLiteral("Vista general"));

        auto maintenance = std::make_shared<MD_MaintenanceInformation>();
        // Here maintenance is a list and needs a new element, unlike the metadata's own
        // maintenance, which is a single object already present on the record.
        identification.resourceMaintenance->Add(maintenance);
        fillMaintenance(*maintenance, QStringLiteral("Recurs"));

        // Two separate constraints objects, one with a legal subclass and one with a security
        // subclass, each with its own use limitation. Their order in the list is part of what a
        // comparison sees.
        auto legalConstraint = std::make_shared<MD_Constraints>();
        identification.resourceConstraints->Add(legalConstraint);
        legalConstraint->setsubClasse(legal(QStringLiteral("recurs")));
        text(legalConstraint->useLimitation, QStringLiteral("Ús del recurs"));
        auto securityConstraint = std::make_shared<MD_Constraints>();
        identification.resourceConstraints->Add(securityConstraint);
        auto security = std::make_shared<MD_SecurityConstraints>();
        security->Inicialitzar(m_globals);
        security->classification = code(m_globals->classificationCode, 2);
        text(security->userNote, QStringLiteral("Nota d'usuari"));
        security->classificationSystem = QStringLiteral("Sistema intern");
        security->handlingDescription = QStringLiteral("Tractament restringit");
        // The subclass is complete before it is attached, and the use limitation then goes on the
        // holder, as with the legal constraints.
        securityConstraint->setsubClasse(security);
        text(securityConstraint->useLimitation, QStringLiteral("Ús restringit"));

        // Both keywords are of type 5 but name different thesauri, so two thesaurus references
        // have to survive a round trip.
        identification.descriptiveKeywords->keyword_theme->Add(keyword(1, 1, 5, "aigua", "agua", "water"));
        identification.descriptiveKeywords->keyword_theme->Add(
            keyword(13, 2, 5, "Agricultura", "Agricultura", "farming"));

        fillDataIdentification(*identification.dataid);
    }

    KeywordPtr keyword(qint64 id, qint64 thesaurus, qint16 type, const char *ca, const char *es, const char *en) const
    {
        // The identifiers are given by the caller and nothing is saved here. The words go into
        // three separate fields instead of a multilingual text, so text() does not apply. The
        // literals are read as UTF-8, which accented letters depend on.
        auto k = std::make_shared<isoKeyword>();
        k->Inicialitzar(m_globals);
        k->id = id;
        k->CITATION_ID = thesaurus;
        k->type_id = type;
        k->keyword = QString::fromUtf8(ca);
        k->keyword_sp = QString::fromUtf8(es);
        k->keyword_en = QString::fromUtf8(en);
        return k;
    }

    void fillDataIdentification(MD_DataIdentification &detail) const
    {
        detail.spatialRepresentationType->Add(code(m_globals->spatialRepresentationTypeCode, 1));
        detail.spatialRepresentationType->Add(code(m_globals->spatialRepresentationTypeCode, 2));
        // Resolutions are scale denominators: 5000 stands for 1:5000 and 25000 for 1:25000.
        for (qint64 denominator : {5000, 25000}) {
            auto resolution = std::make_shared<MD_Resolution>();
            detail.spatialResolution->Add(resolution);
            resolution->denominator = denominator;
        }
        detail.language->Add(code(m_globals->languageDataCode, 1));
        detail.language->Add(code(m_globals->languageDataCode, 4));
        detail.characterSet = code(m_globals->characterSetCode, 4);
        detail.topicCategory->Add(code(m_globals->topicCategoryCode, 1));
        detail.topicCategory->Add(code(m_globals->topicCategoryCode, 6));
        auto box = std::make_shared<EX_GeographicBoundingBox>();
        detail.geographicBox->Add(box);
        // Zero is a real longitude, the Greenwich meridian. Code that took zero for a missing
        // value would lose this bound; the vertical minimum below sets the same trap for heights.
        box->westBoundLongitude = 0.0;
        box->eastBoundLongitude = 3.33;
        box->southBoundLatitude = 40.5;
        box->northBoundLatitude = 42.9;
        auto extent = std::make_shared<EX_Extent>();
        detail.extent->Add(extent);
        text(extent->description, QStringLiteral("Catalunya"));
        extent->temporalExtent_begin = QDate(2000, 1, 1);
        extent->temporalExtent_end = QDate(2003, 12, 31);
        extent->verticalExtent_minimum = 0.0;
        extent->verticalExtent_maximum = 3143.0;
        extent->verticalExtent_units = QStringLiteral("m");
        extent->verticalExtent_epsgCode = QStringLiteral("5782");
        text(detail.environmentDescription, QStringLiteral("Entorn de treball"));
        text(detail.supplementalInformation, QStringLiteral("Informació addicional"));
        // A second complete citation inside the identification. Its title differs from the
        // resource's own, so the two cannot be confused, and it saves another party of its own.
        fillCitation(*detail.aggregateDataSetName, QStringLiteral("Conjunt agregat"));
        detail.aggregateDataSetIdentifier = QStringLiteral("AGR-1");
        detail.associationType = code(m_globals->associationTypeCode, 2);
        detail.initiativeType = code(m_globals->initiativeTypeCode, 3);
    }

    void fillDistribution(MD_Distribution &distribution) const
    {
        auto distributor = std::make_shared<MD_Distributor>();
        distribution.distributor->Add(distributor);
        // The party is saved inside storedParty() and then given the distributor's role, which
        // that save therefore does not contain.
        distributor->distributorContact = storedParty(QStringLiteral("Marta Roig"), QStringLiteral("Distribució"));
        distributor->distributorContact->role = code(m_globals->rolecode, 5);
        auto format = std::make_shared<MD_Format>();
        distributor->distributorFormat->Add(format);
        format->name = QStringLiteral("GeoTIFF");
        format->version = QStringLiteral("1.0");
        format->specification = QStringLiteral("OGC");
        format->fileDecompressionTechnique = QStringLiteral("ZIP");
        auto options = std::make_shared<MD_DigitalTransferOptions>();
        distributor->distributorTransferOptions->Add(options);
        options->unitsOfDistribution = QStringLiteral("fulls");
        options->transferSize = 12.5;
        auto online = std::make_shared<CI_OnlineResource>();
        // fillOnlineResource() initialises the new object itself, so it can be filled before it
        // joins the list.
        fillOnlineResource(*online, QStringLiteral("descarrega"));
        options->onLine->Add(online);
        // The offline medium is a single object reached through the options, not a list element,
        // so nothing is created here and the options must already provide it.
        options->offLine->name = code(m_globals->MediumNameCode, 1);
        options->offLine->density = 4.7;
        options->offLine->densityUnits = QStringLiteral("GB");
        options->offLine->volumes = qint16(2);
        options->offLine->mediumFormat->Add(code(m_globals->MediumFormatCode, 4));
        options->offLine->mediumNote = QStringLiteral("DVD");
        auto process = std::make_shared<MD_StandardOrderProcess>();
        distributor->distributionOrderProcess->Add(process);
        process->fees = QStringLiteral("0 EUR");
        process->plannedAvailableDateTime = QDate(2024, 3, 1);
        text(process->orderingInstructions, QStringLiteral("Demaneu-ho per correu"));
        text(process->turnaround, QStringLiteral("Una setmana"));
    }

    void fillQuality(dq_dataquality &quality) const
    {
        // The scope repeats the hierarchy level given to the record, so the quality statement
        // covers the same level as the metadata.
        quality.scope->level->Add(code(m_globals->scopeCode, md_metadata::SeriesLevel));
        auto element = std::make_shared<DQ_Element>();
        quality.Report->Add(element);
        element->tipusReport = code(m_globals->tipusReportCode, 1);
        text(element->nameOfMeasure, QStringLiteral("Mesura"));
        text(element->measureDescription, QStringLiteral("Descripció de la mesura"));
        text(element->evaluationMethodDescription, QStringLiteral("Mètode d'avaluació"));
        element->dateTime = QDate(2004, 2, 2);
        auto result = std::make_shared<DQ_Result>();
        element->result->Add(result);
        // The conformance result is reached through the element of the result list, while the
        // quantitative result further down hangs directly on the report element. One report
        // therefore carries both kinds.
        fillCitation(*result->confResult->specification, QStringLiteral("Especificació"));
        text(result->confResult->explanation, QStringLiteral("Explicació"));
        result->confResult->pass = 1;
        element->resultQuantitative->valueType = QStringLiteral("Real");
        element->resultQuantitative->valueUnit = QStringLiteral("m");
        element->resultQuantitative->errorStatistic = QStringLiteral("RMSE");
        // The measured value is held as text, so it is compared as written and not as a number.
        element->resultQuantitative->values = QStringLiteral("0.5");

        text(quality.lineage->statement, QStringLiteral("Història de les dades"));
        text(quality.lineage->source->description, QStringLiteral("Font original"));
        quality.lineage->source->scaleDenominator = 50000;
        fillCitation(*quality.lineage->source->sourceCitation, QStringLiteral("Mapa font"));
        // The step number is also the month: step 1 is dated 10 January 2003 and step 2 10
        // February 2003. More than twelve steps would give an invalid date.
        for (int n = 1; n <= 2; ++n) {
            auto step = std::make_shared<LI_ProcessStep>();
            quality.lineage->processStep->Add(step);
            text(step->description, QStringLiteral("Pas %1").arg(n));
            step->dateTime = QDate(2003, n, 10);
            step->processor = storedParty(QStringLiteral("Processador %1").arg(n), QString());
            step->processor->role = code(m_globals->rolecode, 8);
        }
    }

    // The catalogue entry of that name, stored the first time: names are unique in the catalogue.
    std::shared_ptr<MD_ReferenceSystem> storedReferenceSystem(const QString &name, const QString &epsg) const
    {
        auto system = std::make_shared<MD_ReferenceSystem>();
        system->Inicialitzar(m_globals);
        // A null result means that the name is not in the catalogue yet. The name is passed as a
        // bound parameter, so quotes in it need no escaping.
        const QVariant stored = m_globals->conn->scalar(
            QStringLiteral("SELECT ID FROM MD_REFERENCESYSTEM WHERE REFERENCESYSTEMIDENTIFIER = ?"), {name});
        if (!stored.isNull()) {
            // Returns the entry as stored, with its existing identifier. The values below are not
            // applied to it, so changing them here has no effect on a database that already holds
            // the name.
            system->Load(stored.toLongLong());
            return system;
        }
        system->referenceSystemIdentifier = name;
        system->epsgCode = epsg;
        system->projection = QStringLiteral("UTM");
        system->ellipsoid = QStringLiteral("GRS80");
        system->datum = QStringLiteral("ETRS89");
        system->semiMajorAxis = 6378137.0;
        system->axisUnits = QStringLiteral("m");
        system->denominatorOfFlatteningRatio = 298.257222101;
        // Zone and meridian belong together: the central meridian of a UTM zone is 6 * zone - 183,
        // so zone 31 gives 3 degrees east. Change one and the other must follow.
        system->projectionParameters->zone = 31;
        system->projectionParameters->longitudeOfCentralMeridian = 3.0;
        system->projectionParameters->falseEasting = 500000.0;
        system->projectionParameters->falseNorthing = 0.0;
        system->projectionParameters->scaleFactorAtCenterLine = 0.9996;
        system->Gravar();
        return system;
    }

    void addGrid(MD_SpatialRepresentationC &representations) const
    {
        auto holder = std::make_shared<MD_SpatialRepresentation>();
        representations.Add(holder);
        // Creates the subclass object, so it has to run before the cast below. The cast result is
        // used without a check and would be null if the holder had another kind of subclass.
        holder->setsubClasseAsGridSpatialRepresentation();
        auto grid = std::dynamic_pointer_cast<MD_GridSpatialRepresentation>(holder->subClasse);
        // Must agree with the number of dimensions added by the loop below.
        grid->numberOfDimensions = 2;
        grid->cellGeometry = code(m_globals->cellGeometryCode, 2);
        grid->transformationParameterAvailability = 1;
        for (int n = 1; n <= 2; ++n) {
            auto dimension = std::make_shared<MD_Dimension>();
            grid->axisDimensionProperties->Add(dimension);
            dimension->dimensionName = code(m_globals->dimensionNameTypeCode, n);
            // Dimension 1 gets size 1000 and resolution 2.5, dimension 2 gets 2000 and 5.0, so
            // swapped axes show. The size is a 16-bit value, which this formula would exceed from
            // n = 33 on.
            dimension->dimensionSize = qint16(1000 * n);
            dimension->resolution = 2.5 * n;
            dimension->resolutionUom = QStringLiteral("m");
        }
    }

    void addVector(MD_SpatialRepresentationC &representations) const
    {
        auto holder = std::make_shared<MD_SpatialRepresentation>();
        representations.Add(holder);
        // As for the grid, the subclass must be set before it is cast and used.
        holder->setsubClasseAsVectorSpatialRepresentation();
        auto vector = std::dynamic_pointer_cast<MD_VectorSpatialRepresentation>(holder->subClasse);
        vector->topologyLevel = code(m_globals->topologyLevelCode, 2);
        for (int n = 1; n <= 2; ++n) {
            auto objects = std::make_shared<MD_GeometricObjects>();
            vector->geometricObjects->Add(objects);
            // The identifiers run one ahead of the loop: the first entry takes element 2 with a
            // count of 120, the second element 3 with 240.
            objects->geometricObjectType = code(m_globals->geometricObjectTypeCode, n + 1);
            objects->geometricObjectCount = 120 * n;
        }
    }

    void addCoverage(MD_ContentInformationC &content) const
    {
        auto item = std::make_shared<MD_ContentInformation>();
        content.Add(item);
        item->setsubClasseAsCoverageDescription();
        auto coverage = std::dynamic_pointer_cast<MD_CoverageDescription>(item->subClasse);
        text(coverage->attributeDescription, QStringLiteral("Reflectància"));
        coverage->contentType = code(m_globals->coverageContentTypeCode, 1);
        coverage->illuminationElevationAngle = 45.5;
        coverage->illuminationAzimuthAngle = 135.0;
        coverage->imagingCondition = code(m_globals->imagingConditionCode, 2);
        coverage->imageQualityCode = QStringLiteral("A");
        // A cloud cover of zero is a value in its own right and has to come back as zero, not as
        // missing.
        coverage->cloudCoverPercentage = 0.0;
        coverage->processingLevelCode = QStringLiteral("L1");
        // From here on the fields are yes/no flags held as numbers, with 1 for yes, apart from the
        // quantity on this line.
        coverage->compressionGenerationQuantity = 1;
        coverage->triangulationIndicator = 1;
        coverage->radiometricCalibrationDataAvailability = 1;
        coverage->cameraCalibrationInformationAvilability = 1;
        coverage->filmDistortionInformationAvailability = 1;
        coverage->lensDistortionInformationAvailability = 1;
    }

    static FeatureAttributePtr attribute(const char *member, const char *valueType, const char *lower,
        const char *upper, std::initializer_list<FeatureAttributePtr> nested = {})
    {
        // Nested attributes are passed as finished objects, so a tree is built from the leaves up.
        // Without the last argument the attribute is a leaf. Cardinalities are texts, not numbers.
        auto a = std::make_shared<Feature_Attribute>();
        a->setMemberName(QString::fromUtf8(member));
        a->setValueType(QString::fromUtf8(valueType));
        a->setDefinition(QStringLiteral("Definició de ") + QString::fromUtf8(member));
        a->setCardinalityLower(QString::fromLatin1(lower));
        a->setCardinalityUpper(QString::fromLatin1(upper));
        for (const FeatureAttributePtr &n : nested)
            a->getCharacterizedby()->Add(n);
        return a;
    }

    void addFeatureCatalogue(MD_ContentInformationC &content) const
    {
        auto item = std::make_shared<MD_ContentInformation>();
        content.Add(item);
        item->setsubClasseAsFeatureCatalogueDescription();
        auto catalogue = std::dynamic_pointer_cast<MD_FeatureCatalogueDescription>(item->subClasse);
        catalogue->includedWithDataset = 1;
        auto road = std::make_shared<Feature_Type>();
        road->setTypeName(QStringLiteral("Carretera"));
        road->setDefinition(QStringLiteral("Via de comunicació"));
        road->setIsAbstract(1);
        // Gives three levels: "amplada" contains "unitat", which contains "símbol". A save or load
        // that stops after one level of nesting would lose the innermost attribute.
        road->getFeatureAttributes()->Add(attribute("amplada", "Real", "1", "1",
            {attribute("unitat", "Text", "0", "1", {attribute("símbol", "Text", "1", "1")})}));
        road->getFeatureAttributes()->Add(attribute("carrils", "Integer", "0", "8"));
        catalogue->featureTypes->Add(road);
        // The abstract flag is left untouched for this type, while the road sets it, so the
        // catalogue holds both a set and an unset flag.
        auto river = std::make_shared<Feature_Type>();
        river->setTypeName(QStringLiteral("Riu"));
        river->setDefinition(QStringLiteral("Curs d'aigua"));
        river->getFeatureAttributes()->Add(attribute("cabal", "Real", "0", "1"));
        catalogue->featureTypes->Add(river);
    }

public:
    // Sheet n of the series, every field set, its description in the three languages.
    FullPtr sheet(int n) const
    {
        auto s = std::make_shared<MD_Full>();
        s->Inicialitzar(m_globals);
        s->isCreated = true;
        // The apostrophes in the title would end a string literal in SQL, so a title spliced
        // unescaped into a statement would break the save.
        s->titol = QStringLiteral("Full %1 'de prova'").arg(n);
        s->identificadorFull = QStringLiteral("F-%1").arg(n);
        // West bounds for sheets 1, 2 and 3 are 0, 1 and 1.5, against east bounds of 1, 2 and 3,
        // so west stays below east.
        s->caixa->westBoundLongitude = n == 1 ? 0.0 : 0.5 * n;
        s->caixa->eastBoundLongitude = 1.0 * n;
        // South bounds for sheets 1, 2 and 3 are 41, 0 and 43, against north bounds of 42, 43 and
        // 44. The zero on sheet 2 checks that the equator is not taken for a missing value.
        s->caixa->southBoundLatitude = n == 2 ? 0.0 : 40.0 + n;
        s->caixa->northBoundLatitude = 41.0 + n;
        s->edicio = QStringLiteral("%1a").arg(n);
        // The month wraps after twelve sheets, so any n from 1 up gives a valid date: 1 gives
        // January, 12 December and 13 January again.
        s->dataEdicio = QDate(2001, (n - 1) % 12 + 1, 1);
        s->escalaDeVol = QStringLiteral("1:%1").arg(20000 * n);
        s->dataDeVol = QDate(2000, (n - 1) % 12 + 1, 15);
        text(s->descripcio, QStringLiteral("Font del full %1").arg(n));
        return s;
    }

private:
    // Shared with the objects the builder initialises and with the test that created it, so a
    // change to the globals is seen by them as well.
    GlobalsPtr m_globals;
};

// The default database opened with its code lists, Catalan as metaset and export language, and
// what the record tests share: the full record, the rules a validation reports, and a dump of a
// record that two records equal in every stored field share.
class FullRecordTest : public GlobalsTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, because the next line already uses m_globals. The languages
        // are chosen after Inicialitzar because they are looked up in the code lists.
        GlobalsTest::SetUp();
        m_globals->Inicialitzar(100000);
        m_globals->idiomaDelMetaset = m_globals->languageCode->getbyId(1);
        m_globals->idiomaExportacio = m_globals->languageCode->getbyId(1);
        // Each rule reads as its own key, also where several rules share one text.
        textosIdioma().clear();
        // Texts are replaced by their keys so that reported() can return keys: a message then
        // identifies one rule, whatever its wording in any language. The second loop does the same
        // for the program texts, which come from a separate table.
        for (int i = 0; i < texts::kCatalogueSize; ++i) {
            const QString key = QString::fromLatin1(texts::kCatalogue[i].key);
            textosIdioma().Add(key, key);
        }
        for (const texts::ProgramText &row : texts::programTexts())
            textosIdioma().Add(QString::fromLatin1(row.key), QString::fromLatin1(row.key));
    }

    MetadataPtr fullRecord() const { return FullRecordBuilder(m_globals).build(); }

    MetadataPtr newRecord() const
    {
        // Initialised but otherwise unfilled, ready for Load() or for a test that sets a few
        // fields itself.
        auto record = std::make_shared<md_metadata>();
        record->Inicialitzar(m_globals);
        return record;
    }

    MetadataPtr loaded(qint64 fileIdentifier, qint64 idFull = 0, bool allSheets = true) const
    {
        // Loads into a new record, so nothing kept from an earlier object can make a comparison
        // succeed.
        MetadataPtr record = newRecord();
        record->Load(fileIdentifier, idFull, allSheets);
        return record;
    }

    // Runs the save in a transaction, as the root object does, and confirms it once committed.
    void save(md_metadata &record, qint64 fileIdent_ANTERIOR, bool update, bool sheets) const
    {
        // The transaction covers the record's own save. If Gravar throws, neither the commit nor
        // saveCommitted() is reached, so the record is not told of a save that did not happen.
        // Parties and reference systems stored while building the record were written before this.
        platform::Transaction transaction(*m_globals->conn);
        record.Gravar(fileIdent_ANTERIOR, update, sheets);
        transaction.commit();
        record.saveCommitted();
    }

    qint64 count(const QString &sql, const QVariantList &params = {}) const
    {
        // A null result converts to 0, so here a missing row and a stored zero look alike. Use
        // value() when the difference matters.
        return m_globals->conn->scalar(sql, params).toLongLong();
    }
    QVariant value(const QString &sql, const QVariantList &params = {}) const
    {
        return m_globals->conn->scalar(sql, params);
    }

    // The rules reported into the validation tree so far, as "field constant key"; then forgotten.
    QStringList reported() const
    {
        // Keeps the order of the tree nodes and any repeats, so a rule broken twice is listed
        // twice. The second part is a key and not a sentence because SetUp replaced the texts.
        QStringList rules;
        const TreeNodesPtr nodes = m_globals->Errors->getTreeNodes();
        for (int i = 1; i <= nodes->Count(); ++i)
            rules << nodes->Item(i).campIndex + QLatin1Char(' ') + nodes->Item(i).textError;
        return rules;
    }

    // Every stored field of the record: the ISO 19139 elements of its sections in each metadata
    // language, then what no element shows (the record's own columns, the sheets, the keywords
    // chosen). The XML ids are restarted for each language and the identifiers of rows are left out.
    QString dump(md_metadata &record) const
    {
        QStringList parts;
        // The export language lives in the shared globals, so it is remembered here and put back
        // after the loop; otherwise later exports would run in the last language dumped.
        const CodeElementPtr exportLanguage = m_globals->idiomaExportacio;
        for (qint64 languageId : {1, 2, 3}) {
            m_globals->idiomaExportacio = m_globals->languageCode->getbyId(languageId);
            parts << sectionsAsXml(record);
        }
        m_globals->idiomaExportacio = exportLanguage;
        // The language, character set, hierarchy level and identification role are read without a
        // null check, so a record must have them set before it is dumped. The last arg call fills
        // three places in one pass, so a percent sign in the standard's name cannot be taken for a
        // placeholder.
        parts << QStringLiteral("temporal=%1 language=%2 charset=%3 level=%4 date=%5 name=%6 version=%7")
                     .arg(record.temporal)
                     .arg(record.language->id)
                     .arg(record.characterSet->id)
                     .arg(record.hierarchyLevel->id)
                     .arg(record.dateStamp.toString(Qt::ISODate), record.metadataStandardName,
                         record.metadataStandardVersion);
        for (const IdentificationPtr &identification : record.identificationInfo->items()) {
            QStringList keywords;
            // Keywords are gathered type by type and then in list order, and only their
            // identifiers are written. A keyword moved to another position changes the dump, a
            // changed word does not.
            for (qint64 type = 1; type <= 5; ++type) {
                const KeywordCollectionPtr list = identification->descriptiveKeywords->llistaDelTipus(type);
                for (int i = 1; i <= list->Count(); ++i)
                    keywords << QString::number(list->Item(i)->id);
            }
            parts << QStringLiteral("role=%1 keywords=%2")
                         .arg(identification->rolecode->id)
                         .arg(keywords.join(QLatin1Char(',')));
        }
        // Sheets are written in list order, so the same sheets in another order count as a
        // difference.
        for (const FullPtr &sheet : record.FULLS->items())
            parts << describe(*sheet);
        return parts.join(QLatin1Char('\n'));
    }

    static QString describe(const MD_Full &sheet)
    {
        // A missing bound is written as "-" and a zero bound as "0", which keeps the two apart.
        // QString::number writes six significant digits by default, so bounds that differ beyond
        // that read the same.
        const auto bound = [](const std::optional<double> &v) { return v ? QString::number(*v) : QStringLiteral("-"); };
        QStringList texts;
        for (const char *code : {"ca", "es", "en"})
            texts << sheet.descripcio->campIdiomatic.Item(QString::fromLatin1(code))->str;
        // For sheet 1 this gives: Full 1 'de prova'|F-1|1a|2001-01-01|1:20000|2000-01-15|Font del
        // full 1/Font del full 1 [es]/Font del full 1 [en]|0|1|41|42.
        return QStringList {sheet.titol, sheet.identificadorFull, sheet.edicio, sheet.dataEdicio.toString(Qt::ISODate),
            sheet.escalaDeVol, sheet.dataDeVol.toString(Qt::ISODate), texts.join(QLatin1Char('/')),
            bound(sheet.caixa->westBoundLongitude), bound(sheet.caixa->eastBoundLongitude),
            bound(sheet.caixa->southBoundLatitude), bound(sheet.caixa->northBoundLatitude)}
            .join(QLatin1Char('|'));
    }

private:
    QString sectionsAsXml(md_metadata &record) const
    {
        // The XML ids come from a counter in the shared globals. Without the restart, two equal
        // records would get different ids and their dumps would differ.
        m_globals->resetXMLId();
        platform::XmlDocument doc;
        // The entry with an empty prefix declares the default namespace, so elements created by
        // plain name, such as descriptiveKeywords, are written without a prefix. The pattern at
        // the end relies on that.
        platform::XmlElement root = doc.createRoot(QStringLiteral("MD_Metadata"),
            {{QString(), QStringLiteral("http://www.isotc211.org/2005/gmd")},
                {QStringLiteral("gco"), QStringLiteral("http://www.isotc211.org/2005/gco")},
                {QStringLiteral("gml"), QStringLiteral("http://www.opengis.net/gml/3.2")},
                {QStringLiteral("xlink"), QStringLiteral("http://www.w3.org/1999/xlink")},
                {QStringLiteral("gts"), QStringLiteral("http://www.isotc211.org/2005/gts")},
                {QStringLiteral("xsi"), QStringLiteral("http://www.w3.org/2001/XMLSchema-instance")}});
        record.contact->fillXMLElement(root, QStringLiteral("contact"));
        record.metadataMaintenance->fillXMLElement(root, QStringLiteral("metadataMaintenance"));
        record.metadataConstraints->fillXMLElement(root, QStringLiteral("metadataConstraints"));
        record.metadataExtensionInformation_OnLineResource->fillXMLElement(
            root, QStringLiteral("extensionOnLineResource"));
        record.spatialRepresentationInfo->fillXMLElement(root, QStringLiteral("spatialRepresentationInfo"));
        record.referenceSystemInfo->fillXMLElement(root, QStringLiteral("referenceSystemInfo"));
        // This list is given an element already created under the root, where the other sections
        // are given a name.
        record.identificationInfo->fillXMLElement(root, root.createElement(QStringLiteral("identificationInfo")));
        record.contentInfo->fillXMLElement(root, QStringLiteral("contentInfo"));
        record.distributionInfo->fillXMLElement(root, QStringLiteral("distributionInfo"));
        record.dataQualityInfo->fillXMLElement(root, QStringLiteral("dataQualityInfo"));
        // The keywords are written from the stored rows of the identification last loaded, which a
        // record never loaded has none of; they are compared from the lists instead.
        static const QRegularExpression keywords(QStringLiteral("\\s*<descriptiveKeywords>.*?</descriptiveKeywords>"),
            QRegularExpression::DotMatchesEverythingOption);
        // The lazy match ends at the nearest closing tag; a greedy one would also remove whatever
        // lies between two keyword blocks. The dot has to match line breaks because a block spans
        // several lines, and the leading blanks go too, so no empty line is left behind.
        return QString::fromUtf8(doc.toBytes("UTF-8", true)).remove(keywords);
    }
};

} // namespace kelmo::test
