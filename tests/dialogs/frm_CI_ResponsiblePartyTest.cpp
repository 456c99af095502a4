/*
 * Tests the contact directory dialog against a database holding three parties. The fixture opens
 * the dialog on an optional held party, presses its buttons or sends keys, and queues the answers
 * to questions before the action that asks them. Results are read in three places: the widgets,
 * the holder that receives the chosen party, and the database, through snapshots or freshly loaded
 * objects. The tests cover browsing, editing, saving, deleting, choosing and leaving, and a second
 * fixture covers texts kept in several languages.
 */
#include "dialogs/frm_CI_ResponsibleParty.h"

#include "DirectoryFixture.h"
#include "core/LanguageTexts.h"
#include "core/MessageTexts.h"
#include "model/record/RootFixture.h"
#include "platform/widgets/TypingLimit.h"
#include "support/InterfaceLanguage.h"
#include "support/LongTexts.h"
#include "support/RowWindowWalk.h"
#include "support/UserInput.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <functional>

using namespace kelmo;
using namespace kelmo::test;
using platform::MessageAnswer;

namespace {

// Keeps the three stored parties, the holder and the dialog together, so a test can open the
// dialog several times over the same database. The helpers look up widgets by object name in the
// dialog of the moment, hence pointers taken from them are good only until the next open().
class DirectoryDialogTest : public DialogDatabaseTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, then the parties in the order the rows are expected: Anna
        // is row 0, Bernat row 1 and Carme row 2. Carme's id is later taken as the highest one
        // stored.
        DialogDatabaseTest::SetUp();
        m_anna = addParty({QStringLiteral("Anna Puig"), QStringLiteral("ICGC"),
            {QStringLiteral("93 567 15 00"), QStringLiteral("93 567 15 01")}, {QStringLiteral("anna@icgc.cat")},
            QStringLiteral("https://www.icgc.cat")});
        // Without an organisation the row reads "Bernat Soler", with no brackets after the name.
        m_bernat = addParty({QStringLiteral("Bernat Soler"), QString()});
        m_carme = addParty({QStringLiteral("Carme Vidal"), QStringLiteral("SMC")});
    }

    // A null party leaves the holder as it is, so a test that opened on a party before must reset
    // the holder to open on none. The previous dialog is replaced. A failed ASSERT in here ends
    // only this helper, not the test that called it.
    void open(const ResponsiblePartyPtr &held = nullptr, bool allowEditing = true)
    {
        if (held)
            m_holder.setObject(held);
        m_dialog = std::make_unique<frm_CI_ResponsibleParty>();
        ASSERT_TRUE(m_dialog->Form_Inicialitza(m_holder, true, allowEditing));
        m_dialog->show();
        // Messages shown while opening are dropped, so tests count from the opened window. A test
        // interested in them has to build the dialog itself.
        m_dialogs->clear();
    }

    QListWidget *list() const { return child<QListWidget>(m_dialog.get(), QStringLiteral("lst_NomContactes")); }
    // The boxes by number: 0 individual name, 1 organisation, 2 position, 3 country, 4 city, 5
    // administrative area, 6 postal code, 7 linkage. Tests compare them by these positions.
    QLineEdit *field(int i) const { return child<QLineEdit>(m_dialog.get(), QStringLiteral("txt_detall_%1").arg(i)); }
    // List 0 holds the voice numbers, also reachable as frm_CI_ResponsibleParty::Voice, and list 3
    // the e-mail addresses.
    QListWidget *items(int i) const
    {
        return child<QListWidget>(m_dialog.get(), QStringLiteral("lst_detall_%1").arg(i));
    }
    // Reads "0" for a party not stored yet, even one whose id is -1, and is empty when no row is
    // chosen.
    QString shownId() const { return child<QLabel>(m_dialog.get(), QStringLiteral("lblID_1"))->text(); }
    static QStringList rowsOf(const QListWidget &items)
    {
        QStringList texts;
        for (int i = 0; i < items.count(); ++i)
            texts << items.item(i)->text();
        return texts;
    }
    QStringList rows() const { return rowsOf(*list()); }
    // A party the record brings: not in the directory yet, its id provisional.
    ResponsiblePartyPtr broughtParty() const
    {
        auto brought = std::make_shared<CI_ResponsibleParty>();
        brought->Inicialitzar(m_globals);
        brought->individualName = QStringLiteral("Dídac Mas");
        brought->id = -1;
        return brought;
    }
    void press(const char *button) const { click(m_dialog.get(), button); }
    // Delivers the key press straight to the widget and returns once it is handled, so neither
    // focus nor an event loop is needed. Effects can be checked on the next line.
    void key(QWidget *w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier) const
    {
        QKeyEvent event(QEvent::KeyPress, k, mods);
        QApplication::sendEvent(w, &event);
    }

    ResponsiblePartyPtr m_anna, m_bernat, m_carme;
    // Declared before the dialog, so it is destroyed after the dialog that was given it.
    TravellerObject m_holder;
    std::unique_ptr<frm_CI_ResponsibleParty> m_dialog;
};

// The controls enabled in each mode, and the caption of the Edit button.
TEST_F(DirectoryDialogTest, EachModeEnablesItsControls)
{
    // A control of this list is expected on exactly when the dialog is not editing, one of the
    // next list exactly when it is. bStartEditing belongs to neither: it stays on, and its caption
    // changes because the same button also cancels.
    const QStringList browsing {"lst_NomContactes", "bNouContacte", "bEliminarContacte", "bSeleccionar"};
    const QStringList editing {"bValidar", "bGravar", "cb_function", "lst_detall_0", "lst_detall_3", "txt_detall_0",
        "txt_detall_7", "txt_detall_HoursOfService", "txt_detall_ContactInstructions", "bLang_HoursOfService",
        "bLang_ContactInstructions", "bAddItem_0", "bAddItem_3", "bDropItem_1", "bDropItem_2"};
    const struct {
        const char *mode;
        std::function<void()> enter;
        bool editingMode;
        QString caption;
    } modes[] = {
        {"browsing", [] {}, false, QStringLiteral("E&ditar")},
        {"editing a stored party", [this] { press("bStartEditing"); }, true, QStringLiteral("&Cancel·lar")},
        {"editing a new party", [this] { press("bNouContacte"); }, true, QStringLiteral("&Cancel·lar")},
    };
    for (const auto &m : modes) {
        SCOPED_TRACE(m.mode);
        // A new dialog for each mode, so an edit begun in one round does not carry over to the
        // next.
        open();
        m.enter();
        for (const QString &name : browsing)
            EXPECT_EQ(child<QWidget>(m_dialog.get(), name)->isEnabled(), !m.editingMode) << name.toStdString();
        for (const QString &name : editing)
            EXPECT_EQ(child<QWidget>(m_dialog.get(), name)->isEnabled(), m.editingMode) << name.toStdString();
        EXPECT_TRUE(child<QPushButton>(m_dialog.get(), QStringLiteral("bStartEditing"))->isEnabled());
        EXPECT_EQ(child<QPushButton>(m_dialog.get(), QStringLiteral("bStartEditing"))->text(), m.caption);
        EXPECT_EQ(m_dialog->enEdicio(), m.editingMode);
    }
}

