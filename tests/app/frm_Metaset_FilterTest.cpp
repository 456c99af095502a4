/*
 * Drives the dialog that searches metasets by contact, keyword or sheet title. Results travel
 * through a shared traveller object: a search with matches puts a summary collection in it and
 * accepts the dialog, while a blank criterion, a search without matches, a failure or a cancel
 * leaves it empty and the result Rejected. Most tests call the click handlers directly on a dialog
 * that is never shown; the contact test clicks real buttons, because it has to pass through the
 * modal directory.
 */
#include "app/frm_Metaset_Filter.h"

#include "MainWindowFixture.h"
#include "core/TravellerObject.h"
#include "model/record/isoDatasetSummaryCollection.h"
#include "support/ModalAnswer.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using namespace kelmo;
using namespace kelmo::test;

namespace {

class MetasetFilterTest : public MainWindowTest {
protected:
    // Rows go in before the dialog is created. Metaset 100001 can be found only by its keyword and
    // 100002 only by its sheet, so the identifier handed over tells which search ran.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        addMetasets({
            {100001, QStringLiteral("Rius"), 5, QVariant()},
            {100002, QStringLiteral("Fulls"), 6, QVariant()},
        });
        db().execute(QStringLiteral("INSERT INTO MD_FULL (METADATA_FILEIDENTIFIER, TITOL) VALUES (100002, 'Tremp')"));
        // A thesaurus entry of invented words, so that no seeded entry matches it.
        db().execute(QStringLiteral("INSERT INTO KEYWORDLIST (KEYWORD, KEYWORD_SP, KEYWORD_EN) "
                                    "VALUES ('Zorvàs', 'Zorvás', 'Qwyvers')"));
        // The two tables are joined without a link between them, and the WHERE clause cuts the
        // product down to one pair: the identification of 100001 and the invented keyword. Were
        // either row absent, nothing would be inserted and no error raised.
        db().execute(
            QStringLiteral("INSERT INTO KEYWORDS (DATAIDENT_ID, KEYWORDLIS_ID) "
                           "SELECT MD_DATAIDENTIFICATION.ID, KEYWORDLIST.ID FROM MD_DATAIDENTIFICATION, KEYWORDLIST "
                           "WHERE METADATA_FILEIDENTIFIER = 100001 AND KEYWORD_EN = 'Qwyvers'"));
        m_dialog = std::make_unique<frm_Metaset_Filter>();
        // The pointer is still null here. The dialog fills it in through this call, and the tests
        // dereference it afterwards without checking.
        m_dialog->Form_Inicialitza(m_traveller);
    }

    void type(const char *field, const QString &text) const
    {
        m_dialog->findChild<QLineEdit *>(QLatin1String(field))->setText(text);
    }

    // Returns the identifiers in the order of the collection, or an empty list when the traveller
    // holds no collection.
    QList<qint64> handedOver() const
    {
        QList<qint64> identifiers;
        if (const auto found = m_traveller->getObject<isoDatasetSummaryCollection>()) {
            for (const isoDatasetSummary &summary : found->items())
                identifiers << summary.fileIdentifier;
        }
        return identifiers;
    }

    std::shared_ptr<TravellerObject> m_traveller;
    std::unique_ptr<frm_Metaset_Filter> m_dialog;
};

TEST_F(MetasetFilterTest, AnEmptyCriterionIsToldAndQueriesNothing)
{
    // Were the blank texts searched, the missing tables would be logged.
    db().execute(QStringLiteral("DROP TABLE KEYWORDS"));
    db().execute(QStringLiteral("DROP TABLE MD_FULL"));
    type("txtKeyword", QStringLiteral("   "));
    type("txtTitolFull", QStringLiteral(" "));
    // The contact field was never typed into, so this covers the empty text, while the other two
    // fields cover texts made only of blanks.
    m_dialog->bFilterContact_Click();
    m_dialog->bFilterKeyword_Click();
    m_dialog->bFilterTitolFull_Click();
    EXPECT_EQ(popups(),
        QStringList({"Cal especificar el contacte", "Cal especificar una paraula clau", "Cal especificar un títol"}));
    EXPECT_EQ(m_dialogs->shown().first().popupIcon, 2);
    EXPECT_FALSE(m_traveller->isSomething());
    // Rejected is also the value a dialog has before it finishes, so this proves that accept() was
    // not reached.
    EXPECT_EQ(m_dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("events.log"))));
}

