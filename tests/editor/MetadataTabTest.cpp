/*
 * Drives tab 0 of the editor in both directions: the tests fill its controls, write them to the
 * open record with MetUpdate, and bring the record back into the controls with LoadTab. The
 * helpers reach controls by name and the record through the editor's context, so both sides of a
 * comparison belong to the same editor. The constraints have one sub class at a time, legal or
 * security, and the option buttons choose which. A change typed into a control counts in the
 * record only after update(), and a change made in the record shows only after reload().
 */
#include "editor/binding/MetadataTab.h"

#include "EditorFixture.h"
#include "dialogs/DateField.h"
#include "editor/binding/Loader.h"
#include "editor/fields/CheckList.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalBlocker>

using namespace kelmo;
using namespace kelmo::test;

namespace {

// Opens dataset 100001 afresh for each test, so a test may change the record freely without
// undoing it in the editor of the next one.
class MetadataTabTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        m_editor = show(100001);
        // A fatal failure in SetUp keeps googletest from running the test body, so the tests use
        // m_editor without checking it again.
        ASSERT_TRUE(m_editor);
    }

    // Finds a control by name and type together. ASSERT_TRUE cannot stand in a function that
    // returns a value, so a missing control is reported by its name and the null pointer still
    // goes back to the caller.
    template<class W = QWidget> W *at(const char *name) const
    {
        W *found = m_editor->control<W>(QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    // A reference to the editor's own record, not a copy: what a test changes through it is what
    // the next reload() shows.
    md_metadata &record() const { return *m_editor->context().dataset; }
    isoVariablesGlobals &globals() const { return *m_editor->context().globals(); }
    const isoCodeListElement &language() const { return *globals().idiomaDelMetaset; }
    QString nameOf(const CodeElementPtr &element) const { return element->getName(language()); }
    // Picks the entry by the text it shows in the metaset language; a null element picks the entry
    // with an empty text. findText gives -1 for a text that is not there, which the assertion
    // reports with the name of the combo. That assertion leaves only this function, so the calling
    // test goes on.
    void choose(const char *combo, const CodeElementPtr &element) const
    {
        QComboBox *box = at<QComboBox>(combo);
        box->setCurrentIndex(box->findText(element ? nameOf(element) : QString()));
        ASSERT_GE(box->currentIndex(), 0) << combo;
    }
    // With takeLanguage false the record keeps its language whatever cb_Met_Language shows.
    void update(bool takeLanguage = true) const { Funcions_Metadata::MetUpdate(*m_editor, takeLanguage); }
    void reload() const { Loader::LoadTab(0, *m_editor); }
    // Null while the constraints are of another kind, so the tests assert it before reading
    // through it. The cast is made at each call and so follows a switch of kind made in between.
    std::shared_ptr<MD_LegalConstraints> legal() const
    {
        return std::dynamic_pointer_cast<MD_LegalConstraints>(record().metadataConstraints->subClasse());
    }
    std::shared_ptr<MD_SecurityConstraints> security() const
    {
        return std::dynamic_pointer_cast<MD_SecurityConstraints>(record().metadataConstraints->subClasse());
    }

    frm_MD_Metadata *m_editor = nullptr;
};

// Goes round twice, once for each kind of constraints: fill the controls, update, compare the
// record, disturb some controls, reload, compare the controls.
TEST_F(MetadataTabTest, EveryControlRoundTripsThroughTheRecord)
{
    const isoVariablesGlobals &g = globals();
    choose("combo_HierarchyLevel", g.scopeCode->getbyId(6));
    choose("cb_Role", g.rolecode->getbyId(3));
    at<dialogs::DateField>("dpick_Met_DateStamp")->setDate(QDate(2005, 3, 1));
    at<QLineEdit>("txt_Met_MetadataStandardName")->setText(QStringLiteral("ISO 19115"));
    at<QLineEdit>("txt_Met_MetadataStandardVersion")->setText(QStringLiteral("2003/Cor.1:2006"));
    choose("cb_Met_CharacterSet", g.characterSetCode->getbyId(4));
    choose("cb_MD_RM_MaintenanceAndUpdateFrequency", g.maintenanceFrequencyCode->getbyId(2));
    at<QPlainTextEdit>("txt_MD_MaintenanceNote")->setPlainText(QStringLiteral("Cada any"));
    at<dialogs::DateField>("dpick_Met_Maintenance_dateOfNextUpdate")->setDate(QDate(2030, 12, 31));
    at<QPlainTextEdit>("txt_MD_RC_Uselimitation")->setPlainText(QStringLiteral("Ús lliure"));
    // click() emits clicked() as a user's click does, which setChecked() would not, so handlers
    // tied to that signal run too.
    at<QRadioButton>("optButMDConstraintType(0)")->click();
    // Rows of the check list count from 0 and the items of the code list from 1, so row 2 here is
    // expected in the record as restrictionCode Item(3).
    at<fields::CheckList>("lst_MD_AccessConstraints")->setRowSelected(2, true);
    at<fields::CheckList>("lst_MD_UseConstraints")->setRowSelected(0, true);
    at<fields::CheckList>("lst_MD_UseConstraints")->setRowSelected(4, true);
    at<QPlainTextEdit>("txt_MD_RC_OtherConstraints")->setPlainText(QStringLiteral("Citeu la font"));
    update();

    md_metadata &r = record();
    EXPECT_EQ(r.hierarchyLevel, g.scopeCode->getbyId(6));
    EXPECT_EQ(r.contact->role, g.rolecode->getbyId(3));
    EXPECT_EQ(r.dateStamp, QDate(2005, 3, 1));
    EXPECT_EQ(r.metadataStandardName, QStringLiteral("ISO 19115"));
    EXPECT_EQ(r.metadataStandardVersion, QStringLiteral("2003/Cor.1:2006"));
    EXPECT_EQ(r.characterSet, g.characterSetCode->getbyId(4));
    EXPECT_EQ(r.metadataMaintenance->maintenanceAndUpdateFrequency, g.maintenanceFrequencyCode->getbyId(2));
    EXPECT_EQ(r.metadataMaintenance->maintenanceNote->getTXT(), QStringLiteral("Cada any"));
    EXPECT_EQ(r.metadataMaintenance->dateOfNextUpdate, QDate(2030, 12, 31));
    EXPECT_EQ(r.metadataConstraints->useLimitation->getTXT(), QStringLiteral("Ús lliure"));
    ASSERT_TRUE(legal());
    ASSERT_EQ(legal()->accessConstraints->Count(), 1);
    EXPECT_EQ(legal()->accessConstraints->Item(1), g.restrictionCode->Item(3));
    // Rows 0 and 4 are selected, so the second stored constraint is the one of row 4, which is
    // Item(5) of the code list.
    ASSERT_EQ(legal()->useConstraints->Count(), 2);
    EXPECT_EQ(legal()->useConstraints->Item(2), g.restrictionCode->Item(5));
    EXPECT_EQ(legal()->otherConstraints->getTXT(), QStringLiteral("Citeu la font"));

    // What the boxes showed comes back from the record alone.
    for (const char *box : {"txt_Met_MetadataStandardName", "txt_MD_Constraints(0)"})
        at<QLineEdit>(box)->clear();
    // Leaves only row 4 selected. No update follows, so the reload has to select row 0 again to
    // give {0, 4}.
    at<fields::CheckList>("lst_MD_UseConstraints")->setRowSelected(0, false);
    at<dialogs::DateField>("dpick_Met_Maintenance_dateOfNextUpdate")->setDate(std::nullopt);
    reload();
    EXPECT_EQ(at<QLineEdit>("txt_Met_fileIdentifier")->text(), QStringLiteral("100001"));
    EXPECT_EQ(at<QComboBox>("combo_HierarchyLevel")->currentText(), nameOf(g.scopeCode->getbyId(6)));
    EXPECT_EQ(at<QComboBox>("cb_Role")->currentText(), nameOf(g.rolecode->getbyId(3)));
    EXPECT_EQ(at<dialogs::DateField>("dpick_Met_DateStamp")->date(), QDate(2005, 3, 1));
    EXPECT_EQ(at<QLineEdit>("txt_Met_MetadataStandardName")->text(), QStringLiteral("ISO 19115"));
    EXPECT_EQ(at<QComboBox>("cb_Met_CharacterSet")->currentText(), nameOf(g.characterSetCode->getbyId(4)));
    EXPECT_EQ(at<QComboBox>("cb_MD_RM_MaintenanceAndUpdateFrequency")->currentText(),
        nameOf(g.maintenanceFrequencyCode->getbyId(2)));
    EXPECT_EQ(at<dialogs::DateField>("dpick_Met_Maintenance_dateOfNextUpdate")->date(), QDate(2030, 12, 31));
    EXPECT_EQ(at<fields::CheckList>("lst_MD_AccessConstraints")->selectedRows(), QList<int> {2});
    EXPECT_EQ(at<fields::CheckList>("lst_MD_UseConstraints")->selectedRows(), (QList<int> {0, 4}));
    EXPECT_EQ(at<QPlainTextEdit>("txt_MD_RC_OtherConstraints")->toPlainText(), QStringLiteral("Citeu la font"));
    EXPECT_TRUE(at<QRadioButton>("optButMDConstraintType(0)")->isChecked());
    // isVisibleTo asks whether the frame would show if the editor did, so the answer does not
    // depend on the editor being on screen.
    EXPECT_FALSE(at<QGroupBox>("frameMDSecurityConstraints")->isVisibleTo(m_editor));

    // The security kind, through the option that the user clicks.
    at<QRadioButton>("optButMDConstraintType(1)")->click();
    EXPECT_TRUE(at<QGroupBox>("frameMDSecurityConstraints")->isVisibleTo(m_editor));
    EXPECT_FALSE(at<QGroupBox>("frameMDLegalConstraints")->isVisibleTo(m_editor));
    choose("cb_MD_RC_Classification", g.classificationCode->getbyId(2));
    at<QPlainTextEdit>("txt_MD_RC_UserNote")->setPlainText(QStringLiteral("Només lectura"));
    at<QLineEdit>("txt_MD_Constraints(0)")->setText(QStringLiteral("Sistema A"));
    at<QLineEdit>("txt_MD_Constraints(1)")->setText(QStringLiteral("Custòdia"));
    update();
    ASSERT_TRUE(security());
    EXPECT_EQ(security()->classification, g.classificationCode->getbyId(2));
    EXPECT_EQ(security()->userNote->getTXT(), QStringLiteral("Només lectura"));
    EXPECT_EQ(security()->classificationSystem, QStringLiteral("Sistema A"));
    EXPECT_EQ(security()->handlingDescription, QStringLiteral("Custòdia"));
    // Cleared without an update: the text found after the reload can only have come from the
    // record.
    at<QLineEdit>("txt_MD_Constraints(1)")->clear();
    reload();
    EXPECT_TRUE(at<QRadioButton>("optButMDConstraintType(1)")->isChecked());
    EXPECT_EQ(at<QComboBox>("cb_MD_RC_Classification")->currentText(), nameOf(g.classificationCode->getbyId(2)));
    EXPECT_EQ(at<QLineEdit>("txt_MD_Constraints(1)")->text(), QStringLiteral("Custòdia"));
    // Row 2 was selected for the legal kind. The record now holds the security kind, so the reload
    // must also empty the lists of the kind it does not show.
    EXPECT_TRUE(at<fields::CheckList>("lst_MD_AccessConstraints")->selectedRows().isEmpty());
}

// Empties the record's codes, looks at what the tab shows for them, then updates without touching
// a control, so that what is stored is exactly what was shown.
TEST_F(MetadataTabTest, EmptyValuesShowTheirDefaultsWhichTheUpdateStores)
{
    const isoVariablesGlobals &g = globals();
    md_metadata &r = record();
    r.fileIdentifier = 0;
    // The codes are replaced by blank elements, not by null pointers, since the tab is to meet an
    // element without a value.
    r.hierarchyLevel = std::make_shared<isoCodeListElement>();
    r.contact->role = std::make_shared<isoCodeListElement>();
    r.characterSet = std::make_shared<isoCodeListElement>();
    r.metadataMaintenance->dateOfNextUpdate = QDate(2031, 1, 1); // shown only with a frequency or note
    // Drops the messages so far, so that the check after the reload concerns the reload alone.
    m_dialogs->clear();
    reload();
    EXPECT_TRUE(m_dialogs->messages().isEmpty());
    EXPECT_EQ(at<QLineEdit>("txt_Met_fileIdentifier")->text(), QStringLiteral("0"));
    EXPECT_EQ(at<QComboBox>("combo_HierarchyLevel")->currentIndex(), 0);
    EXPECT_EQ(at<QComboBox>("combo_HierarchyLevel")->currentText(), QString()) << "nothing chose a level";
    // The role is the one code of the three with a real default, element 6; the level and the
    // character set stay on the blank first entry.
    EXPECT_EQ(at<QComboBox>("cb_Role")->currentText(), nameOf(g.rolecode->getbyId(6)));
    EXPECT_EQ(at<QComboBox>("cb_Met_CharacterSet")->currentIndex(), 0);
    EXPECT_EQ(at<QComboBox>("cb_Met_CharacterSet")->currentText(), QString());
    EXPECT_FALSE(at<dialogs::DateField>("dpick_Met_Maintenance_dateOfNextUpdate")->date().has_value());
    EXPECT_TRUE(at<QRadioButton>("optButMDConstraintType(0)")->isChecked());
    EXPECT_TRUE(at<QGroupBox>("frameMDLegalConstraints")->isVisibleTo(m_editor));

    update();
    // The blank entry is stored as an element with id -1, not as a null pointer, so the id can be
    // read directly.
    EXPECT_EQ(r.hierarchyLevel->id, -1);
    EXPECT_EQ(r.contact->role, g.rolecode->getbyId(6));
    EXPECT_EQ(r.characterSet->id, -1);
    // The date box was empty although the record held 2031-01-01, so the update replaces that date
    // with an invalid one.
    EXPECT_FALSE(r.metadataMaintenance->dateOfNextUpdate.isValid());
    ASSERT_TRUE(legal());
    EXPECT_EQ(legal()->accessConstraints->Count(), 0);
}

TEST_F(MetadataTabTest, TheRecordLanguageChangesOnlyWithTheLanguageFlag)
{
    const CodeElementPtr before = record().language;
    QComboBox *languages = at<QComboBox>("cb_Met_Language");
    ASSERT_GT(languages->count(), 1);
    EXPECT_EQ(languages->currentText(), nameOf(before));
    // Takes row 1 if row 0 is current and row 0 otherwise, so the choice differs from the present
    // language in either case. The assertion above makes sure that row 1 exists.
    const int other = languages->currentIndex() == 0 ? 1 : 0;
    {
        const QSignalBlocker noSwitch(languages); // the combo's own handler switches the metaset language
        languages->setCurrentIndex(other);
    }
    update(false);
    EXPECT_EQ(record().language, before);
    update(true);
    // The combo's rows count from 0 and the list's items from 1: row 1 is Item(2).
    EXPECT_EQ(record().language, globals().languageCode->Item(other + 1));
}

TEST_F(MetadataTabTest, TextsInLanguagesNotShownSurviveUpdatesAndSwitchesOfKind)
{
    // Spanish versions of a legal and a security text, which the Catalan tab does not show.
    MD_Constraints &constraints = *record().metadataConstraints;
    // Makes the sub class legal in the record itself, so that legal() is not null in the next
    // lines.
    constraints.setsubClasseAsLegalConstraints();
    legal()->otherConstraints->setTXT(QStringLiteral("Otras"), QStringLiteral("es"));
    legal()->otherConstraints->setTXT(QStringLiteral("Altres"));
    // Puts "Altres" in the box. Without this the next update would work from the text the box had
    // before.
    reload();

    // Each switch is a click followed by an update, so the record takes part in each change of
    // kind.
    const auto switchTo = [&](int option) {
        at<QRadioButton>(option == 0 ? "optButMDConstraintType(0)" : "optButMDConstraintType(1)")->click();
        update();
    };
    switchTo(1);
    security()->userNote->setTXT(QStringLiteral("Nota"), QStringLiteral("es"));
    reload();
    at<QPlainTextEdit>("txt_MD_RC_UserNote")->setPlainText(QStringLiteral("Nota nova"));
    // "Nota nova" was typed but not yet stored when this click leaves the security kind. It must
    // still be there after the switch back, next to the Spanish note, which no control showed.
    switchTo(0);
    EXPECT_EQ(legal()->otherConstraints->getTXT(), QStringLiteral("Altres"));
    EXPECT_EQ(legal()->otherConstraints->campIdiomatic.Item(QStringLiteral("es"))->str, QStringLiteral("Otras"));
    switchTo(1);
    EXPECT_EQ(security()->userNote->getTXT(), QStringLiteral("Nota nova"));
    EXPECT_EQ(security()->userNote->campIdiomatic.Item(QStringLiteral("es"))->str, QStringLiteral("Nota"));
    switchTo(0);
    update();
    EXPECT_EQ(legal()->otherConstraints->campIdiomatic.Item(QStringLiteral("es"))->str, QStringLiteral("Otras"));
}

} // namespace
