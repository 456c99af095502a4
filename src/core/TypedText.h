#pragma once

#include <QString>
#include <optional>

namespace kelmo {

// A text that a user typed, as a setter keeps it: each lone UTF-16 surrogate made U+FFFD.
// Nothing, after showing the validation error TEXTS_1, when the text holds a control character
// that no exported document can carry (U+0001-U+0008, U+000B, U+000C, U+000E-U+001F; the
// manual line break of word processors is U+000B): the setter then refuses the text and keeps
// the value it had.
std::optional<QString> typedText(const QString &text);

} // namespace kelmo
