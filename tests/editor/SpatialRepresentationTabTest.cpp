/*
 * Drives the spatial representation tab in both directions, from record to controls and back, and
 * compares the two ends. A test usually puts one representation in the record with store(), shows
 * it with load(), works the controls and writes them back with update(). That order matters, since
 * load() fills the controls from the record and update() writes the record from the controls. The
 * screen is checked as one line of text from shown(), the record through entriesOf() or the stored
 * objects. Everything goes through the one editor that SetUp opens.
 */
#include "EditorFixture.h"
#include "core/LanguageTexts.h"
#include "editor/binding/EditorView.h"
#include "editor/binding/Loader.h"
#include "editor/binding/SpatialRepresentation.h"
#include "editor/fields/CheckList.h"
#include "model/quality/MD_SpatialRepresentationC.h"
#include "support/ModalAnswer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace kelmo;
using namespace kelmo::test;

namespace {

using Entries = QList<QPair<int, std::optional<qint64>>>; // type id, count

// A kind of representation the tab does not know.
class OtherKind : public SpatialRepresentationKind {
public:
    // Differs from GRID and VECTOR, the types the tab's own two kinds report.
    QString getType() const override { return QStringLiteral("TIN"); }
    void Inicialitzar(const GlobalsPtr &) override { }
    void Load(qint64) override { }
    qint64 Gravar() override { return 0; }
    void Borrar() override { }
    bool Validar() override { return true; }
    bool inUse() const override { return true; }
    void fillXMLElement(const platform::XmlElement &, const QString &) const override { }
};

class SpatialRepresentationTabTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        m_editor = show(100001);
        // A fatal failure in SetUp makes googletest skip the test body, so the tests use m_editor
        // without checking it again.
        ASSERT_TRUE(m_editor);
    }

    // The default QWidget is enough where only visibility is asked; a test names the class when it
    // needs the control's own methods.
    template<class W = QWidget> W &control(const QString &name) { return binding::need<W>(*m_editor, name); }
    fields::CheckList &types() { return control<fields::CheckList>(QStringLiteral("checkedList_SR_GeometricObjects")); }
    QLineEdit &countBox() { return control<QLineEdit>(QStringLiteral("txt_SpatialRepGeomObjCount")); }
    const GlobalsPtr &globals() { return m_editor->context().globals(); }

    MD_SpatialRepresentationC &representations() { return *m_editor->context().dataset->spatialRepresentationInfo; }
    // The model's collections count from 1, while the rows of the widgets count from 0: row 3 of
    // the type list is Item(4) of the code list.
    MD_SpatialRepresentation &first() { return *representations().Item(1); }

    void load() { Loader::LoadSpatialRepresentation(*m_editor); }
    void update() { Funcions_SpatialRepresentation::SRUpdate(*m_editor); }

    // A stored representation holding the kind.
    void store(const std::shared_ptr<SpatialRepresentationKind> &kind)
    {
        // Emptying first leaves exactly one representation, the one first() returns.
        representations().RemoveAll();
        auto representation = std::make_shared<MD_SpatialRepresentation>();
        representation->subClasse = kind;
        representations().Add(representation);
    }

    // The declared number of dimensions and the list of axis names are independent: grid(2, 1,
    // {1}) declares two dimensions but holds one axis.
    std::shared_ptr<MD_GridSpatialRepresentation> grid(int dimensions, int cellGeometry, const QList<int> &names)
    {
        auto grid = std::make_shared<MD_GridSpatialRepresentation>();
        grid->Inicialitzar(globals());
        grid->numberOfDimensions = qint16(dimensions);
        grid->cellGeometry = globals()->cellGeometryCode->getbyId(cellGeometry);
        grid->transformationParameterAvailability = 1;
        for (int name : names) {
            auto dimension = std::make_shared<MD_Dimension>();
            dimension->dimensionName = globals()->dimensionNameTypeCode->getbyId(name);
            grid->axisDimensionProperties->Add(dimension);
        }
        return grid;
    }

    // Types the list lacks get an element of their own with that id.
    std::shared_ptr<MD_VectorSpatialRepresentation> vector(int topologyLevel, const Entries &entries)
    {
        auto vector = std::make_shared<MD_VectorSpatialRepresentation>();
        vector->Inicialitzar(globals());
        vector->topologyLevel = globals()->topologyLevelCode->getbyId(topologyLevel);
        for (const auto &[type, count] : entries) {
            auto entry = std::make_shared<MD_GeometricObjects>();
            entry->geometricObjectType = globals()->geometricObjectTypeCode->getbyId(type);
            // Type 9 in the load test takes this path. Without the stand-alone element the type
            // would be null, and entriesOf() reads its id without checking.
            if (!entry->geometricObjectType) {
                entry->geometricObjectType = std::make_shared<isoCodeListElement>();
                entry->geometricObjectType->id = qint16(type);
            }
            // A missing count stays std::nullopt, which the comparisons tell apart from a count of
            // 0.
            entry->geometricObjectCount = count;
            vector->geometricObjects->Add(entry);
        }
        return vector;
    }

    // Keeps the stored order and repeated types, so a comparison also fails when entries are
    // reordered or merged.
    static Entries entriesOf(const MD_VectorSpatialRepresentation &vector)
    {
        Entries entries;
        for (const auto &entry : vector.geometricObjects->items())
            entries.append({entry->geometricObjectType->id, entry->geometricObjectCount});
        return entries;
    }

    // What the tab shows: the chosen side, and per side its values.
    QString shown()
    {
        // Joined with bars, a grid reads "grid|2|cell|axis|axis|1", the last part being the check
        // box. A vector representation reads "vector|level|1=7|4=0|at 0 []": the checked rows with
        // their numbers, then the highlighted row and the count box text. Empty texts keep their
        // place, as in "vector||at -1 []".
        QStringList parts;
        const bool gridShown = control<QRadioButton>(QStringLiteral("optBut_SR_SRType(0)")).isChecked();
        // isHidden() tells whether the frame itself was hidden, whereas isVisible() would also be
        // false when a parent is not showing. Exactly one of the two frames must be shown.
        EXPECT_EQ(!control(QStringLiteral("frame_SR_Grid")).isHidden(), gridShown);
        EXPECT_EQ(!control(QStringLiteral("frame_SR_Vector")).isHidden(), !gridShown);
        if (gridShown) {
            parts << QStringLiteral("grid") << control<QLineEdit>(QStringLiteral("txt_SR_NumberOfDimensions")).text()
                  << control<QComboBox>(QStringLiteral("combo_SR_CellGeometry")).currentText();
            auto &list = control<QListWidget>(QStringLiteral("lst_SR_DimensionProperties"));
            for (int row = 0; row < list.count(); ++row)
                parts << list.item(row)->text();
            parts << QString::number(
                control<QCheckBox>(QStringLiteral("check_SR_TransformationParameterAvailability")).isChecked());
        } else {
            parts << QStringLiteral("vector")
                  << control<QComboBox>(QStringLiteral("combo_SR_TopologyLevel")).currentText();
            // A row without a number reads as 0, so this text cannot tell a missing count from
            // zero; entriesOf() does that.
            for (int row : types().selectedRows())
                parts << QStringLiteral("%1=%2").arg(row).arg(types().rowValue(row));
            parts << QStringLiteral("at %1 [%2]").arg(types().highlighted()).arg(countBox().text());
        }
        return parts.join(QLatin1Char('|'));
    }

    frm_MD_Metadata *m_editor = nullptr;
};

