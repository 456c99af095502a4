#pragma once

#include "platform/XmlDocument.h"

#include <QString>
#include <optional>

namespace kelmo {

// The languages in which the program carries the text of the editor's navigation tree.
enum class TreeLanguage { Catalan, Spanish, Italian, English };

// The navigation tree of one language as an XML text of one line: the declaration, then the root
// with the editor's 17 sections, 8 options and 83 fields, each element named by its display name.
// The four texts hold the same nodes; they differ in the declared encoding and in the names.
QString navigationTreeText(TreeLanguage language);

// Why a tree text did not parse.
struct TreeParseError {
    QString reason;
    int line = 0;
    QString sourceText; // the line of the text where the parser stopped
};

// Parses a tree text held in memory. The declared encoding plays no part, the text being Unicode
// already. On failure the document is left empty and the parser's reason is answered.
std::optional<TreeParseError> parseNavigationTree(const QString &text, platform::XmlDocument &document);

// The navigation-tree document of the run, read by the editor when it builds its tree; empty until
// the start-up parses the tree of the interface language.
platform::XmlDocument &arbreXML();

} // namespace kelmo
