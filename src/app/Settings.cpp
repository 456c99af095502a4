/*
 * Prepares what the program needs before its main window opens: per-user values, the settings
 * file, the interface language and the installation identity. The per-user values go into
 * variables() first, because both the defaults of the settings file and the choice of language are
 * taken from there. The language chosen then decides which texts are loaded, and the LANGID of
 * those texts sets the locale, the name order and Qt's own translation. The installation identity
 * goes into the root object instead.
 */
#include "Settings.h"

#include "Variables.h"
#include "core/LanguageTexts.h"
#include "core/MessageTexts.h"
#include "core/RvCustomizer.h"
#include "core/RvLog.h"
#include "core/modGUID.h"
#include "exchange/PublishKey.h"
#include "model/record/ExportSettings.h"
#include "model/record/iso19115.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/NameOrder.h"
#include "platform/ProgramFolder.h"
#include "platform/RuntimeError.h"
#include "platform/UserSettings.h"
#include "platform/UserSettingsFile.h"
#include "texts/Inicialitzadors.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>
#include <QTranslator>
#include <QWidget>
#include <memory>
#include <optional>

namespace kelmo::app {

const QString kDefaultComentariXML = QStringLiteral("Metadades creades amb Kelmo - Organització Vosk");
const QString kDefaultDretsAutor = QStringLiteral("© Organització Vosk. Tots els drets reservats.");
const QString kSettingsFileComment = QStringLiteral("Configuració de Kelmo - Organització Vosk");

namespace {

using platform::RuntimeError;
using platform::UserSettings;

const QString kDistribucio = QStringLiteral("Distribucio");
const QString kRegistre = QStringLiteral("REGISTRE");

struct SettingDefault {
    QString section;
    QString key;
    QString value;
};

// Built at each call, not held as a constant, because the two publication addresses come from
// variables(): carregarConfiguracioUsuari has to run before this for them to carry the user's
// value.
QList<SettingDefault> settingDefaults()
{
    const QString url = variables().URLPublicacio;
    return {
        {QStringLiteral("DEBUG"), QStringLiteral("SHOWERRORS"), QStringLiteral("1")},
        {QStringLiteral("XML"), QStringLiteral("XMLPATH"), platform::programPath(QStringLiteral("xml"))},
        {QStringLiteral("XML"), QStringLiteral("ZIPPATH"), platform::programPath(QStringLiteral("Zip"))},
        {QStringLiteral("PANTALLA"), QStringLiteral("MAXIMITZAT"), QStringLiteral("1")},
        {QStringLiteral("MDB"), QStringLiteral("PATH"), platform::programPath(QStringLiteral("mdb/Kelmo.mdb"))},
        {QStringLiteral("DEVOVEZOD"), QStringLiteral("URLPUBLICACIO"), url},
        {QStringLiteral("DEVOVEZOD"), QStringLiteral("URLPUBLICACIO_DEFAULT"), url},
    };
}

// "true" and "false" in any case, or a number (0 is false); nothing for any other text.
std::optional<bool> toBoolean(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (trimmed.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    // The conversion uses the C locale whatever the interface language: "0.5" and "-1" give true,
    // "0" gives false, while "0,5" is no number and gives nothing.
    const double number = trimmed.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return number != 0;
}

bool readLanguageEnabled(const QString &key)
{
    // A missing key and an unreadable one differ: with nothing stored the default "true" enables
    // the language, but a stored text such as "yes" is no boolean and disables it.
    return toBoolean(UserSettings::get(kDistribucio, key, QStringLiteral("true"))).value_or(false);
}

// A per-user value the start-up stores without depending on it; a failure is logged.
void storeQuietly(const QString &section, const QString &key, const QString &value)
{
    // Only a RuntimeError is held back here; any other exception still reaches the caller.
    try {
        UserSettings::set(section, key, value);
    } catch (const RuntimeError &e) {
        logErrors().append(QStringLiteral("frmSplash.carregarConfiguracioUsuari()"), e.source(),
            QString::number(e.number()), e.description(), mostrarErrors());
    }
}

void reportUnwrittenSettings(const QStringList &settings)
{
    // Both places are filled by one call, so a "%2" that happens to stand in a setting name is not
    // taken for a place to fill.
    const QString description = QStringLiteral("The settings %1 could not be written to the settings file '%2'. "
                                               "Kelmo uses their default values for this run.")
                                    .arg(settings.join(QStringLiteral(", ")), configuracio().pathFitxerIni());
    logErrors().append(QStringLiteral("frmSplash.timerStart_Timer()"), QStringLiteral("Kelmo"), QStringLiteral("75"),
        description, false);
    platform::dialogs().message(
        messageText("cfg.noDesats").arg(settings.join(QStringLiteral(", ")), configuracio().pathFitxerIni()),
        platform::MessageIcon::Warning);
}

bool isInstallationNumber(const QString &text)
{
    // An empty text, "12a" or a number too large for 64 bits fails the conversion, and
    // readInstallationIdentity then makes a new identity. Spaces around the digits are accepted.
    bool ok = false;
    text.trimmed().toLongLong(&ok);
    return ok;
}

} // namespace

void carregarConfiguracioUsuari()
{
    Variables &v = variables();
    // Emptied before the steps below add to it, so that a notice left from an earlier call is not
    // told again.
    startupNotices().clear();
    // A settings file that is not one would refuse every value the start-up stores.
    if (const std::optional<QString> copy = platform::setAsideUnreadableUserSettings()) {
        const QString file = platform::userSettingsFile();
        logErrors().append(QStringLiteral("frmSplash.carregarConfiguracioUsuari()"), QStringLiteral("Kelmo"),
            QStringLiteral("0"),
            QStringLiteral("The per-user settings file '%1' could not be read; it was moved to '%2' and the "
                           "defaults are used")
                .arg(file, *copy),
            false);
        // Kept for later, as the interface texts are not loaded yet: frmSplash shows the notices
        // once they are, filling the file and then its copy into the message.
        startupNotices().append(StartupNotice {"cfg.configuracioMalmesa", {file, *copy}});
    }
    v.comentariXML = UserSettings::get(kDistribucio, QStringLiteral("Comentari_XML"), kDefaultComentariXML);
    // The export writes the installation's comment into every document it makes.
    comentariXML() = v.comentariXML;
    v.dretsAutor = UserSettings::get(kDistribucio, QStringLiteral("dretsAutor"), kDefaultDretsAutor);
    v.idiomaCAEnabled = readLanguageEnabled(QStringLiteral("idiomaCAEnabled"));
    v.idiomaESEnabled = readLanguageEnabled(QStringLiteral("idiomaESEnabled"));
    v.idiomaENEnabled = readLanguageEnabled(QStringLiteral("idiomaENEnabled"));
    if (!v.idiomaCAEnabled && !v.idiomaESEnabled && !v.idiomaENEnabled) {
        for (const char *key : {"idiomaCAEnabled", "idiomaESEnabled", "idiomaENEnabled"})
            storeQuietly(kDistribucio, QString::fromLatin1(key), QStringLiteral("true"));
    }
    v.URLPublicacio = UserSettings::get(kDistribucio, QStringLiteral("URLPublicacio"));
    // The publication key is a secret: it is read from the secret store when a publication needs it.
    if (const char *notice = exchange::movePublishKeyToSecretStore())
        startupNotices().append(StartupNotice {notice, {}});
    v.ultimIdiomaCarregat = UserSettings::get(kDistribucio, QStringLiteral("ultimIdiomaCarregat"));
}

void completeSettingsFile()
{
    RvCustomizer &store = configuracio();
    // The path is set first, since the check, the creation, the loading and the later writes all
    // work on the file it names.
    store.setPathFitxerIni(platform::programPath(QStringLiteral("Kelmo.ini")));
    if (!store.Existeix())
        store.crea(kSettingsFileComment);
    // Every setting the file holds is read, those that have no default too: the stylesheet the
    // export last used, a want of room the upgrade of the database told at an earlier start.
    store.loadFile();
    QStringList unwritten;
    for (const SettingDefault &setting : settingDefaults()) {
        // The second test runs only for a missing key, so a value already in the file is not
        // overwritten. A default that cannot be read back after writing is listed in the form
        // "[XML] ZIPPATH".
        if (!store.checkClau(setting.section, setting.key)
            && !writeSetting(setting.section, setting.key, setting.value))
            unwritten << QStringLiteral("[%1] %2").arg(setting.section, setting.key);
    }
    store.setCheck2OK();
    // Read after the defaults are filled in, so a file that lacked SHOWERRORS counts as "1". The
    // comparison is exact: "true" would turn the display of errors off.
    mostrarErrors() = store.getClau(QStringLiteral("DEBUG"), QStringLiteral("SHOWERRORS")) == QLatin1String("1");
    if (!unwritten.isEmpty())
        reportUnwrittenSettings(unwritten);
}

bool writeSetting(const QString &section, const QString &key, const QString &value)
{
    RvCustomizer &store = configuracio();
    store.setClau(section, key, value);
    // The store logs a failed write but goes on; reading the file back tells whether the value
    // will be there at the next start.
    try {
        // The marker stands for a missing key. With an empty default, a failed write of an empty
        // value would look like a success.
        const QString absent = QStringLiteral("#errNotExists#");
        return platform::IniFile(store.pathFitxerIni()).read(section, key, absent) == value;
    } catch (const RuntimeError &) {
        // A file that cannot be read back counts as not written.
        return false;
    }
}

QString chooseInterfaceLanguage()
{
    Variables &v = variables();
    // This is a reference to the variable that is replaced below, so every test on it has to come
    // before that assignment.
    const QString &asked = v.ultimIdiomaCarregat;
    QString replacement;
    if (asked == QLatin1String("CA") && !v.idiomaCAEnabled)
        replacement = QStringLiteral("ES");
    else if (asked == QLatin1String("ES") && !v.idiomaESEnabled)
        replacement = QStringLiteral("EN");
    else if (asked == QLatin1String("EN") && !v.idiomaENEnabled)
        replacement = QStringLiteral("ES");
    else if (asked.isEmpty())
        replacement = QStringLiteral("EN");
    // A code other than the three tested, such as "IT", is not replaced and nothing is stored for
    // it.
    if (!replacement.isEmpty()) {
        v.ultimIdiomaCarregat = replacement;
        UserSettings::set(kDistribucio, QStringLiteral("ultimIdiomaCarregat"), replacement);
    }
    return v.ultimIdiomaCarregat;
}

void followInterfaceLanguage(const QString &langid)
{
    platform::setNameOrderLanguage(langid);
    QLocale::setDefault(platform::interfaceLocale(langid));
    // Windows already open take the new locale too, and hand it to the windows they contain.
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        // unsetLocale makes a window take its locale afresh, so the default has to be set before
        // this loop. A window marked WA_SetLocale was given a locale of its own and keeps it.
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (!window->testAttribute(Qt::WA_SetLocale))
                window->unsetLocale();
        }
    }