TEST_F(SpatialRepresentationTabTest, LoadUpdateAndReloadKeepWhatIsStored)
{
    // The expected texts are taken from the code lists, so the cases do not depend on fixed
    // wording.
    const QString point = globals()->cellGeometryCode->getbyId(1)->name_ca;
    const QString row = globals()->dimensionNameTypeCode->getbyId(1)->name_ca;
    const QString column = globals()->dimensionNameTypeCode->getbyId(2)->name_ca;
    const QString topology = globals()->topologyLevelCode->getbyId(2)->name_ca;
    const struct {
        const char *name;
        std::function<void()> arrange;
        QString shows;
        QString kind; // what the update stores
        Entries entries; // of a vector representation
        // Left empty when both loads show the same. Only the first case sets it: nothing is
        // highlighted while the record is empty (-1), but row 0 is once the update has stored a
        // vector representation.
        QString reloaded = {}; // when it shows otherwise once written back
    } kCases[] = {
        {"no representation: one is made, shown as a vector representation without types",
            [&] { representations().RemoveAll(); }, QStringLiteral("vector||at -1 []"), QStringLiteral("VECTOR"), {},
            QStringLiteral("vector||at 0 []")},
        {"a grid with two dimensions",
            [&] {
                store(grid(2, 1, {1, 2}));
            },
            QStringLiteral("grid|2|%1|%2|%3|1").arg(point, row, column), QStringLiteral("GRID"), {}},
        {"a grid without dimensions shows an empty number box", [&] { store(grid(0, 1, {})); },
            QStringLiteral("grid||%1|1").arg(point), QStringLiteral("GRID"), {}},
        {"a vector representation: rows of positions 2 and 5 checked, row 0 highlighted",
            [&] {
                store(vector(2, {{2, 7}, {5, 0}}));
            },
            QStringLiteral("vector|%1|1=7|4=0|at 0 []").arg(topology), QStringLiteral("VECTOR"), {{2, 7}, {5, 0}}},
        {"counts beyond 16 bits, a type the list lacks and a type listed twice are kept in the order held",
            [&] {
                // Type 9 has no row, so it is missing from the text yet must survive the update.
                // Type 3 shows its first count, 40000, which is above the signed 16-bit limit of
                // 32767, and its second entry with 5 is kept too. Type 1 has no count and shows as
                // 0=0.
                store(vector(2, {{9, 4}, {3, 40000}, {3, 5}, {1, std::nullopt}}));
            },
            QStringLiteral("vector|%1|0=0|2=40000|at 0 []").arg(topology), QStringLiteral("VECTOR"),
            {{9, 4}, {3, 40000}, {3, 5}, {1, std::nullopt}}},
    };
    for (const auto &c : kCases) {
        // Each case replaces what the record held, so nothing carries over from the case before.
        c.arrange();
        load();
        EXPECT_EQ(shown(), c.shows) << c.name;
        update();
        // These two checks stop the test, because the lines after them read through the first
        // representation and its kind.
        ASSERT_EQ(representations().Count(), 1) << c.name;
        ASSERT_TRUE(first().subClasse) << c.name;
        EXPECT_EQ(first().subClasse->getType(), c.kind) << c.name;
        // The cast gives null for a grid, so entries are compared only for vector representations.
        if (auto v = std::dynamic_pointer_cast<MD_VectorSpatialRepresentation>(first().subClasse)) {
            EXPECT_EQ(entriesOf(*v), c.entries) << c.name;
        }
        load();
        EXPECT_EQ(shown(), c.reloaded.isEmpty() ? c.shows : c.reloaded) << c.name << " (reloaded)";
        // The second update writes back what the reload put on screen; the entries must not drift
        // over repeated rounds.
        update();
        if (auto v = std::dynamic_pointer_cast<MD_VectorSpatialRepresentation>(first().subClasse)) {
            EXPECT_EQ(entriesOf(*v), c.entries) << c.name << " (written back twice)";
        }
    }
}

