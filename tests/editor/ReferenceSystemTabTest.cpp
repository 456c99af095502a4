#include "EditorFixture.h"
#include "core/MessageTexts.h"
#include "core/Readers.h"
#include "editor/binding/Funcions_ReferenceSystem.h"
#include "editor/binding/Loader.h"
#include "editor/fields/CheckList.h"
#include "model/quality/MD_ReferenceSystem.h"
#include "platform/RuntimeError.h"
#include "texts/Inicialitzadors.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace kelmo;
using namespace kelmo::test;
namespace RS = kelmo::Funcions_ReferenceSystem;
using Answer = platform::MessageAnswer;

namespace {

// A number as the detail shows it.
QString shown(double value)
{
    return readers::userText(std::optional<double>(value));
}

QString text(const char *key)
{
    return textosIdioma().Item(QString::fromLatin1(key));
}

// The editor on metaset 100001, over a catalogue whose seeded entries 10 and 11 are made editable
// (the others stay predefined), on the reference-system tab.
class ReferenceSystemTabTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        db().execute(QStringLiteral("UPDATE MD_REFERENCESYSTEM SET PREFIXAT = 0 WHERE ID IN (10, 11)"));
    }

    frm_MD_Metadata &open()
    {
        m_editor = show(100001);
        EXPECT_TRUE(m_editor);
        m_editor->control<QTabWidget>(QStringLiteral("tabMD"))->setCurrentIndex(4);
        m_dialogs->clear();
        return *m_editor;
    }

    fields::CheckList &list() const
    {
        return *m_editor->control<fields::CheckList>(QStringLiteral("lst_RS_ReferenceSystems"));
    }
    QLineEdit &box(const QString &name) const { return *m_editor->control<QLineEdit>(name); }
    QLineEdit &parameter(int i) const { return box(QStringLiteral("txt_RS_Proj(%1)").arg(i)); }
    QString caption(const char *name) const
    {
        QWidget *control = m_editor->control(QString::fromLatin1(name));
        if (auto *frame = qobject_cast<QGroupBox *>(control))
            return frame->title();
        return qobject_cast<QPushButton *>(control)->text();
    }
    bool enabled(const char *name) const { return m_editor->control(QString::fromLatin1(name))->isEnabled(); }

    QList<int> checkedRows() const { return list().selectedRows(); }
    QStringList rowTexts() const
    {
        QStringList texts;
        for (int row = 0; row < list().rowCount(); ++row)
            texts << list().rowText(row);
        return texts;
    }
    qint64 storedCount() const
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM MD_REFERENCESYSTEM")).toLongLong();
    }
    QVariant stored(qint64 id, const QString &column) const
    {
        return db().scalar(QStringLiteral("SELECT \"%1\" FROM MD_REFERENCESYSTEM WHERE ID = ?").arg(column), {id});
    }
    // The pop-ups and questions shown since the last look, cleared.
    QStringList told()
    {
        const QStringList texts = shownTexts();
        m_dialogs->clear();
        return texts;
    }
    QList<qint64> linkedIds() const
    {
        QList<qint64> ids;
        const MD_ReferenceSystemCollection &chosen = *m_editor->context().dataset->referenceSystemInfo;
        for (int i = 1; i <= chosen.Count(); ++i)
            ids << chosen.Item(i)->id;
        return ids;
    }

    frm_MD_Metadata *m_editor = nullptr;
};