TEST_F(DirectoryDialogTest, OpensOnTheHeldPartyElseTheFirstAndShowsItsDetail)
{
    open(m_carme);
    EXPECT_EQ(rows(), QStringList({"Anna Puig-[ICGC]", "Bernat Soler", "Carme Vidal-[SMC]"}));
    EXPECT_EQ(list()->currentRow(), 2);
    EXPECT_EQ(shownId(), QString::number(m_carme->id));

    // An id the directory lacks, as opposed to the -1 of a party brought by a record, which gets a
    // row of its own. Here the dialog falls back to row 0, just as with no party at all.
    auto stranger = std::make_shared<CI_ResponsibleParty>();
    stranger->id = 999;
    for (const ResponsiblePartyPtr &held : {ResponsiblePartyPtr(), stranger}) {
        // Carme is still in the holder from the first opening, and open() with a null party would
        // not take her out.
        m_holder.reset();
        open(held);
        EXPECT_EQ(list()->currentRow(), 0);
    }
    // These checks read the last dialog opened in the loop, which stands on Anna.
    EXPECT_EQ(field(0)->text(), QStringLiteral("Anna Puig"));
    EXPECT_EQ(field(1)->text(), QStringLiteral("ICGC"));
    EXPECT_EQ(field(7)->text(), QStringLiteral("https://www.icgc.cat"));
    EXPECT_EQ(items(0)->count(), 2);
    EXPECT_EQ(items(3)->item(0)->text(), QStringLiteral("anna@icgc.cat"));
    // A party without a function shows the empty first row of the function list.
    EXPECT_EQ(child<QComboBox>(m_dialog.get(), QStringLiteral("cb_function"))->currentText(), QString());
}

TEST_F(DirectoryDialogTest, ANewPartyIsAddedWithItsListsAndSavedLast)
{
    open();
    press("bNouContacte");
    EXPECT_EQ(rows().last(), QStringLiteral("Nou contacte"));
    EXPECT_EQ(list()->currentRow(), 3);
    // The new row comes after the three stored ones and has no id until Gravar.
    EXPECT_EQ(shownId(), QStringLiteral("0"));
    EXPECT_EQ(field(0)->text(), QStringLiteral("Nou contacte"));

    field(0)->setText(QStringLiteral("Àlex Roca"));
    // Two numbers; an answer of spaces is a row; Cancel and an empty answer add nothing.
    for (const std::optional<QString> &answer : {std::optional<QString>(QStringLiteral("972 11 22 33")),
             std::optional<QString>(), std::optional<QString>(QString()), std::optional<QString>(QStringLiteral("  ")),
             std::optional<QString>(QStringLiteral("972 44 55 66"))}) {
        // Queued before the click, which asks and reads the answer at once. An optional without a
        // value is Cancel; one holding an empty text is an OK on an empty box.
        m_dialogs->enqueue(answer);
        press("bAddItem_0");
    }
    // Five answers leave three rows: "972 11 22 33", the two spaces and "972 44 55 66". Dropping
    // row 1 then takes away the spaces.
    EXPECT_EQ(items(0)->count(), 3);
    items(0)->setCurrentRow(1);
    press("bDropItem_0");
    // A double-click changes a row; an empty answer keeps it.
    items(0)->setCurrentRow(0);
    // The first answer turns "972 11 22 33" into "972 00 00 00"; the empty one that follows must
    // not blank it.
    m_dialogs->enqueue(std::optional<QString>(QStringLiteral("972 00 00 00")));
    m_dialog->lst_detall_DblClick(0);
    m_dialogs->enqueue(std::optional<QString>(QString()));
    m_dialog->lst_detall_DblClick(0);
    m_dialogs->enqueue(std::optional<QString>(QStringLiteral("alex@example.org")));
    press("bAddItem_3");

    press("bGravar");
    EXPECT_EQ(shown().last(), QStringLiteral("Operació realitzada correctament"));
    EXPECT_FALSE(m_dialog->enEdicio());
    EXPECT_EQ(rows().last(), QStringLiteral("Àlex Roca"));
    EXPECT_EQ(list()->currentRow(), 3);
    // The label has gone from 0 to the id given on saving, above those stored before.
    const qint64 id = shownId().toLongLong();
    EXPECT_GT(id, m_carme->id);

    // Loaded into a fresh object, so the values compared come from the database and not from what
    // the dialog keeps in memory.
    CI_ResponsibleParty stored;
    stored.Inicialitzar(m_globals);
    stored.Load(id);
    EXPECT_EQ(stored.individualName, QStringLiteral("Àlex Roca"));
    QStringList voice;
    for (const StringPtr &s : stored.contactInfo->phone->VOICE->items())
        voice << s->str;
    EXPECT_EQ(voice, QStringList({"972 00 00 00", "972 44 55 66"}));
    EXPECT_EQ(stored.contactInfo->address->electronicMailAddress->Count(), 1);
}

