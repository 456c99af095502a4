#pragma once

#include <QChar>
#include <functional>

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
// reach it, whether they come from a key or from an input method (composed or accented
// characters, which the filter then drops one by one). Keys that type no character (control
// codes: Backspace, Delete, Tab, Enter; navigation) are never filtered, so the field stays
// editable and focus moves on. Pasted text is not filtered; the value as a whole is checked where
// it is read.
void declareKeyFilter(QWidget *field, KeyFilter filter, Minus minus = Minus::Refused);

// Declares that a field takes no typing while typingAllowed answers false (asked at each key):
// characters, Backspace, Delete and input-method text are dropped then; Tab and the navigation
// keys still work. Declared after a key filter, both apply.
void declareTypingGate(QWidget *field, std::function<bool()> typingAllowed);

} // namespace kelmo::dialogs
