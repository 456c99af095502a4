#include "core/MessageTexts.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace kelmo {
namespace {

QSet<QString> placeholders(const QString &text)
{
    QSet<QString> found;
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("%\\d")).globalMatch(text);
    while (it.hasNext())
        found.insert(it.next().captured());
    return found;
}

// Every message of the program's own speaks the three interface languages, each with the same
// places for the caller's texts.
TEST(MessageTextsTest, EveryMessageIsInTheThreeLanguagesWithTheSamePlaceholders)
{
    ASSERT_FALSE(messageTextKeys().isEmpty());
    for (const char *key : messageTextKeys()) {
        SCOPED_TRACE(key);
        const QString catalan = messageText(key, QStringLiteral("CA"));
        const QString spanish = messageText(key, QStringLiteral("ES"));
        const QString english = messageText(key, QStringLiteral("EN"));
        EXPECT_FALSE(catalan.isEmpty() || spanish.isEmpty() || english.isEmpty());
        EXPECT_NE(catalan, english);
        EXPECT_NE(spanish, english);
        EXPECT_EQ(placeholders(spanish), placeholders(catalan));
        EXPECT_EQ(placeholders(english), placeholders(catalan));
    }
    // The Italian tree comes with the Spanish texts; anything else is Catalan.
    EXPECT_EQ(messageText("bdd.ocupada", QStringLiteral("IT")), messageText("bdd.ocupada", QStringLiteral("ES")));
    EXPECT_EQ(messageText("bdd.ocupada", QStringLiteral("FR")), messageText("bdd.ocupada", QStringLiteral("CA")));
}

} // namespace
} // namespace kelmo
