/*
 * Gives the focus to fields of the metadata editor and checks what the help pane, the field's
 * background and the modified flag show afterwards. The table from focusHelpRows() drives the
 * broad tests, while the expected texts are read directly from MICROHELP or from the code lists,
 * so the lookup under test is not compared with itself. The tests choose the language by replacing
 * the metaset language in the globals that the open editor uses. Some send bare focus events to
 * one field, others move the real focus, which needs an active window and a visible page.
 */
#include "editor/fields/FocusHelp.h"

#include "EditorFixture.h"
#include "core/LanguageTexts.h"
#include "core/isoCodeList.h"
#include "core/isoCodeListElement.h"
#include "dialogs/DateField.h"
#include "dialogs/FieldHelp.h"
#include "dialogs/frm_CI_Citation.h"
#include "editor/fields/CheckList.h"
#include "editor/fields/Fillers.h"
#include "model/record/iso19115.h"
#include "support/UserInput.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QPlainTextEdit>
#include <QTabWidget>

using namespace kelmo;
using namespace kelmo::test;
using Inicialitzadors::OnLeave;

namespace {

// Each test starts on a freshly shown editor for record 100001. The helpers dereference m_editor
// without a check, so a test that closes the editor must not use them until it has opened another.
class FocusHelpTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        m_editor = show(100001);
        // A fatal failure in SetUp keeps the test body from running, so no helper meets a null
        // editor.
        ASSERT_TRUE(m_editor);
    }

    QWidget *control(const char *name) const { return m_editor->control(QString::fromLatin1(name)); }
    QPlainTextEdit &pane() const { return *m_editor->control<QPlainTextEdit>(QStringLiteral("txtMicroHelp")); }
    // Returned by reference so that a test can clear the flag before a step and then see whether
    // that step set it.
    bool &modified() const { return m_editor->context().metasetModificat; }
    const GlobalsPtr &globals() const { return m_editor->context().globals(); }
    // The reference belongs to the element in place at the time of the call, so call this again
    // after useMetasetLanguage rather than keeping the result.
    const isoCodeListElement &language() const { return *globals()->idiomaDelMetaset; }

    // The metaset language becomes one whose code is `code`.
    void useMetasetLanguage(const QString &code) const
    {
        // A changed copy is put in place of the shared element, so other holders of the old one do
        // not see the new code. Only the code changes: the names and the id remain those of the
        // former language.
        auto changed = std::make_shared<isoCodeListElement>(language());
        changed->definition = code;
        globals()->idiomaDelMetaset = changed;
    }

    // As a click gives it: tabbing into a list that has no highlighted row highlights its first
    // row, whose definition then replaces the help.
    static void send(QWidget *target, QEvent::Type type)
    {
        // sendEvent runs the handlers before it returns, so the effect can be checked on the next
        // line. It does not move the application's real focus: QApplication::focusWidget() stays
        // as it was.
        QFocusEvent event(type, Qt::MouseFocusReason);
        QApplication::sendEvent(target, &event);
    }

    // The part of a field whose background shows the focus.
    static QWidget *coloured(QWidget *field)
    {
        auto *date = qobject_cast<dialogs::DateField *>(field);
        return date ? date->picker() : field;
    }

    static QColor base(QWidget *field) { return coloured(field)->palette().color(QPalette::Base); }
    // The colour expected under the focus is taken from the field's own palette, so the checks
    // hold under any colour scheme.
    static QColor info(QWidget *field) { return coloured(field)->palette().color(QPalette::ToolTipBase); }

    // The stored help of a key in one column of MICROHELP, or the "no help" text without a row.
    QString stored(const QString &key, const char *column) const
    {
        // A column name cannot be a bound value, so it is put into the statement itself, while the
        // key is bound. Both sides are lowered, so "userNote" also finds a row stored as
        // "USERNOTE".
        const QVariant text = db().scalar(
            QStringLiteral("SELECT %1 FROM MICROHELP WHERE lower(CAMP) = lower(?)").arg(QLatin1String(column)), {key});
        return text.isValid() ? text.toString() : textosIdioma().Item(QStringLiteral("help.noajuda"));
    }

    frm_MD_Metadata *m_editor = nullptr;
};