TEST_F(ReferenceSystemTabTest, TheLoadChecksTheMetasetsEntriesByIdAndShowsTheFirstOfThem)
{
    // An entry of another program bearing the name of entry 3: only the linked one is checked.
    db().execute(QStringLiteral("INSERT INTO MD_REFERENCESYSTEM (ID, REFERENCESYSTEMIDENTIFIER, PREFIXAT) VALUES (12, "
                                "'ED50 / UTM zone 30N', 0)"));
    for (const int id : {9, 3})
        db().execute(QStringLiteral("INSERT INTO MD_METADATA_MD_REFERENCESYSTEM (METADATA_FILEIDENTIFIER, "
                                    "REFSYSTEM_ID) VALUES (100001, ?)"),
            {id});
    open();
    ASSERT_EQ(list().rowCount(), 12);
    EXPECT_EQ(list().rowText(2), QStringLiteral("ED50 / UTM zone 30N"));
    EXPECT_EQ(checkedRows(), QList<int>({2, 8}));
    // The first of the metaset's entries in its own order is the current row, shown in the detail.
    EXPECT_EQ(list().highlighted(), 8);
    EXPECT_EQ(box(QStringLiteral("txt_RS_ReferenceSystemIdentifier")).text(), QStringLiteral("WGS 84"));
    EXPECT_EQ(box(QStringLiteral("txt_RS_ReferenceSystemDesc")).text(), QStringLiteral("4326"));
    EXPECT_EQ(caption("Frame14"), text("Frame14_A") + QStringLiteral("WGS 84."));

    // A metaset without entries shows the first row, checked nowhere.
    m_editor->context().dataset->referenceSystemInfo->RemoveAll();
    Loader::LoadReferenceSystem(*m_editor);
    EXPECT_EQ(list().rowCount(), 12);
    EXPECT_TRUE(checkedRows().isEmpty());
    EXPECT_EQ(list().highlighted(), 0);
    EXPECT_EQ(box(QStringLiteral("txt_RS_ReferenceSystemIdentifier")).text(), QStringLiteral("ETRS89 / UTM zone 31N"));
}

TEST_F(ReferenceSystemTabTest, OnlyTheUsersTickMarksTheMetasetChanged)
{
    open();
    m_editor->context().metasetModificat = false;
    list().setRowSelected(4, true);
    Loader::LoadReferenceSystem(*m_editor);
    EXPECT_FALSE(m_editor->context().metasetModificat) << "the program's own marks";
    list().item(6)->setCheckState(Qt::Checked);
    EXPECT_TRUE(m_editor->isModified());
}

TEST_F(ReferenceSystemTabTest, TheUpdateLinksExactlyTheCheckedEntriesWhateverAnotherProgramChanged)
{
    open();
    // Rows 4 and 6 stand for entries 5 and 7; another program then deletes entry 5 and adds one.
    list().setRowSelected(4, true);
    list().setRowSelected(6, true);
    list().setRowSelected(9, true);
    db().execute(QStringLiteral("DELETE FROM MD_REFERENCESYSTEM WHERE ID = 5"));
    db().execute(QStringLiteral("INSERT INTO MD_REFERENCESYSTEM (ID, REFERENCESYSTEMIDENTIFIER) VALUES (12, 'Nou')"));
    RS::RSUpdate(*m_editor);
    EXPECT_EQ(linkedIds(), QList<qint64>({7, 10}));
}

// The metaset's entries go back in the order it holds them, the list's order aside; an entry the
// user ticks goes last, one unticked leaves the others in their places.
TEST_F(ReferenceSystemTabTest, TheUpdateKeepsTheMetasetsOrderAndPutsANewTickLast)
{
    for (const int id : {6, 1, 7})
        db().execute(QStringLiteral("INSERT INTO MD_METADATA_MD_REFERENCESYSTEM (METADATA_FILEIDENTIFIER, "
                                    "REFSYSTEM_ID) VALUES (100001, ?)"),
            {id});
    open();
    RS::RSUpdate(*m_editor);
    EXPECT_EQ(linkedIds(), QList<qint64>({6, 1, 7}));
    EXPECT_FALSE(m_editor->isModified());
    // Rows 0 and 2 stand for entries 1 and 3.
    list().item(0)->setCheckState(Qt::Unchecked);
    list().item(2)->setCheckState(Qt::Checked);
    RS::RSUpdate(*m_editor);
    EXPECT_EQ(linkedIds(), QList<qint64>({6, 7, 3}));
}

