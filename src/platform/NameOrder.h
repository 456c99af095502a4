#pragma once

#include <QCollator>
#include <QLocale>
#include <QString>
#include <QStringView>

namespace kelmo::platform {

// The order in which names and titles are shown: that of the interface language (accents with
// their letter, "ñ" after "n" in Spanish), letter case ignored. The database files hold plain text;
// the program's queries and list models sort through this order, so that other tools read, sort
// and check the files without the program.

// The locale of an interface-language code, in which names are sorted and dates and numbers shown:
// Catalan or Spanish of Spain for "CA" and "ES" ("IT" reads as Spanish, whose Qt texts it gets),
// British English (day before month) for "EN" and any other code.
QLocale interfaceLocale(const QString &interfaceLanguage);
// Sets the language of the order from an interface-language code (interfaceLocale).
void setNameOrderLanguage(const QString &interfaceLanguage);
// The collator of the current order: case-insensitive, numbers compared as text.
const QCollator &nameCollator();
// Negative, 0 or positive as a comes before, with or after b. Texts the collator holds equal but
// that differ beyond letter case are ordered by their case-folded text, so that only texts equal
// without regard to case compare equal.
int compareNames(QStringView a, QStringView b);
// A hash of the text for finding names in a hash table: every two texts compareNames holds equal
// hash alike (each character case-folded as its comparison without regard to case folds it). The
// seed chains the hashes of several texts. Texts of one hash may still differ for compareNames,
// which decides.
size_t nameHash(QStringView text, size_t seed = 0);

// The collation of this name that the program's queries use ("ORDER BY TITLE COLLATE ..."); it is
// registered on every connection and never written into a column definition.
inline constexpr char kNameCollation[] = "UNICODE_NOCASE";

} // namespace kelmo::platform