TEST_F(SpatialRepresentationTabTest, AGridIsWrittenBackFromItsBoxes)
{
    store(grid(2, 1, {1}));
    load();
    control<QLineEdit>(QStringLiteral("txt_SR_NumberOfDimensions")).setText(QStringLiteral("3"));
    control<QComboBox>(QStringLiteral("combo_SR_CellGeometry")).setCurrentIndex(0);
    control<QCheckBox>(QStringLiteral("check_SR_TransformationParameterAvailability")).setChecked(false);
    update();
    const auto stored = std::dynamic_pointer_cast<MD_GridSpatialRepresentation>(first().subClasse);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->numberOfDimensions, 3);
    // Choosing the empty row stores an element with id -1, not a null pointer, so the id can be
    // read directly.
    EXPECT_EQ(stored->cellGeometry->id, -1); // the empty row
    EXPECT_EQ(stored->transformationParameterAvailability, 0);
    EXPECT_TRUE(m_editor->typedRefusals.isEmpty());

    // A text that is no number keeps the stored number and is reported.
    control<QLineEdit>(QStringLiteral("txt_SR_NumberOfDimensions")).setText(QStringLiteral("3x"));
    update();
    // This is the 3 from the update before, not the 2 the grid was stored with. Reading only the
    // leading digit of "3x" would also give 3, so the refusal checked next is what shows that the
    // text was not accepted.
    EXPECT_EQ(stored->numberOfDimensions, 3);
    // Refusals are looked up by the control's name and carry the id of the field concerned.
    EXPECT_EQ(m_editor->typedRefusals.refusals().value(QStringLiteral("txt_SR_NumberOfDimensions")).fieldId,
        globals()->CC->CT_SPATIAL_REPRESENTATION_GRID_NUMBER_OF_DIMENSIONS);
}