TEST_F(DirectoryDialogTest, ARefusedOrFailingSaveChangesNothingAndKeepsEditing)
{
    // Taken once before the loop and compared after each case, so a trace left by an earlier case
    // would show as well.
    const auto before = snapshotOf(*m_globals->conn);
    const struct {
        const char *what;
        std::function<void()> arrange;
        // An empty list marks the case where the database fails, instead of the validation
        // refusing, and selects the other set of checks below.
        QStringList shown;
    } cases[] = {
        {"both names empty",
            [this] {
                field(0)->clear();
                field(1)->clear();
            },
            {"Falta nom individual i/o nom de l'organització.", "Les dades especificades no passen la validació. "}},
        {"a function without a linkage",
            [this] {
                // Anna has a linkage, so it must be cleared first for the function to stand
                // without one. Row 0 of the function list is the empty one; row 2 is a real
                // function.
                field(7)->clear();
                child<QComboBox>(m_dialog.get(), QStringLiteral("cb_function"))->setCurrentIndex(2);
            },
            {"Si documenta recursos en línia ha d'especificar l'enllaç.", "Les dades especificades no passen la validació. "}},
        {"a statement that fails",
            [this] {
                // Anna has two telephone numbers, so saving her inserts into this table and fails
                // there; the snapshot then shows that nothing written before the failure stayed.
                // The trigger lasts as long as the connection and would break later saves, so this
                // case has to be the last.
                m_globals->conn->execute(QStringLiteral("CREATE TEMP TRIGGER fails BEFORE INSERT ON CI_TEL_VOICE "
                                                        "BEGIN SELECT RAISE(ABORT, 'made to fail'); END"));
            },
            {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        open(m_anna);
        press("bStartEditing");
        c.arrange();
        press("bGravar");
        if (c.shown.isEmpty()) {
            // The user reads the failure in words; the log keeps what the database said.
            ASSERT_EQ(m_dialogs->shown().size(), 1);
            // The message is made of the general text, a line end and a sentence that points to
            // the log. The words of the database, "made to fail", are looked for only in the log
            // file.
            EXPECT_EQ(shown().first(),
                textosIdioma().Item(QStringLiteral("MB010")) + QLatin1Char('\n') + messageText("bdd.motiuAlRegistre"));
            EXPECT_EQ(m_dialogs->shown().first().icon, platform::MessageIcon::Warning);
            EXPECT_TRUE(readFile(QStringLiteral("events.log")).contains("made to fail"));
        } else {
            EXPECT_EQ(shown(), c.shown);
        }
        EXPECT_TRUE(m_dialog->enEdicio());
        // The rows still carry the stored names, even where both name boxes were emptied.
        EXPECT_EQ(rows(), QStringList({"Anna Puig-[ICGC]", "Bernat Soler", "Carme Vidal-[SMC]"}));
        EXPECT_EQ(tablesChanged(before, snapshotOf(*m_globals->conn)), QStringList());
    }
}

TEST_F(DirectoryDialogTest, DeletingSelectsTheRowAboveAndRefusesAPartyInUse)
{
    // Bernat is row 1, so after his deletion the selection moves up to row 0, Anna.
    open(m_bernat);
    m_dialogs->enqueue(MessageAnswer::Yes);
    press("bEliminarContacte");
    EXPECT_EQ(
        m_dialogs->shown().first().text, QStringLiteral("Confirma eliminar el contacte seleccionat?\nBernat Soler"));
    EXPECT_EQ(rows(), QStringList({"Anna Puig-[ICGC]", "Carme Vidal-[SMC]"}));
    EXPECT_EQ(list()->currentRow(), 0);

    // Shift+Delete deletes without a question; the first row's deletion selects the new first.
    m_dialogs->clear();
    // Anna is row 0 with no row above, so Carme moves up into row 0 and is selected.
    key(list(), Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_TRUE(m_dialogs->shown().isEmpty());
    EXPECT_EQ(rows(), QStringList({"Carme Vidal-[SMC]"}));
    EXPECT_EQ(list()->currentRow(), 0);

    // A party a metaset refers to stays, with the list and the database.
    m_globals->conn->execute(
        QStringLiteral("INSERT INTO MD_METADATA (FILEIDENTIFIER, LANGUAGE_ID, RESPARTY_ID) VALUES (100001, 1, ?)"),
        {m_carme->id});
    // Taken after the metadata row was inserted, so that only changes made by the deletion
    // commands would show.
    const auto before = snapshotOf(*m_globals->conn);
    // Ctrl+Shift+Delete and Delete alone would ask: the refusal, known already, comes without a
    // question, naming the party.
    for (Qt::KeyboardModifiers mods :
        {Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier), Qt::KeyboardModifiers(Qt::NoModifier)}) {
        m_dialogs->clear();
        // If a question came after all, this Yes would answer it and the question would appear in
        // the list compared below, which allows the refusal alone.
        m_dialogs->enqueue(MessageAnswer::Yes);
        key(list(), Qt::Key_Delete, mods);
        EXPECT_EQ(shown(), QStringList({messageText("llista.usatPerRegistres").arg("Carme Vidal-[SMC]")}));
    }
    EXPECT_EQ(rows(), QStringList({"Carme Vidal-[SMC]"}));
    EXPECT_EQ(tablesChanged(before, snapshotOf(*m_globals->conn)), QStringList());

    // A deletion that fails is told and changes nothing.
    m_globals->conn->execute(QStringLiteral("DELETE FROM MD_METADATA"));
    // The reference to Carme is removed first: otherwise the refusal for a party in use would come
    // before the database was asked to delete anything, and the trigger would not be reached.
    m_globals->conn->execute(QStringLiteral("CREATE TEMP TRIGGER fails BEFORE DELETE ON CI_RESPONSIBLEPARTY "
                                            "BEGIN SELECT RAISE(ABORT, 'made to fail'); END"));
    // A new snapshot is needed, as emptying MD_METADATA has already made the earlier one differ.
    const auto beforeFailure = snapshotOf(*m_globals->conn);
    m_dialogs->clear();
    key(list(), Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(shown(), QStringList({"No és possible eliminar el contacte."}));
    EXPECT_EQ(rows(), QStringList({"Carme Vidal-[SMC]"}));
    EXPECT_EQ(tablesChanged(beforeFailure, snapshotOf(*m_globals->conn)), QStringList());
}

// A party in use is not deleted, and the refusal says why before any question: the open editor's
// record uses it (a party it brings, or one of the directory), or stored metasets do; in the
// interface language, naming the party.
TEST_F(DirectoryDialogTest, InUseRefusalsSayTheirReasonInTheInterfaceLanguageWithoutAskingFirst)
{
    m_globals->conn->execute(
        QStringLiteral("INSERT INTO MD_METADATA (FILEIDENTIFIER, LANGUAGE_ID, RESPARTY_ID) VALUES (100001, 1, ?)"),
        {m_carme->id});
    // The function is set on the class, not on a dialog, so it applies to each dialog opened
    // below. It says yes to Bernat only.
    CI_ResponsibleParty::setHeldByEditor([this](qint64 id) { return id == m_bernat->id; });
    // The function above captures this test and the interface language outlives it, so both are
    // put back on leaving, also when an assertion ends the test early.
    const auto restore = qScopeGuard([] {
        CI_ResponsibleParty::setHeldByEditor({});
        useInterfaceLanguage(QStringLiteral("CA"));
    });
    // Its id is -1, which the function set above does not answer for, yet the refusal expected is
    // the same as Bernat's.
    const ResponsiblePartyPtr brought = broughtParty();
    const struct {
        const char *what;
        ResponsiblePartyPtr party;
        const char *told;
    } kCases[] = {
        {"stored metasets use it", m_carme, "llista.usatPerRegistres"},
        {"the open editor uses it", m_bernat, "llista.usatAlEditor"},
        {"the open editor's record brings it", brought, "llista.usatAlEditor"},
    };
    const auto before = snapshotOf(*m_globals->conn);
    for (const char *langid : {"CA", "ES", "EN"}) {
        useInterfaceLanguage(QString::fromLatin1(langid));
        for (const auto &c : kCases) {
            SCOPED_TRACE(std::string(langid) + ": " + c.what);
            m_holder.reset();
            open(c.party);
            // The button and the Delete key are both tried, since each would normally ask first.
            for (const auto &command : {std::function<void()>([this] { press("bEliminarContacte"); }),
                     std::function<void()>([this] { key(list(), Qt::Key_Delete); })}) {
                m_dialogs->clear();
                m_dialogs->enqueue(MessageAnswer::Yes); // Yes to a question, should one come first
                command();
                EXPECT_EQ(shown(),
                    QStringList({messageText(c.told, QString::fromLatin1(langid)).arg(c.party->getDescription())}));
            }
        }
    }
    // Compared once after 18 refusals: three languages, three parties and two commands.
    EXPECT_EQ(tablesChanged(before, snapshotOf(*m_globals->conn)), QStringList());
}

TEST_F(DirectoryDialogTest, WithoutEditingOnlyChoosingWorks)
{
    open(m_bernat, false);
    for (const char *name : {"bNouContacte", "bEliminarContacte", "bStartEditing", "bValidar", "bGravar"})
        EXPECT_FALSE(child<QPushButton>(m_dialog.get(), QString::fromLatin1(name))->isEnabled()) << name;
    // Shift+Delete is tried too because it deletes without asking. An empty message list shows
    // that the keys were ignored, not refused.
    key(list(), Qt::Key_Delete);
    key(list(), Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_TRUE(m_dialogs->shown().isEmpty());
    EXPECT_EQ(count("CI_RESPONSIBLEPARTY"), 3);

    // Row 2 is Item(3): rows count from 0, the collection from 1.
    list()->setCurrentRow(2);
    m_dialog->lst_NomContactes_DblClick();
    EXPECT_EQ(m_dialog->result(), QDialog::Accepted);
    // Compares pointers: the holder gets the very object of the dialog's collection, not a copy.
    EXPECT_EQ(m_holder.getObject<CI_ResponsibleParty>(), m_dialog->contactes()->Item(3));
    EXPECT_EQ(m_holder.getObject<CI_ResponsibleParty>()->id, m_carme->id);
}

// Where the program can only read its database, the commands that write the directory are off and
// say why in their tips, as the editor's do; off only because the caller offers no editing, they
// say nothing.
TEST_F(DirectoryDialogTest, OnASecondaryConnectionTheWritingCommandsSayWhyTheyAreOff)
{
    for (bool secondary : {true, false}) {
        SCOPED_TRACE(secondary ? "secondary" : "editing not offered");
        // Set before the dialog is built. Both rounds open without editing, so the buttons are off
        // each time and only the tip tells the two apart. The second round also leaves the flag
        // false.
        m_globals->connexioSecundaria = secondary;
        open(m_bernat, false);
        for (const char *name : {"bNouContacte", "bEliminarContacte", "bStartEditing"}) {
            const QPushButton *command = child<QPushButton>(m_dialog.get(), QString::fromLatin1(name));
            EXPECT_FALSE(command->isEnabled()) << name;
            EXPECT_EQ(command->toolTip(), secondary ? uiText("bdd.nomesLecturaOrdre") : QString()) << name;
        }
    }
}

TEST_F(DirectoryDialogTest, TheHolderChangesOnlyOnAChoice)
{
    // Leaving in any way keeps what the caller held and rejects.
    const struct {
        const char *how;
        std::function<void(frm_CI_ResponsibleParty &)> leave;
    } leaves[] = {
        {"Sortir", [this](frm_CI_ResponsibleParty &) { press("bSortir"); }},
        {"Esc in a field",
            [this](frm_CI_ResponsibleParty &) {
                // Nothing is typed in this edit, so Esc closes the dialog without a question, and
                // no answer is queued.
                press("bStartEditing");
                field(2)->setFocus();
                key(field(2), Qt::Key_Escape);
            }},
        {"the close box", [](frm_CI_ResponsibleParty &d) { d.close(); }},
    };
    for (const auto &l : leaves) {
        SCOPED_TRACE(l.how);
        open(m_bernat);
        // Moves to Anna, away from the held Bernat, so that a holder following the current row
        // would be noticed.
        list()->setCurrentRow(0);
        l.leave(*m_dialog);
        EXPECT_FALSE(m_dialog->isVisible());
        EXPECT_EQ(m_dialog->result(), QDialog::Rejected);
        // The same object as before, not merely a party with the same id.
        EXPECT_EQ(m_holder.getObject<CI_ResponsibleParty>(), m_bernat);
    }

    // Choosing the party handed in is still a choice: accepted, with the directory's own item.
    open(m_bernat);
    press("bSeleccionar");
    EXPECT_EQ(m_dialog->result(), QDialog::Accepted);
    // The dialog lists parties it has loaded itself, so the pointer differs while the id is the
    // same.
    EXPECT_NE(m_holder.getObject<CI_ResponsibleParty>(), m_bernat);
    EXPECT_EQ(m_holder.getObject<CI_ResponsibleParty>()->id, m_bernat->id);
}

// A contact an imported record brings is not in the directory until the record is saved: the
// window lists it after the stored ones and opens on it, and choosing it hands back a party that
// still stands for what the record brings. It cannot be deleted; Gravar adds it as a new entry.
TEST_F(DirectoryDialogTest, AContactTheRecordBringsIsShownAndChosenAsTheRecordsOwn)
{
    // Built here and not with broughtParty() because the row text is to include an organisation.
    auto brought = std::make_shared<CI_ResponsibleParty>();
    brought->Inicialitzar(m_globals);
    brought->individualName = QStringLiteral("Dídac Mas");
    brought->organisationName = QStringLiteral("IDESCAT");
    brought->id = -1;
    const auto before = snapshotOf(*m_globals->conn);
    open(brought);
    EXPECT_EQ(rows(), QStringList({"Anna Puig-[ICGC]", "Bernat Soler", "Carme Vidal-[SMC]", "Dídac Mas-[IDESCAT]"}));
    EXPECT_EQ(list()->currentRow(), 3);
    EXPECT_EQ(field(0)->text(), QStringLiteral("Dídac Mas"));
    // The label shows 0 and not the provisional -1.
    EXPECT_EQ(shownId(), QStringLiteral("0"));

    // The shortcut that deletes without asking still has to stop at a party the record uses.
    key(list(), Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(shown(), QStringList({messageText("llista.usatAlEditor").arg("Dídac Mas-[IDESCAT]")}));
    EXPECT_EQ(rows().size(), 4);

    press("bSeleccionar");
    EXPECT_EQ(m_dialog->result(), QDialog::Accepted);
    const ResponsiblePartyPtr chosen = m_holder.getObject<CI_ResponsibleParty>();
    // The id stays -1 through the choice, which is what marks the party as the record's own; the
    // unchanged snapshot shows that choosing stores nothing.
    EXPECT_EQ(chosen->id, -1);
    EXPECT_EQ(chosen->getDescription(), QStringLiteral("Dídac Mas-[IDESCAT]"));
    EXPECT_EQ(tablesChanged(before, snapshotOf(*m_globals->conn)), QStringList());

    // Saved from the window, it is an entry of the directory like any other; the record's party is
    // left to the record.
    m_holder.reset();
    open(brought);
    // Saved with nothing typed: for a party not in the directory, Gravar still adds a row, taking
    // the count from 3 to 4.
    press("bStartEditing");
    press("bGravar");
    EXPECT_FALSE(m_dialog->enEdicio());
    EXPECT_EQ(count("CI_RESPONSIBLEPARTY"), 4);
    EXPECT_GT(shownId().toLongLong(), m_carme->id);
    // The new id goes to the directory's entry only. If the brought object took it, the record
    // would point to the stored entry.
    EXPECT_EQ(brought->id, -1);
}

TEST_F(DirectoryDialogTest, APendingNewPartyIsDiscardedOnlyWhenTheUserSaysSo)
{
    open(m_carme);
    press("bNouContacte");
    // During an edit bStartEditing is the Cancel button. With No the new party stays pending:
    // three stored rows and the new one make 4.
    m_dialogs->enqueue(MessageAnswer::No);
    press("bStartEditing");
    EXPECT_TRUE(m_dialog->contacteNouPendent());
    EXPECT_EQ(rows().size(), 4);

    m_dialogs->enqueue(MessageAnswer::No);
    // Esc asks the same question as Cancel, and No keeps the window open.
    key(field(0), Qt::Key_Escape);
    EXPECT_TRUE(m_dialog->isVisible());
    EXPECT_EQ(m_dialogs->shown().last().text, QStringLiteral("Descartar canvis?"));
    EXPECT_EQ(m_dialogs->shown().last().icon, platform::MessageIcon::Question);

    m_dialogs->enqueue(MessageAnswer::Yes);
    press("bStartEditing");
    EXPECT_FALSE(m_dialog->enEdicio());
    EXPECT_EQ(rows().size(), 3);
    // The selection goes to the first row, not back to Carme in row 2, where the dialog was
    // opened. The count after it shows that the pending party was never stored.
    EXPECT_EQ(list()->currentRow(), 0);
    EXPECT_EQ(count("CI_RESPONSIBLEPARTY"), 3);
}

// An edit of a stored party that holds what was typed asks before Esc or the exit button drops it,
// as the language-versions dialog asks; an edit that changed nothing closes at once.
TEST_F(DirectoryDialogTest, ATypedEditOfAStoredPartyIsDroppedOnlyWhenTheUserSaysSo)
{
    // Each entry edits another kind of widget. The last one types a name and restores it,
    // expecting no question: what counts is whether the values differ, not whether a box was
    // touched.
    const struct {
        const char *edit;
        std::function<void()> type;
        bool asks;
    } kEdits[] = {
        {"nothing typed", [] {}, false},
        {"a name typed", [this] { field(2)->setText(QStringLiteral("Cap de secció")); }, true},
        {"a telephone added", [this] { items(0)->addItem(QStringLiteral("972 20 30 40")); }, true},
        {"the hours of service typed",
            [this] {
                child<QPlainTextEdit>(m_dialog.get(), QStringLiteral("txt_detall_HoursOfService"))
                    ->setPlainText(QStringLiteral("De 9 a 14 h"));
            },
            true},
        {"a name typed and typed back",
            [this] {
                const QString name = field(0)->text();
                field(0)->setText(QStringLiteral("Bernat Soler i Puig"));
                field(0)->setText(name);
            },
            false},
    };
    for (const auto &e : kEdits) {
        SCOPED_TRACE(e.edit);
        open(m_bernat);
        press("bStartEditing");
        e.type();
        if (e.asks) {
            // One No for Esc and one for the exit button; each must keep the dialog open and the
            // edit going.
            m_dialogs->enqueue(MessageAnswer::No);
            key(field(0), Qt::Key_Escape);
            EXPECT_TRUE(m_dialog->isVisible());
            EXPECT_TRUE(m_dialog->enEdicio());
            m_dialogs->enqueue(MessageAnswer::No);
            press("bSortir");
            EXPECT_TRUE(m_dialog->isVisible());
            ASSERT_EQ(m_dialogs->shown().size(), 2);
            for (const auto &asked : m_dialogs->shown()) {
                EXPECT_EQ(asked.text, QStringLiteral("Descartar canvis?"));
                EXPECT_EQ(asked.icon, platform::MessageIcon::Question);
            }
            m_dialogs->enqueue(MessageAnswer::Yes);
        }
        // With something typed, this Esc uses up the queued Yes; with nothing typed no question
        // may come.
        key(field(0), Qt::Key_Escape);
        EXPECT_FALSE(m_dialog->isVisible());
        // Three questions where something was typed: No to Esc, No to the exit button, Yes to the
        // last Esc.
        EXPECT_EQ(m_dialogs->shown().size(), e.asks ? 3 : 0);
        // Bernat has no position stored, so a null here shows that the text typed in box 2 was not
        // written on closing.
        EXPECT_TRUE(
            m_globals->conn
                ->scalar(QStringLiteral("SELECT POSITIONNAME FROM CI_RESPONSIBLEPARTY WHERE ID = ?"), {m_bernat->id})
                .isNull());
    }
    EXPECT_EQ(count("CI_RESPONSIBLEPARTY"), 3);
}

// Every one-line box of a party stored with values longer than the boxes take typed: shown whole,
// saved whole after another field is edited, and stored shortened once shortened in its box.
TEST_F(DirectoryDialogTest, StoredValuesLongerThanTheBoxesTakeTypedAreKeptUntilShortened)
{
    // Looks up the boxes on each call, because open() replaces the dialog. The lists built from it
    // are matched by position, which needs each new dialog to yield its boxes in the same order.
    const auto limited = [this] {
        QList<QLineEdit *> boxes;
        for (QLineEdit *box : m_dialog->findChildren<QLineEdit *>()) {
            if (platform::typingLimit(*box) > 0)
                boxes << box;
        }
        return boxes;
    };
    open(m_bernat);
    press("bStartEditing");
    QStringList given;
    for (QLineEdit *box : limited()) {
        // The object name makes each text different, so a stored value can be traced to its box.
        given << QStringLiteral("Valor de %1").arg(box->objectName());
        box->setText(given.last());
    }
    // Keeps the test from passing with few or no boxes found.
    ASSERT_GE(given.size(), 7);
    press("bGravar");
    // Maps each text just saved to the longer one now in the database. Equal sizes mean that no
    // box was left out.
    const QHash<QString, QString> stored = lengthenStored(*m_globals->conn, given);
    ASSERT_EQ(stored.size(), given.size());

    open(m_bernat);
    QStringList shown, whole;
    for (QLineEdit *box : limited())
        shown << box->text();
    for (const QString &text : std::as_const(given))
        whole << stored.value(text);
    EXPECT_EQ(shown, whole);
    press("bStartEditing");
    // Edits a box outside the group under test, so the save writes the party while the long values
    // stay untouched.
    child<QPlainTextEdit>(m_dialog.get(), QStringLiteral("txt_detall_HoursOfService"))
        ->setPlainText(QStringLiteral("De 9 a 14 h"));
    press("bGravar");
    for (const QString &whole : stored) {
        // The whole value is stored once, and its first 240 characters alone nowhere: that is what
        // a cut to the limit would leave.
        EXPECT_EQ(storedCount(*m_globals->conn, whole), 1) << whole.toStdString();
        EXPECT_EQ(storedCount(*m_globals->conn, whole.left(240)), 0) << whole.toStdString();
    }

    open(m_bernat);
    press("bStartEditing");
    QStringList shortened;
    for (QLineEdit *box : limited()) {
        // With the cursor after 300 characters, Backspace takes out the one at index 299, which is
        // what remove(299, 1) repeats below. The rest must stay, so shortening by one character
        // does not cut the value down to the limit.
        box->setCursorPosition(300);
        QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &back);
        shortened << box->text();
    }
    press("bGravar");
    for (int i = 0; i < given.size(); ++i) {
        EXPECT_EQ(shortened[i], QString(stored.value(given[i])).remove(299, 1));
        EXPECT_EQ(storedCount(*m_globals->conn, shortened[i]), 1) << shortened[i].toStdString();
    }
}

// Saved after another field was typed, the hours and instructions shown and not edited are stored
// as they were, their line ends included.
TEST_F(DirectoryDialogTest, TextsShownAndNotEditedAreSavedAsTheyWere)
{
    // The line ends are "\r\n" on purpose: a QPlainTextEdit gives its text back with "\n" alone,
    // so a save that read the untouched boxes would alter the stored text.
    const QString hours = QStringLiteral("De 9 a 14 h\r\ni de 16 a 18 h");
    const QString instructions = QStringLiteral("Truqueu abans\r\nde venir");
    m_bernat->contactInfo->hoursOfService->setTXT(hours);
    m_bernat->contactInfo->contactInstructions->setTXT(instructions);
    m_bernat->Gravar();
    open(m_bernat);
    press("bStartEditing");
    // A change elsewhere, so that the save has something to write while both texts stay as shown.
    field(2)->setText(QStringLiteral("Cap de secció"));
    press("bGravar");
    EXPECT_FALSE(m_dialog->enEdicio());

    CI_ResponsibleParty stored;
    stored.Inicialitzar(m_globals);
    stored.Load(m_bernat->id);
    EXPECT_EQ(stored.positionName, QStringLiteral("Cap de secció"));
    EXPECT_EQ(stored.contactInfo->hoursOfService->getTXT(), hours);
    EXPECT_EQ(stored.contactInfo->contactInstructions->getTXT(), instructions);
}

// Edit and Delete have no party to act on: they are off. Select says so.
TEST_F(DirectoryDialogTest, AnEmptyDirectorySaysSoForEachCommand)
{
    m_globals->conn->execute(QStringLiteral("DELETE FROM CI_RESPONSIBLEPARTY"));
    m_holder.reset();
    // Built without open(), which clears the messages of opening; the one checked next is among
    // them.
    m_dialog = std::make_unique<frm_CI_ResponsibleParty>();
    m_dialog->Form_Inicialitza(m_holder, true, true);
    EXPECT_EQ(shown(), QStringList({"No hi ha cap contacte."}));
    m_dialogs->clear();
    for (const char *name : {"bStartEditing", "bEliminarContacte"})
        EXPECT_FALSE(child<QPushButton>(m_dialog.get(), QString::fromLatin1(name))->isEnabled()) << name;
    press("bSeleccionar");
    EXPECT_EQ(shown(), QStringList({"No hi ha contactes"}));
    // Select stays on but finds nothing to hand over, so the holder must remain empty.
    EXPECT_FALSE(m_holder.isSomething());

    // New works without any stored party, and its row is then the only one.
    press("bNouContacte");
    EXPECT_EQ(rows(), QStringList({"Nou contacte"}));
}

// Cancel drops an edit whole, whether Validar took it over or not: the boxes show the stored party
// again, a later edit and save store only what that edit changed, and a choice hands back the
// party as stored. A contact the record brings goes back to what it was when its edit began.
TEST_F(DirectoryDialogTest, CancelShowsTheStoredPartyAgainEvenAfterValidar)
{
    const ResponsiblePartyPtr brought = broughtParty();
    const struct {
        const char *what;
        ResponsiblePartyPtr party;
        // Whether Validar is pressed before cancelling. It takes the typed values over without
        // ending the edit, so Cancel has more to undo than the boxes.
        bool validar;
    } kCases[] = {
        {"typed", m_anna, false},
        {"typed and validated", m_anna, true},
        {"the record's own contact, validated", brought, true},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.what);
        m_holder.reset();
        open(c.party);
        // The eight boxes as first shown, the reference for the checks after Cancel and after the
        // choice.
        QStringList stored;
        for (int i = 0; i < 8; ++i)
            stored << field(i)->text();
        QListWidget *phones = items(frm_CI_ResponsibleParty::Voice);
        const QStringList voice = rowsOf(*phones);
        auto *hours = child<QPlainTextEdit>(m_dialog.get(), QStringLiteral("txt_detall_HoursOfService"));

        press("bStartEditing");
        for (int i = 0; i < 8; ++i)
            field(i)->setText(QStringLiteral("cancel·lat %1").arg(i));
        // Put in front, not at the end, so both the length and the order of the list are
        // disturbed.
        phones->insertItem(0, QStringLiteral("000 00 00 00"));
        hours->setPlainText(QStringLiteral("cancel·lat"));
        if (c.validar)
            press("bValidar");
        // The second press of the same button is Cancel.
        press("bStartEditing");
        EXPECT_FALSE(m_dialog->enEdicio());
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(field(i)->text(), stored[i]) << i;
        EXPECT_EQ(rowsOf(*phones), voice);
        EXPECT_EQ(hours->toPlainText(), QString());

        // Only for Anna: saving the brought contact would add it to the directory, and the count
        // at the end expects 3.
        if (c.party == m_anna) {
            // Edit again, change the postal code, save: only that reaches the store.
            press("bStartEditing");
            field(6)->setText(QStringLiteral("08001"));
            press("bGravar");
            // Reads the directory anew, so the checks see what was stored and not the objects of
            // the dialog.
            const auto directory = objecteArrel().getResponsiblePartys(m_globals);
            ResponsiblePartyPtr again;
            for (int i = 1; i <= directory->Count(); ++i) {
                if (directory->Item(i)->id == m_anna->id)
                    again = directory->Item(i);
            }
            ASSERT_TRUE(again);
            EXPECT_EQ(again->individualName, QStringLiteral("Anna Puig"));
            // City and name were overtyped before Cancel, so a leftover "cancel·lat" text would
            // turn up here.
            EXPECT_EQ(again->contactInfo->address->CITY, stored[4]);
            EXPECT_EQ(again->contactInfo->address->postalCode, QStringLiteral("08001"));
            // Anna's own two numbers; a cancelled "000 00 00 00" saved with them would make three.
            EXPECT_EQ(again->contactInfo->phone->VOICE->Count(), 2);
            EXPECT_EQ(again->contactInfo->hoursOfService->getTXT(), QString());
        }
        // A choice hands back the party as it is stored, not as it was typed.
        press("bSeleccionar");
        // For the brought contact the choice is the only way to see that Cancel also restored the
        // object after Validar, as it has no stored row to read.
        const ResponsiblePartyPtr chosen = m_holder.getObject<CI_ResponsibleParty>();
        ASSERT_TRUE(chosen);
        EXPECT_EQ(chosen->individualName, stored[0]);
        EXPECT_EQ(chosen->contactInfo->address->CITY, stored[4]);
        EXPECT_EQ(chosen->contactInfo->phone->VOICE->Count(), c.party == m_anna ? 2 : 0);
    }
    EXPECT_EQ(count("CI_RESPONSIBLEPARTY"), 3);
}

// With no party chosen, by a click under the rows or a Ctrl+click on the chosen one, the detail
// shows nothing of the party shown before: every box, list and the function empty.
TEST_F(DirectoryDialogTest, WithNoPartyChosenEveryBoxOfTheDetailIsEmpty)
{
    // The three parties of the fixture have no hours, instructions or function, so those boxes
    // would be empty anyway. This party fills them, so that clearing them can be seen.
    auto dolors = std::make_shared<CI_ResponsibleParty>();
    dolors->Inicialitzar(m_globals);
    dolors->individualName = QStringLiteral("Dolors Roig");
    dolors->contactInfo->hoursOfService->setTXT(QStringLiteral("De 9 a 14 h"));
    dolors->contactInfo->contactInstructions->setTXT(QStringLiteral("Truqueu abans"));
    dolors->contactInfo->onlineResource->LINKAGE = QStringLiteral("https://www.icgc.cat");
    dolors->contactInfo->onlineResource->var_function = m_globals->onlineFunctionCode->Item(1);
    dolors->Gravar();
    open(dolors);
    // The clicks below aim at places in the list, so it needs its size and layout settled first.
    m_dialog->resize(900, 700);
    QCoreApplication::processEvents();
    auto *hours = child<QPlainTextEdit>(m_dialog.get(), QStringLiteral("txt_detall_HoursOfService"));
    auto *instructions = child<QPlainTextEdit>(m_dialog.get(), QStringLiteral("txt_detall_ContactInstructions"));
    auto *function = child<QComboBox>(m_dialog.get(), QStringLiteral("cb_function"));
    const struct {
        const char *how;
        std::function<void()> unchoose;
    } kWays[] = {
        {"a click under the rows", [this] { ASSERT_TRUE(clickUnderRows(*list())); }},
        {"a Ctrl+click on the chosen row", [this] { clickRow(*list(), list()->currentRow(), Qt::ControlModifier); }},
    };
    for (const auto &way : kWays) {
        SCOPED_TRACE(way.how);
        // Chosen again in each round, and the filled boxes asserted, so that the empty ones
        // afterwards are the effect of losing the choice.
        clickRow(*list(), rows().indexOf(QStringLiteral("Dolors Roig")));
        ASSERT_EQ(hours->toPlainText(), QStringLiteral("De 9 a 14 h"));
        ASSERT_EQ(instructions->toPlainText(), QStringLiteral("Truqueu abans"));
        ASSERT_FALSE(function->currentText().isEmpty());
        way.unchoose();
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(field(i)->text(), QString()) << i;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(items(i)->count(), 0) << i;
        EXPECT_EQ(hours->toPlainText(), QString());
        EXPECT_EQ(instructions->toPlainText(), QString());
        EXPECT_EQ(function->currentText(), QString());
        EXPECT_EQ(shownId(), QString());
    }
}

// The directory as one of the windows that list stored rows beside an edit area: row A clicked,
// row B reached by the keyboard, and every command on B.
TEST_F(DirectoryDialogTest, EveryCommandActsOnTheRowTheKeyboardChose)
{
    // Lists the values of a party in the order of boxes 0 to 7, with the voice numbers joined by
    // ";" as a ninth entry. The function for what is shown builds its list the same way; if one
    // changes, the other must follow.
    const auto form = [](const CI_ResponsibleParty &p) {
        const CI_Contact &c = *p.contactInfo;
        QStringList voice;
        for (int i = 1; i <= c.phone->VOICE->Count(); ++i)
            voice << c.phone->VOICE->Item(i)->str;
        return QStringList {p.individualName, p.organisationName, p.positionName, c.address->COUNTRY, c.address->CITY,
            c.address->administrativeArea, c.address->postalCode, c.onlineResource->LINKAGE, voice.join(u';')};
    };
    const RowWindow directory {
        .name = "contact directory",
        .open = [this] { open(); },
        .list = [this] { return list(); },
        .key = [this] { return shownId(); },
        .stored =
            [&](const QString &key) {
                // Loads the directory on each call and finds the party by the id on the label. An
                // id not found, as after a deletion, gives an empty list.
                const auto parties = objecteArrel().getResponsiblePartys(m_globals);
                for (int i = 1; i <= parties->Count(); ++i) {
                    if (QString::number(parties->Item(i)->id) == key)
                        return form(*parties->Item(i));
                }
                return QStringList();
            },
        .shown =
            [this] {
                QStringList boxes;
                for (int i = 0; i < 8; ++i)
                    boxes << field(i)->text();
                return boxes << rowsOf(*items(frm_CI_ResponsibleParty::Voice)).join(u';');
            },
        .edit = [this] { press("bStartEditing"); },
        .typeEverywhere =
            [this] {
                // Changes each value that the lists above compare, so any remnant after Cancel
                // shows up.
                for (int i = 0; i < 8; ++i)
                    field(i)->setText(QStringLiteral("cancel·lat %1").arg(i));
                items(frm_CI_ResponsibleParty::Voice)->addItem(QStringLiteral("000 00 00 00"));
            },
        .cancel = [this] { press("bStartEditing"); },
        .changeOne =
            [this] {
                // Returns the position and the new text, and 6 is the postal code both in the
                // boxes and in the list made by form.
                field(6)->setText(QStringLiteral("08001"));
                return std::pair {6, QStringLiteral("08001")};
            },
        .save = [this] { press("bGravar"); },
        .remove = [this] { press("bEliminarContacte"); },
        .count = [this] { return count("CI_RESPONSIBLEPARTY"); },
        .boxes =
            [this] {
                QList<QWidget *> boxes;
                // The eight one-line boxes only; the list of numbers is not among them.
                for (int i = 0; i < 8; ++i)
                    boxes << field(i);
                return boxes;
            },
        .rowCommands =
            [this] {
                return QList<QWidget *> {child<QPushButton>(m_dialog.get(), QStringLiteral("bStartEditing")),
                    child<QPushButton>(m_dialog.get(), QStringLiteral("bEliminarContacte"))};
            },
    };
    // The walk runs here, while the functions above and what they capture by reference still
    // exist.
    walkRowWindow(directory, *m_dialogs);
}

// A party belongs to every metaset: whichever metadata language is open when it is stored, read
// or rewritten, and whichever interface language the directory speaks, each language keeps its
// own texts, and each export language writes its own.
class DirectoryLanguagesTest : public DialogDatabaseTest {
protected:
    // The interface language outlasts a test, so it goes back to Catalan for the tests that
    // follow.
    void TearDown() override
    {
        useInterfaceLanguage(QStringLiteral("CA"));
        DialogDatabaseTest::TearDown();
    }

    // The code is part of the text, as in "hours of service (es)", so a text filed under another
    // language is recognised at once.
    static QString hours(const QString &code) { return QStringLiteral("hours of service (%1)").arg(code); }
    static QString instructions(const QString &code) { return QStringLiteral("instructions (%1)").arg(code); }
};

TEST_F(DirectoryLanguagesTest, APartyKeepsEachLanguagesTextsWhateverMetasetRewritesIt)
{
    // Three interface languages with six ordered pairs of different languages give 18 rewrites,
    // each then read back and exported in three languages.
    const char *const kLanguages[] = {"ca", "es", "en"};
    for (const char *interface : {"CA", "ES", "EN"}) {
        useInterfaceLanguage(QString::fromLatin1(interface));
        for (const char *storedFrom : kLanguages) {
            for (const char *rewrittenFrom : kLanguages) {
                if (QLatin1String(storedFrom) == QLatin1String(rewrittenFrom))
                    continue;
                const std::string where = std::string(interface) + ", stored from " + storedFrom
                    + ", rewritten from " + rewrittenFrom;
                setMetasetLanguage(storedFrom);
                // A new party in each round, so texts kept from an earlier round cannot make a
                // later one pass.
                const ResponsiblePartyPtr party = addParty({QStringLiteral("Anna Puig"), QStringLiteral("ICGC")});
                for (const char *code : kLanguages) {
                    const QString c = QString::fromLatin1(code);
                    // The second argument names the language written, so all three texts are
                    // filled whichever metadata language is open.
                    party->contactInfo->hoursOfService->setTXT(hours(c), c);
                    party->contactInfo->contactInstructions->setTXT(instructions(c), c);
                }
                party->Update();

                // The directory, opened from another metaset, rewrites the party unchanged.
                setMetasetLanguage(rewrittenFrom);
                {
                    // The inner block destroys the dialog and its holder before the party is read
                    // back from the database.
                    TravellerObject holder;
                    holder.setObject(party);
                    frm_CI_ResponsibleParty dialog;
                    ASSERT_TRUE(dialog.Form_Inicialitza(holder, true, true)) << where;
                    dialog.show();
                    click(&dialog, "bStartEditing");
                    // The box follows the language of the metaset now open, not the interface
                    // language nor the one the party was stored from. Saving therefore starts from
                    // one language and must leave the other two alone.
                    EXPECT_EQ(child<QPlainTextEdit>(&dialog, QStringLiteral("txt_detall_HoursOfService"))->toPlainText(),
                        hours(QString::fromLatin1(rewrittenFrom)))
                        << where;
                    click(&dialog, "bGravar");
                    EXPECT_FALSE(dialog.enEdicio()) << where;
                }

                for (const char *exportLanguage : kLanguages) {
                    const QString e = QString::fromLatin1(exportLanguage);
                    setLanguages(storedFrom, exportLanguage);
                    // A fresh object for each export language, loaded after the languages are set.
                    CI_ResponsibleParty back;
                    back.Inicialitzar(m_globals);
                    back.Load(party->id);
                    for (const char *code : kLanguages) {
                        const QString c = QString::fromLatin1(code);
                        // Looks at each language's text directly by its code, which getTXT()
                        // without a code would not show.
                        EXPECT_EQ(back.contactInfo->hoursOfService->campIdiomatic.Item(c)->str, hours(c))
                            << where << ", " << code;
                        EXPECT_EQ(back.contactInfo->contactInstructions->campIdiomatic.Item(c)->str, instructions(c))
                            << where << ", " << code;
                    }
                    // Starts a new document, so the elements found below come from this export and
                    // not from the previous one.
                    newDocument();
                    back.fillXMLElement(m_root, QStringLiteral("contact"));
                    // Only the text of the export language is expected here, although the party
                    // holds three.
                    EXPECT_EQ(descendant({QStringLiteral("contact"), QStringLiteral("CI_ResponsibleParty"),
                                  QStringLiteral("contactInfo"), QStringLiteral("CI_Contact"),
                                  QStringLiteral("hoursOfService")})
                                  .text(),
                        hours(e))
                        << where << ", exported in " << exportLanguage;
                    EXPECT_EQ(descendant({QStringLiteral("contact"), QStringLiteral("CI_ResponsibleParty"),
                                  QStringLiteral("contactInfo"), QStringLiteral("CI_Contact"),
                                  QStringLiteral("contactInstructions")})
                                  .text(),
                        instructions(e))
                        << where << ", exported in " << exportLanguage;
                }
            }
        }
    }
}

} // namespace