    // The application keeps only a pointer to an installed translator, so the object must live on
    // after this function returns; being static also lets the next call find and remove it.
    static std::unique_ptr<QTranslator> qtTexts;
    if (qtTexts) {
        // The old translation goes before the new one is chosen, so that a change from "CA" to
        // "EN", which returns early below, really brings Qt's English texts back.
        QCoreApplication::removeTranslator(qtTexts.get());
        qtTexts.reset();
    }
    QString catalogue;
    if (langid == QLatin1String("CA"))
        catalogue = QStringLiteral("qt_ca");
    else if (langid == QLatin1String("ES") || langid == QLatin1String("IT"))
        catalogue = QStringLiteral("qt_es");
    // Qt's built-in texts are English, so "EN" needs no catalogue.
    if (catalogue.isEmpty() || !QCoreApplication::instance())
        return;
    auto translator = std::make_unique<QTranslator>();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(catalogue, folder)) {
        logErrors().append(QStringLiteral("followInterfaceLanguage()"), QStringLiteral("Kelmo"), QStringLiteral("53"),
            QStringLiteral("Qt's own texts stay in English: '%1' was not found in %2").arg(catalogue, folder), false);
        // The translator that failed to load is destroyed here and qtTexts stays empty, so the
        // next call has nothing to remove.
        return;
    }
    QCoreApplication::installTranslator(translator.get());
    // The move hands over ownership but leaves the object at its address, so the pointer just
    // installed stays valid.
    qtTexts = std::move(translator);
}

