#pragma once

#include <QChar>

class QWidget;

namespace kelmo::dialogs {

// The key filters of number and code fields: each takes the character typed and gives it back
// when the field takes it, or 0 to drop it. Control characters pass the number filters, so
// Backspace, Tab and Enter keep working. They look at one key at a time; the value as a whole is
// checked where it is read.
namespace Funcions_Metadata {
char16_t filtreTeclaDecimal(char16_t key, bool allowMinus);
char16_t filtreTeclaEnter(char16_t key, bool allowMinus);
char16_t filtreTeclaLletra(char16_t key);
} // namespace Funcions_Metadata

enum class KeyFilter { Decimal, Integer, Letter };
enum class Minus { Refused, Allowed };

// Declares what a field takes from the keyboard: typed characters that the filter drops never
// reach it. Navigation and editing keys that type nothing are never filtered.
void declareKeyFilter(QWidget *field, KeyFilter filter, Minus minus = Minus::Refused);

} // namespace kelmo::dialogs
