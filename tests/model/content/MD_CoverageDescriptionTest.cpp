/*
 * Takes one coverage description through writing, saving, loading, deletion and validation. Most
 * checks turn on the difference between a value that is zero and one that was never given: an
 * angle of 0 is written and stored, an unset one is left out of the document and is NULL in the
 * table. The descriptive text has a default and translations, and the translations live in a table
 * of their own. Expected documents are given as nested text, with parentheses around child
 * elements and square brackets around content.
 */
#include "model/content/MD_CoverageDescription.h"

#include "ContentFixture.h"

#include <QLocale>
#include <functional>

using namespace kelmo;

namespace {

class CoverageDescriptionTest : public test::ContentTest {
protected:
    void SetUp() override
    {
        ContentTest::SetUp();
        m_description.Inicialitzar(m_globals);
    }

    // Fills the fields with values that expose mix-ups: the five flags alternate 1, 0, 1, 0, 1, so
    // swapping two neighbours shows, and the azimuth is a real 0.0 that must not be taken for
    // unset.
    void fillEverything(MD_CoverageDescription &d)
    {
        d.attributeDescription->setTXT(QStringLiteral("Reflectància"));
        // With a language this adds a translation beside the default text set above and does not
        // replace it.
        d.attributeDescription->setTXT(QStringLiteral("Reflectance"), QStringLiteral("en"));
        d.contentType = m_globals->coverageContentTypeCode->getbyId(1);
        d.illuminationElevationAngle = 12.5;
        d.illuminationAzimuthAngle = 0.0;
        d.imagingCondition = m_globals->imagingConditionCode->getbyId(2);
        d.imageQualityCode = QStringLiteral("Q1");
        d.cloudCoverPercentage = 7.25;
        d.processingLevelCode = QStringLiteral("L2");
        d.compressionGenerationQuantity = 3;
        d.triangulationIndicator = 1;
        d.radiometricCalibrationDataAvailability = 0;
        d.cameraCalibrationInformationAvilability = 1;
        d.filmDistortionInformationAvailability = 0;
        d.lensDistortionInformationAvailability = 1;
    }

