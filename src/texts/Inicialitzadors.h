#pragma once

namespace kelmo {
class LanguageTexts;
class RvCustomizer;
} // namespace kelmo

namespace kelmo::Inicialitzadors {

// Both loaders add the program's own texts (ProgramTexts.h) in the language loaded.

// Replaces the interface texts with those of the language file that customizer points at. Without
// a customizer or a file the built-in Catalan texts are loaded silently; a file that lacks a key or
// cannot be read is reported (box and log) and the Catalan texts are loaded instead. Never throws.
void LoadLang(RvCustomizer *customizer);

// Reads the rows of the catalogue from kContinuationStart on into texts. Throws what
// RvCustomizer::getClauFromDisk throws; LoadLang reports it.
void LoadLangTextes(LanguageTexts &texts, RvCustomizer *customizer);

// Replaces the interface texts with the built-in Catalan ones. Never throws.
void LoadLangCAT();

} // namespace kelmo::Inicialitzadors
