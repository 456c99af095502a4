/*
 * Prepares two databases for import tests and runs the import from one to the other. The base
 * fixture supplies the destination; the source is an edited copy of the default database into
 * which two records are saved through the model. While the source is being built, the configured
 * path and the root globals point at it, and both are switched back before a test body runs. After
 * that, import() reads from the source and count() queries the destination.
 */
#pragma once

#include "core/RootGlobals.h"
#include "core/isoString.h"
#include "model/citation/CI_Address.h"
#include "model/citation/CI_Contact.h"
#include "exchange/Funcions_Importacio_MetadadesMDB.h"
#include "model/record/FullRecordFixture.h"
#include "model/record/RootFixture.h"

#include <QCryptographicHash>
#include <QFile>

namespace kelmo::test {

// A source database of this program beside the default one: the full series of the model's
// fixture and a small dataset, with a contact the default directory also holds and one it lacks,
// a thesaurus of its own and a keyword without Spanish text, a feature catalogue entry, reference
// systems with and without EPSG code, a language the default database lacks (Breton), Spanish
// under another number, and French as a metadata language (data-only in the default database).
class ImportTest : public FullRecordTest {
protected:
    // The order matters: the base class provides m_globals, buildSource borrows the shared
    // settings and returns them, and only then is the contact stored, so that it lands in the
    // destination.
    void SetUp() override
    {
        FullRecordTest::SetUp();
        m_sourcePath = path(QStringLiteral("source.mdb"));
        buildSource();
        // The destination: the default database, with one contact equal to a source contact.
        Funcions_Importacio_MetadadesMDB::TancarBDD();
        auto equal = std::make_shared<CI_ResponsibleParty>();
        equal->Inicialitzar(m_globals);
        equal->individualName = QStringLiteral("Anna Puig");
        equal->organisationName = QStringLiteral("Servei d'Informació");
        auto mail = std::make_shared<isoString>();
        mail->str = QStringLiteral("anna@ours.example.org");
        equal->contactInfo->address->electronicMailAddress->Add(mail);
        m_equalContact = equal->Gravar();
    }

    void TearDown() override
    {
        Funcions_Importacio_MetadadesMDB::TancarBDD();
        FullRecordTest::TearDown();
    }

    QByteArray sourceHash() const
    {
        QFile file(m_sourcePath);
        file.open(QIODevice::ReadOnly);
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }

    qint64 count(const QString &sql, const QVariantList &params = {}) const
    {
        return m_globals->conn->scalar(sql, params).toLongLong();
    }

    // Leaving replace empty states that no question is expected: if one comes, the test fails and
    // the answer is No. With a value, that value answers each question, and asked, when given,
    // counts them.
    Funcions_Importacio_MetadadesMDB::ImportResult import(
        qint64 fileIdentifier, std::optional<bool> replace = std::nullopt, int *asked = nullptr)
    {
        // ImportFromBDD receives only the destination's globals and the identifier, so the source
        // has to be connected beforehand.
        Funcions_Importacio_MetadadesMDB::ConnectarBDD(m_sourcePath);
        return Funcions_Importacio_MetadadesMDB::ImportFromBDD(m_globals, fileIdentifier, [&](qint64) {
            if (asked)
                ++*asked;
            EXPECT_TRUE(replace.has_value()) << "asked whether to replace";
            return replace.value_or(false);
        });
    }

