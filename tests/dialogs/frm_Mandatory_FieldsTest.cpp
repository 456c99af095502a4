/*
 * Checks that the mandatory fields dialog shows a metadata record and writes its widgets back into
 * that same object when it is closed, without touching the row counts of the database. The tests
 * build a record in memory, open the dialog on it without blocking, work the widgets by object
 * name, close it and read the record again. Others go through the windows opened from the dialog:
 * the contact directory, which reloads the contact combo, and the map window, a handler held
 * statically by the dialog class. Tests that need contacts in the combo must call addDirectory()
 * before opening the dialog.
 */
#include "dialogs/frm_Mandatory_Fields.h"

#include "CitationFixture.h"
#include "core/MessageTexts.h"
#include "model/record/MD_Identification.h"
#include "support/LimitedBoxEdits.h"
#include "support/LongTexts.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace kelmo;
using namespace kelmo::test;

namespace {

class MandatoryFieldsTest : public CitationDialogTest {
protected:
    void TearDown() override
    {
        // The handler is static and would outlive the test. The one set below captures a local
        // variable by reference, so it has to go before another dialog can call it.
        frm_Mandatory_Fields::setMapWindow({});
        CitationDialogTest::TearDown();
    }

    // Three contacts in alphabetical order. Bernat has no organisation, so the combo shows his
    // bare name, while the others read as "Anna Puig-[ICGC]". They stay in the database until the
    // test ends, so calling this twice would add them twice.
    void addDirectory()
    {
        m_anna = addParty({QStringLiteral("Anna Puig"), QStringLiteral("ICGC")});
        m_bernat = addParty({QStringLiteral("Bernat Soler"), QString()});
        m_carme = addParty({QStringLiteral("Carme Vidal"), QStringLiteral("SMC")});
    }

    // A new record as New makes it: Catalan, one empty identification.
    MetadataPtr newRecord() const
    {
        auto md = std::make_shared<md_metadata>();
        md->Inicialitzar(m_globals);
        md->language = language("ca");
        md->identificationInfo->Add(std::make_shared<MD_Identification>());
        return md;
    }

    // A record with every field of the dialog given, in Spanish.
    MetadataPtr fullRecord() const
    {
        // Needs addDirectory() first: until then m_bernat is a null pointer.
        MetadataPtr md = newRecord();
        md->language = language("es");
        md->contact = m_bernat;
        md->dateStamp = QDate(2020, 1, 2);
        // The record's lists count from 1, so Item(1) is the identification that newRecord()
        // added.
        MD_Identification &id = *md->identificationInfo->Item(1);
        // Title and abstract are given in Catalan only although the record is in Spanish, so the
        // dialog has to show a text that is not in the record's language.
        id.citation->title->setTXT(QStringLiteral("Títol"), QStringLiteral("ca"));
        id.Abstract->setTXT(QStringLiteral("Resum"), QStringLiteral("ca"));
        id.dataid->language->Add(m_globals->languageDataCode->getbyId(4));
        id.dataid->topicCategory->Add(m_globals->topicCategoryCode->getbyId(3));
        auto box = std::make_shared<EX_GeographicBoundingBox>();
        box->northBoundLatitude = 42.5;
        box->southBoundLatitude = 40.5;
        box->westBoundLongitude = 0.25;
        box->eastBoundLongitude = 3.25;
        id.dataid->geographicBox->Add(box);
        return md;
    }

    // The record is loaded before the dialog is shown. The caller keeps its pointer to the record
    // and reads the result from it after closing; show() returns at once, so the test can go on
    // working the widgets.
    std::unique_ptr<frm_Mandatory_Fields> open(const MetadataPtr &md)
    {
        auto dialog = std::make_unique<frm_Mandatory_Fields>();
        dialog->CarregarValors(md);
        dialog->show();
        return dialog;
    }