void loadInterfaceTexts(const QString &language)
{
    // Stays empty for "CA", for an empty text and for codes without a file such as "IT"; these get
    // the built-in texts.
    QString file;
    if (language == QLatin1String("ES"))
        file = QStringLiteral("resource/espanyol.ini");
    else if (language == QLatin1String("EN"))
        file = QStringLiteral("resource/english.ini");
    if (file.isEmpty()) {
        Inicialitzadors::LoadLangCAT();
    } else {
        RvCustomizer languageFile;
        languageFile.setPathFitxerIni(platform::programPath(file));
        Inicialitzadors::LoadLang(&languageFile);
    }
    // The code is taken from the loaded texts, not from the argument: asked for "IT", the program
    // shows the built-in texts, and the locale and the name order must match those.
    followInterfaceLanguage(textosIdioma().Item(QStringLiteral("LANGID")));
}

bool readInstallationIdentity(iso19115 &root)
{
    // Cleared first because crearIdentitat leaves the root untouched when it fails: the empty
    // number is then what tells the failure to the return below.
    root.identificadorRegistre.clear();
    root.identificadorGUID.clear();
    const QString id = UserSettings::get(kRegistre, QStringLiteral("ID"));
    // A text that is no number, such as "abc", is treated like a missing one, and a new number and
    // GUID replace what was stored.
    if (!isInstallationNumber(id)) {
        crearIdentitat(root);
        return !root.identificadorRegistre.isEmpty();
    }
    root.identificadorRegistre = id.trimmed();
    root.identificadorGUID = UserSettings::get(kRegistre, QStringLiteral("GUID"));
    // Exported identifiers join the GUID with the file identifier: without a GUID they would not
    // be unique across installations.
    if (root.identificadorGUID.isEmpty()) {
        const QString guid = modGUID::CreateGUID();
        // An empty GUID means that none could be made. It is not stored, so the next start tries
        // again.
        if (!guid.isEmpty()) {
            UserSettings::set(kRegistre, QStringLiteral("GUID"), guid);
            root.identificadorGUID = guid;
        }
    }
    return true;
}

void crearIdentitat(iso19115 &root)
{
    const QString guid = modGUID::CreateGUID();
    // Nothing is stored without a GUID, so the next start finds no number and tries again.
    if (guid.isEmpty())
        return;
    // The GUID is stored before the number, because the number is what marks an identity as
    // present: if the second write throws, the next start does not take a half-stored identity for
    // a whole one. The root receives the values only after both writes have gone through.
    UserSettings::set(kRegistre, QStringLiteral("GUID"), guid);
    UserSettings::set(kRegistre, QStringLiteral("ID"), QStringLiteral("1"));
    root.identificadorRegistre = QStringLiteral("1");
    root.identificadorGUID = guid;
}

} // namespace kelmo::app
