#pragma once

#include "core/RvCustomizer.h"
#include "texts/Inicialitzadors.h"

#include <QString>

namespace kelmo::test {

// Loads the interface texts of a language code: CA from the built-in catalogue, ES and EN from
// their .ini files in the project's resource folder, or in the folder given.
inline void useInterfaceLanguage(
    const QString &language, const QString &folder = QStringLiteral(KELMO_SOURCE_DIR "/resource/"))
{
    if (language == QLatin1String("CA")) {
        Inicialitzadors::LoadLangCAT();
        return;
    }
    RvCustomizer customizer;
    customizer.setPathFitxerIni(folder
        + (language == QLatin1String("ES") ? QStringLiteral("espanyol.ini") : QStringLiteral("english.ini")));
    Inicialitzadors::LoadLang(&customizer);
}

} // namespace kelmo::test