    QLineEdit *line(QWidget *d, const char *name) const { return child<QLineEdit>(d, QString::fromLatin1(name)); }
    QStringList ticked(QWidget *d, const char *name) const
    {
        QStringList texts;
        auto *list = child<QListWidget>(d, QString::fromLatin1(name));
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->checkState() == Qt::Checked)
                texts << list->item(i)->text();
        }
        return texts;
    }
    // Returns void because ASSERT_EQ needs it. The check keeps first() from running on an empty
    // result and rejects an ambiguous row; on failure only this helper ends, and the calling test
    // goes on.
    void tick(QWidget *d, const char *name, const QString &row, bool on) const
    {
        const auto found = child<QListWidget>(d, QString::fromLatin1(name))->findItems(row, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << row.toStdString();
        found.first()->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    // These are the names held by the code elements, not the texts of the rows: the row "Francès"
    // is "French" here.
    static QStringList names(const isoCodeList &list)
    {
        QStringList texts;
        for (const CodeElementPtr &e : list.items())
            texts << e->name;
        return texts;
    }
    // Row counts of four tables, as texts so that two snapshots compare in one EXPECT_EQ.
    QStringList everyTableCount() const
    {
        QStringList counts;
        for (const char *table : {"MD_METADATA", "CI_RESPONSIBLEPARTY", "CI_CITATION", "MD_DATAIDENTIFICATION"})
            counts << QString::number(count(table));
        return counts;
    }

    ResponsiblePartyPtr m_anna, m_bernat, m_carme;
};

TEST_F(MandatoryFieldsTest, ShowsTheRecordAndOkTheCloseBoxAndEscWriteItAlike)
{
    addDirectory();
    // Taken after addDirectory(), so the three contacts are in both snapshots and any difference
    // comes from the dialog.
    const QStringList tables = everyTableCount();
    for (const char *how : {"OK", "close box", "Esc"}) {
        SCOPED_TRACE(how);
        // A fresh record for each way of closing, because the dialog changes the record it is
        // given.
        const MetadataPtr md = fullRecord();
        auto dialog = open(md);
        // Languages in alphabetical order, the record's selected.
        auto *languages = combo(dialog.get(), "cb_Language");
        EXPECT_EQ(languages->itemText(0), QStringLiteral("Anglès"));
        EXPECT_EQ(languages->currentText(), QStringLiteral("Espanyol"));
        EXPECT_EQ(combo(dialog.get(), "cb_Contact")->currentText(), QStringLiteral("Bernat Soler"));
        EXPECT_EQ(dateOf(dialog.get(), "dpick_DateStamp"), QDate(2020, 1, 2));
        EXPECT_EQ(ticked(dialog.get(), "lst_Language"), QStringList({"Francès"}));
        EXPECT_EQ(ticked(dialog.get(), "checkedlist_TopicCategoryCode"), QStringList({"Límits"}));
        EXPECT_EQ(line(dialog.get(), "txtTitle")->text(), QStringLiteral("Títol"));
        EXPECT_EQ(child<QPlainTextEdit>(dialog.get(), QStringLiteral("txt_Abstract"))->toPlainText(),
            QStringLiteral("Resum"));
        const QStringList bounds {line(dialog.get(), "txt_Id_N")->text(), line(dialog.get(), "txt_Id_S")->text(),
            line(dialog.get(), "txt_Id_W")->text(), line(dialog.get(), "txt_Id_E")->text()};
        // Bounds are shown with a point, yet "41,5" typed with a comma below is stored as 41.5.
        EXPECT_EQ(bounds, QStringList({"42.5", "40.5", "0.25", "3.25"}));

        choose(dialog.get(), "cb_Language", QStringLiteral("Anglès"));
        choose(dialog.get(), "cb_Contact", QStringLiteral("Carme Vidal-[SMC]"));
        setDateOf(dialog.get(), "dpick_DateStamp", QDate(2021, 3, 4));
        tick(dialog.get(), "lst_Language", QStringLiteral("Italià"), true);
        tick(dialog.get(), "checkedlist_TopicCategoryCode", QStringLiteral("Límits"), false);
        tick(dialog.get(), "checkedlist_TopicCategoryCode", QStringLiteral("Biota"), true);
        line(dialog.get(), "txtTitle")->setText(QStringLiteral("Title"));
        child<QPlainTextEdit>(dialog.get(), QStringLiteral("txt_Abstract"))->setPlainText(QStringLiteral("Abstract"));
        line(dialog.get(), "txt_Id_N")->setText(QStringLiteral("41,5"));
        line(dialog.get(), "txt_Id_W")->clear();
        // With OK alone, Esc does what the close box does.
        if (QLatin1String(how) == QLatin1String("OK"))
            click(dialog.get(), "bOK");
        else if (QLatin1String(how) == QLatin1String("Esc"))
            pressKey(line(dialog.get(), "txtTitle"), Qt::Key_Escape);
        else
            dialog->close();
        EXPECT_FALSE(dialog->isVisible());

        EXPECT_EQ(md->language->definition, QStringLiteral("en"));
        EXPECT_EQ(md->contact->id, m_carme->id);
        // The role is set when the record is written, whichever contact was chosen.
        EXPECT_EQ(md->contact->role->id, 6);
        EXPECT_EQ(md->dateStamp, QDate(2021, 3, 4));
        // The existing identification is filled in; no second one is added.
        ASSERT_EQ(md->identificationInfo->Count(), 1);
        const MD_Identification &id = *md->identificationInfo->Item(1);
        // Title and abstract are stored under the language chosen; the others keep theirs.
        EXPECT_EQ(id.citation->title->campIdiomatic.Item(QStringLiteral("en"))->str, QStringLiteral("Title"));
        EXPECT_EQ(id.citation->title->campIdiomatic.Item(QStringLiteral("ca"))->str, QStringLiteral("Títol"));
        EXPECT_EQ(id.Abstract->campIdiomatic.Item(QStringLiteral("en"))->str, QStringLiteral("Abstract"));
        // The language ticked before keeps its place and the new one follows.
        EXPECT_EQ(names(*id.dataid->language), QStringList({"French", "Italian"}));
        EXPECT_EQ(names(*id.dataid->topicCategory), QStringList({"biota"}));
        // The box is updated in place: N changes, the cleared W loses its value, and S and E stay
        // at 40.5 and 3.25.
        ASSERT_EQ(id.dataid->geographicBox->Count(), 1);
        const EX_GeographicBoundingBox &box = *id.dataid->geographicBox->Item(1);
        EXPECT_EQ(box.northBoundLatitude, 41.5);
        EXPECT_EQ(box.southBoundLatitude, 40.5);
        EXPECT_EQ(box.westBoundLongitude, std::nullopt);
        EXPECT_EQ(box.eastBoundLongitude, 3.25);
    }
    // Closing changed only the object in memory; no row was added to or removed from these tables.
    EXPECT_EQ(everyTableCount(), tables);
    // No way of closing asks or reports anything, not even Esc with every field changed.
    EXPECT_TRUE(m_dialogs->shown().isEmpty());
}

// A title longer than the box takes typed (an imported record's) goes back whole, or as shortened.
TEST_F(MandatoryFieldsTest, ATitleLongerThanTheBoxTakesTypedGoesBackWholeOrAsShortened)
{
    addDirectory();
    const QString title = QStringLiteral("Títol") + longTail();
    for (const bool shorten : {false, true}) {
        SCOPED_TRACE(shorten);
        const MetadataPtr md = fullRecord();
        // Takes the place of the Catalan text. As the record is in Spanish, the dialog writes the
        // title back under "es", which is where the check looks.
        md->identificationInfo->Item(1)->citation->title->setTXT(title, QStringLiteral("ca"));
        auto dialog = open(md);
        QLineEdit *box = line(dialog.get(), "txtTitle");
        EXPECT_EQ(box->text(), title);
        if (shorten) {
            // Backspace at position 300 removes the character at index 299, hence remove(299, 1)
            // below. The title must be at least 300 characters long, since the cursor stops at the
            // end of a shorter text.
            box->setCursorPosition(300);
            pressKey(box, Qt::Key_Backspace);
        }
        click(dialog.get(), "bOK");
        EXPECT_EQ(md->identificationInfo->Item(1)->citation->title->campIdiomatic.Item(QStringLiteral("es"))->str,
            shorten ? QString(title).remove(299, 1) : title);
    }
}

TEST_F(MandatoryFieldsTest, TheContactIsTheRecordsOrTheFirstAndAlwaysTheCreator)
{
    // The order of the cases matters: the one with an empty directory has to come first, because
    // contacts once added stay for the cases after it.
    const struct {
        const char *name;
        bool directory;
        bool contactHasId;
        QString shown;
        QString stored;
    } cases[] = {
        {"an empty directory keeps the record's own contact", false, false, "", "Propi"},
        {"a contact without id selects the first by name", true, false, "Anna Puig-[ICGC]", "Anna Puig"},
        {"a directory contact is selected", true, true, "Bernat Soler", "Bernat Soler"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // m_anna doubles as the sign that the directory is filled, so the third case does not add
        // the contacts again.
        if (c.directory && !m_anna)
            addDirectory();
        const MetadataPtr md = newRecord();
        if (c.contactHasId)
            md->contact = m_bernat;
        else
            md->contact->individualName = QStringLiteral("Propi");
        auto dialog = open(md);
        // With an empty combo the record keeps "Propi"; with a filled one and no id, "Propi"
        // matches nothing and Anna, the first by name, replaces it.
        EXPECT_EQ(combo(dialog.get(), "cb_Contact")->count(), c.directory ? 3 : 0);
        EXPECT_EQ(combo(dialog.get(), "cb_Contact")->currentText(), c.shown);
        click(dialog.get(), "bOK");
        EXPECT_EQ(md->contact->individualName, c.stored);
        EXPECT_EQ(md->contact->role->id, 6);
        // Four empty bound fields leave the one box without bounds.
        ASSERT_EQ(md->identificationInfo->Item(1)->dataid->geographicBox->Count(), 1);
        EXPECT_FALSE(md->identificationInfo->Item(1)->dataid->geographicBox->Item(1)->inUse());
        // Today's date where the record had none.
        EXPECT_EQ(md->dateStamp, QDate::currentDate());
    }
}

// The directory opened from the window reloads the contacts; the combo then shows the contact chosen
// there, or, left without a choice, the one it showed before.
TEST_F(MandatoryFieldsTest, TheDirectoryReloadsTheContactsAndSelectsTheChoiceOrTheContactShown)
{
    addDirectory();
    const struct {
        const char *name;
        bool secondary;
        bool choose;
        QString selected;
    } cases[] = {
        {"left without a choice", false, false, "Anna Puig-[ICGC]"},
        {"a contact chosen", false, true, "Carme Vidal-[SMC]"},
        {"chosen on a secondary connection", true, true, "Carme Vidal-[SMC]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the dialog and the directory are opened; it decides whether the directory can
        // be edited.
        m_globals->connexioSecundaria = c.secondary;
        const MetadataPtr md = newRecord();
        md->contact = m_bernat;
        auto dialog = open(md);
        // The record still holds Bernat while the combo shows Anna, so a return to Anna proves
        // that the selection is restored from the combo and not from the record.
        choose(dialog.get(), "cb_Contact", QStringLiteral("Anna Puig-[ICGC]"));
        bool editable = false;
        {
            // Set up before the click below, because that click does not return until the modal
            // window has been left; the lambda works the window in the meantime.
            ModalAnswer answer([&](QWidget *w) {
                editable = child<QWidget>(w, QStringLiteral("bNouContacte"))->isEnabled();
                // A contact added there shows in the list afterwards.
                if (!c.secondary)
                    addParty({QString::fromUtf8(c.name), QString()});
                if (!c.choose) {
                    click(w, "bSortir");
                    return;
                }
                // Chosen by its text and not by a row number, as the contacts added in earlier
                // passes shift the rows.
                auto *contacts = child<QListWidget>(w, QStringLiteral("lst_NomContactes"));
                contacts->setCurrentItem(contacts->findItems(QStringLiteral("Carme Vidal-[SMC]"), Qt::MatchExactly)[0]);
                click(w, "bSeleccionar");
            });
            click(dialog.get(), "cmd_ContactEdit");
            // Makes sure the lambda did run; otherwise the checks after it would judge a window
            // that was never worked.
            EXPECT_TRUE(answer.answered());
        }
        EXPECT_EQ(editable, !c.secondary);
        EXPECT_EQ(combo(dialog.get(), "cb_Contact")->currentText(), c.selected);
        // Each pass names its new contact after its own case, so one added by an earlier pass
        // cannot satisfy the check. On the secondary connection nothing was added, and the search
        // must find nothing.
        EXPECT_EQ(combo(dialog.get(), "cb_Contact")->findText(QString::fromUtf8(c.name)) >= 0, !c.secondary);
    }
    // The last pass leaves the flag set.
    m_globals->connexioSecundaria = false;
}

// The contact the combo shows, not yet written to the record, is not deleted from the directory
// opened from the window; another contact is.
TEST_F(MandatoryFieldsTest, TheContactShownIsNotDeletedFromTheDirectory)
{
    addDirectory();
    const MetadataPtr md = newRecord();
    md->contact = m_bernat;
    auto dialog = open(md);
    // Only the combo knows about Anna at this point; the record is not written until the dialog
    // closes.
    choose(dialog.get(), "cb_Contact", QStringLiteral("Anna Puig-[ICGC]"));
    {
        ModalAnswer answer([&](QWidget *w) {
            auto *contacts = child<QListWidget>(w, QStringLiteral("lst_NomContactes"));
            m_dialogs->clear();
            // Yes is queued for Anna just as for Carme later, so Anna staying in the directory
            // cannot be put down to a No.
            m_dialogs->enqueue(platform::MessageAnswer::Yes);
            contacts->setCurrentItem(contacts->findItems(QStringLiteral("Anna Puig-[ICGC]"), Qt::MatchExactly)[0]);
            click(w, "bEliminarContacte");
            EXPECT_TRUE(shown().contains(messageText("llista.usatAlEditor").arg(m_anna->getDescription())))
                << shown().join(QLatin1Char('|')).toStdString();
            m_dialogs->enqueue(platform::MessageAnswer::Yes);
            contacts->setCurrentItem(contacts->findItems(QStringLiteral("Carme Vidal-[SMC]"), Qt::MatchExactly)[0]);
            click(w, "bEliminarContacte");
            click(w, "bSortir");
        });
        click(dialog.get(), "cmd_ContactEdit");
        EXPECT_TRUE(answer.answered());
    }
    // Asks the table itself, so the result does not depend on what a list or combo happens to
    // show.
    const auto stored = [this](const ResponsiblePartyPtr &party) {
        return m_globals->conn
            ->scalar(QStringLiteral("SELECT COUNT(*) FROM CI_RESPONSIBLEPARTY WHERE ID = ?"), {party->id})
            .toInt();
    };
    EXPECT_EQ(stored(m_anna), 1);
    EXPECT_EQ(stored(m_carme), 0);
    // The combo has been reloaded without Carme and must still be on Anna.
    EXPECT_EQ(combo(dialog.get(), "cb_Contact")->currentText(), QStringLiteral("Anna Puig-[ICGC]"));
}

TEST_F(MandatoryFieldsTest, TheMapButtonHandsTheFourBoundFieldsToTheMapWindow)
{
    {
        // No handler is set yet, so the button has nothing to open and must be disabled. The scope
        // closes this dialog before the handler is set.
        auto dialog = open(newRecord());
        EXPECT_FALSE(child<QWidget>(dialog.get(), QStringLiteral("cmd_ConversorCoordenades"))->isEnabled());
    }
    QStringList order;
    // The handler receives the line edits themselves in the order N, S, E, W. Their object names
    // are recorded to prove that order, since four parameters of one type could be swapped without
    // the compiler noticing.
    frm_Mandatory_Fields::setMapWindow([&](QWidget *, QLineEdit *n, QLineEdit *s, QLineEdit *e, QLineEdit *w) {
        order = {n->objectName(), s->objectName(), e->objectName(), w->objectName()};
        n->setText(QStringLiteral("42"));
    });
    const MetadataPtr md = newRecord();
    auto dialog = open(md);
    click(dialog.get(), "cmd_ConversorCoordenades");
    EXPECT_EQ(order, QStringList({"txt_Id_N", "txt_Id_S", "txt_Id_E", "txt_Id_W"}));
    click(dialog.get(), "bOK");
    // "42" reached the record through the dialog's own field, so the handler wrote into the live
    // widget.
    EXPECT_EQ(md->identificationInfo->Item(1)->dataid->geographicBox->Item(1)->northBoundLatitude, 42.0);
}

TEST_F(MandatoryFieldsTest, BoundFieldsTakeDigitsSignsAndControlKeysOnly)
{
    auto dialog = open(newRecord());
    for (const char *name : {"txt_Id_N", "txt_Id_W", "txt_Id_E", "txt_Id_S"}) {
        QLineEdit *field = line(dialog.get(), name);
        field->setFocus();
        // Expected per field: '-', '4', '1', ',', '5', '.' and '2' stay, 'a' and 'x' go. The
        // result "-41,5.2" is no valid number: the filter judges one character at a time and not
        // the whole text.
        for (const QChar typed : QStringLiteral("-4a1,5x.2")) {
            // The key code is 0, so the field can tell the characters apart only by the text of
            // the event.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(typed));
            QApplication::sendEvent(field, &press);
        }
        EXPECT_EQ(field->text(), QStringLiteral("-41,5.2")) << name;
    }
}

// Every limited box of the dialog takes what the user makes of a long value up to its length.
TEST_F(MandatoryFieldsTest, EveryLimitedBoxTakesEditsUpToTheLengthItWasGiven)
{
    addDirectory();
    auto dialog = open(fullRecord());
    // The number is pinned so that the test cannot pass by finding no box to edit.
    EXPECT_EQ(test::editEveryLimitedBox(*dialog), 5);
}

} // namespace