TEST_F(ReferenceSystemTabTest, NineteenParametersComeBackEachInItsOwnBoxInTheFormTheSettersStore)
{
    open();
    MD_ReferenceSystem entry;
    entry.Inicialitzar(m_editor->context().globals());
    // Typed with either decimal sign; each parameter a value of its own.
    QStringList typed;
    for (int i = 0; i < MD_ProjectionParameters::ParameterCount; ++i) {
        typed << (i == 0 ? QStringLiteral("31")
                : i == 7 ? QStringLiteral("metre")
                         : QStringLiteral("%1,25").arg(i * 10));
        parameter(i).setText(typed.last());
    }
    box(QStringLiteral("txt_RS_ReferenceSystemIdentifier")).setText(QStringLiteral("Prova"));
    box(QStringLiteral("txt_RS_Ellipsoid_SemiMajorAxis")).setText(QStringLiteral("6378137,5"));
    box(QStringLiteral("txt_RS_Ellipsoid_DenominatorOfFlatteningRatio")).setText(QStringLiteral("298.257"));
    EXPECT_EQ(RS::updateRS(entry, *m_editor), nullptr);
    EXPECT_EQ(entry.projectionParameters->zone, 31);
    EXPECT_EQ(entry.projectionParameters->falseEastingNorthingUnits, QStringLiteral("metre"));
    EXPECT_EQ(entry.projectionParameters->azimuthLineLongitude, 180.25);
    EXPECT_EQ(entry.semiMajorAxis, 6378137.5);

    RS::refrescaRSDetall(nullptr, *m_editor);
    for (int i = 0; i < MD_ProjectionParameters::ParameterCount; ++i)
        EXPECT_TRUE(parameter(i).text().isEmpty()) << i;
    RS::refrescaRSDetall(&entry, *m_editor);
    for (int i = 0; i < MD_ProjectionParameters::ParameterCount; ++i) {
        const QString expected = i == 0 || i == 7 ? typed[i] : readers::userText(std::optional<double>(i * 10 + 0.25));
        EXPECT_EQ(parameter(i).text(), expected) << i;
    }
    EXPECT_EQ(box(QStringLiteral("txt_RS_Ellipsoid_SemiMajorAxis")).text(), shown(6378137.5));
    EXPECT_EQ(box(QStringLiteral("txt_RS_Ellipsoid_DenominatorOfFlatteningRatio")).text(), shown(298.257));
    EXPECT_EQ(caption("Frame14"), text("Frame14_A") + QStringLiteral("Prova."));

    // A refused number keeps the entry's value and names its box; an empty zone is no zone.
    parameter(3).setText(QStringLiteral("12abc"));
    parameter(0).clear();
    EXPECT_EQ(RS::updateRS(entry, *m_editor), &parameter(3));
    EXPECT_EQ(entry.projectionParameters->longitudeOfCentralMeridian, 30.25);
    EXPECT_FALSE(entry.projectionParameters->zone);
}