// Goes through the whole help table once for each language. Italian reads the Spanish column, and
// French, which has no column here, falls back to DEF.
TEST_F(FocusHelpTest, EveryFieldShowsItsHelpInTheMetasetLanguageTakesTheColourAndChangesNothing)
{
    const struct {
        const char *code;
        const char *column;
    } languages[] = {{"ca", "DEF_CA"}, {"es", "DEF_SP"}, {"it", "DEF_SP"}, {"en", "DEF"}, {"fr", "DEF"}};
    for (const auto &[code, column] : languages) {
        useMetasetLanguage(QLatin1String(code));
        for (const Inicialitzadors::FocusHelpRow &row : Inicialitzadors::focusHelpRows()) {
            SCOPED_TRACE(std::string(code) + " " + row.control);
            QWidget *field = control(row.control);
            // A check box shows its help like the others but keeps its designed background.
            const bool checkBox = qobject_cast<QCheckBox *>(field);
            const QColor designed = base(field);
            // A marker text, so that a handler that writes nothing is told apart from one that
            // writes the help.
            pane().setPlainText(QStringLiteral("before"));
            modified() = false;

            send(field, QEvent::FocusIn);
            const QString help = stored(QLatin1String(row.key), column);
            EXPECT_EQ(pane().toPlainText(), help);
            EXPECT_EQ(base(field), checkBox ? designed : info(field));

            send(field, QEvent::FocusOut);
            // The row decides what leaving does: with EmptyPane the pane is cleared, otherwise the
            // help stays readable after the focus has gone. The colour returns to the designed one
            // in both cases.
            const bool empties = row.leave == OnLeave::EmptyPane;
            EXPECT_EQ(pane().toPlainText(), empties ? QString() : help);
            EXPECT_EQ(base(field), designed);
            // The other languages are put in place by hand, which the save would write: a change.
            if (QLatin1String(code) == QLatin1String("ca")) {
                EXPECT_FALSE(m_editor->isModified()) << "moving the focus changes no value";
            }
        }
    }
}

TEST_F(FocusHelpTest, EveryHelpKeyHasItsTextInEnglishCatalanAndSpanish)
{
    QStringList lacking;
    for (const Inicialitzadors::FocusHelpRow &row : Inicialitzadors::focusHelpRows()) {
        const QString key = QLatin1String(row.key);
        // Exactly one row must match. A key stored twice in different case gives 2 and counts as
        // lacking, and so does a NULL column, because trim(NULL) <> '' is not true in SQL.
        const bool complete
            = db().scalar(QStringLiteral("SELECT COUNT(*) FROM MICROHELP WHERE lower(CAMP) = lower(?) "
                                         "AND trim(DEF) <> '' AND trim(DEF_CA) <> '' AND trim(DEF_SP) <> ''"),
                      {key})
                  .toInt()
            == 1;
        // Several fields may share a key, which is then named once.
        if (!complete && !lacking.contains(key))
            lacking << key;
    }
    // Comparing the joined list with an empty string makes a failure print every lacking key at
    // once.
    EXPECT_EQ(lacking.join(QStringLiteral(", ")).toStdString(), "");
}

TEST_F(FocusHelpTest, FieldsLookUpTheKeysTheyHoldAndAKeyWithoutTextSaysSo)
{
    // The quantitative-result boxes hold value type, unit, error statistic and values, in order.
    db().execute(QStringLiteral("DELETE FROM MICROHELP"));
    // The texts carry both column and key, so "ca valueUnits" proves that the right row and the
    // right language were read. The keys must be spelled just as the fields hold them.
    for (const char *key : {"valueType", "valueUnits", "errorStatistic", "values", "handlingDescription",
             "cameraCalibrationInformationAvilability", "verticalExtent"})
        db().execute(QStringLiteral("INSERT INTO MICROHELP (CAMP, DEF, DEF_CA, DEF_SP) VALUES (?, ?, ?, ?)"),
            {QString::fromLatin1(key), QStringLiteral("en ") + QLatin1String(key),
                QStringLiteral("ca ") + QLatin1String(key), QStringLiteral("es ") + QLatin1String(key)});
    // The help texts are initialised again after the table has been rewritten, so that the lookups
    // work on the new rows.
    objecteArrel().microhelp->init(objecteArrel().globals);
    useMetasetLanguage(QStringLiteral("ca"));
    const QString none = textosIdioma().Item(QStringLiteral("help.noajuda"));
    const struct {
        const char *control;
        QString shown;
    } cases[] = {
        {"txt_Qualitat_Resultat_Qualitatiu(0)", QStringLiteral("ca valueType")},
        {"txt_Qualitat_Resultat_Qualitatiu(1)", QStringLiteral("ca valueUnits")},
        {"txt_Qualitat_Resultat_Qualitatiu(2)", QStringLiteral("ca errorStatistic")},
        {"txt_Qualitat_Resultat_Qualitatiu(3)", QStringLiteral("ca values")},
        {"txt_MD_Constraints(1)", QStringLiteral("ca handlingDescription")},
        {"chk_Content_ImageDesc(2)", QStringLiteral("ca cameraCalibrationInformationAvilability")},
        {"txt_extent(1)", QStringLiteral("ca verticalExtent")},
        {"txt_Id_Abstract", none},
    };
    for (const auto &[name, shown] : cases) {
        SCOPED_TRACE(name);
        send(control(name), QEvent::FocusIn);
        EXPECT_EQ(pane().toPlainText(), shown);
        // Leaving the field before the next one is entered gives its colour back, as in a real
        // move of the focus.
        send(control(name), QEvent::FocusOut);
    }
}

