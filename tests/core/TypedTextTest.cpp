/*
 * Checks how typed text is mended or refused. The platform functions work on a plain string and
 * need no fixture; the isoString setter builds a stricter rule on the same cases, refusing a
 * control character with a dialog but mending a lone surrogate and accepting the text.
 */
#include "core/TypedText.h"

#include "GlobalsFixture.h"
#include "core/isoString.h"
#include "platform/Text.h"

using namespace kelmo;

namespace {

class TypedTextTest : public test::GlobalsTest { };

// A text of these UTF-16 units, paired or not.
QString units(std::initializer_list<char16_t> list)
{
    QString text;
    for (const char16_t unit : list)
        text.append(QChar(unit));
    return text;
}

TEST(TextMending, LoneSurrogatesBecomeReplacementCharactersAlone)
{
    // These two units form one valid pair in the order high, low; either of them without its
    // partner is a lone surrogate.
    const char16_t high = 0xD83D;
    const char16_t low = 0xDE00;
    const char16_t fffd = 0xFFFD;
    const struct {
        const char *shows;
        QString text, expected;
    } cases[] = {
        {"a pair stays", units({u'a', high, low}), units({u'a', high, low})},
        {"a high one keeps the next character", units({high, u'x'}), units({fffd, u'x'})},
        {"a high one at the end", units({u'a', high}), units({u'a', fffd})},
        {"a low one alone", units({low, u'y'}), units({fffd, u'y'})},
        {"two high ones, then a pair", units({high, high, low}), units({fffd, high, low})},
        {"reversed", units({low, high}), units({fffd, fffd})},
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform::withoutLoneSurrogates(c.text), c.expected) << c.shows;

    // Tab, line feed and carriage return stay, while 0x01, 0x0B and 0x1F go, hence three removed.
    qsizetype removed = 0;
    EXPECT_EQ(platform::withoutRefusedControls(QStringLiteral("a\x01\tb\x0B\nc\x1F\r"), &removed),
        QStringLiteral("a\tb\nc\r"));
    EXPECT_EQ(removed, 3);
}

TEST_F(TypedTextTest, ASetterRefusesControlCharactersWithAValidationErrorAndKeepsItsValue)
{
    isoString value;
    value.str = QStringLiteral("abans");
    for (const char16_t control : {u'\x01', u'\x0B', u'\x0C', u'\x1F'}) {
        // Emptied on each pass, so the count below sees this refusal's dialog alone.
        m_dialogs->clear();
        EXPECT_FALSE(value.setStr(QStringLiteral("línia") + QChar(control) + QStringLiteral("línia")));
        EXPECT_EQ(value.str, QStringLiteral("abans"));
        ASSERT_EQ(m_dialogs->shown().size(), 1);
        EXPECT_EQ(m_dialogs->shown()[0].text, textosIdioma().Item(QStringLiteral("TEXTS_1")));
    }
    m_dialogs->clear();
    // The lone low surrogate at the end causes no refusal: it is stored as the replacement
    // character, without a dialog.
    EXPECT_TRUE(value.setStr(QStringLiteral("tab\tline\r\nend ") + QChar(0xDC00)));
    EXPECT_EQ(value.str, QStringLiteral("tab\tline\r\nend ") + QChar(QChar::ReplacementCharacter));
    EXPECT_TRUE(m_dialogs->shown().isEmpty());
}

} // namespace
