#include "core/LanguageTexts.h"
#include "core/RvCustomizer.h"
#include "core/RvLog.h"
#include "support/TestSupport.h"
#include "texts/CatalanCatalogue.h"
#include "texts/Inicialitzadors.h"

#include <QFile>
#include <QRegularExpression>

using namespace kelmo;
using namespace kelmo::texts;

namespace {

struct ShippedFile {
    const char *name;
    const char *langId;
};

const ShippedFile kShippedFiles[] = {
    {"espanyol.ini", "ES"},
    {"english.ini", "EN"},
};

QString shippedPath(const ShippedFile &file)
{
    return QStringLiteral(KELMO_SOURCE_DIR "/resource/") + QString::fromLatin1(file.name);
}

QString text(const char *key)
{
    return textosIdioma().Item(QString::fromLatin1(key));
}

QString builtInText(const char *key)
{
    for (int i = 0; i < kCatalogueSize; ++i) {
        if (qstrcmp(kCatalogue[i].key, key) == 0)
            return QString::fromUtf8(kCatalogue[i].catalan);
    }
    return {};
}

class LanguageFilesTest : public test::ProgramFolderTest {
protected:
    // Loads a shipped file with the program's own loader; any failure is logged with its key.
    void load(const ShippedFile &file)
    {
        m_dialogs->clear();
        QFile::remove(path(QStringLiteral("events.log")));
        mostrarErrors() = true;
        RvCustomizer customizer;
        customizer.setPathFitxerIni(shippedPath(file));
        Inicialitzadors::LoadLang(&customizer);
    }
};

TEST_F(LanguageFilesTest, EachFileLoadsEveryKeyWithoutFallingBack)
{
    for (const ShippedFile &file : kShippedFiles) {
        SCOPED_TRACE(file.name);
        load(file);
        EXPECT_TRUE(m_dialogs->shown().isEmpty());
        EXPECT_EQ(readFile(QStringLiteral("events.log")), QByteArray());
        EXPECT_EQ(text("LANGID"), QString::fromLatin1(file.langId));
        for (int i = 0; i < kCatalogueSize; ++i)
            EXPECT_TRUE(textosIdioma().contains(QString::fromLatin1(kCatalogue[i].key))) << kCatalogue[i].key;
    }
}

// The reader keeps 511 characters and strips quotes that enclose a whole value, so a value that
// is longer or quoted whole would lose part of its text without a word.
TEST_F(LanguageFilesTest, NoValueIsCutOrLosesItsQuotes)
{
    const QRegularExpression enclosed(QStringLiteral("^([\"']).*\\1$"));
    for (const ShippedFile &file : kShippedFiles) {
        SCOPED_TRACE(file.name);
        QFile ini(shippedPath(file));
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(ini.readAll()).split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            if (line.trimmed().startsWith(QLatin1Char('[')) || equals < 0)
                continue;
            const QString value = line.mid(equals + 1).trimmed();
            EXPECT_LE(value.size(), 511) << line.left(equals).toStdString();
            EXPECT_FALSE(enclosed.match(value).hasMatch()) << line.toStdString();
        }
    }
}

TEST_F(LanguageFilesTest, TextsTheProgramComparesOrParseKeepTheirForm)
{
    const QString builtInAddress = builtInText("MB097").split(QLatin1Char(' ')).filter(QStringLiteral("@")).value(0);
    ASSERT_FALSE(builtInAddress.isEmpty());
    for (const ShippedFile &file : kShippedFiles) {
        SCOPED_TRACE(file.name);
        load(file);
        // The editor's two save buttons tell adding from modifying by their caption.
        EXPECT_NE(text("b_RS_GravarRS"), text("b_RS_GravarRS_Alta"));
        EXPECT_NE(text("b_Full_GravaFull"), text("b_Full_GravaFull_Alta"));
        // The thesaurus import refuses a source table whose validity cell reads exactly this.
        EXPECT_EQ(text("frm_Manteniment_Thesaurus.No"), QStringLiteral("No"));
        // The map search picks its shape field by comparing the chosen entry with these two.
        EXPECT_NE(text("frm_Map.nom").toLower(), text("frm_Map.descripcio").toLower());
        const QStringList filter = text("frm_XMLViewer.comDialog_XMLFilter").split(QLatin1Char('|'));
        ASSERT_EQ(filter.size(), 2);
        EXPECT_FALSE(filter[0].trimmed().isEmpty());
        EXPECT_EQ(filter[1], QStringLiteral("*.xml"));
        EXPECT_TRUE(text("MB097").contains(builtInAddress)) << text("MB097").toStdString();
    }
}

// Fragments are joined with counts and names at the blank their text begins or ends with, access
// keys are marked with "&" and the validation texts quote what is missing.
TEST_F(LanguageFilesTest, EachTextKeepsTheBlanksAccessKeysAndQuotesOfTheBuiltInText)
{
    for (const ShippedFile &file : kShippedFiles) {
        SCOPED_TRACE(file.name);
        load(file);
        for (int i = 0; i < kCatalogueSize; ++i) {
            const QString builtIn = QString::fromUtf8(kCatalogue[i].catalan);
            const QString loaded = textosIdioma().Item(QString::fromLatin1(kCatalogue[i].key));
            const auto trace = [&] { return std::string(kCatalogue[i].key) + ": " + loaded.toStdString(); };
            EXPECT_EQ(loaded.startsWith(QLatin1Char(' ')), builtIn.startsWith(QLatin1Char(' '))) << trace();
            EXPECT_EQ(loaded.endsWith(QLatin1Char(' ')), builtIn.endsWith(QLatin1Char(' '))) << trace();
            for (const QChar mark : {QLatin1Char('&'), QLatin1Char('"')}) {
                if (builtIn.contains(mark)) {
                    EXPECT_TRUE(loaded.contains(mark)) << trace();
                }
            }
        }
    }
}

} // namespace