TEST_F(FocusHelpTest, AFailingLookupShowsNothingAndTouchesNeitherColourNorFlag)
{
    QWidget *field = control("txt_Id_Abstract");
    const QColor designed = base(field);
    modified() = false;
    // Without the help object the lookup cannot succeed. The pointer is put back right after the
    // event, before any check, so that the rest of the test and the teardown find it again.
    const auto texts = std::exchange(objecteArrel().microhelp, nullptr);
    send(field, QEvent::FocusIn);
    objecteArrel().microhelp = texts;
    EXPECT_EQ(pane().toPlainText(), QString());
    EXPECT_EQ(base(field), designed);
    EXPECT_FALSE(modified());
}

// These three elements have no entry that reacts to the focus: the marker text must survive, which
// differs from a key without text, where the pane says that there is no help.
TEST_F(FocusHelpTest, ElementsWithoutHelpAreLeftAlone)
{
    for (const char *name : {"txt_content_feas(12)", "txt_content_feas(15)", "txt_content_feas(16)"}) {
        SCOPED_TRACE(name);
        pane().setPlainText(QStringLiteral("before"));
        modified() = false;
        const QColor designed = base(control(name));
        send(control(name), QEvent::FocusIn);
        EXPECT_EQ(pane().toPlainText(), QStringLiteral("before"));
        EXPECT_EQ(base(control(name)), designed);
        EXPECT_FALSE(modified());
    }
}

// The fallback differs from that of the field help: a language without its own texts, here "de",
// gets the Catalan name and definition, whereas the field help falls back to the DEF column.
TEST_F(FocusHelpTest, PickingACodeShowsItsNameAndDefinitionInTheMetasetLanguage)
{
    const struct {
        const char *code;
        QString isoCodeListElement::*name;
        QString isoCodeListElement::*definition;
    } languages[] = {
        {"ca", &isoCodeListElement::name_ca, &isoCodeListElement::definition_ca},
        {"it", &isoCodeListElement::name_sp, &isoCodeListElement::definition_sp},
        {"en", &isoCodeListElement::name, &isoCodeListElement::definition},
        {"de", &isoCodeListElement::name_ca, &isoCodeListElement::definition_ca},
    };
    auto *status = m_editor->control<QComboBox>(QStringLiteral("cb_Id_Status"));
    auto *access = m_editor->control<fields::CheckList>(QStringLiteral("lst_ID_AccessConstraints"));
    for (const auto &[code, name, definition] : languages) {
        SCOPED_TRACE(code);
        useMetasetLanguage(QLatin1String(code));
        // The filler's own selection of the empty first row names no code.
        pane().setPlainText(QStringLiteral("before"));
        Inicialitzadors::InicialitzaCombo(*status, *globals()->progressCode, nullptr, true, language());
        EXPECT_EQ(pane().toPlainText(), QString());
        status->setCurrentIndex(2);
        // Code lists count from 1 and this combo has an empty row 0, so row 2 is Item(2).
        const isoCodeListElement &picked = *globals()->progressCode->Item(2);
        EXPECT_EQ(pane().toPlainText(), picked.*name + QStringLiteral(": ") + picked.*definition);

        Inicialitzadors::InicialitzaCheckedList(*access, *globals()->restrictionCode, nullptr, false, language());
        access->setHighlighted(0);
        // The check list is filled without an empty row, so its rows are one behind the codes: row
        // 0 is Item(1), the clicked row 1 is Item(2), and Down then reaches row 2, Item(3).
        const isoCodeListElement &restriction = *globals()->restrictionCode->Item(1);
        EXPECT_EQ(pane().toPlainText(), restriction.*name + QStringLiteral(": ") + restriction.*definition);
        // The row the user clicks, then the row the Down key reaches.
        clickRow(*access, 1);
        const isoCodeListElement &clicked = *globals()->restrictionCode->Item(2);
        EXPECT_EQ(pane().toPlainText(), clicked.*name + QStringLiteral(": ") + clicked.*definition);
        pressKey(*access, Qt::Key_Down);
        const isoCodeListElement &below = *globals()->restrictionCode->Item(3);
        EXPECT_EQ(pane().toPlainText(), below.*name + QStringLiteral(": ") + below.*definition);
    }

    // A row that names no code leaves the pane as it was.
    auto *role = m_editor->control<QComboBox>(QStringLiteral("combo_D_Role"));
    // The row is added straight to the combo, past the filler, so it has no code behind it.
    role->addItem(QStringLiteral("cap rol"));
    pane().setPlainText(QStringLiteral("before"));
    role->setCurrentIndex(role->count() - 1);
    EXPECT_EQ(pane().toPlainText(), QStringLiteral("before"));
}

