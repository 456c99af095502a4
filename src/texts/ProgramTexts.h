#pragma once

#include <QString>
#include <span>

namespace kelmo {
class LanguageTexts;
} // namespace kelmo

namespace kelmo::texts {

// A text of the program's own, in the three interface languages: a message or caption that the
// language files do not carry, so that it follows the interface language all the same. UTF-8.
struct ProgramText {
    const char *key; // key in the text collection; never one of the catalogue's
    const char *catalan;
    const char *spanish;
    const char *english;
};

// Every text of the program's own. New texts are added to its table in ProgramTexts.cpp.
std::span<const ProgramText> programTexts();

// The language of the program's own texts for a language code as a language file declares it:
// "ES" (and "IT", a Spanish file's Italian variant) Spanish, "EN" English, any other Catalan.
enum class ProgramLanguage { Catalan, Spanish, English };
ProgramLanguage programLanguage(const QString &langid);

// The text in that language.
QString programText(const ProgramText &text, ProgramLanguage language);

// Adds every text of the program's own, in the language of langid, to texts. Throws what
// LanguageTexts::Add throws.
void addProgramTexts(LanguageTexts &texts, const QString &langid);

} // namespace kelmo::texts