TEST_F(SpatialRepresentationTabTest, OnlyTheChosenSideIsWritten)
{
    store(grid(2, 1, {1, 2}));
    load();
    // click() sends the button's signals as a user's press would, which switches the frames.
    control<QRadioButton>(QStringLiteral("optBut_SR_SRType(1)")).click();
    EXPECT_FALSE(control(QStringLiteral("frame_SR_Vector")).isHidden());
    types().setRowSelected(3, true);
    update();
    auto vectorKept = std::dynamic_pointer_cast<MD_VectorSpatialRepresentation>(first().subClasse);
    ASSERT_TRUE(vectorKept);
    // Row 3 is type id 4, and it was checked without a number being typed, so its count is missing
    // and not 0.
    EXPECT_EQ(entriesOf(*vectorKept), Entries({{4, std::nullopt}}));
    // The grid stays on screen, untouched, and is kept again when chosen again.
    control<QRadioButton>(QStringLiteral("optBut_SR_SRType(0)")).click();
    EXPECT_EQ(control<QListWidget>(QStringLiteral("lst_SR_DimensionProperties")).count(), 2);
    update();
    auto gridKept = std::dynamic_pointer_cast<MD_GridSpatialRepresentation>(first().subClasse);
    ASSERT_TRUE(gridKept);
    // Both axes come back although the update in between stored a vector representation in the
    // grid's place.
    EXPECT_EQ(gridKept->axisDimensionProperties->Count(), 2);
}

TEST_F(SpatialRepresentationTabTest, TheCountBoxKeepsTheHighlightedTypesNumber)
{
    // Type ids 2 and 4 land in rows 1 and 3, the rows highlighted below.
    store(vector(1, {{2, 7}, {4, 3}}));
    load();
    const QString label = textosIdioma().Item(QStringLiteral("Label_GeometricObjCount"));
    types().setHighlighted(3);
    EXPECT_EQ(countBox().text(), QStringLiteral("3"));
    // The label names the highlighted type after the fixed text, so it has to follow each move of
    // the highlight.
    EXPECT_EQ(control<QLabel>(QStringLiteral("lbl_SpatialRep(2)")).text(),
        QStringLiteral("%1 (%2)").arg(label, types().rowText(3)));
    EXPECT_EQ(control<QPlainTextEdit>(QStringLiteral("txtMicroHelp")).toPlainText(),
        globals()->geometricObjectTypeCode->Item(4)->getDefinition(*globals()->idiomaDelMetaset));

    // The typed 12 belongs to row 3 and must outlast the move to row 1, whose own number is 7, and
    // the move back.
    countBox().setText(QStringLiteral("12"));
    types().setHighlighted(1);
    EXPECT_EQ(countBox().text(), QStringLiteral("7"));
    types().setHighlighted(3);
    EXPECT_EQ(countBox().text(), QStringLiteral("12"));

    // An emptied box gives no number; a refused text keeps the number and is reported.
    types().setHighlighted(1);
    countBox().setText(QString());
    types().setHighlighted(3);
    // Eleven digits exceed what 32 bits can hold. The number is refused, and row 3 keeps the 12
    // typed earlier.
    countBox().setText(QStringLiteral("99999999999"));
    update();
    auto stored = std::dynamic_pointer_cast<MD_VectorSpatialRepresentation>(first().subClasse);
    // Type 2 lost its 7 with the emptied box, while type 4 has 12, neither its first 3 nor the
    // refused number.
    EXPECT_EQ(entriesOf(*stored), Entries({{2, std::nullopt}, {4, 12}}));
    EXPECT_EQ(m_editor->typedRefusals.refusals().value(QStringLiteral("txt_SpatialRepGeomObjCount")).text,
        QStringLiteral("99999999999"));
    // An accepted number clears the earlier refusal at the next update.
    countBox().setText(QStringLiteral("13"));
    update();
    EXPECT_TRUE(m_editor->typedRefusals.isEmpty());

    // Unchecking drops the entry but keeps the number in the row; checking again brings it back.
    types().setRowSelected(3, false);
    update();
    // Read through the pointer fetched before, so this also expects the update to change the
    // stored vector representation in place and not to replace it.
    EXPECT_EQ(entriesOf(*stored), Entries({{2, std::nullopt}}));
    types().setRowSelected(3, true);
    update();
    EXPECT_EQ(entriesOf(*stored), Entries({{2, std::nullopt}, {4, 13}}));
}