TEST_F(FocusHelpTest, KeywordTypeBoxesAndButtonsShowTheirTypeWithoutColourOrFlag)
{
    useMetasetLanguage(QStringLiteral("es"));
    for (int index = 0; index < 5; ++index) {
        for (const char *array : {"txt_key(%1)", "bt_Keywords(%1)"}) {
            QWidget *field = m_editor->control(QString::fromLatin1(array).arg(index));
            SCOPED_TRACE(field->objectName().toStdString());
            const QColor designed = base(field);
            modified() = false;
            send(field, QEvent::FocusIn);
            // The control arrays count from 0 and the keyword types from 1, so txt_key(0) and
            // bt_Keywords(0) both show type 1.
            const QString definition = globals()->keywordTypeCode->getbyId(index + 1)->getDefinition(language());
            EXPECT_EQ(pane().toPlainText(), definition);
            send(field, QEvent::FocusOut);
            // Leaving does not clear the pane here, unlike the EmptyPane rows of the help table.
            EXPECT_EQ(pane().toPlainText(), definition);
            EXPECT_EQ(base(field), designed);
            EXPECT_FALSE(modified());
        }
    }
    // The last field visited has index 4, so the pane still shows type 5. Checking its start
    // against name_sp ties the text to Spanish without going through getDefinition, which gave the
    // expected value above.
    EXPECT_TRUE(pane().toPlainText().startsWith(globals()->keywordTypeCode->getbyId(5)->name_sp));
}