TEST_F(ReferenceSystemTabTest, TheCatalogueEditorGoesThroughItsStatesAndWritesTheCatalogueAtOnce)
{
    open();
    const qint64 seeded = storedCount();
    QTabWidget &tabs = *m_editor->control<QTabWidget>(QStringLiteral("tabMD"));
    const auto viewing = [&](const char *step) {
        EXPECT_EQ(caption("b_RS_EditarRS"), text("frm_Manteniment_Thesaurus.cmd_Editar")) << step;
        EXPECT_EQ(caption("b_RS_GravarRS"), text("b_RS_GravarRS")) << step;
        for (const char *name : {"lst_RS_ReferenceSystems", "b_RS_NouRS", "b_RS_EliminarRS", "b_RS_EditarRS",
                 "cbGravar", "cbValidar", "bTancar"})
            EXPECT_TRUE(enabled(name)) << step << " " << name;
        for (const char *name : {"b_RS_GravarRS", "txt_RS_ReferenceSystemIdentifier", "txt_RS_Proj(18)", "Frame15"})
            EXPECT_FALSE(enabled(name)) << step << " " << name;
        EXPECT_TRUE(tabs.isTabEnabled(0)) << step;
    };
    const auto editing = [&](const char *step, bool creating) {
        EXPECT_EQ(caption("b_RS_EditarRS"), text("frm_ExportacioXML.bCancel")) << step;
        EXPECT_EQ(caption("b_RS_GravarRS"), text(creating ? "b_RS_GravarRS_Alta" : "b_RS_GravarRS")) << step;
        for (const char *name :
            {"b_RS_GravarRS", "b_RS_EditarRS", "txt_RS_ReferenceSystemIdentifier", "txt_RS_Proj(18)", "lbl_Proj(18)"})
            EXPECT_TRUE(enabled(name)) << step << " " << name;
        for (const char *name :
            {"lst_RS_ReferenceSystems", "b_RS_NouRS", "b_RS_EliminarRS", "cbGravar", "cbValidar", "bTancar"})
            EXPECT_FALSE(enabled(name)) << step << " " << name;
        for (const int tab : {0, 1, 2, 3, 5, 6})
            EXPECT_FALSE(tabs.isTabEnabled(tab)) << step << " " << tab;
        EXPECT_TRUE(tabs.isTabEnabled(4)) << step;
        EXPECT_EQ(list().highlighted() < 0, creating) << step;
    };
    viewing("opening");

    // A predefined entry cannot be edited.
    list().setHighlighted(1);
    m_editor->control<QPushButton>(QStringLiteral("b_RS_EditarRS"))->click();
    EXPECT_EQ(told(), QStringList({text("MB027")}));
    viewing("edit of a predefined entry");

    // New: no row current, the detail empty, the check marks kept.
    list().setRowSelected(0, true);
    RS::b_RS_NouRS_Click(*m_editor);
    editing("new", true);
    EXPECT_EQ(caption("Frame14"), text("Frame14_C"));
    EXPECT_TRUE(box(QStringLiteral("txt_RS_ReferenceSystemDesc")).text().isEmpty());
    EXPECT_EQ(checkedRows(), QList<int>({0}));

    // Cancel answered No keeps what was typed and the creating look.
    box(QStringLiteral("txt_RS_ReferenceSystemIdentifier")).setText(QStringLiteral("WGS 84"));
    box(QStringLiteral("txt_RS_Projection")).setText(QStringLiteral("Lambert"));
    m_dialogs->enqueue(Answer::No);
    RS::b_RS_EditarRS_Click(*m_editor);
    EXPECT_EQ(told(), QStringList({text("MB028")}));
    editing("cancel answered no", true);
    EXPECT_EQ(box(QStringLiteral("txt_RS_Projection")).text(), QStringLiteral("Lambert"));

    // Refusals write nothing and keep the look: a name taken, an unreadable number, no name. The
    // rule is told, and never becomes an error of the metaset.
    const struct {
        const char *name;
        QString identifier;
        QString semiMajorAxis;
        QString told;
    } kRefusals[] = {
        {"a name taken", QStringLiteral("WGS 84"), QString(),
            text("MB030") + QLatin1Char('\n') + text("REFERENCESYSTEM_2")},
        {"the same name in other letters", QStringLiteral("wgs 84"), QString(),
            text("MB030") + QLatin1Char('\n') + text("REFERENCESYSTEM_2")},
        {"no name", QString(), QString(), text("MB030") + QLatin1Char('\n') + text("REFERENCESYSTEM_1")},
        {"a number that is not one", QStringLiteral("Nou"), QStringLiteral("6378km"),
            text("MB030") + QLatin1Char('\n') + text("Label66") + QStringLiteral(": 6378km")},
    };
    for (const auto &refusal : kRefusals) {
        box(QStringLiteral("txt_RS_ReferenceSystemIdentifier")).setText(refusal.identifier);
        box(QStringLiteral("txt_RS_Ellipsoid_SemiMajorAxis")).setText(refusal.semiMajorAxis);
        RS::b_RS_GravarRS_Click(*m_editor);
        EXPECT_EQ(told(), QStringList({refusal.told})) << refusal.name;
        EXPECT_EQ(storedCount(), seeded) << refusal.name;
        editing(refusal.name, true);
    }
    EXPECT_EQ(m_editor->context().globals()->TreeNodes->Count(), 0);

    // A valid new entry is stored at once, appended, checked and current, shown as stored.
    box(QStringLiteral("txt_RS_ReferenceSystemIdentifier")).setText(QStringLiteral("Nou sistema"));
    box(QStringLiteral("txt_RS_Ellipsoid_SemiMajorAxis")).setText(QStringLiteral("6378137,0"));
    box(QStringLiteral("txt_RS_Datum")).setText(QStringLiteral("Datum propi"));
    parameter(5).setText(QStringLiteral("500000"));
    RS::b_RS_GravarRS_Click(*m_editor);
    EXPECT_TRUE(told().isEmpty());
    const qint64 added = seeded + 1;
    EXPECT_EQ(storedCount(), added);
    EXPECT_EQ(stored(added, QStringLiteral("REFERENCESYSTEMIDENTIFIER")), QStringLiteral("Nou sistema"));
    EXPECT_EQ(stored(added, QStringLiteral("SEMIMAJORAXIS")).toDouble(), 6378137.0);
    EXPECT_EQ(stored(added, QStringLiteral("PREFIXAT")).toInt(), 0);
    EXPECT_EQ(list().rowCount(), int(added));
    EXPECT_EQ(list().rowText(int(seeded)), QStringLiteral("Nou sistema"));
    EXPECT_EQ(checkedRows(), QList<int>({0, int(seeded)}));
    EXPECT_EQ(list().highlighted(), int(seeded));
    EXPECT_EQ(box(QStringLiteral("txt_RS_Ellipsoid_SemiMajorAxis")).text(), shown(6378137.0));
    EXPECT_EQ(caption("Frame14"), text("Frame14_A") + QStringLiteral("Nou sistema."));
    viewing("saved new entry");

    // Edit, then Cancel: the stored values come back.
    RS::b_RS_EditarRS_Click(*m_editor);
    editing("edit", false);
    box(QStringLiteral("txt_RS_Datum")).setText(QStringLiteral("Un altre"));
    RS::b_RS_EditarRS_Click(*m_editor);
    EXPECT_EQ(box(QStringLiteral("txt_RS_Datum")).text(), QStringLiteral("Datum propi"));
    viewing("cancel of an edit");

    // Edit and Save under a new name with an emptied field, the row unchecked before: the row is
    // renamed and checked, the emptied field cleared in the store, the detail shows what is stored.
    list().setRowSelected(int(seeded), false);
    RS::b_RS_EditarRS_Click(*m_editor);
    box(QStringLiteral("txt_RS_ReferenceSystemIdentifier")).setText(QStringLiteral("Sistema reanomenat"));
    box(QStringLiteral("txt_RS_Datum")).clear();
    parameter(5).setText(QStringLiteral("400000,5"));
    RS::b_RS_GravarRS_Click(*m_editor);
    EXPECT_TRUE(told().isEmpty());
    EXPECT_EQ(storedCount(), added);
    EXPECT_EQ(stored(added, QStringLiteral("REFERENCESYSTEMIDENTIFIER")), QStringLiteral("Sistema reanomenat"));
    EXPECT_TRUE(stored(added, QStringLiteral("DATUM")).isNull());
    EXPECT_EQ(stored(added, QStringLiteral("FALSEEASTING")).toDouble(), 400000.5);
    EXPECT_EQ(list().rowText(int(seeded)), QStringLiteral("Sistema reanomenat"));
    EXPECT_EQ(checkedRows(), QList<int>({0, int(seeded)}));
    EXPECT_EQ(parameter(5).text(), shown(400000.5));
    EXPECT_EQ(caption("Frame14"), text("Frame14_B") + QStringLiteral("Sistema reanomenat."));
    viewing("saved edit");

    // Saving an entry under its own unchanged name is valid.
    RS::b_RS_EditarRS_Click(*m_editor);
    RS::b_RS_GravarRS_Click(*m_editor);
    EXPECT_TRUE(told().isEmpty());
    viewing("saved under its own name");

    // New, then Cancel answered Yes: the first row is shown, the view look is back.
    RS::b_RS_NouRS_Click(*m_editor);
    m_dialogs->enqueue(Answer::Yes);
    RS::b_RS_EditarRS_Click(*m_editor);
    EXPECT_EQ(told(), QStringList({text("MB028")}));
    EXPECT_EQ(list().highlighted(), 0);
    EXPECT_EQ(box(QStringLiteral("txt_RS_ReferenceSystemIdentifier")).text(), list().rowText(0));
    viewing("creation cancelled");
    EXPECT_EQ(storedCount(), added);
}

