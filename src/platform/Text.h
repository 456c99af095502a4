#pragma once

#include <QByteArrayView>
#include <QString>

// Texts that reach the database or a document whole: what neither can carry is mended before.
namespace kelmo::platform {

// A character that XML 1.0 refuses although it is below the blank: U+0001-U+0008, U+000B (the
// manual line break that word processors paste), U+000C and U+000E-U+001F. Tab, line feed and
// carriage return are texts' own.
constexpr bool isRefusedControl(char16_t c)
{
    return (c >= 0x01 && c <= 0x08) || c == 0x0B || c == 0x0C || (c >= 0x0E && c <= 0x1F);
}

// A character that no XML 1.0 document can hold however it is written: NUL, the refused controls,
// U+FFFE and U+FFFF. A surrogate is judged with its partner (xmlText).
constexpr bool isNonXmlCharacter(char16_t c)
{
    return c == 0 || isRefusedControl(c) || c == 0xFFFE || c == 0xFFFF;
}

bool hasRefusedControl(const QString &text);
// The text without those characters; removed, when given, counts them.
QString withoutRefusedControls(const QString &text, qsizetype *removed = nullptr);
// The text as an XML document can carry it: every character isNonXmlCharacter left out, each lone
// surrogate made U+FFFD as withoutLoneSurrogates does; removed, when given, counts those left out.
QString xmlText(const QString &text, qsizetype *removed = nullptr);
// The text with each UTF-16 surrogate that has no partner made U+FFFD, each alone: the character
// after it stays as it was (a converter that pairs blindly would swallow it).
QString withoutLoneSurrogates(const QString &text);

// UTF-8 decoded whole, a leading U+FEFF kept as the character it is: QString::fromUtf8 and
// QStringDecoder's default drop it as a byte-order mark, which a stored text or a document's
// value is not. Invalid bytes become U+FFFD.
QString wholeFromUtf8(QByteArrayView utf8);

} // namespace kelmo::platform
