/*
 * Tests how the publish key travels between the per-user settings, the secret store, the memory of
 * the run and the user's prompt. Each case sets how the store behaves, plants a key in the
 * settings or queues a dialog answer, then calls the move or asks for the key. It then looks at
 * four places: the value returned, the store, the files on disk and the dialogs shown. The key in
 * memory outlives a single call, so forgetting it stands for starting the program again.
 */
#include "exchange/PublishKey.h"

#include "core/MessageTexts.h"
#include "platform/UserSettings.h"
#include "support/TestSupport.h"
#include "texts/Inicialitzadors.h"

#include <QDir>
#include <QDirIterator>

namespace kelmo {
namespace {

using platform::ScriptedDialogs;
using platform::UserSettings;

const QString kDistribucio = QStringLiteral("Distribucio");
const QString kKey = QStringLiteral("clau-de-prova-8d1f");

class PublishKeyTest : public test::ProgramFolderTest {
protected:
    void SetUp() override
    {
        test::ProgramFolderTest::SetUp();
        Inicialitzadors::LoadLangCAT();
        // A key left in memory by an earlier test would answer before the store or the prompt is
        // reached.
        exchange::forgetPublishKey();
    }
    void TearDown() override
    {
        exchange::forgetPublishKey();
        test::ProgramFolderTest::TearDown();
    }

    // Every file of the program folder (Kelmo.ini, the per-user settings, events.log) that holds the key.
    QStringList filesHoldingTheKey() const
    {
        QStringList found;
        // Hidden files have to be asked for, since the iterator skips them by default.
        QDirIterator files(m_folder.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            QFile in(file);
            // The search is for the key's UTF-8 bytes, and a file that cannot be opened is passed
            // over.
            if (in.open(QIODevice::ReadOnly) && in.readAll().contains(kKey.toUtf8()))
                found << file;
        }
        return found;
    }

    // Counts the secret prompts since the test began, so a later call includes the earlier ones.
    // Each call also checks that no dialog shown so far reveals the key.
    int prompts() const
    {
        int count = 0;
        for (const auto &shown : m_dialogs->shown()) {
            EXPECT_FALSE(shown.text.contains(kKey));
            if (shown.kind == ScriptedDialogs::Kind::SecretInput)
                ++count;
        }
        return count;
    }
};

TEST_F(PublishKeyTest, AKeyInThePerUserSettingsMovesIntoTheStoreWhenThereIsOne)
{
    UserSettings::set(kDistribucio, QStringLiteral("publishKey"), kKey);
    exchange::movePublishKeyToSecretStore();
    EXPECT_EQ(m_secrets->secrets().value(exchange::kPublishKeyName), kKey);
    EXPECT_FALSE(UserSettings::contains(kDistribucio, QStringLiteral("publishKey")));
    EXPECT_EQ(filesHoldingTheKey(), QStringList());
    EXPECT_EQ(exchange::publishKey(), kKey);
    EXPECT_EQ(prompts(), 0);
}

TEST_F(PublishKeyTest, WithoutAStoreTheKeyLeavesTheSettingsServesThisRunAndIsAskedForInTheNext)
{
    m_secrets->setAvailable(false);
    UserSettings::set(kDistribucio, QStringLiteral("publishKey"), QStringLiteral("1234"));
    // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
    EXPECT_STREQ(exchange::movePublishKeyToSecretStore(), "pub.senseMagatzem") << "the user is to be told";
    EXPECT_FALSE(UserSettings::contains(kDistribucio, QStringLiteral("publishKey")));
    // This key is not kKey, which is all filesHoldingTheKey looks for, so the log is searched for
    // it directly.
    EXPECT_FALSE(readFile(QStringLiteral("events.log")).contains("1234"));
    EXPECT_EQ(exchange::publishKey(), QStringLiteral("1234"));
    EXPECT_EQ(prompts(), 0);
    EXPECT_EQ(exchange::movePublishKeyToSecretStore(), nullptr) << "told once: the settings no longer hold it";

    exchange::forgetPublishKey(); // the next run
    m_dialogs->enqueue(std::optional<QString>(kKey));
    EXPECT_EQ(exchange::publishKey(), kKey);
    // Only one answer was queued, and the count stays at 1, so this second call is served without
    // a prompt.
    EXPECT_EQ(exchange::publishKey(), kKey) << "kept in memory";
    EXPECT_EQ(prompts(), 1);
    EXPECT_TRUE(m_secrets->secrets().isEmpty());
    EXPECT_EQ(filesHoldingTheKey(), QStringList());
}

// A store that answers but will not keep the key: no file holds it afterwards, the user is told at
// once, and the next run asks for it again.
TEST_F(PublishKeyTest, AStoreThatRefusesTheKeyLeavesItInNoFileAndTheUserIsToldAtOnce)
{
    // Unlike an unavailable store, this one is there but rejects the write, and the move reports
    // it with a different message.
    m_secrets->setRefusesWrites(true);
    UserSettings::set(kDistribucio, QStringLiteral("publishKey"), kKey);
    EXPECT_STREQ(exchange::movePublishKeyToSecretStore(), "pub.magatzemNoLaGuarda");
    EXPECT_FALSE(UserSettings::contains(kDistribucio, QStringLiteral("publishKey")));
    EXPECT_EQ(filesHoldingTheKey(), QStringList());
    EXPECT_EQ(exchange::publishKey(), kKey) << "it serves this run";
    EXPECT_EQ(prompts(), 0);

    exchange::forgetPublishKey(); // the next run
    m_dialogs->enqueue(std::optional<QString>(kKey));
    EXPECT_EQ(exchange::publishKey(), kKey);
    EXPECT_EQ(prompts(), 1) << "asked for again";
    // Stops the test here if there are no messages, because last() needs a list that is not empty.
    ASSERT_FALSE(m_dialogs->messages().isEmpty());
    EXPECT_EQ(m_dialogs->messages().last().text, messageText("pub.clauNoGuardada")) << "told when typed";
    EXPECT_EQ(exchange::publishKey(), kKey) << "kept in memory for the run";
    EXPECT_EQ(prompts(), 1);
    EXPECT_TRUE(m_secrets->secrets().isEmpty());
    EXPECT_EQ(filesHoldingTheKey(), QStringList());
}

TEST_F(PublishKeyTest, AKeyTypedWhileTheStoreIsEmptyGoesToTheStore)
{
    m_dialogs->enqueue(std::optional<QString>(kKey));
    EXPECT_EQ(exchange::publishKey(), kKey);
    EXPECT_EQ(m_secrets->secrets().value(exchange::kPublishKeyName), kKey);
    EXPECT_EQ(filesHoldingTheKey(), QStringList());
}

TEST_F(PublishKeyTest, CancellingOrTypingNothingGivesNoKey)
{
    // An empty optional is a cancelled dialog; the one below holds an empty string, a dialog
    // accepted with nothing typed. Both must give no key.
    m_dialogs->enqueue(std::optional<QString>());
    EXPECT_EQ(exchange::publishKey(), std::nullopt);
    m_dialogs->enqueue(std::optional<QString>(QString()));
    EXPECT_EQ(exchange::publishKey(), std::nullopt);
    EXPECT_TRUE(m_secrets->secrets().isEmpty());
}

} // namespace
} // namespace kelmo