TEST_F(MetasetFilterTest, ACriterionWithoutMatchesKeepsTheDialogOpenForAnother)
{
    type("txtKeyword", QStringLiteral("Boscos"));
    m_dialog->bFilterKeyword_Click();
    EXPECT_EQ(popups(), QStringList({"Cap metadada amb aquesta paraula clau"}));
    EXPECT_FALSE(m_traveller->isSomething());

    // The keyword is found in any of its languages, its blanks trimmed.
    type("txtKeyword", QStringLiteral(" wyver "));
    // Trimmed, the text is "wyver", which occurs inside the English form "Qwyvers" and not in
    // "Zorvàs" or "Zorvás". A part of the word is therefore enough for a match. The same dialog is
    // used again after its failed search.
    m_dialog->bFilterKeyword_Click();
    EXPECT_EQ(handedOver(), QList<qint64>({100001}));
    EXPECT_EQ(m_dialog->result(), QDialog::Accepted);
}

TEST_F(MetasetFilterTest, TheSheetTitleFindsTheSeriesThatHasTheSheet)
{
    type("txtTitolFull", QStringLiteral("Figueres"));
    m_dialog->bFilterTitolFull_Click();
    EXPECT_EQ(popups(), QStringList({"Cap sèrie amb aquest títol de full"}));

    type("txtTitolFull", QStringLiteral("TREMP"));
    // The stored title is "Tremp", so the match ignores letter case.
    m_dialog->bFilterTitolFull_Click();
    EXPECT_EQ(handedOver(), QList<qint64>({100002}));
}

TEST_F(MetasetFilterTest, CancelHandsNothingBack)
{
    type("txtKeyword", QStringLiteral("Qwyvers"));
    // An object is placed in the traveller beforehand so that the check below shows cancel
    // emptying it, and not merely leaving it empty.
    m_traveller->setObject(std::make_shared<isoDatasetSummaryCollection>());
    m_dialog->bSortir_Click();
    EXPECT_FALSE(m_traveller->isSomething());
    EXPECT_EQ(m_dialog->result(), QDialog::Rejected);
}

TEST_F(MetasetFilterTest, AFailedSearchIsLoggedAndTheDialogStaysOpen)
{
    // With the table gone the query itself fails, which differs from finding nothing: the error
    // goes to the log under the handler's name.
    db().execute(QStringLiteral("DROP TABLE MD_FULL"));
    type("txtTitolFull", QStringLiteral("Tremp"));
    m_dialog->bFilterTitolFull_Click();
    EXPECT_FALSE(m_traveller->isSomething());
    EXPECT_TRUE(QString::fromUtf8(readFile(QStringLiteral("events.log")))
                    .contains(QStringLiteral("frm_Metaset_Filter.bFilterTitolFull_Click()")));
    EXPECT_EQ(m_dialog->result(), QDialog::Rejected);
}

} // namespace

namespace {

TEST_F(MetasetFilterTest, TheContactChosenInTheDirectoryFiltersItsMetasets)
{
    db().execute(QStringLiteral("INSERT INTO CI_RESPONSIBLEPARTY (ID, INDIVIDUALNAME) VALUES (7, 'Anna Puig'), "
                                "(8, 'Bernat Soler')"));
    // Only 100002 gets contact 8, so filtering by Bernat Soler must hand over that metaset alone.
    db().execute(QStringLiteral("UPDATE MD_METADATA SET RESPARTY_ID = 8 WHERE FILEIDENTIFIER = 100002"));
    // Leaving the directory without a choice keeps the field empty; choosing the second row fills it.
    for (const bool choose : {false, true}) {
        ModalAnswer answer([choose](QWidget *directory) {
            auto *list = directory->findChild<QListWidget *>(QStringLiteral("lst_NomContactes"));
            // Opened to choose only: the directory cannot be edited from here.
            EXPECT_FALSE(directory->findChild<QPushButton *>(QStringLiteral("bNouContacte"))->isEnabled());
            // The second row is selected in both rounds, so the button pressed is the only
            // difference: a selection that is not confirmed must not reach the field.
            list->setCurrentRow(1);
            directory->findChild<QPushButton *>(QLatin1String(choose ? "bSeleccionar" : "bSortir"))->click();
        });
        m_dialog->findChild<QPushButton *>(QStringLiteral("bContactDetail"))->click();
        EXPECT_TRUE(answer.answered());
        EXPECT_EQ(m_dialog->findChild<QLineEdit *>(QStringLiteral("txtContact"))->text(),
            choose ? QStringLiteral("Bernat Soler") : QString());
    }
    EXPECT_EQ(log(), QString());
    // The field still holds the contact chosen in the second round, and the search relies on that.
    m_dialog->bFilterContact_Click();
    EXPECT_EQ(handedOver(), QList<qint64>({100002}));
}

} // namespace
