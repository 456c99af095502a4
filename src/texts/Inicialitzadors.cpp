#include "Inicialitzadors.h"

#include "CatalanCatalogue.h"
#include "ProgramTexts.h"
#include "core/LanguageTexts.h"
#include "core/MessageTexts.h"
#include "core/RvCustomizer.h"
#include "core/RvLog.h"
#include "platform/Dialogs.h"
#include "platform/RuntimeError.h"

namespace kelmo::Inicialitzadors {

namespace {

using platform::MessageIcon;
using platform::RuntimeError;
using texts::CatalogueEntry;
using texts::kCatalogue;
using texts::kCatalogueSize;
using texts::kContinuationStart;

constexpr long ObjectNotSet = 91;

void readRows(LanguageTexts &collection, RvCustomizer &customizer, int begin, int end)
{
    for (int i = begin; i < end; ++i) {
        const CatalogueEntry &row = kCatalogue[i];
        collection.Add(QString::fromLatin1(row.key),
            customizer.getClauFromDisk(
                QString::fromLatin1(texts::sectionName(row.section)), QString::fromLatin1(row.fileKey)));
    }
}

// The file's own texts may be the broken ones: the box speaks from the program's own texts, in
// every language, since the one the file declares may be broken too.
void reportWrongLanguageFile()
{
    platform::dialogs().message(messageTextInEveryLanguage("inici.fitxerIdiomaErroni"), MessageIcon::Warning);
    logErrors().append(QStringLiteral("Inicialitzadors.LoadLang()"), QStringLiteral("Kelmo"), QStringLiteral("0"),
        QStringLiteral("Error carregant fitxer de versió idiomàtica. Fitxer INI erroni. "
                       "Possiblement falten traduccions d'algun camp."),
        false);
}

void reportNoLanguage(const QString &source, long number, const QString &description)
{
    platform::dialogs().message(messageTextInEveryLanguage("inici.capIdioma"), MessageIcon::Critical);
    logErrors().append(
        QStringLiteral("Inicialitzadors.LoadLangCAT"), source, QString::number(number), description, false);
}

} // namespace

void LoadLang(RvCustomizer *customizer)
{
    if (!customizer || !customizer->Existeix()) {
        LoadLangCAT();
        return;
    }
    // The file is read once for all its keys, and let go whichever way the load ends.
    struct HeldFile {
        explicit HeldFile(RvCustomizer &file)
            : customizer(file)
        {
            // Only the program's own keys are indexed: a file may hold many more.
            QStringList keys;
            keys.reserve(kCatalogueSize);
            for (int i = 0; i < kCatalogueSize; ++i)
                keys << QString::fromLatin1(kCatalogue[i].fileKey);
            customizer.holdFile(keys);
        }
        ~HeldFile() { customizer.releaseFile(); }
        RvCustomizer &customizer;
    } held(*customizer);
    try {
        // Filled in place rather than swapped in at the end: a missing key logged late in the
        // file shows the log box in the file's own language.
        LanguageTexts &collection = textosIdioma();
        collection.clear();
        readRows(collection, *customizer, 0, kContinuationStart);
        LoadLangTextes(collection, customizer);
        texts::addProgramTexts(collection, collection.Item(QStringLiteral("LANGID")));
    } catch (...) {
        reportWrongLanguageFile();
        LoadLangCAT();
    }
}

void LoadLangTextes(LanguageTexts &texts, RvCustomizer *customizer)
{
    if (!customizer)
        throw RuntimeError(ObjectNotSet, QStringLiteral("Kelmo"), QStringLiteral("No language file to read"));
    readRows(texts, *customizer, kContinuationStart, kCatalogueSize);
}

void LoadLangCAT()
{
    LanguageTexts &collection = textosIdioma();
    try {
        collection.clear();
        for (int i = 0; i < kCatalogueSize; ++i)
            collection.Add(QString::fromLatin1(kCatalogue[i].key), QString::fromUtf8(kCatalogue[i].catalan));
        texts::addProgramTexts(collection, QStringLiteral("CA"));
    } catch (const RuntimeError &e) {
        reportNoLanguage(e.source(), e.number(), e.description());
    } catch (const std::exception &e) {
        reportNoLanguage(QStringLiteral("Kelmo"), 0, QString::fromLocal8Bit(e.what()));
    }
}

} // namespace kelmo::Inicialitzadors
