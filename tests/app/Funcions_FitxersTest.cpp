/*
 * Checks the folder and file helpers against a real folder on disk, with queued answers in place
 * of the dialogs a user would see. The fixture loads the Catalan texts first, because the question
 * about a missing folder is compared word for word. Each test then prepares files or answers,
 * calls a helper, and compares its result with the disk, the messages shown or the log.
 */
#include "app/Funcions_Fitxers.h"

#include "core/LanguageTexts.h"
#include "support/TestSupport.h"
#include "texts/CatalanCatalogue.h"
#include "texts/ProgramTexts.h"

#include <QDir>
#include <QFileInfo>

using namespace kelmo;
using platform::MessageAnswer;

namespace {

class FolderAndFileChecks : public test::ProgramFolderTest {
protected:
    void SetUp() override
    {
        test::ProgramFolderTest::SetUp();
        // Keys are read as Latin-1 but the Catalan texts as UTF-8, so accented letters survive.
        for (int i = 0; i < texts::kCatalogueSize; ++i)
            textosIdioma().Add(
                QString::fromLatin1(texts::kCatalogue[i].key), QString::fromUtf8(texts::kCatalogue[i].catalan));
        texts::addProgramTexts(textosIdioma(), QStringLiteral("CA"));
    }
};

TEST_F(FolderAndFileChecks, OkFolderAsksBeforeCreatingAFolderWithItsMissingParents)
{
    QDir(m_folder.path()).mkpath(QStringLiteral("there"));
    struct Case {
        const char *name;
        const char *folder;
        bool allowCreate;
        // An answer is queued only where a question is expected, and the number of boxes shown
        // must match: one with an answer, none without.
        std::optional<MessageAnswer> answer; // nothing: no question is asked
        bool result;
        bool logged;
    };
    // The cases share one folder and run in order: "missing" is still absent for its second case
    // because the first may not create it. In "none/deeper" the parent is absent too, so creating
    // only the last level would fail.
    const Case cases[] = {
        {"existing, no creation", "there", false, std::nullopt, true, false},
        {"existing, creation allowed", "there/", true, std::nullopt, true, false},
        {"missing, no creation", "missing", false, std::nullopt, false, false},
        {"missing, answered No", "missing", true, MessageAnswer::No, false, false},
        {"missing, answered Yes", "made", true, MessageAnswer::Yes, true, false},
        {"parent missing too, answered Yes", "none/deeper", true, MessageAnswer::Yes, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_dialogs->clear();
        // The log is removed before each case, so an entry found later comes from that case alone.
        QFile::remove(path(QStringLiteral("events.log")));
        if (c.answer)
            m_dialogs->enqueue(*c.answer);
        const QString folder = path(QLatin1String(c.folder));

        EXPECT_EQ(Funcions_Fitxers::okFolder(folder, c.allowCreate), c.result);
        // The result must agree with the disk: true only if the folder now exists, so a refusal
        // leaves nothing behind.
        EXPECT_EQ(QFileInfo(folder).isDir(), c.result);
        const auto boxes = m_dialogs->messages();
        // Stops here on a wrong count, since boxes[0] is read next.
        ASSERT_EQ(boxes.size(), c.answer ? 1 : 0);
        if (c.answer) {
            EXPECT_EQ(boxes[0].text, QStringLiteral("El directori no existeix. Vol crear-lo?\n") + folder);
            EXPECT_EQ(boxes[0].icon, platform::MessageIcon::Question);
        }
        EXPECT_EQ(readFile(QStringLiteral("events.log")).contains("Funcions_Fitxers.okFolder()"), c.logged);
    }
}

TEST_F(FolderAndFileChecks, FileChecks)
{
    writeFile(QStringLiteral("five.txt"), "12345");
    QDir(m_folder.path()).mkpath(QStringLiteral("folder"));
    const QString five = path(QStringLiteral("five.txt"));
    const QString folder = path(QStringLiteral("folder"));
    const QString missing = path(QStringLiteral("missing.txt"));

    EXPECT_TRUE(Funcions_Fitxers::okFile(five));
    EXPECT_FALSE(Funcions_Fitxers::okFile(folder));
    EXPECT_FALSE(Funcions_Fitxers::okFile(missing));

    EXPECT_TRUE(Funcions_Fitxers::okFileAndSize(five, 5));
    EXPECT_FALSE(Funcions_Fitxers::okFileAndSize(five, 4));
    EXPECT_FALSE(Funcions_Fitxers::okFileAndSize(five, 6));
    // The folder's own size is passed, so only its not being a file can make this false.
    EXPECT_FALSE(Funcions_Fitxers::okFileAndSize(folder, QFileInfo(folder).size()));
    // QFileInfo gives size 0 for a missing file, so comparing sizes alone would accept this.
    EXPECT_FALSE(Funcions_Fitxers::okFileAndSize(missing, 0));

    EXPECT_TRUE(Funcions_Fitxers::okFileReadable(five));
    EXPECT_FALSE(Funcions_Fitxers::okFileReadable(folder));
    EXPECT_FALSE(Funcions_Fitxers::okFileReadable(missing));
}

TEST_F(FolderAndFileChecks, EscullDirectoriAnswersTheChosenFolderOrNothing)
{
    m_dialogs->enqueue(std::optional<QString>(QStringLiteral("/data/xml")));
    EXPECT_EQ(Funcions_Fitxers::escullDirectori(QStringLiteral("Tria")), QStringLiteral("/data/xml"));
    // An empty optional stands for a dialog closed without a choice, which must give an empty
    // path.
    m_dialogs->enqueue(std::optional<QString>());
    EXPECT_EQ(Funcions_Fitxers::escullDirectori(QStringLiteral("Tria")), QString());
}

} // namespace
