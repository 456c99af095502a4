#pragma once

#include <QString>

namespace kelmo {
class iso19115;
} // namespace kelmo

namespace kelmo::app {

// The texts the program writes where a user has not set their own.
extern const QString kDefaultComentariXML;
extern const QString kDefaultDretsAutor;
extern const QString kSettingsFileComment;

// Reads the per-user values of section "Distribucio" into variables(). When the three interface
// languages all read as disabled, each is stored as enabled again for the next start; this run
// keeps them disabled.
void carregarConfiguracioUsuari();

// Points configuracio() at Kelmo.ini of the program folder, creating the file when missing, reads
// every setting it holds, and writes the default of every setting the file lacks; settings that are
// present are kept. Sets
// mostrarErrors() from DEBUG/SHOWERRORS. Settings that cannot be written are reported and keep
// their default for this run.
void completeSettingsFile();

// Writes one setting through configuracio(); true when the file now holds the value.
bool writeSetting(const QString &section, const QString &key, const QString &value);

// The interface language of this start: ultimIdiomaCarregat, moved off a disabled language (and an
// empty value set to "EN"); a value replaced so is also stored per user.
QString chooseInterfaceLanguage();

// Loads the interface texts of a language code: "ES" and "EN" from their language files, anything
// else the built-in Catalan texts; then follows the language loaded (followInterfaceLanguage).
void loadInterfaceTexts(const QString &language);

// Makes Qt's own texts (the buttons of standard boxes, file dialogs), the order of names and the
// program's locale (month names, decimal sign) follow the LANGID of the interface texts loaded:
// Qt's Catalan or Spanish translation, or its English, and the locale of that language
// (platform::interfaceLocale). A missing translation is logged and leaves Qt's texts in English.
void followInterfaceLanguage(const QString &langid);

// Gives the root object the installation identity stored per user, making and storing a new one
// when there is none; a stored number without a GUID gets a new GUID. False when no identity could
// be had.
bool readInstallationIdentity(iso19115 &root);

// Makes the identity of a new installation: number "1" and a new GUID, stored per user.
void crearIdentitat(iso19115 &root);

} // namespace kelmo::app