TEST_F(SpatialRepresentationTabTest, ACountTypedWithNoTypeHighlightedChangesNothing)
{
    store(grid(1, 1, {}));
    load();
    // With a grid loaded no type is highlighted, which is the precondition of this test.
    ASSERT_EQ(types().highlighted(), -1);
    countBox().setText(QStringLiteral("5"));
    for (int row = 0; row < types().rowCount(); ++row)
        EXPECT_EQ(types().rowValue(row), 0u) << row;
    control<QRadioButton>(QStringLiteral("optBut_SR_SRType(1)")).click();
    types().setRowSelected(0, true);
    update();
    auto stored = std::dynamic_pointer_cast<MD_VectorSpatialRepresentation>(first().subClasse);
    ASSERT_TRUE(stored);
    // The 5 typed earlier must not slip into the row checked afterwards, so type 1 has no count.
    EXPECT_EQ(entriesOf(*stored), Entries({{1, std::nullopt}}));
}

TEST_F(SpatialRepresentationTabTest, DroppingADimensionAsksFirst)
{
    store(grid(2, 1, {1, 2}));
    load();
    auto &list = control<QListWidget>(QStringLiteral("lst_SR_DimensionProperties"));
    auto &drop = control<QPushButton>(QStringLiteral("b_SR_DropDimensionProperty"));
    // Counts anew at each call, in the tab's working grid, where a drop takes effect without an
    // update.
    const auto dimensions = [&] { return first().gridSpatialRep_temp->axisDimensionProperties->Count(); };

    // Forgets earlier messages, so that the list compared below holds only this test's questions.
    m_dialogs->clear();
    list.setCurrentRow(-1);
    drop.click();
    EXPECT_TRUE(m_dialogs->shown().isEmpty()); // nothing highlighted: no question
    list.setCurrentRow(0);
    // The answer is queued before the click because the question is asked while the click is still
    // being handled.
    m_dialogs->enqueue(platform::MessageAnswer::No);
    drop.click();
    EXPECT_EQ(dimensions(), 2);
    m_dialogs->enqueue(platform::MessageAnswer::Yes);
    // Read before the click, since a confirmed drop removes the row.
    const QString firstName = list.item(0)->text();
    drop.click();
    // The same question twice: once answered No and once Yes, both for row 0.
    EXPECT_EQ(
        shownTexts(), QStringList(2, textosIdioma().Item(QStringLiteral("MB026")) + QLatin1Char('\n') + firstName));
    ASSERT_EQ(dimensions(), 1);
    // The remaining axis is the former second one, so the highlighted row was dropped and not the
    // last.
    EXPECT_EQ(first().gridSpatialRep_temp->axisDimensionProperties->Item(1)->dimensionName->id, 2);
    ASSERT_EQ(list.count(), 1);
    list.setCurrentRow(0);
    m_dialogs->enqueue(platform::MessageAnswer::Yes);
    drop.click();
    EXPECT_EQ(dimensions(), 0);
    EXPECT_EQ(list.count(), 0);
    // The number box is a value of its own and stays at 2 even when no axis is left.
    EXPECT_EQ(control<QLineEdit>(QStringLiteral("txt_SR_NumberOfDimensions")).text(), QStringLiteral("2"));
}