// A language file may give Save one caption for both its uses: the editor's own mode, not the
// caption, tells a new entry from an edited one.
TEST_F(ReferenceSystemTabTest, OneCaptionForBothSavesStillAddsOnceAndRenamesInPlace)
{
    QFile english(QStringLiteral(KELMO_SOURCE_DIR "/resource/english.ini"));
    ASSERT_TRUE(english.open(QIODevice::ReadOnly));
    QByteArray texts = english.readAll();
    texts.replace("b_RS_GravarRS_Alta=&Add", "b_RS_GravarRS_Alta=&Save");
    QTemporaryDir folder;
    QFile slipped(folder.filePath(QStringLiteral("english.ini")));
    ASSERT_TRUE(slipped.open(QIODevice::WriteOnly));
    slipped.write(texts);
    slipped.close();
    RvCustomizer customizer;
    customizer.setPathFitxerIni(slipped.fileName());
    Inicialitzadors::LoadLang(&customizer);
    ASSERT_EQ(text("LANGID"), QStringLiteral("EN"));
    ASSERT_EQ(text("b_RS_GravarRS_Alta"), text("b_RS_GravarRS"));

    open();
    const qint64 seeded = storedCount();
    const int rows = list().rowCount();
    const auto press = [&](const char *name) { m_editor->control<QPushButton>(QString::fromLatin1(name))->click(); };
    QLineEdit &identifier = box(QStringLiteral("txt_RS_ReferenceSystemIdentifier"));

    press("b_RS_NouRS");
    identifier.setText(QStringLiteral("Nou sistema"));
    press("b_RS_GravarRS");
    EXPECT_TRUE(told().isEmpty());
    EXPECT_EQ(storedCount(), seeded + 1);
    ASSERT_EQ(list().rowCount(), rows + 1);
    EXPECT_EQ(list().highlighted(), rows);

    press("b_RS_EditarRS");
    identifier.setText(QStringLiteral("Sistema reanomenat"));
    press("b_RS_GravarRS");
    EXPECT_TRUE(told().isEmpty());
    EXPECT_EQ(storedCount(), seeded + 1) << "an edit adds no entry";
    EXPECT_EQ(list().rowCount(), rows + 1);
    EXPECT_EQ(list().rowText(rows), QStringLiteral("Sistema reanomenat"));
    EXPECT_EQ(stored(seeded + 1, QStringLiteral("REFERENCESYSTEMIDENTIFIER")), QStringLiteral("Sistema reanomenat"));
    EXPECT_EQ(caption("b_RS_EditarRS"), QStringLiteral("&Edit"));
}

