#pragma once

namespace kelmo::texts {

// Sections of a language file.
enum class Section { Lang, Form, Tab, Menu, Radio, Frame, Label, Button, MsgBox, CheckBox, Validacio, Textes };

// "LANG", "FORM", ...: the section's name as it stands in a language file.
const char *sectionName(Section s);

struct CatalogueEntry {
    const char *key; // key stored in the text collection (the LANG row is stored as "LANGID")
    const char *fileKey; // key looked up in the language file (the LANG row is "LangID"; else same as key)
    Section section; // section of the language file it is read from
    const char *catalan; // built-in Catalan text, UTF-8
};

// All 791 rows in the order the language-file loader reads them; the reading position of a row is
// its index + 1.
extern const CatalogueEntry kCatalogue[];
extern const int kCatalogueSize;

// Index of the first row read by the continuation loader (the last 176 rows, all of section TEXTES).
extern const int kContinuationStart;

} // namespace kelmo::texts