TEST_F(SpatialRepresentationTabTest, AKindTheTabCannotShowIsLeftAsStored)
{
    auto other = std::make_shared<OtherKind>();
    store(other);
    m_dialogs->clear();
    load();
    update();
    EXPECT_TRUE(m_dialogs->shown().isEmpty());
    // Compares pointers: the very same object must remain, not an equal copy.
    EXPECT_EQ(first().subClasse, other);
}

TEST_F(SpatialRepresentationTabTest, TheDimensionDialogAddsAndChangesTheGridsDimensions)
{
    store(grid(2, 1, {1, 2}));
    load();
    auto &list = control<QListWidget>(QStringLiteral("lst_SR_DimensionProperties"));
    // The reference is kept across all the dialogs below, so they must change this collection and
    // not put a new one in its place.
    MD_DimensionCollection &dimensions = *first().gridSpatialRep_temp->axisDimensionProperties;
    const isoCodeList &names = *globals()->dimensionNameTypeCode;
    const auto nameOf = [&](int id) { return names.getbyId(id)->getName(*globals()->idiomaDelMetaset); };
    // Chooses the name of that identifier and a size, then saves; without a name it leaves.
    const auto answerWith = [&](int nameId, const char *size) {
        // The id and size are copied because they are parameters of answerWith and are gone when
        // the dialog opens. The names it looks up belong to the test body and outlive it.
        return [&, nameId, size](QWidget *dialog) {
            if (nameId == 0) {
                dialog->findChild<QPushButton *>(QStringLiteral("bSortir"))->click();
                return;
            }
            auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("combo_DimensionName"));
            // The combo is searched by text, so the name must be in the metaset's language, as
            // nameOf gives it.
            combo->setCurrentIndex(combo->findText(nameOf(nameId)));
            dialog->findChild<QLineEdit *>(QStringLiteral("txtDimensionSize"))->setText(QString::fromLatin1(size));
            dialog->findChild<QPushButton *>(QStringLiteral("bGravar"))->click();
        };
    };
    // Id 0 leaves the dialog without saving and id 3 saves, so the two axes become three and not
    // four.
    for (int nameId : {0, 3}) {
        // Must exist before the click, which does not return until the modal dialog has closed.
        ModalAnswer answer(answerWith(nameId, "12"));
        control<QPushButton>(QStringLiteral("b_SR_bAddDimensionProperty")).click();
        EXPECT_TRUE(answer.answered());
    }
    ASSERT_EQ(dimensions.Count(), 3);
    EXPECT_EQ(dimensions.Item(3)->dimensionName->id, 3);
    EXPECT_EQ(dimensions.Item(3)->dimensionSize, 12);
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.item(2)->text(), nameOf(3));

    list.setCurrentRow(0);
    {
        ModalAnswer answer(answerWith(8, "40"));
        // Sends the list's signal directly in place of a mouse double-click. It opens the dialog
        // for row 0, the "row" axis with id 1.
        Q_EMIT list.itemDoubleClicked(list.item(0));
        EXPECT_TRUE(answer.answered());
    }
    // Editing replaces values within the first axis: the count stays 3, and its neighbour keeps
    // its name.
    ASSERT_EQ(dimensions.Count(), 3);
    EXPECT_EQ(dimensions.Item(1)->dimensionName->id, 8);
    EXPECT_EQ(dimensions.Item(1)->dimensionSize, 40);
    EXPECT_EQ(list.item(0)->text(), nameOf(8));
    EXPECT_EQ(list.item(1)->text(), nameOf(2));
}

} // namespace