TEST_F(ReferenceSystemTabTest, DeleteRefusesPredefinedAndUsedEntriesAndShowsTheEntryAboveTheRemovedOne)
{
    open();
    const qint64 seeded = storedCount();
    // The answer is for the question that a deletion asks; a refusal before it asks nothing.
    const auto remove = [&](int row, std::optional<Answer> answer) {
        list().setHighlighted(row);
        if (answer)
            m_dialogs->enqueue(*answer);
        RS::b_RS_EliminarRS_Click(*m_editor);
    };
    list().setRowSelected(0, true);
    list().setRowSelected(10, true);

    // Predefined: refused before any question.
    remove(2, std::nullopt);
    EXPECT_EQ(told(), QStringList({text("MB033")}));
    // Used by a stored metaset: refused before any question, naming it.
    db().execute(QStringLiteral(
        "INSERT INTO MD_METADATA_MD_REFERENCESYSTEM (METADATA_FILEIDENTIFIER, REFSYSTEM_ID) VALUES (100002, 10)"));
    remove(9, std::nullopt);
    EXPECT_EQ(told(), QStringList({messageText("llista.usatPerRegistres").arg(list().rowText(9))}));
    db().execute(QStringLiteral("DELETE FROM MD_METADATA_MD_REFERENCESYSTEM"));
    // Answered No: nothing.
    remove(9, Answer::No);
    EXPECT_EQ(told().size(), 1);
    EXPECT_EQ(storedCount(), seeded);
    EXPECT_EQ(list().rowCount(), int(seeded));

    // Deleted: the row goes, the entry above is highlighted and shown, the other marks stay.
    remove(9, Answer::Yes);
    EXPECT_TRUE(stored(10, QStringLiteral("ID")).isNull());
    EXPECT_EQ(storedCount(), seeded - 1);
    EXPECT_EQ(list().rowCount(), int(seeded) - 1);
    EXPECT_EQ(list().highlighted(), 8);
    EXPECT_EQ(checkedRows(), QList<int>({0, 9}));
    EXPECT_EQ(list().rowValue(9), 11u);
    EXPECT_EQ(box(QStringLiteral("txt_RS_ReferenceSystemIdentifier")).text(), list().rowText(8));

    // Row 0 deleted: the new first entry is shown; the only entry deleted: an empty detail.
    db().execute(QStringLiteral("DELETE FROM MD_REFERENCESYSTEM WHERE ID < 11"));
    db().execute(
        QStringLiteral("INSERT INTO MD_REFERENCESYSTEM (ID, REFERENCESYSTEMIDENTIFIER) VALUES (12, 'Darrer')"));
    Loader::LoadReferenceSystem(*m_editor);
    ASSERT_EQ(rowTexts(), QStringList({QStringLiteral("ETRS89 / LCC Europe"), QStringLiteral("Darrer")}));
    remove(0, Answer::Yes);
    EXPECT_EQ(rowTexts(), QStringList({QStringLiteral("Darrer")}));
    EXPECT_EQ(box(QStringLiteral("txt_RS_ReferenceSystemIdentifier")).text(), QStringLiteral("Darrer"));
    remove(0, Answer::Yes);
    EXPECT_EQ(list().rowCount(), 0);
    EXPECT_TRUE(box(QStringLiteral("txt_RS_ReferenceSystemIdentifier")).text().isEmpty());
    EXPECT_EQ(caption("Frame14"), text("Frame14"));
    EXPECT_EQ(storedCount(), 0);
}