    MD_CoverageDescription m_description;
};

TEST_F(CoverageDescriptionTest, WritesItsElementsInOrderAndOnlyWhatIsInUse)
{
    // Once any image field is in use all five flags are written, and those never set come out as
    // false. A description with only a content type gets none of them.
    const QString flagsAllFalseButTriangulation = QStringLiteral(
        "triangulationIndicator(gco:Boolean[true]) radiometricCalibrationDataAvailability(gco:Boolean[false]) "
        "cameraCalibrationInformationAvailability(gco:Boolean[false]) "
        "filmDistortionInformationAvailability(gco:Boolean[false]) "
        "lensDistortionInformationAvailability(gco:Boolean[false])");
    // Each fill function receives a fresh, initialised description, so a case sees only the values
    // it sets itself.
    const struct {
        const char *what;
        std::function<void(MD_CoverageDescription &)> fill;
        QString expected;
    } cases[] = {
        {"nothing set: not in use", [](MD_CoverageDescription &) {}, QString()},
        {"only a content type",
            [this](MD_CoverageDescription &d) { d.contentType = m_globals->coverageContentTypeCode->getbyId(1); },
            QStringLiteral("MD_ImageDescription(contentType(MD_CoverageContentTypeCode))")},
        {"only a flag: the image fields given, the flags all",
            [](MD_CoverageDescription &d) { d.triangulationIndicator = 1; },
            QStringLiteral("MD_ImageDescription(") + flagsAllFalseButTriangulation + QLatin1Char(')')},
        {"a zero angle is a value", [](MD_CoverageDescription &d) { d.illuminationElevationAngle = 0.0; },
            QStringLiteral("MD_ImageDescription(illuminationElevationAngle(gco:Real[0]) "
                           "triangulationIndicator(gco:Boolean[false]) "
                           "radiometricCalibrationDataAvailability(gco:Boolean[false]) "
                           "cameraCalibrationInformationAvailability(gco:Boolean[false]) "
                           "filmDistortionInformationAvailability(gco:Boolean[false]) "
                           "lensDistortionInformationAvailability(gco:Boolean[false]))")},
        {"everything, in the export language",
            [this](MD_CoverageDescription &d) {
                fillEverything(d);
                // Replaces the languages the loop has just set. It works because the loop calls
                // the fill function after setting them and before writing.
                setLanguages("ca", "en");
            },
            QStringLiteral("MD_ImageDescription(attributeDescription(gco:RecordType[Reflectance]) "
                           "contentType(MD_CoverageContentTypeCode) illuminationElevationAngle(gco:Real[12.5]) "
                           "illuminationAzimuthAngle(gco:Real[0]) imagingCondition(MD_ImagingConditionCode) "
                           "imageQualityCode(RS_Identifier(code(gco:CharacterString[Q1]))) "
                           "cloudCoverPercentage(gco:Real[7.25]) "
                           "processingLevelCode(RS_Identifier(code(gco:CharacterString[L2]))) "
                           "compressionGenerationQuantity(gco:Integer[3]) triangulationIndicator(gco:Boolean[true]) "
                           "radiometricCalibrationDataAvailability(gco:Boolean[false]) "
                           "cameraCalibrationInformationAvailability(gco:Boolean[true]) "
                           "filmDistortionInformationAvailability(gco:Boolean[false]) "
                           "lensDistortionInformationAvailability(gco:Boolean[true]))")},
    };
    // Numbers are written with a point whatever the locale's decimal sign.
    const QLocale previous;
    // Catalan uses a decimal comma, so a number formatted by the default locale would come out as
    // 12,5 and fail the comparison with 12.5. The former default was copied above, before this
    // change.
    QLocale::setDefault(QLocale(QLocale::Catalan, QLocale::Spain));
    for (const auto &c : cases) {
        setLanguages("ca", "ca");
        MD_CoverageDescription d;
        d.Inicialitzar(m_globals);
        c.fill(d);
        EXPECT_EQ(
            writtenBy([&](auto &root) { d.fillXMLElement(root, QStringLiteral("MD_ImageDescription")); }), c.expected)
            << c.what;
    }
    // The default locale holds for the whole process and would reach later tests. The loop uses
    // only checks that do not end the test, so a failing case still gets here.
    QLocale::setDefault(previous);
    // m_root still holds the document of the last case, whose content type is the element with
    // identifier 1. The nested text shows no attributes, so the code value is read from the
    // element itself.
    const auto code = m_root.firstChild().firstChild(QStringLiteral("contentType")).firstChild();
    EXPECT_EQ(code.attribute(QStringLiteral("codeListValue")), QStringLiteral("image"));
}

TEST_F(CoverageDescriptionTest, SurvivesSaveAndLoadWithItsTranslations)
{
    fillEverything(m_description);
    const qint64 id = m_description.Gravar();
    // The table was empty, so the first row gets identifier 1, which the translation query below
    // relies on as TAULA_PK.
    EXPECT_EQ(id, 1);
    // A translation is found by table, column, row identifier and language together.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TEXTIDIOMES WHERE TAULA = 'MD_COVERAGEDESCRIPTION' "
                                   "AND COLUMNA = 'ATTRIBUTEDESCRIPTION' AND TAULA_PK = 1 AND \"LANGUAGE\" = 'en'")),
        1);

    MD_CoverageDescription loaded;
    loaded.Inicialitzar(m_globals);
    loaded.Load(id);
    EXPECT_EQ(loaded.id, id);
    EXPECT_EQ(loaded.attributeDescription->getTXT(), QStringLiteral("Reflectància"));
    EXPECT_EQ(
        loaded.attributeDescription->campIdiomatic.Item(QStringLiteral("en"))->str, QStringLiteral("Reflectance"));
    EXPECT_EQ(loaded.contentType, m_globals->coverageContentTypeCode->getbyId(1)) << "the list's own element";
    EXPECT_EQ(loaded.imagingCondition->id, 2);
    // 12.5 and 7.25 are exact binary fractions, so plain equality will do after the trip through
    // the database.
    EXPECT_EQ(loaded.illuminationElevationAngle, 12.5);
    EXPECT_EQ(loaded.illuminationAzimuthAngle, 0.0) << "0 is a value, not 'not given'";
    EXPECT_EQ(loaded.cloudCoverPercentage, 7.25);
    EXPECT_EQ(loaded.compressionGenerationQuantity, 3);
    EXPECT_EQ(loaded.imageQualityCode, QStringLiteral("Q1"));
    EXPECT_EQ(loaded.processingLevelCode, QStringLiteral("L2"));
    EXPECT_EQ(loaded.triangulationIndicator, 1);
    EXPECT_EQ(loaded.cameraCalibrationInformationAvilability, 1);
    EXPECT_EQ(loaded.lensDistortionInformationAvailability, 1);
    EXPECT_EQ(loaded.radiometricCalibrationDataAvailability, 0);

    // The object knows its row from the load, so no identifier is passed. The translation has to
    // go as well, or it would stay behind for a row that no longer exists.
    loaded.Borrar();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_COVERAGEDESCRIPTION")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TEXTIDIOMES")), 0);
}