TEST_F(FocusHelpTest, MovingTheFocusShowsHelpThenThePickedCodeThenTheNextFieldsHelp)
{
    useMetasetLanguage(QStringLiteral("en"));
    // Qt delivers focus events for setFocus only in the active window, and a widget on a hidden
    // page does not get the focus until it is shown, so the window and both tab widgets are set
    // first.
    QApplication::setActiveWindow(m_editor->window());
    m_editor->control<QTabWidget>(QStringLiteral("tabMD"))->setCurrentIndex(1);
    auto *pages = m_editor->control<QTabWidget>(QStringLiteral("SSTab1"));
    pages->setCurrentIndex(0);
    auto *classification = m_editor->control<QComboBox>(QStringLiteral("cb_Id_RC_Classification"));
    const QColor designed = base(classification);
    classification->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(pane().toPlainText(), stored(QStringLiteral("classification"), "DEF"));
    EXPECT_EQ(base(classification), info(classification));
    classification->setCurrentIndex(1);
    // The picked code's text replaces the field's help while the focus stays in the combo.
    EXPECT_EQ(pane().toPlainText(), globals()->classificationCode->Item(1)->getDefinition(language()));

    control("txt_Id_RC_UserNote")->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(pane().toPlainText(), stored(QStringLiteral("userNote"), "DEF"));
    // The move to the next field also sent FocusOut to the combo, which restored its background.
    EXPECT_EQ(base(classification), designed);

    // The focus goes into a part of a date field: the field's help, the picker coloured.
    pages->setCurrentIndex(1);
    auto *date = m_editor->control<dialogs::DateField>(QStringLiteral("dpick_ID_Maintenance_dateOfNextUpdate"));
    date->setDate(QDate(2030, 1, 1));
    date->picker()->setFocus(Qt::TabFocusReason);
    // The focus may land on a child of the date field, so ancestry is checked instead of identity.
    // The checks below mean nothing if the focus went elsewhere.
    ASSERT_TRUE(date->isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(pane().toPlainText(), stored(QStringLiteral("dateOfNextUpdate"), "DEF"));
    EXPECT_EQ(base(date), info(date));
}

// A user who walks through the fields without changing one closes the editor without a question;
// one changed value, of any kind of control, is asked about.
TEST_F(FocusHelpTest, OnlyAChangedValueCountsAsAChange)
{
    const struct {
        const char *field;
        std::function<void(QWidget &)> change;
    } kChanges[] = {
        {"txt_Id_purpose", [](QWidget &w) { static_cast<QPlainTextEdit &>(w).appendPlainText(QStringLiteral("!")); }},
        {"cb_Id_Status",
            [](QWidget &w) {
                auto &combo = static_cast<QComboBox &>(w);
                // The step wraps round: from the last of 5 rows, (4 + 1) % 5 gives row 0. With at
                // least two rows the index therefore changes whatever the record holds.
                combo.setCurrentIndex((combo.currentIndex() + 1) % combo.count());
            }},
        {"lst_Id_Language",
            [](QWidget &w) {
                QListWidgetItem *row = static_cast<fields::CheckList &>(w).item(0);
                row->setCheckState(row->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
            }},
        {"dpick_ID_Maintenance_dateOfNextUpdate",
            [](QWidget &w) { static_cast<dialogs::DateField &>(w).setDate(QDate(2031, 5, 4)); }},
    };
    for (const auto &change : kChanges) {
        SCOPED_TRACE(change.field);
        // The first pass uses the editor from SetUp. Each later pass needs a new one, since the
        // pass before closed its editor and cleared the pointer.
        if (!m_editor) {
            m_editor = show(100001);
            ASSERT_TRUE(m_editor);
        }
        QApplication::setActiveWindow(m_editor->window());
        m_editor->control<QTabWidget>(QStringLiteral("tabMD"))->setCurrentIndex(1);
        for (const Inicialitzadors::FocusHelpRow &row : Inicialitzadors::focusHelpRows()) {
            send(control(row.control), QEvent::FocusIn);
            send(control(row.control), QEvent::FocusOut);
        }
        // After the bare events the real focus also goes into the field and out again, so that a
        // control that commits its value on leaving would show up as a change.
        control(change.field)->setFocus(Qt::TabFocusReason);
        control("txt_Id_credit")->setFocus(Qt::TabFocusReason);
        EXPECT_FALSE(m_editor->isModified());

        change.change(*control(change.field));
        EXPECT_TRUE(m_editor->isModified());
        m_dialogs->clear();
        // The answer is queued before close(), which asks its question before it returns. Yes lets
        // the editor go without saving the change.
        m_dialogs->enqueue(platform::MessageAnswer::Yes);
        m_editor->close();
        EXPECT_EQ(shownTexts(), QStringList({textosIdioma().Item(QStringLiteral("MB057"))}));
        // The closed editor is deleted through a posted event that no event loop handles here, so
        // it is delivered by hand before current() is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(frm_MD_Metadata::current());
        m_editor = nullptr;
    }
}

// The dialog is created on its own, not by the editor, so its fields have to find the open
// editor's pane by themselves.
TEST_F(FocusHelpTest, DialogFieldsWriteTheOpenEditorsPaneAndNothingWithoutOne)
{
    useMetasetLanguage(QStringLiteral("es"));
    frm_CI_Citation dialog;
    QWidget *field = nullptr;
    for (QWidget *candidate : dialog.findChildren<QWidget *>()) {
        // The field is found by the help key it carries as a property, not by its object name.
        if (candidate->property(dialogs::kHelpKeyProperty).toString() == QLatin1String("title"))
            field = candidate;
    }
    ASSERT_TRUE(field);
    const QColor designed = base(field);
    modified() = false;
    send(field, QEvent::FocusIn);
    EXPECT_EQ(pane().toPlainText(), stored(QStringLiteral("title"), "DEF_SP"));
    EXPECT_EQ(base(field), info(field));
    send(field, QEvent::FocusOut);
    EXPECT_FALSE(modified()) << "a dialog's field marks nothing";
    EXPECT_EQ(pane().toPlainText(), QString());
    EXPECT_EQ(base(field), designed);

    // The metaset language put in place by hand is a change the save would write.
    m_dialogs->enqueue(platform::MessageAnswer::Yes);
    m_editor->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(frm_MD_Metadata::current());
    // With the editor gone, m_editor points to a deleted object, so only the dialog's field is
    // examined: the event must pass without a pane to write to, and the background stays as
    // designed.
    send(field, QEvent::FocusIn);
    EXPECT_EQ(base(field), designed);
}

} // namespace