TEST_F(ReferenceSystemTabTest, AnEntryDeletedMeanwhileIsNeitherOverwrittenNorTakenForAnother)
{
    open();
    list().setHighlighted(9);
    RS::b_RS_EditarRS_Click(*m_editor);
    box(QStringLiteral("txt_RS_Projection")).setText(QStringLiteral("Canviada"));
    // Another program deletes the entry being edited: the save fails, is logged, and the edit stays.
    db().execute(QStringLiteral("DELETE FROM MD_REFERENCESYSTEM WHERE ID = 10"));
    RS::b_RS_GravarRS_Click(*m_editor);
    EXPECT_TRUE(log().contains(QStringLiteral("frm_MD_Metadata.b_RS_GravarRS_Click()")));
    EXPECT_EQ(caption("b_RS_EditarRS"), text("frm_ExportacioXML.bCancel"));
    EXPECT_EQ(list().rowCount(), 11);
    EXPECT_TRUE(stored(10, QStringLiteral("ID")).isNull());
    EXPECT_EQ(stored(11, QStringLiteral("PROJECTION")).toString(), QStringLiteral("Lambert Conic Conformal (2SP)"));
}

TEST_F(ReferenceSystemTabTest, OnASecondaryConnectionNothingWritesTheCatalogueButTheChoiceReachesTheMetaset)
{
    objecteArrel().globals->connexioSecundaria = true;
    open();
    const qint64 seeded = storedCount();
    for (const char *name : {"b_RS_NouRS", "b_RS_EditarRS", "b_RS_GravarRS", "b_RS_EliminarRS", "cbGravar"})
        EXPECT_FALSE(enabled(name)) << name;
    EXPECT_TRUE(enabled("lst_RS_ReferenceSystems"));

    // Called anyway, the commands do nothing.
    list().setHighlighted(9);
    RS::b_RS_NouRS_Click(*m_editor);
    RS::b_RS_EditarRS_Click(*m_editor);
    box(QStringLiteral("txt_RS_ReferenceSystemIdentifier")).setText(QStringLiteral("Nou"));
    RS::b_RS_GravarRS_Click(*m_editor);
    m_dialogs->enqueue(Answer::Yes);
    RS::b_RS_EliminarRS_Click(*m_editor);
    EXPECT_EQ(storedCount(), seeded);
    EXPECT_EQ(stored(10, QStringLiteral("REFERENCESYSTEMIDENTIFIER")), QStringLiteral("ETRS89 / LAEA Europe"));
    EXPECT_EQ(list().rowCount(), int(seeded));
    // Leaving an edit look never gives the secondary connection its buttons back.
    RS::estatControlsFrameDetallRS(*m_editor, true);
    RS::estatControlsFrameDetallRS(*m_editor, false);
    for (const char *name : {"b_RS_NouRS", "b_RS_GravarRS", "b_RS_EliminarRS", "cbGravar"})
        EXPECT_FALSE(enabled(name)) << name;
    // The model refuses too.
    MD_ReferenceSystem entry;
    entry.Inicialitzar(m_editor->context().globals());
    entry.Load(10);
    EXPECT_THROW(entry.Gravar(), platform::RuntimeError);
    EXPECT_THROW(entry.Borrar(), platform::RuntimeError);

    list().setRowSelected(9, true);
    RS::RSUpdate(*m_editor);
    EXPECT_EQ(linkedIds(), QList<qint64>({10}));
}

} // namespace