TEST_F(CoverageDescriptionTest, UnsetValuesStayUnsetThroughTheDatabase)
{
    // One flag is enough to put the image part in use while everything else stays unset.
    m_description.triangulationIndicator = 1;
    const qint64 id = m_description.Gravar();
    // The two code lists are stored differently when unset: the content type as -1, the imaging
    // condition as NULL. After loading, both are an element whose identifier is -1.
    EXPECT_EQ(count(QStringLiteral("SELECT CONTENTTYP_ID FROM MD_COVERAGEDESCRIPTION WHERE ID = ?"), {id}), -1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_COVERAGEDESCRIPTION WHERE ID_IMAGINGCONDITION_ID IS NULL "
                                   "AND ID_ILLUMINATIONELEVATIONANGLE IS NULL AND ATTRIBUTEDESCRIPTION IS NULL")),
        1);

    MD_CoverageDescription loaded;
    loaded.Inicialitzar(m_globals);
    loaded.Load(id);
    EXPECT_EQ(loaded.contentType->id, -1);
    EXPECT_EQ(loaded.imagingCondition->id, -1);
    // These test whether a value is present, not whether it is zero; a stored 0 would make them
    // fail.
    EXPECT_FALSE(loaded.illuminationElevationAngle);
    EXPECT_FALSE(loaded.cloudCoverPercentage);
    EXPECT_FALSE(loaded.compressionGenerationQuantity);
}

TEST_F(CoverageDescriptionTest, LoadLeavesTheFieldsWithoutARowAndToleratesAnOlderTable)
{
    m_description.processingLevelCode = QStringLiteral("L1");
    // No row 42 exists. The identifier stays 0 and the text set above survives, so a load without
    // a row does not reset the object.
    m_description.Load(42);
    EXPECT_EQ(m_description.id, 0);
    EXPECT_EQ(m_description.processingLevelCode, QStringLiteral("L1"));

    // The table is made again with only three columns, so the load has to cope with the others
    // being absent.
    m_globals->conn->executeScript(
        QStringLiteral("DROP TABLE MD_COVERAGEDESCRIPTION;"
                       "CREATE TABLE MD_COVERAGEDESCRIPTION (ID INTEGER PRIMARY KEY, CONTENTTYP_ID INTEGER, "
                       "ATTRIBUTEDESCRIPTION TEXT);"
                       "INSERT INTO MD_COVERAGEDESCRIPTION VALUES (5, 3, 'Alçades');"));
    m_description.Load(5);
    EXPECT_EQ(m_description.contentType->id, 3);
    EXPECT_EQ(m_description.attributeDescription->getTXT(), QStringLiteral("Alçades"));
    // Here a row was found, so the field is reset although its column is missing: the L1 set above
    // is gone. This is the opposite of the load without a row.
    EXPECT_TRUE(m_description.processingLevelCode.isEmpty());
    EXPECT_FALSE(m_description.imageDescription_inUse());
}

TEST_F(CoverageDescriptionTest, ValidationReportsTheMissingDescriptionAndContentType)
{
    // Both rules use the same message, so only the code in front tells them apart: i6202 for the
    // missing description, i6201 for the missing content type. When both are missing, i6202 comes
    // first.
    const QString missing = QStringLiteral("Falta descripció de l'atribut o tipus de contingut.");
    const struct {
        const char *what;
        bool description;
        bool contentType;
        QStringList expected;
    } cases[] = {
        {"both missing", false, false, {QStringLiteral("i6202 ") + missing, QStringLiteral("i6201 ") + missing}},
        {"only a content type", false, true, {QStringLiteral("i6202 ") + missing}},
        {"only a description", true, false, {QStringLiteral("i6201 ") + missing}},
        {"both given", true, true, {}},
    };
    for (const auto &c : cases) {
        // Nodes left by the previous case would otherwise be counted with those of this one.
        m_globals->TreeNodes->RemoveAll();
        MD_CoverageDescription d;
        d.Inicialitzar(m_globals);
        if (c.description)
            d.attributeDescription->setTXT(QStringLiteral("Altituds"));
        if (c.contentType)
            d.contentType = m_globals->coverageContentTypeCode->getbyId(3);
        // Validation must succeed exactly when no node is expected, so one table of cases serves
        // both checks.
        EXPECT_EQ(d.Validar(), c.expected.isEmpty()) << c.what;
        EXPECT_EQ(validationNodes(), c.expected) << c.what;
    }
}

} // namespace
