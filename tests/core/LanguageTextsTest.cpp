/*
 * Checks the keyed text store: lookup ignores case, and misuse is reported as a RuntimeError with
 * a fixed number.
 */
#include "core/LanguageTexts.h"

#include "platform/RuntimeError.h"

#include <gtest/gtest.h>

using kelmo::LanguageTexts;
using kelmo::platform::RuntimeError;

TEST(LanguageTextsTest, KeysCompareWithoutRegardToCase)
{
    LanguageTexts texts;
    texts.Add(QStringLiteral("LANGID"), QStringLiteral("CA"));
    EXPECT_EQ(texts.Item(QStringLiteral("langid")), QStringLiteral("CA"));
    EXPECT_TRUE(texts.contains(QStringLiteral("LangID")));
}

TEST(LanguageTextsTest, MissingKeyIsError5AndAKeyIsHeldOnce)
{
    LanguageTexts texts;
    try {
        texts.Item(QStringLiteral("MB096"));
        // Reached only if the call above did not throw, which would otherwise pass unnoticed.
        FAIL();
    } catch (const RuntimeError &e) {
        EXPECT_EQ(e.number(), 5);
    }
    texts.Add(QStringLiteral("MB096"), QStringLiteral("a"));
    try {
        // Differs from the stored key only in case, so it is refused with 457 and the first value,
        // "a", stays.
        texts.Add(QStringLiteral("mb096"), QStringLiteral("b"));
        FAIL();
    } catch (const RuntimeError &e) {
        EXPECT_EQ(e.number(), 457);
    }
    EXPECT_EQ(texts.Item(QStringLiteral("MB096")), QStringLiteral("a"));
    texts.clear();
    EXPECT_FALSE(texts.contains(QStringLiteral("MB096")));
}