    QString m_sourcePath;
    qint64 m_series = 0;
    qint64 m_dataset = 0;
    // Belongs to the destination, unlike the two identifiers above, which are numbers in the
    // source.
    qint64 m_equalContact = 0;

private:
    void buildSource()
    {
        {
            QFile::copy(defaultDatabase(), m_sourcePath);
            // The inner block ends this connection before the model opens the same file.
            platform::Database db(m_sourcePath);
            // Spanish moves to number 31 and Breton gets 40, so language numbers copied unchanged
            // into the destination would not mean the same languages there.
            db.executeScript(QStringLiteral(
                "UPDATE \"LANGUAGE\" SET ID = 31 WHERE DEF = 'es';"
                "UPDATE \"LANGUAGE\" SET ONLYFORDATA = 0 WHERE DEF = 'fr';"
                "INSERT INTO \"LANGUAGE\" (ID, NAME, DEF, NAME_CA, DEF_CA, NAME_SP, DEF_SP, ONLYFORDATA) "
                "VALUES (40, 'Breton', 'br', 'Bretó', 'br', 'Bretón', 'br', 1);"
                "INSERT INTO CI_CITATION (ID, TITLE, ISBN, ISSN, ORIGEN) VALUES (90, 'Tesaurus propi', '', 'Own', "
                "'KEYFEA');"
                "INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, KEYWORD_SP, KEYWORD_EN) "
                "VALUES (900, 90, 2, 'Vall d''Aran', NULL, 'Aran valley');"
                "INSERT INTO FEATURESLIST (ID, CITATION_ID, FEATURE, FEATURE_SP, FEATURE_EN) "
                "VALUES (700, 90, 'riu', 'río', 'river');"));
        }
        // Inicialitzar is given no path, so the setting must name the source before it is called.
        configuracio().setClau(QStringLiteral("MDB"), QStringLiteral("PATH"), m_sourcePath);
        auto source = std::make_shared<isoVariablesGlobals>();
        setObjecteArrelGlobals(source);
        source->Inicialitzar(100000);
        source->idiomaDelMetaset = source->languageCode->getbyId(1);
        source->idiomaExportacio = source->languageCode->getbyId(1);

        MetadataPtr series = FullRecordBuilder(source).build();
        FullRecordBuilder::text(series->identificationInfo->Item(1)->Abstract, QStringLiteral("Resum"));
        // Uses the language whose ONLYFORDATA flag was cleared above, so the record carries a text
        // in a language that the default database keeps for data only.
        series->identificationInfo->Item(1)->Abstract->setTXT(QStringLiteral("Résumé"), QStringLiteral("fr"));
        // Mirrors row 900 inserted by the script. The Spanish text stays unset because that row
        // holds NULL there.
        auto own = std::make_shared<isoKeyword>();
        own->Inicialitzar(source);
        own->id = 900;
        own->CITATION_ID = 90;
        own->type_id = 2;
        own->keyword = QStringLiteral("Vall d'Aran");
        own->keyword_en = QStringLiteral("Aran valley");
        series->identificationInfo->Item(1)->descriptiveKeywords->keyword_place->Add(own);
        auto unnamed = std::make_shared<MD_ReferenceSystem>();
        unnamed->Inicialitzar(source);
        unnamed->referenceSystemIdentifier = QStringLiteral("Sistema local sense codi");
        unnamed->Gravar();
        series->referenceSystemInfo->Add(unnamed);
        {
            platform::Transaction transaction(*source->conn);
            series->Gravar(0, false, true);
            transaction.commit();
        }
        m_series = series->fileIdentifier;

        // Starts from the same full record and cuts it down: an empty FULLS collection, another
        // contact, and the renumbered Spanish as its language.
        MetadataPtr dataset = FullRecordBuilder(source).build();
        dataset->hierarchyLevel = source->scopeCode->getbyId(md_metadata::DatasetLevel);
        dataset->FULLS = std::make_shared<MD_FullCollection>();
        dataset->FULLS->Inicialitzar(source);
        dataset->contact = FullRecordBuilder(source).storedParty(QStringLiteral("Joan Font"), QString());
        dataset->language = source->languageCode->getbyId(31);
        // The builder's own data languages have to go first, so that just Breton and Spanish
        // remain, in that order.
        dataset->identificationInfo->Item(1)->dataid->language->RemoveAll();
        dataset->identificationInfo->Item(1)->dataid->language->Add(source->languageDataCode->getbyId(40));
        dataset->identificationInfo->Item(1)->dataid->language->Add(source->languageDataCode->getbyId(31));
        {
            platform::Transaction transaction(*source->conn);
            dataset->Gravar(0, false, true);
            transaction.commit();
        }
        m_dataset = dataset->fileIdentifier;
        // A selected entry of the source's own feature catalogue.
        source->conn->execute(QStringLiteral("UPDATE FEATURES SET FEATURESLI_ID = 700"));
        // MIN reduces the select to one row, so a single entry 9000 is added however many
        // descriptions the two records stored. It runs after the update, which has already pointed
        // every existing row at 700.
        source->conn->execute(
            QStringLiteral("INSERT INTO FEATURES (ID, FETCATDESC_ID, FEATURESLI_ID) SELECT 9000, MIN(ID), 700 FROM "
                           "MD_FEATURECATALOGUEDESCRIPTION"));
        // The source is closed first; then the root globals and the path return to the
        // destination, which the rest of SetUp relies on.
        source->conn->close();
        setObjecteArrelGlobals(m_globals);
        configuracio().setClau(QStringLiteral("MDB"), QStringLiteral("PATH"), defaultDatabase());
    }
};

} // namespace kelmo::test
