#include "platform/widgets/ChosenRow.h"

#include "EditorFixture.h"
#include "LockWaitWatch.h"
#include "ProgramBoxes.h"
#include "app/AppDialogs.h"
#include "app/frmWait.h"
#include "app/frm_Msgbox.h"
#include "core/LanguageTexts.h"
#include "platform/DatabaseFile.h"
#include "editor/binding/EditorView.h"
#include "editor/binding/Loader.h"
#include "editor/fields/CheckList.h"
#include "model/content/MD_ContentInformationC.h"
#include "model/content/MD_FeatureCatalogueDescription.h"
#include "model/identification/MD_DataIdentification.h"
#include "model/identification/MD_Distribution.h"
#include "model/quality/MD_GridSpatialRepresentation.h"
#include "model/quality/MD_ReferenceSystem.h"
#include "model/quality/MD_SpatialRepresentationC.h"
#include "model/quality/MD_VectorSpatialRepresentation.h"
#include "model/quality/dq_dataquality.h"
#include "model/record/EditContext.h"
#include "model/record/FullRecordFixture.h"
#include "model/record/MD_IdentificationCollection.h"
#include "support/LockHolder.h"
#include "support/UserInput.h"
#include "support/WindowSystemEvents.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QInputDevice>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QTreeView>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <tuple>

using namespace kelmo;
using namespace kelmo::test;
using platform::MessageAnswer;

namespace {

// The values of the row of that name in the record, in the order of the panel's boxes; nothing when
// the record holds no such row.
using StoredValues = std::function<std::optional<QStringList>(md_metadata &record, const QString &row)>;

// One list or tree of the editor with an edit area or commands on the row chosen in it. A command
// the panel lacks is empty: its row covers what the panel has.
struct Panel {
    const char *name;
    int tab;
    const char *option; // the option button that shows the panel, if any
    const char *view;
    QString rowA; // pressed with the mouse
    QString rowB; // reached from A with the Down key
    QStringList boxes; // the edit area, the box naming the row first when nameFirst
    bool nameFirst;
    const char *edit; // its Edit button
    std::function<void(frm_MD_Metadata &)> cancel;
    const char *save;
    std::function<void(frm_MD_Metadata &)> remove; // answers Yes to its question
    bool rowStays; // a delete that unmarks the row rather than removing it
    StoredValues stored;
    std::function<void(frm_MD_Metadata &)> prepare = nullptr; // before the tab is shown
    bool emptiable = false; // every row can be deleted
    const char *deleteButton = nullptr; // the button that deletes the chosen row, if any
};

QWidget &control(frm_MD_Metadata &editor, const QString &name)
{
    QWidget *found = editor.control(name);
    if (!found)
        throw std::runtime_error("no control " + name.toStdString());
    return *found;
}

void click(frm_MD_Metadata &editor, const char *button)
{
    qobject_cast<QPushButton *>(&control(editor, QString::fromLatin1(button)))->click();
}

QString boxText(QWidget &box)
{
    if (auto *line = qobject_cast<QLineEdit *>(&box))
        return line->text();
    return qobject_cast<QPlainTextEdit *>(&box)->toPlainText();
}

void setBoxText(QWidget &box, const QString &text)
{
    if (auto *line = qobject_cast<QLineEdit *>(&box))
        line->setText(text);
    else
        qobject_cast<QPlainTextEdit *>(&box)->setPlainText(text);
}

QModelIndex indexOf(QAbstractItemView &view, const QString &text)
{
    const QModelIndexList found = view.model()->match(
        view.model()->index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchExactly | Qt::MatchRecursive);
    return found.value(0);
}

// The texts of every row of a list or tree, the rows of a tree's branches after their parent.
QStringList rowTexts(const QAbstractItemModel &model, const QModelIndex &parent = {})
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        texts << index.data().toString() << rowTexts(model, index);
    }
    return texts;
}

QString highlightedText(QAbstractItemView &view)
{
    return view.currentIndex().isValid() ? view.currentIndex().data().toString() : QString();
}

FeatureTypePtr featureType(md_metadata &record, const QString &name)
{
    if (record.contentInfo->Count() == 0)
        return nullptr;
    const ContentInformationPtr first = record.contentInfo->Item(1);
    auto catalogue = std::dynamic_pointer_cast<MD_FeatureCatalogueDescription>(first->subClasse);
    if (!catalogue)
        catalogue = first->featureCatalogueDesc_temp;
    for (int position = 1; position <= catalogue->featureTypes->Count(); ++position) {
        if (catalogue->featureTypes->Item(position)->getTypeName() == name)
            return catalogue->featureTypes->Item(position);
    }
    return nullptr;
}

FullPtr sheet(md_metadata &record, const QString &title)
{
    if (!record.FULLS->FullsCarregats)
        record.FULLS->Load(record.fileIdentifier, 0, nullptr);
    for (const FullPtr &s : record.FULLS->items()) {
        if (!s->isDeleted && s->titol == title)
            return s;
    }
    return nullptr;
}

ElementPtr report(md_metadata &record, const QString &typeName)
{
    const dq_dataquality &section = *record.dataQualityInfo->Item(1);
    for (const ElementPtr &element : section.Report->items()) {
        if (element->tipusReport->getName(*record.globals->idiomaDelMetaset) == typeName)
            return element;
    }
    return nullptr;
}

// The stored values of every row, by its text.
QMap<QString, std::optional<QStringList>> everyRow(const Panel &panel, md_metadata &record, const QStringList &rows)
{
    QMap<QString, std::optional<QStringList>> values;
    for (const QString &row : rows)
        values.insert(row, panel.stored(record, row));
    return values;
}

// The captions of the labels and frames shown on the page of the tab, where a detail names its row.
QStringList captions(QWidget &page)
{
    QStringList texts;
    for (const QLabel *label : page.findChildren<QLabel *>()) {
        if (label->isVisible())
            texts << label->text();
    }
    for (const QGroupBox *frame : page.findChildren<QGroupBox *>()) {
        if (frame->isVisible())
            texts << frame->title();
    }
    return texts;
}

// The editor on a stored metaset that sets every field, widened so that every list has at least
// the rows a test needs: three online resources, the feature catalogue as the first content, a
// report of the second type, and an entry of the reference-system catalogue no metaset uses.
class ChosenRowTest : public FullRecordStoredTest {
protected:
    void SetUp() override
    {
        FullRecordStoredTest::SetUp();
        EditContext context(objecteArrel().globals);
        md_metadata &record = context.Load(m_stored);
        const GlobalsPtr &globals = record.globals;
        const OnlineResourceCollectionPtr online
            = record.distributionInfo->distributor->Item(1)->distributorTransferOptions->Item(1)->onLine;
        for (const char *address : {"https://example.org/b", "https://example.org/c"}) {
            const OnlineResourcePtr resource = online->Item(1)->Clone();
            resource->LINKAGE = QString::fromLatin1(address);
            online->Add(resource);
        }
        record.contentInfo->Remove(1);
        const dq_dataquality &quality = *record.dataQualityInfo->Item(1);
        const ElementPtr second = quality.Report->Item(1)->Clone();
        second->tipusReport = globals->tipusReportCode->Item(2);
        second->setnameOfMeasure(QStringLiteral("Segona mesura"));
        quality.Report->Add(second);
        objecteArrel().dataset = context.dataset;
        ASSERT_TRUE(objecteArrel().GravarMetaset(m_stored));
        objecteArrel().dataset.reset();

        MD_ReferenceSystem unused;
        unused.Inicialitzar(globals);
        unused.referenceSystemIdentifier = QStringLiteral("Sistema C");
        unused.projection = QStringLiteral("LCC");
        unused.datum = QStringLiteral("ETRS89");
        unused.Gravar();
        // Two entries of the user's own, each with a code and a projection of its own.
        const struct {
            const char *name, *code, *projection, *datum;
        } kLocalGrids[]
            = {{"Local grid B", "99902", "Projection B", "Datum X"}, {"Local grid A", "99901", "Projection A", ""}};
        for (const auto &grid : kLocalGrids) {
            MD_ReferenceSystem entry;
            entry.Inicialitzar(globals);
            entry.referenceSystemIdentifier = QString::fromLatin1(grid.name);
            entry.epsgCode = QString::fromLatin1(grid.code);
            entry.projection = QString::fromLatin1(grid.projection);
            entry.datum = QString::fromLatin1(grid.datum);
            entry.Gravar();
        }
    }

    QString reportTypeName(int position) const
    {
        const GlobalsPtr &globals = objecteArrel().globals;
        return globals->tipusReportCode->Item(position)->getName(*globals->idiomaDelMetaset);
    }

    QList<Panel> panels()
    {
        platform::ScriptedDialogs *dialogs = m_dialogs;
        const auto askedCancel = [dialogs](const char *button) {
            return [dialogs, button](frm_MD_Metadata &editor) {
                dialogs->enqueue(MessageAnswer::Yes);
                click(editor, button);
            };
        };
        const auto plainCancel
            = [](const char *button) { return [button](frm_MD_Metadata &editor) { click(editor, button); }; };
        const auto askedDelete = askedCancel;
        const auto steps = [](md_metadata &record, const QString &row) -> std::optional<QStringList> {
            for (const ProcessStepPtr &step : record.dataQualityInfo->Item(1)->lineage->processStep->items()) {
                if (step->description->getTXT() == row)
                    return QStringList();
            }
            return std::nullopt;
        };
        const auto online = [](md_metadata &record, const QString &row) -> std::optional<QStringList> {
            for (const OnlineResourcePtr &resource :
                record.distributionInfo->distributor->Item(1)->distributorTransferOptions->Item(1)->onLine->items()) {
                if (resource->LINKAGE == row)
                    return QStringList();
            }
            return std::nullopt;
        };
        const auto dimensions = [](md_metadata &record, const QString &row) -> std::optional<QStringList> {
            if (record.spatialRepresentationInfo->Count() == 0)
                return std::nullopt;
            const auto grid = std::dynamic_pointer_cast<MD_GridSpatialRepresentation>(
                record.spatialRepresentationInfo->Item(1)->subClasse);
            for (const auto &dimension : grid->axisDimensionProperties->items()) {
                if (dimension->dimensionName->getName(*record.globals->idiomaDelMetaset) == row)
                    return QStringList();
            }
            return std::nullopt;
        };
        const GlobalsPtr &globals = objecteArrel().globals;
        const auto dimensionName = [&globals](int id) {
            return globals->dimensionNameTypeCode->getbyId(id)->getName(*globals->idiomaDelMetaset);
        };
        const auto geometricType = [&globals](int id) {
            return globals->geometricObjectTypeCode->getbyId(id)->getName(*globals->idiomaDelMetaset);
        };
        return {
            {"feature tree", 5, "optBut_Dist_ContentType(1)", "treeFeatures", QStringLiteral("carrils"),
                QStringLiteral("Riu"), {QStringLiteral("txt_content_feas(0)"), QStringLiteral("txt_content_feas(1)")},
                true, "b_features(2)", plainCancel("b_features(1)"), "b_features(0)", askedDelete("b_features(5)"),
                false,
                [](md_metadata &record, const QString &row) -> std::optional<QStringList> {
                    const FeatureTypePtr type = featureType(record, row);
                    if (!type)
                        return std::nullopt;
                    return QStringList {type->getTypeName(), type->getDefinition()};
                },
                nullptr, true, "b_features(5)"},
            {"series sheets", 7, nullptr, "lstview_Fulls", QStringLiteral("Full 1 'de prova'"),
                QStringLiteral("Full 2 'de prova'"),
                {QStringLiteral("txt_Full_Title"), QStringLiteral("txt_Full_Identificador"),
                    QStringLiteral("txt_Full_DescripcioFont"), QStringLiteral("txt_Full_EscalaDeVol"),
                    QStringLiteral("txt_Full_Edicio")},
                true, "b_Fulls(2)", askedCancel("b_Fulls(2)"), "b_Fulls(3)", askedDelete("b_Fulls(1)"), false,
                [](md_metadata &record, const QString &row) -> std::optional<QStringList> {
                    const FullPtr s = sheet(record, row);
                    if (!s)
                        return std::nullopt;
                    return QStringList {
                        s->titol, s->identificadorFull, s->descripcio->getTXT(), s->escalaDeVol, s->edicio};
                },
                nullptr, true, "b_Fulls(1)"},
            {"reference systems", 4, nullptr, "lst_RS_ReferenceSystems", QStringLiteral("Local grid B"),
                QStringLiteral("Local grid A"),
                {QStringLiteral("txt_RS_ReferenceSystemIdentifier"), QStringLiteral("txt_RS_ReferenceSystemDesc"),
                    QStringLiteral("txt_RS_Projection"), QStringLiteral("txt_RS_Datum"),
                    QStringLiteral("txt_RS_Ellipsoid")},
                true, "b_RS_EditarRS", plainCancel("b_RS_EditarRS"), "b_RS_GravarRS",
                [askedDelete](frm_MD_Metadata &editor) {
                    // A saved entry is ticked for the metaset, and one the metaset is given is not
                    // deleted: its mark goes first.
                    auto &systems = *editor.control<fields::CheckList>(QStringLiteral("lst_RS_ReferenceSystems"));
                    systems.setRowSelected(systems.highlighted(), false);
                    askedDelete("b_RS_EliminarRS")(editor);
                },
                false,
                [](md_metadata &record, const QString &row) -> std::optional<QStringList> {
                    const QVariant id = record.globals->conn->scalar(
                        QStringLiteral("SELECT ID FROM MD_REFERENCESYSTEM WHERE REFERENCESYSTEMIDENTIFIER = ?"), {row});
                    if (id.isNull())
                        return std::nullopt;
                    MD_ReferenceSystem entry;
                    entry.Inicialitzar(record.globals);
                    entry.Load(id.toLongLong());
                    return QStringList {entry.referenceSystemIdentifier, entry.epsgCode, entry.projection, entry.datum,
                        entry.ellipsoid};
                },
                nullptr, false, "b_RS_EliminarRS"},
            {"quality reports", 2, nullptr, "checkedList_DQ_ReportTypes", reportTypeName(1), reportTypeName(2),
                {QStringLiteral("txt_DQ_NameOfMeasure"), QStringLiteral("txt_DQ_MeasureDescription"),
                    QStringLiteral("txt_DQ_EvaluationMethodDescription"), QStringLiteral("txt_DQ_Explanation")},
                false, "b_DQ_EditReport", plainCancel("b_DQ_EditReport"), "b_DQ_GravarReport",
                [dialogs](frm_MD_Metadata &editor) {
                    // A report goes with its type's check mark.
                    auto &types = *editor.control<fields::CheckList>(QStringLiteral("checkedList_DQ_ReportTypes"));
                    dialogs->enqueue(MessageAnswer::Yes);
                    types.setRowSelected(types.highlighted(), false);
                },
                true,
                [](md_metadata &record, const QString &row) -> std::optional<QStringList> {
                    const ElementPtr element = report(record, row);
                    if (!element)
                        return std::nullopt;
                    const QString explanation = element->result->Count() > 0
                        ? element->result->Item(1)->confResult->explanation->getTXT()
                        : QString();
                    return QStringList {element->nameOfMeasure->getTXT(), element->measureDescription->getTXT(),
                        element->evaluationMethodDescription->getTXT(), explanation};
                }},
            {"process steps", 2, nullptr, "lst_DQ_ProcessSteps", QStringLiteral("Pas 1"), QStringLiteral("Pas 2"), {},
                false, nullptr, nullptr, nullptr, askedDelete("b_DQ_DropProcessStep"), false, steps, nullptr, true,
                "b_DQ_DropProcessStep"},
            {"online resources", 6, nullptr, "lst_D_OnLine", QStringLiteral("https://example.org/b"),
                QStringLiteral("https://example.org/c"), {}, false, nullptr, nullptr, nullptr,
                askedDelete("b_D_DropOnline"), false, online, nullptr, true, "b_D_DropOnline"},
            {"grid dimensions", 3, "optBut_SR_SRType(0)", "lst_SR_DimensionProperties", dimensionName(1),
                dimensionName(2), {}, false, nullptr, nullptr, nullptr, askedDelete("b_SR_DropDimensionProperty"),
                false, dimensions, nullptr, true, "b_SR_DropDimensionProperty"},
            {"geometric objects", 3, "optBut_SR_SRType(1)", "checkedList_SR_GeometricObjects", geometricType(2),
                geometricType(3), {QStringLiteral("txt_SpatialRepGeomObjCount")}, false, nullptr, nullptr, nullptr,
                nullptr, false,
                [](md_metadata &record, const QString &row) -> std::optional<QStringList> {
                    const auto vector = std::dynamic_pointer_cast<MD_VectorSpatialRepresentation>(
                        record.spatialRepresentationInfo->Item(1)->subClasse);
                    if (!vector)
                        return std::nullopt;
                    for (const auto &objects : vector->geometricObjects->items()) {
                        if (objects->geometricObjectType->getName(*record.globals->idiomaDelMetaset) == row)
                            return QStringList {QString::number(objects->geometricObjectCount.value_or(0))};
                    }
                    return std::nullopt;
                },
                // The tab shows the first representation: here the vector one, first once a test
                // saved the record.
                [](frm_MD_Metadata &editor) {
                    MD_SpatialRepresentationC &representations = *editor.context().dataset->spatialRepresentationInfo;
                    if (!std::dynamic_pointer_cast<MD_VectorSpatialRepresentation>(representations.Item(1)->subClasse))
                        representations.Remove(1);
                    Loader::LoadSpatialRepresentation(editor);
                }},
        };
    }

    // Shows the tab as the user does; the sheets are read first, as their button does.
    static void showPanel(frm_MD_Metadata &editor, const Panel &panel)
    {
        if (panel.prepare)
            panel.prepare(editor);
        auto &tabs = *editor.control<QTabWidget>(QStringLiteral("tabMD"));
        tabs.setCurrentIndex(panel.tab);
        if (panel.tab == 7)
            click(editor, "bt_CarregarFulls");
        if (panel.option)
            editor.control<QRadioButton>(QString::fromLatin1(panel.option))->click();
        QCoreApplication::processEvents();
    }

    static void press(QAbstractItemView &view, const QModelIndex &index) { clickRow(view, index); }

    static void key(QAbstractItemView &view, Qt::Key which) { pressKey(view, which); }

    static QStringList shown(frm_MD_Metadata &editor, const Panel &panel)
    {
        QStringList texts;
        for (const QString &box : panel.boxes)
            texts << boxText(control(editor, box));
        return texts;
    }

    // The edit area shows the stored values of the highlighted row, or nothing when none is.
    static void showsHighlighted(frm_MD_Metadata &editor, const Panel &panel, QAbstractItemView &view)
    {
        const QString now = highlightedText(view);
        if (now.isEmpty()) {
            EXPECT_EQ(shown(editor, panel), QStringList(panel.boxes.size(), QString())) << "nothing highlighted";
            return;
        }
        const std::optional<QStringList> stored = panel.stored(*editor.context().dataset, now);
        ASSERT_TRUE(stored) << now.toStdString();
        EXPECT_EQ(shown(editor, panel), *stored) << now.toStdString();
    }
};

// The panels are found by walking the editor: every list and tree of its tabs that the tab's
// commands read the highlighted row of. The walk below keeps the table whole: a list or tree the
// editor gains is either a panel of the table or one of those named here, which only show checks
// of a code list or take the user to a field.
TEST_F(ChosenRowTest, EveryListOrTreeWithRowCommandsIsInTheTable)
{
    frm_MD_Metadata *editor = open();
    ASSERT_TRUE(editor);
    QSet<QString> covered;
    for (const Panel &panel : panels())
        covered << QString::fromLatin1(panel.view);
    const QSet<QString> withoutRowCommands = {QStringLiteral("treeValidacio"), QStringLiteral("ListView_Errors"),
        QStringLiteral("lst_MD_AccessConstraints"), QStringLiteral("lst_MD_UseConstraints"),
        QStringLiteral("lst_Id_Language"), QStringLiteral("checkList_Id_SpatialRepresentation"),
        QStringLiteral("checkedlist_Id_TopicCategoryCode"), QStringLiteral("lst_ID_AccessConstraints"),
        QStringLiteral("lst_ID_UseConstraints")};
    QSet<QString> found;
    for (QAbstractItemView *view : editor->findChildren<QAbstractItemView *>()) {
        // The pop-up lists of combo boxes have no name of the editor's.
        if (!view->objectName().isEmpty() && !view->objectName().startsWith(QLatin1String("qt_")))
            found << view->objectName();
    }
    EXPECT_EQ(found, covered + withoutRowCommands);
}

// Row A pressed, row B reached by keys; Edit, every box typed into, Cancel; Edit, one change, Save;
// Delete; then the metaset's Save and what the database holds.
TEST_F(ChosenRowTest, TheHighlightedRowIsShownEditedAndDeletedAndACancelLeavesNothing)
{
    for (const Panel &panel : panels()) {
        SCOPED_TRACE(panel.name);
        frm_MD_Metadata *editor = open();
        ASSERT_TRUE(editor);
        showPanel(*editor, panel);
        auto &view = *qobject_cast<QAbstractItemView *>(&control(*editor, QString::fromLatin1(panel.view)));
        md_metadata &record = *editor->context().dataset;
        const QModelIndex a = indexOf(view, panel.rowA);
        ASSERT_TRUE(a.isValid()) << panel.rowA.toStdString();
        press(view, a);
        ASSERT_EQ(highlightedText(view), panel.rowA);
        key(view, Qt::Key_Down);
        ASSERT_EQ(highlightedText(view), panel.rowB);
        const std::optional<QStringList> storedB = panel.stored(record, panel.rowB);
        ASSERT_TRUE(storedB);
        EXPECT_EQ(shown(*editor, panel), *storedB);

        QString rowB = panel.rowB;
        if (panel.edit) {
            click(*editor, panel.edit);
            for (const QString &box : panel.boxes)
                setBoxText(control(*editor, box), QStringLiteral("typed in ") + box);
            m_dialogs->clear();
            panel.cancel(*editor);
            for (const auto &question : m_dialogs->shown())
                EXPECT_TRUE(question.text.contains(rowB)) << question.text.toStdString();
            EXPECT_EQ(highlightedText(view), rowB) << "after Cancel";
            EXPECT_EQ(shown(*editor, panel), *storedB) << "after Cancel";
            EXPECT_EQ(panel.stored(record, rowB), storedB) << "after Cancel";

            click(*editor, panel.edit);
            EXPECT_EQ(shown(*editor, panel), *storedB) << "a new Edit after Cancel";
            QStringList expected = *storedB;
            expected[0] += QStringLiteral(" bis");
            setBoxText(control(*editor, panel.boxes[0]), expected[0]);
            click(*editor, panel.save);
            if (panel.nameFirst)
                rowB = expected[0];
            EXPECT_EQ(panel.stored(record, rowB), expected) << "after Save";
            EXPECT_EQ(highlightedText(view), rowB) << "after Save";
            EXPECT_EQ(shown(*editor, panel), expected) << "after Save";
        }

        if (!panel.remove) {
            delete editor;
            continue;
        }
        m_dialogs->clear();
        panel.remove(*editor);
        ASSERT_FALSE(m_dialogs->shown().isEmpty());
        EXPECT_TRUE(m_dialogs->shown().first().text.contains(rowB)) << m_dialogs->shown().first().text.toStdString();
        if (!panel.rowStays) {
            EXPECT_FALSE(panel.stored(record, rowB)) << "after Delete";
            EXPECT_FALSE(indexOf(view, rowB).isValid()) << "after Delete";
            const QString now = highlightedText(view);
            EXPECT_NE(now, rowB);
            showsHighlighted(*editor, panel, view);
        }
        // Deleting every row leaves nothing highlighted and nothing shown.
        for (int left = view.model()->rowCount(); panel.emptiable && left > 0; --left) {
            press(view, view.model()->index(0, 0));
            panel.remove(*editor);
            showsHighlighted(*editor, panel, view);
        }

        m_dialogs->clear();
        click(*editor, "cbGravar");
        EXPECT_FALSE(editor->context().metasetModificat) << m_dialogs->shown().size();
        EditContext reread(objecteArrel().globals);
        EXPECT_FALSE(panel.stored(reread.Load(m_stored), rowB)) << "after the metaset's Save";
        delete editor;
    }
}

// With no row highlighted, by a click under the rows, a Ctrl+click on the row pressed or by code,
// the edit area shows no row and takes nothing: it is empty, no caption names the row, Edit is off,
// and keys typed into every box, Save and Delete change no row, in the record or after the
// metaset's Save. No question names the row.
TEST_F(ChosenRowTest, WithNoRowHighlightedTheEditAreaShowsAndTakesNothingAndNoCommandActs)
{
    const struct {
        const char *how;
        std::function<void(QAbstractItemView &, const QModelIndex &)> clear;
    } clearings[] = {
        {"click under the rows",
            [](QAbstractItemView &view, const QModelIndex &) { ASSERT_TRUE(clickUnderRows(view)); }},
        {"Ctrl+click",
            [](QAbstractItemView &view, const QModelIndex &index) { clickRow(view, index, Qt::ControlModifier); }},
        {"selection cleared by code",
            [](QAbstractItemView &view, const QModelIndex &) {
                view.selectionModel()->clearSelection();
                view.setCurrentIndex(QModelIndex());
            }},
    };
    for (const Panel &panel : panels()) {
        for (const auto &clearing : clearings) {
            SCOPED_TRACE(std::string(panel.name) + ", " + clearing.how);
            frm_MD_Metadata *editor = open();
            ASSERT_TRUE(editor);
            const auto inDatabase = [&](const QStringList &rows) {
                EditContext reread(objecteArrel().globals);
                return everyRow(panel, reread.Load(m_stored), rows);
            };
            // A window made taller, as a user does, shows room under the rows of every list.
            editor->resize(editor->width(), editor->height() * 2);
            showPanel(*editor, panel);
            auto &view = *qobject_cast<QAbstractItemView *>(&control(*editor, QString::fromLatin1(panel.view)));
            md_metadata &record = *editor->context().dataset;
            const QStringList rows = rowTexts(*view.model());
            const auto before = everyRow(panel, record, rows);
            const QModelIndex b = indexOf(view, panel.rowB);
            ASSERT_TRUE(b.isValid()) << panel.rowB.toStdString();
            press(view, b);
            ASSERT_EQ(highlightedText(view), panel.rowB);
            clearing.clear(view, indexOf(view, panel.rowB));
            // A tree that keeps its row highlighted through a Ctrl+click has it still chosen.
            if (view.selectionModel()->hasSelection()) {
                EXPECT_EQ(highlightedText(view), panel.rowB);
                delete editor;
                continue;
            }
            QWidget &page = *editor->control<QTabWidget>(QStringLiteral("tabMD"))->currentWidget();
            const auto showsNoRow = [&](const char *when) {
                EXPECT_EQ(shown(*editor, panel), QStringList(panel.boxes.size(), QString())) << when;
                for (const QString &caption : captions(page))
                    EXPECT_FALSE(caption.contains(panel.rowB)) << when << ": " << caption.toStdString();
            };
            showsNoRow("with no row");

            m_dialogs->clear();
            if (panel.deleteButton) {
                EXPECT_FALSE(control(*editor, QString::fromLatin1(panel.deleteButton)).isEnabled()) << "Delete";
            }
            if (panel.edit) {
                EXPECT_FALSE(control(*editor, QString::fromLatin1(panel.edit)).isEnabled()) << "Edit";
                click(*editor, panel.edit);
            }
            for (const QString &box : panel.boxes)
                QTest::keyClicks(&control(*editor, box), QStringLiteral("7"));
            showsNoRow("after keys typed");
            if (panel.save)
                click(*editor, panel.save);
            if (panel.remove && !panel.rowStays)
                panel.remove(*editor);
            EXPECT_EQ(everyRow(panel, record, rows), before) << "in the record";
            EXPECT_TRUE(indexOf(view, panel.rowB).isValid());
            for (const auto &asked : m_dialogs->messages())
                EXPECT_FALSE(asked.text.contains(panel.rowB)) << asked.text.toStdString();

            // The metaset's Save writes the tab back into the record first.
            m_dialogs->clear();
            click(*editor, "cbGravar");
            EXPECT_EQ(everyRow(panel, record, rows), before) << "written back";
            EXPECT_EQ(inDatabase(rows), before) << "in the database";
            delete editor;
        }
    }
}

} // namespace

namespace {

// One panel of the table, by its place, and the route that chooses its row.
class ChosenRowRouteTest : public ChosenRowTest, public ::testing::WithParamInterface<std::tuple<int, bool>> { };

// With A highlighted, B is chosen by a click of the mouse or by the Down key: the edit area shows
// B's own values, and Edit, one change, Save store the change on B and leave every other row as it
// was, in the record and, after the metaset's Save, in the database. No error box comes up.
TEST_P(ChosenRowRouteTest, TheRowChosenIsShownAndTheSaveChangesItAlone)
{
    const auto [at, byMouse] = GetParam();
    const QList<Panel> all = panels();
    ASSERT_EQ(all.size(), 8) << "the instantiation below covers every panel";
    const Panel &panel = all[at];
    SCOPED_TRACE(std::string(panel.name) + (byMouse ? ", mouse" : ", Down key"));
    frm_MD_Metadata *editor = open();
    ASSERT_TRUE(editor);
    showPanel(*editor, panel);
    auto &view = *qobject_cast<QAbstractItemView *>(&control(*editor, QString::fromLatin1(panel.view)));
    md_metadata &record = *editor->context().dataset;
    QMap<QString, std::optional<QStringList>> expected = everyRow(panel, record, rowTexts(*view.model()));
    ASSERT_TRUE(expected.value(panel.rowB)) << panel.rowB.toStdString();
    view.setCurrentIndex(indexOf(view, panel.rowA));
    ASSERT_EQ(highlightedText(view), panel.rowA);
    m_dialogs->clear();

    if (byMouse) {
        clickRow(view, indexOf(view, panel.rowB));
    } else {
        view.setFocus();
        pressKey(view, Qt::Key_Down);
    }
    ASSERT_EQ(highlightedText(view), panel.rowB);
    if (!panel.boxes.isEmpty()) {
        EXPECT_EQ(shown(*editor, panel), *expected.value(panel.rowB));
    }
    if (panel.edit) {
        click(*editor, panel.edit);
        EXPECT_EQ(shown(*editor, panel), *expected.value(panel.rowB)) << "in Edit";
        QStringList changed = *expected.value(panel.rowB);
        changed[0] += QStringLiteral(" bis");
        setBoxText(control(*editor, panel.boxes[0]), changed[0]);
        click(*editor, panel.save);
        if (panel.nameFirst) {
            expected.remove(panel.rowB);
            expected.insert(changed[0], changed);
        } else {
            expected[panel.rowB] = changed;
        }
    }
    EXPECT_EQ(everyRow(panel, record, expected.keys()), expected) << "in the record";
    for (const auto &asked : m_dialogs->messages()) {
        EXPECT_NE(asked.icon, platform::MessageIcon::Warning) << asked.text.toStdString();
        EXPECT_NE(asked.icon, platform::MessageIcon::Critical) << asked.text.toStdString();
    }

    m_dialogs->clear();
    click(*editor, "cbGravar");
    EditContext reread(objecteArrel().globals);
    EXPECT_EQ(everyRow(panel, reread.Load(m_stored), expected.keys()), expected) << "in the database";
    delete editor;
}

INSTANTIATE_TEST_SUITE_P(
    EveryPanelByMouseAndByKeys, ChosenRowRouteTest, ::testing::Combine(::testing::Range(0, 8), ::testing::Bool()));

} // namespace

namespace {

QString chosenText(const QAbstractItemView &view)
{
    return platform::chosenIndex(view).data().toString();
}

void pressSave(frm_MD_Metadata &editor)
{
    QTest::mouseClick(editor.control<QPushButton>(QStringLiteral("cbGravar")), Qt::LeftButton);
}

// Presses the Save's shortcut in the field that has the focus, which keeps it, and waits for the save
// to end; false when it did not. The shortcut is the active window's.
bool saveByShortcut(frm_MD_Metadata &editor, const platform::ScriptedDialogs &dialogs)
{
    QWidget *focused = editor.focusWidget();
    const QKeyCombination shortcut
        = QKeySequence::mnemonic(editor.control<QPushButton>(QStringLiteral("cbGravar"))->text())[0];
    if (!focused || shortcut.key() == Qt::Key_unknown)
        return false;
    QTest::keyClick(focused, shortcut.key(), shortcut.keyboardModifiers());
    const QString saved = textosIdioma().Item(QStringLiteral("MB060"));
    return QTest::qWaitFor([&] {
        const auto shown = dialogs.shown();
        return !shown.isEmpty() && shown.last().text == saved;
    });
}

void activate(frm_MD_Metadata &editor)
{
    editor.window()->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(editor.window()));
}

// Presses the Save's shortcut in the field that has the focus, which keeps it.
void pressSaveShortcut(frm_MD_Metadata &editor)
{
    const QKeyCombination shortcut
        = QKeySequence::mnemonic(editor.control<QPushButton>(QStringLiteral("cbGravar"))->text())[0];
    ASSERT_NE(shortcut.key(), Qt::Key_unknown);
    QWidget *focused = editor.focusWidget();
    QTest::keyClick(focused ? focused : static_cast<QWidget *>(&editor), shortcut.key(), shortcut.keyboardModifiers());
}

// Clicks a window of the main window's area at a point of it, through the window system, as the
// user's mouse does.
void clickThroughWindow(QWidget &widget, const QPoint &at)
{
    QWidget &window = *widget.window();
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, widget.mapTo(&window, at));
}

// Activates another window of the main window's area by a click on its box, then the editor again by
// a click on its title bar, through the window system. Gives how many times the editor was activated
// meanwhile.
int activateAwayAndBack(frm_MD_Metadata &editor)
{
    QSignalSpy activated(&editor, &QMdiSubWindow::aboutToActivate);
    QMdiArea &area = *editor.mdiArea();
    auto *other = new QMdiSubWindow;
    auto *box = new QLineEdit;
    other->setWidget(box);
    area.addSubWindow(other);
    other->show();
    clickThroughWindow(*box, box->rect().center());
    EXPECT_EQ(area.activeSubWindow(), other);
    clickThroughWindow(editor, QPoint(editor.width() / 2, editor.style()->pixelMetric(QStyle::PM_TitleBarHeight) / 2));
    EXPECT_EQ(area.activeSubWindow(), &editor);
    delete other;
    return int(activated.count());
}

// A save changes on screen only what it stored differently. In every list and tree of the table the
// row chosen with the mouse, which the tab's fill would not choose, stays chosen through a Save
// pressed with the mouse, where the list was scrolled to, the focus stays on the Save pressed and
// nothing counts as changed; the commands on a row then act on that row, in the record and, after
// the next save, in the database.
TEST_F(ChosenRowTest, ASaveKeepsTheChosenRowAndItsCommandsThenActOnIt)
{
    for (const Panel &panel : panels()) {
        SCOPED_TRACE(panel.name);
        frm_MD_Metadata *editor = open();
        ASSERT_TRUE(editor);
        showPanel(*editor, panel);
        auto &view = *qobject_cast<QAbstractItemView *>(&control(*editor, QString::fromLatin1(panel.view)));
        md_metadata &record = *editor->context().dataset;
        const QModelIndex b = indexOf(view, panel.rowB);
        ASSERT_TRUE(b.isValid()) << panel.rowB.toStdString();
        clickRow(view, b);
        ASSERT_EQ(chosenText(view), panel.rowB);
        // A branch the user closed stays closed.
        auto *tree = qobject_cast<QTreeView *>(&view);
        const bool closed = tree && view.model()->rowCount(b) > 0;
        if (closed) {
            pressKey(view, Qt::Key_Left);
            ASSERT_FALSE(tree->isExpanded(b));
        }
        const int scrolled = view.verticalScrollBar()->value();

        m_dialogs->clear();
        pressSave(*editor);
        ASSERT_EQ(shownTexts(), QStringList {textosIdioma().Item(QStringLiteral("MB060"))});
        EXPECT_EQ(chosenText(view), panel.rowB) << "after the save";
        EXPECT_EQ(view.verticalScrollBar()->value(), scrolled) << "after the save";
        if (closed) {
            EXPECT_FALSE(tree->isExpanded(indexOf(view, panel.rowB))) << "after the save";
        }
        EXPECT_EQ(editor->focusWidget(), &control(*editor, QStringLiteral("cbGravar"))) << "after the save";
        EXPECT_FALSE(editor->isModified()) << "after the save";

        QMap<QString, std::optional<QStringList>> expected = everyRow(panel, record, rowTexts(*view.model()));
        ASSERT_TRUE(expected.value(panel.rowB)) << panel.rowB.toStdString();
        if (panel.edit) {
            click(*editor, panel.edit);
            QStringList changed = *expected.value(panel.rowB);
            changed[0] += QStringLiteral(" bis");
            setBoxText(control(*editor, panel.boxes[0]), changed[0]);
            click(*editor, panel.save);
            if (panel.nameFirst) {
                expected.remove(panel.rowB);
                expected.insert(changed[0], changed);
            } else {
                expected[panel.rowB] = changed;
            }
        } else if (panel.remove) {
            panel.remove(*editor);
            expected[panel.rowB] = std::nullopt;
        } else {
            // The count box belongs to the type chosen; the record takes it when the tab is written back.
            auto &count = *qobject_cast<QLineEdit *>(&control(*editor, panel.boxes[0]));
            QTest::mouseClick(&count, Qt::LeftButton);
            count.selectAll();
            QTest::keyClicks(&count, QStringLiteral("77"));
            expected[panel.rowB] = QStringList {QStringLiteral("77")};
        }
        if (panel.edit || panel.remove) {
            EXPECT_EQ(everyRow(panel, record, expected.keys()), expected) << "in the record";
        }
        m_dialogs->clear();
        pressSave(*editor);
        EditContext reread(objecteArrel().globals);
        EXPECT_EQ(everyRow(panel, reread.Load(m_stored), expected.keys()), expected) << "in the database";
        delete editor;
    }
}

// A list with no row chosen (the chosen row Ctrl+clicked) has none after a save either, though the
// tab's fill would choose one: no command acts on a row the user never chose.
TEST_F(ChosenRowTest, ASaveLeavesNoRowChosenWhereNoneWas)
{
    for (const Panel &panel : panels()) {
        SCOPED_TRACE(panel.name);
        frm_MD_Metadata *editor = open();
        ASSERT_TRUE(editor);
        showPanel(*editor, panel);
        auto &view = *qobject_cast<QAbstractItemView *>(&control(*editor, QString::fromLatin1(panel.view)));
        clickRow(view, indexOf(view, panel.rowB));
        clickRow(view, indexOf(view, panel.rowB), Qt::ControlModifier);
        // A tree that keeps its row highlighted through a Ctrl+click has it still chosen.
        if (platform::chosenIndex(view).isValid()) {
            delete editor;
            continue;
        }
        m_dialogs->clear();
        pressSave(*editor);
        ASSERT_EQ(shownTexts(), QStringList {textosIdioma().Item(QStringLiteral("MB060"))});
        EXPECT_EQ(chosenText(view), QString()) << "after the save";
        for (const char *command : {panel.edit, panel.deleteButton}) {
            if (command) {
                EXPECT_FALSE(control(*editor, QString::fromLatin1(command)).isEnabled()) << command;
            }
        }
        delete editor;
    }
}

// A box that shows the text stored keeps the part of it the user selected, whichever way it was
// selected, through a save by its shortcut (a click elsewhere takes a box's selection away itself).
TEST_F(ChosenRowTest, ASaveKeepsTheSelectionOfABox)
{
    const struct {
        Qt::Key from;
        Qt::Key towards;
        int start;
        int cursor;
    } selections[] = {{Qt::Key_Home, Qt::Key_Right, 0, 3}, {Qt::Key_End, Qt::Key_Left, -3, -3}};
    for (const auto &selection : selections) {
        SCOPED_TRACE(selection.start);
        frm_MD_Metadata *editor = open();
        ASSERT_TRUE(editor);
        activate(*editor);
        auto &box = *editor->control<QLineEdit>(QStringLiteral("txt_Met_MetadataStandardName"));
        const int size = int(box.text().size());
        ASSERT_GT(size, 3);
        QTest::mouseClick(&box, Qt::LeftButton);
        pressKey(box, selection.from);
        for (int step = 0; step < 3; ++step)
            pressKey(box, selection.towards, Qt::ShiftModifier);
        const QString selected = box.selectedText();
        ASSERT_EQ(selected.size(), 3);
        const int cursor = box.cursorPosition();
        ASSERT_EQ(cursor, selection.cursor < 0 ? size + selection.cursor : selection.cursor);

        m_dialogs->clear();
        ASSERT_TRUE(saveByShortcut(*editor, *m_dialogs));
        EXPECT_EQ(box.selectedText(), selected);
        EXPECT_EQ(box.cursorPosition(), cursor);
        delete editor;
    }
}

// The tick lists of the identification tab have no command on a row but the Space key, which ticks
// or unticks the row chosen: after a save it is still the row the mouse chose, and the list stays
// scrolled where the wheel left it, past that row.
TEST_F(ChosenRowTest, ASaveKeepsTheRowOfATickListThatSpaceThenTicks)
{
    const struct {
        const char *view;
        CodeListPtr MD_DataIdentification::*stored;
    } lists[] = {
        {"lst_Id_Language", &MD_DataIdentification::language},
        {"checkList_Id_SpatialRepresentation", &MD_DataIdentification::spatialRepresentationType},
        {"checkedlist_Id_TopicCategoryCode", &MD_DataIdentification::topicCategory},
    };
    bool anyScrolled = false;
    for (const auto &list : lists) {
        SCOPED_TRACE(list.view);
        frm_MD_Metadata *editor = open();
        ASSERT_TRUE(editor);
        editor->control<QTabWidget>(QStringLiteral("tabMD"))->setCurrentIndex(1);
        auto &ticks = *editor->control<fields::CheckList>(QString::fromLatin1(list.view));
        const int row = 1;
        ASSERT_GT(ticks.rowCount(), row);
        clickRow(ticks, row);
        ASSERT_EQ(ticks.highlighted(), row);
        const QPoint middle = ticks.viewport()->rect().center();
        QWheelEvent wheel(QPointF(middle), QPointF(ticks.viewport()->mapToGlobal(middle)), QPoint(), QPoint(0, -240),
            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(ticks.viewport(), &wheel);
        const qint64 chosen = ticks.rowKey(row);
        const int scrolled = ticks.verticalScrollBar()->value();
        anyScrolled = anyScrolled || scrolled > 0;

        m_dialogs->clear();
        pressSave(*editor);
        ASSERT_EQ(shownTexts(), QStringList {textosIdioma().Item(QStringLiteral("MB060"))});
        ASSERT_GE(ticks.highlighted(), 0) << "after the save";
        EXPECT_EQ(ticks.rowKey(ticks.highlighted()), chosen) << "after the save";
        EXPECT_EQ(ticks.verticalScrollBar()->value(), scrolled) << "after the save";

        QSet<qint64> expected;
        for (int ticked : ticks.selectedRows())
            expected << ticks.rowKey(ticked);
        if (expected.contains(chosen))
            expected.remove(chosen);
        else
            expected.insert(chosen);
        pressKey(ticks, Qt::Key_Space);
        m_dialogs->clear();
        pressSave(*editor);
        EditContext reread(objecteArrel().globals);
        QSet<qint64> stored;
        for (const CodeElementPtr &element :
            (reread.Load(m_stored).identificationInfo->Item(1)->dataid.get()->*list.stored)->items())
            stored << element->id;
        EXPECT_EQ(stored, expected) << "in the database";
        delete editor;
    }
    EXPECT_TRUE(anyScrolled) << "no list was scrolled to its row";
}

// Keys typed while a save runs wait until it has ended and then reach the box that has the focus,
// at its cursor, before the program's "saved" box shows: they are a change, which Exit asks about.
// The same in a one-line box and in a text box that the tab fills whole.
TEST_F(ChosenRowTest, KeysTypedDuringASaveReachTheirBoxAfterItAsAChange)
{
    const struct {
        int tab;
        const char *box;
        bool invalid; // the save finds the metaset not valid: its box says so
    } boxes[] = {{0, "txt_Met_MetadataStandardName", false}, {2, "txt_DQ_Lineage", false},
        {2, "txt_DQ_SourceDescription", false}, {6, "txt_D_OrderingInstructions", false},
        {0, "txt_Met_MetadataStandardName", true}};
    for (const auto &typedInto : boxes) {
        SCOPED_TRACE(typedInto.box);
        SCOPED_TRACE(typedInto.invalid ? "not valid" : "valid");
        frm_MD_Metadata *editor = open();
        ASSERT_TRUE(editor);
        activate(*editor);
        if (typedInto.invalid) {
            // A metaset whose contact has no role is not valid: the role's empty first row chosen.
            auto &role = *editor->control<QComboBox>(QStringLiteral("cb_Role"));
            role.setFocus(Qt::TabFocusReason);
            pressKey(role, Qt::Key_Home);
            ASSERT_EQ(role.currentText(), QString());
        }
        editor->control<QTabWidget>(QStringLiteral("tabMD"))->setCurrentIndex(typedInto.tab);
        QWidget &box = control(*editor, QString::fromLatin1(typedInto.box));
        auto *line = qobject_cast<QLineEdit *>(&box);
        auto *memo = qobject_cast<QPlainTextEdit *>(&box);
        const auto cursor = [&] { return line ? line->cursorPosition() : memo->textCursor().position(); };
        auto &save = *editor->control<QPushButton>(QStringLiteral("cbGravar"));
        const QString before = boxText(box);
        ASSERT_GE(before.size(), 2);
        QTest::mouseClick(memo ? memo->viewport() : &box, Qt::LeftButton);
        pressKey(box, Qt::Key_Home, memo ? Qt::ControlModifier : Qt::NoModifier);
        pressKey(box, Qt::Key_Right);
        pressKey(box, Qt::Key_Right);
        ASSERT_EQ(editor->focusWidget(), &box);
        ASSERT_EQ(cursor(), 2);

        // The keys come as the save begins, by its shortcut.
        QWindow *window = editor->window()->windowHandle();
        ASSERT_TRUE(window);
        const auto typed = QObject::connect(&save, &QPushButton::released, editor, [window] {
            for (const char letter : {'X', 'Y', 'Z'}) {
                const QString text(QLatin1Char {letter});
                for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
                    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
                        window, type, Qt::Key_A + (letter - 'A'), Qt::NoModifier, text);
            }
        });
        const QString typedText = before.left(2) + QStringLiteral("XYZ") + before.mid(2);
        const QString saved = textosIdioma().Item(QString::fromLatin1(typedInto.invalid ? "MB062" : "MB060"));
        {
            QString atTheBox;
            ProgramBoxes boxes(m_dialogs, QMessageBox::No, [&] {
                if (atTheBox.isNull())
                    atTheBox = boxText(box);
            });
            pressSaveShortcut(*editor);
            ASSERT_TRUE(boxes.waitFor(saved)) << boxes.shown().join(u'|').toStdString();
            QObject::disconnect(typed);

            EXPECT_EQ(atTheBox, typedText) << "when the box showed";
            EXPECT_EQ(boxText(box), typedText);
            EXPECT_EQ(editor->focusWidget(), &box);
            EXPECT_EQ(cursor(), 5);
            EXPECT_TRUE(editor->isModified());

            QTest::mouseClick(editor->control<QPushButton>(QStringLiteral("bTancar")), Qt::LeftButton);
            EXPECT_EQ(boxes.shown(), (QStringList {saved, textosIdioma().Item(QStringLiteral("MB057"))}));
            ASSERT_EQ(frm_MD_Metadata::current(), editor);
        }
        delete editor;
    }
}

// A click on Save or Close made while the save runs, on its greyed button, reaches the window once
// the save has ended, as the keys do: it is neither a second save nor the close of the window whose
// save has still to tell how it went.
TEST_F(ChosenRowTest, ClicksMadeDuringASaveNeitherSaveAgainNorCloseTheEditor)
{
    for (const char *clicked : {"cbGravar", "bTancar"}) {
        SCOPED_TRACE(clicked);
        QPointer<frm_MD_Metadata> editor = open();
        ASSERT_TRUE(editor);
        // The main window large enough to show the whole editor, Close too.
        editor->window()->resize(editor->width() + 100, editor->height() + 200);
        activate(*editor);
        auto &save = *editor->control<QPushButton>(QStringLiteral("cbGravar"));
        QWidget &button = *editor->control<QPushButton>(QString::fromLatin1(clicked));
        QWindow *window = editor->window()->windowHandle();
        ASSERT_TRUE(window);
        const QPointF at = button.mapTo(editor->window(), button.rect().center());
        ASSERT_EQ(editor->window()->childAt(at.toPoint()), &button);
        // Once: the click queued on Save is released in its turn.
        QObject::connect(
            &save, &QPushButton::released, editor,
            [window, at] {
                for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(window, at,
                        window->mapToGlobal(at), type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                        Qt::LeftButton, type);
                }
            },
            Qt::SingleShotConnection);
        const QString saved = textosIdioma().Item(QStringLiteral("MB060"));
        {
            ProgramBoxes boxes(m_dialogs, QMessageBox::No);
            pressSaveShortcut(*editor);
            ASSERT_TRUE(boxes.waitFor(saved)) << boxes.shown().join(u'|').toStdString();
            QTest::qWait(300);
            EXPECT_EQ(boxes.shown(), QStringList {saved});
            ASSERT_TRUE(editor);
            EXPECT_EQ(frm_MD_Metadata::current(), editor.data());
            EXPECT_TRUE(editor->isVisible());
        }
        delete editor.data();
    }
}

// One key as the keyboard sends it.
struct Stroke {
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
};

// A keyboard that types into the program through the window system from a thread of its own, as a
// user types whatever the program is busy with: each key goes, as it is typed, to the window that
// has the keyboard then, and waits in the window system's queue until the program takes its input.
// Which window has the keyboard follows what window managers do, which the offscreen platform does
// not (it gives the focus to every window shown): a window takes the keyboard as it shows unless it
// declines it, and when the window that has it goes, the last one shown of those still open that
// took it gets it back.
class Keyboard : public QObject {
public:
    explicit Keyboard(QWidget &window)
    {
        // Made in the program's thread, before a key typed from the other asks for it.
        QInputDevice::primaryKeyboard();
        m_holders.append({window.windowHandle(), window.isModal()});
        qApp->installEventFilter(this);
    }
    ~Keyboard() override
    {
        m_stop = true;
        if (m_typing.joinable())
            m_typing.join();
        qApp->removeEventFilter(this);
    }
    Keyboard(const Keyboard &) = delete;
    Keyboard &operator=(const Keyboard &) = delete;

    // Types the strokes in turn, each 20 to 60 ms after the one before, until they run out or
    // `intoModal` of them have gone to a modal window.
    void type(QList<Stroke> strokes, int intoModal)
    {
        m_typing = std::thread([this, strokes = std::move(strokes), intoModal] {
            for (const Stroke &stroke : strokes) {
                if (m_stop || !typeOne(stroke, intoModal))
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(20 + QRandomGenerator::global()->bounded(41)));
            }
            m_done = true;
        });
    }

    bool done() const { return m_done; }
    // The text of the keys typed so far.
    QString typed() const
    {
        const std::lock_guard lock(m_mutex);
        return m_typed;
    }
    // The text typed before a window of that class last showed, and before it last went; nothing when
    // none showed.
    std::optional<std::pair<QString, QString>> typedAround(const QMetaObject &windowClass) const
    {
        const std::lock_guard lock(m_mutex);
        const char *name = windowClass.className();
        if (!m_shownAt.contains(name) || !m_hiddenAt.contains(name))
            return std::nullopt;
        return std::pair {m_typed.left(m_shownAt.value(name)), m_typed.left(m_hiddenAt.value(name))};
    }

    // The number of keys typed into a modal window.
    int typedIntoModal() const
    {
        const std::lock_guard lock(m_mutex);
        return m_intoModal;
    }
    // The number of keys typed since a window of that class last showed; -1 when none showed.
    int typedSinceShowing(const QMetaObject &windowClass) const
    {
        const std::lock_guard lock(m_mutex);
        const auto shown = m_shownAt.constFind(windowClass.className());
        return shown == m_shownAt.cend() ? -1 : int(m_typed.size()) - *shown;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool shown = event->type() == QEvent::Show;
        if ((shown || event->type() == QEvent::Hide) && watched->isWidgetType()) {
            auto *window = static_cast<QWidget *>(watched);
            if (window->isWindow() && window->windowHandle()) {
                const std::lock_guard lock(m_mutex);
                // A window that goes as it is deleted is no longer of its own class by then.
                if (shown)
                    m_classes.insert(window->windowHandle(), window->metaObject()->className());
                const QByteArray name = m_classes.value(window->windowHandle());
                (shown ? m_shownAt : m_hiddenAt).insert(name, int(m_typed.size()));
                if (!shown)
                    m_holders.removeIf([&](const Holder &holder) { return holder.window == window->windowHandle(); });
                else if (takesTheKeyboard(*window))
                    m_holders.append({window->windowHandle(), window->isModal()});
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    struct Holder {
        QPointer<QWindow> window;
        bool modal;
    };

    // What a window manager reads in the hints the window gives it.
    static bool takesTheKeyboard(const QWidget &window)
    {
        return window.windowType() != Qt::ToolTip && !window.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus)
            && !window.testAttribute(Qt::WA_ShowWithoutActivating);
    }

    // Types the stroke into the window that has the keyboard: false once enough have gone to a modal
    // window. The windows change only in the program's thread, under the same lock, so the one typed
    // into is open while its key is queued.
    bool typeOne(const Stroke &stroke, int intoModal)
    {
        const std::lock_guard lock(m_mutex);
        if (m_holders.isEmpty())
            return false;
        const Holder &holder = m_holders.constLast();
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
                holder.window, type, stroke.key, stroke.modifiers, stroke.text);
        }
        m_typed += stroke.text;
        if (holder.modal)
            ++m_intoModal;
        return m_intoModal < intoModal;
    }

    mutable std::mutex m_mutex;
    QList<Holder> m_holders; // the last has the keyboard
    QString m_typed;
    int m_intoModal = 0;
    QHash<const QWindow *, QByteArray> m_classes;
    QHash<QByteArray, int> m_shownAt;
    QHash<QByteArray, int> m_hiddenAt;
    std::atomic<bool> m_stop {false};
    std::atomic<bool> m_done {false};
    std::thread m_typing;
};

// Keys typed one by one from the save's shortcut on, while the save waits for another program's
// write and after, reach the box that has the focus whole and in the order typed until the "saved"
// box takes the keyboard; those typed while that box shows are the box's. The save's wait window
// takes no key: one that went to it would be held with the rest and find it gone.
TEST_F(ChosenRowTest, KeysTypedOneByOneAcrossASaveReachTheirBoxWholeAndInOrderUntilItsBoxTakesTheKeyboard)
{
    frm_MD_Metadata *editor = open();
    ASSERT_TRUE(editor);
    auto &field = *editor->control<QLineEdit>(QStringLiteral("txt_Met_MetadataStandardName"));
    const QKeyCombination shortcut
        = QKeySequence::mnemonic(editor->control<QPushButton>(QStringLiteral("cbGravar"))->text())[0];
    ASSERT_NE(shortcut.key(), Qt::Key_unknown);
    // Enough keys to outlast a save on a busy machine; the typing stops once the box has taken a few.
    QList<Stroke> strokes {{shortcut.key(), shortcut.keyboardModifiers(), QString()}};
    for (int round = 0; round < 4; ++round) {
        for (const char c : std::string_view("abcdefghijklmnopqrstuvwxyz0123456789")) {
            const int key = c >= 'a' ? Qt::Key_A + (c - 'a') : Qt::Key_0 + (c - '0');
            strokes.append({key, Qt::NoModifier, QString(QLatin1Char(c))});
        }
    }
    const QString saved = textosIdioma().Item(QStringLiteral("MB060"));
    constexpr int kWhileWaiting = 4;
    constexpr int kIntoTheBox = 3;
    // The keys fall differently against the save each time: enough runs to meet every order.
    constexpr int kRuns = 20;
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE(run);
        activate(*editor);
        QTest::mouseClick(&field, Qt::LeftButton);
        pressKey(field, Qt::Key_A, Qt::ControlModifier);
        pressKey(field, Qt::Key_Backspace);
        ASSERT_EQ(field.text(), QString());

        Keyboard keyboard(*editor->window());
        {
            ProgramBoxes boxes(m_dialogs, QMessageBox::No);
            boxes.clickTimedBoxWhen([&] { return keyboard.done(); });
            // Another program writes until a few keys have been typed while the save waits for it with
            // its wait window.
            LockHolder writer(
                db().path(), QStringLiteral("BEGIN IMMEDIATE"), QStringLiteral("MD_METADATA"),
                [&] { return keyboard.typedSinceShowing(frmWait::staticMetaObject) >= kWhileWaiting; },
                std::chrono::seconds(5));
            keyboard.type(strokes, kIntoTheBox);
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return keyboard.done() && !boxes.shown().isEmpty() && !QApplication::activeModalWidget(); },
                10000));
            // What the user typed while the save waited reaches the field once the save has returned.
            QCoreApplication::processEvents();
            ASSERT_EQ(boxes.shown(), QStringList {saved});
        }
        const QString typed = keyboard.typed();
        ASSERT_EQ(keyboard.typedIntoModal(), kIntoTheBox)
            << "the keys ran out before the box took the keyboard: typed " << typed.toStdString();
        const auto waiting = keyboard.typedAround(frmWait::staticMetaObject);
        ASSERT_TRUE(waiting) << "the save showed no wait window";
        ASSERT_GT(waiting->second.size(), waiting->first.size()) << "no key was typed while the save waited";
        EXPECT_TRUE(typed.startsWith(field.text()))
            << "typed " << typed.toStdString() << ", the box holds " << field.text().toStdString();
        EXPECT_TRUE(field.text().startsWith(waiting->second))
            << "typed before the save ended " << waiting->second.toStdString() << ", the box holds "
            << field.text().toStdString();
        EXPECT_LE(field.text().size(), typed.size() - kIntoTheBox) << "a key typed into the box reached the field";
    }
    delete editor;
}

// Presses the Save's shortcut as pressSaveShortcut does and waits until the save has returned (its
// button's click, which the shortcut makes a moment later, is over); false when it did not within
// 30 s.
bool saveByShortcutAndWait(frm_MD_Metadata &editor)
{
    bool returned = false;
    auto &save = *editor.control<QPushButton>(QStringLiteral("cbGravar"));
    // Connected after the editor's own: it runs once the save has returned.
    const auto connection = QObject::connect(&save, &QPushButton::clicked, &save, [&] { returned = true; });
    pressSaveShortcut(editor);
    const bool ended = QTest::qWaitFor([&] { return returned; }, 30000);
    QObject::disconnect(connection);
    return ended;
}

// Keys typed into a box while its save waits for another program's lock reach the box once the
// save has ended, after what it showed (the "saved" box, or the refusal answered), whole and in the
// order typed, where its cursor was; the wait ends by the other program letting go, by its Cancel,
// or by the refusal at its bound. A second save then stores what the box shows.
TEST_F(ChosenRowTest, KeysTypedWhileASaveWaitsForALockReachTheirBoxAfterTheSave)
{
    enum class End { LetGo, Cancel, Refusal };
    const struct {
        int tab;
        const char *box;
        End end;
    } cases[] = {{2, "txt_DQ_Lineage", End::LetGo}, {0, "txt_Met_MetadataStandardName", End::LetGo},
        {2, "txt_DQ_Lineage", End::Cancel}, {0, "txt_Met_MetadataStandardName", End::Cancel},
        {2, "txt_DQ_Lineage", End::Refusal}, {0, "txt_Met_MetadataStandardName", End::Refusal}};
    const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
    for (const auto &typedInto : cases) {
        SCOPED_TRACE(typedInto.box);
        SCOPED_TRACE(int(typedInto.end));
        frm_MD_Metadata *editor = open();
        ASSERT_TRUE(editor);
        activate(*editor);
        editor->control<QTabWidget>(QStringLiteral("tabMD"))->setCurrentIndex(typedInto.tab);
        QWidget &box = control(*editor, QString::fromLatin1(typedInto.box));
        auto *memo = qobject_cast<QPlainTextEdit *>(&box);
        QTest::mouseClick(memo ? memo->viewport() : &box, Qt::LeftButton);
        pressKey(box, Qt::Key_End, memo ? Qt::ControlModifier : Qt::NoModifier);
        QTest::keyClicks(&box, QStringLiteral(" Base"));
        const QString before = boxText(box);

        std::atomic<bool> typed {false};
        std::atomic<bool> ended {false};
        {
            ProgramBoxes boxes(m_dialogs, QMessageBox::Ok);
            platform::setBusyTimeout(typedInto.end == End::Refusal ? 1500 : 60000);
            // Another program writes until the keys are typed (or until the save is over).
            LockHolder writer(
                db().path(), QStringLiteral("BEGIN IMMEDIATE"), QStringLiteral("MD_METADATA"),
                [&] { return typedInto.end == End::LetGo ? typed.load() : ended.load(); }, std::chrono::seconds(30));
            QWindow *window = editor->window()->windowHandle();
            const LockWaitWatch wait([&](frmWait &shown) {
                for (const QChar letter : letters) {
                    const int key = letter.isDigit() ? Qt::Key_0 + letter.digitValue()
                                                     : Qt::Key_A + (letter.unicode() - u'a');
                    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
                        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
                            window, type, key, Qt::NoModifier, QString(letter));
                }
                if (typedInto.end == End::Cancel)
                    queueClick(*shown.findChild<QPushButton *>(QStringLiteral("cmdCancel")));
                typed = true;
            });
            ASSERT_TRUE(saveByShortcutAndWait(*editor));
            ended = true;
            EXPECT_TRUE(wait.shown()) << "the save did not wait";
            EXPECT_EQ(boxes.shown().size(), typedInto.end == End::Cancel ? 0 : 1)
                << boxes.shown().join(u'|').toStdString();
            EXPECT_EQ(boxText(box), before) << "a key reached the box before the save ended";
            QTest::qWait(50);
        }
        platform::setBusyTimeout(platform::kDefaultBusyTimeout);
        EXPECT_EQ(boxText(box), before + letters);
        EXPECT_EQ(editor->focusWidget(), &box);
        EXPECT_TRUE(editor->isModified());

        // The offscreen platform gave the wait the keyboard as it showed, and no window has it since it
        // went: a window manager leaves it with the editor, which is made active again here.
        activate(*editor);
        {
            ProgramBoxes boxes(m_dialogs, QMessageBox::Ok);
            ASSERT_TRUE(saveByShortcutAndWait(*editor));
            EXPECT_EQ(boxes.shown(), QStringList {textosIdioma().Item(QStringLiteral("MB060"))});
        }
        EXPECT_FALSE(editor->isModified());
        EditContext reread(objecteArrel().globals);
        md_metadata &stored = reread.Load(m_stored);
        const QString kept = memo ? stored.dataQualityInfo->Item(1)->lineage->statement->getTXT()
                                  : stored.metadataStandardName;
        EXPECT_EQ(kept, before + letters);
        delete editor;
    }
}

// Activates the editor and types " Base" into its standard's name, as the user edits it.
QLineEdit &editStandardName(frm_MD_Metadata &editor)
{
    activate(editor);
    auto &field = *editor.control<QLineEdit>(QStringLiteral("txt_Met_MetadataStandardName"));
    QTest::mouseClick(&field, Qt::LeftButton);
    QTest::keyClicks(&field, QStringLiteral(" Base"));
    return field;
}

// The main window closed while a save waits for another program's lock, by its close box or by File
// -> Exit from the keys: the close waits for the save to end, whichever way its wait ends, then asks
// its own question after what the save showed, and the answers given close the program's window.
TEST_F(ChosenRowTest, TheMainWindowClosedWhileASaveWaitsClosesOnceTheSaveHasEnded)
{
    enum class End { LetGo, Cancel, Refusal };
    const QString saved = textosIdioma().Item(QStringLiteral("MB060"));
    const QString exit = uiText("MB018");
    const QString leave = uiText("MB057");
    for (const bool byMenu : {false, true}) {
        for (const End end : {End::LetGo, End::Cancel, End::Refusal}) {
            SCOPED_TRACE(byMenu ? "File -> Exit" : "the close box");
            SCOPED_TRACE(int(end));
            MDI_Main *main = MDI_Main::current() ? MDI_Main::current() : openMainWindow();
            main->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
            frm_MD_Metadata *editor = open();
            ASSERT_TRUE(editor);
            editStandardName(*editor);
            const QPointer<frm_MD_Metadata> living(editor);

            std::atomic<bool> asked {false};
            std::atomic<bool> ended {false};
            QStringList shown;
            {
                ProgramBoxes boxes(m_dialogs, QMessageBox::Yes);
                platform::setBusyTimeout(end == End::Refusal ? 1500 : 60000);
                LockHolder writer(
                    db().path(), QStringLiteral("BEGIN IMMEDIATE"), QStringLiteral("MD_METADATA"),
                    [&] { return end == End::LetGo ? asked.load() : ended.load(); }, std::chrono::seconds(30));
                const LockWaitWatch wait([&](frmWait &waiting) {
                    // The offscreen platform gives the keyboard to every window shown: a window manager
                    // leaves it with the main window, whose menu's keys are typed.
                    QApplication::setActiveWindow(main);
                    QWindow *window = main->windowHandle();
                    if (byMenu) {
                        // The menu by its letter, then its last item, Exit, from its first.
                        auto *file = main->findChild<QMenu *>(QStringLiteral("mnu_Archivo"));
                        ASSERT_EQ(file->actions().constLast()->objectName(), QStringLiteral("mnu_Archivo_Salir"));
                        const QKeyCombination menu = QKeySequence::mnemonic(file->title())[0];
                        const QString letter = QString(QChar(u'a' + (menu.key() - Qt::Key_A)));
                        const struct {
                            QKeyCombination key;
                            QString text;
                        } strokes[] = {{menu, letter}, {QKeyCombination(Qt::Key_Up), QString()},
                            {QKeyCombination(Qt::Key_Return), QStringLiteral("\r")}};
                        for (const auto &stroke : strokes) {
                            for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
                                QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
                                    window, type, stroke.key.key(), stroke.key.keyboardModifiers(), stroke.text);
                        }
                    } else {
                        QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::AsynchronousDelivery>(window);
                    }
                    if (end == End::Cancel)
                        queueClick(*waiting.findChild<QPushButton *>(QStringLiteral("cmdCancel")));
                    asked = true;
                });
                ASSERT_TRUE(saveByShortcutAndWait(*editor));
                ended = true;
                EXPECT_TRUE(wait.shown()) << "the save did not wait";
                EXPECT_TRUE(main->isVisible()) << "the main window closed under the save";
                ASSERT_TRUE(living) << "the editor was deleted under its save";
                EXPECT_TRUE(QTest::qWaitFor([&] { return !main->isVisible(); }, 5000)) << "the close was lost";
                shown = boxes.shown();
            }
            platform::setBusyTimeout(platform::kDefaultBusyTimeout);
            // What the save showed comes first: the close's questions follow it.
            const QStringList expected = end == End::LetGo ? QStringList {saved, exit}
                : end == End::Cancel                       ? QStringList {exit, leave}
                                                           : QStringList {QString(), exit, leave};
            ASSERT_EQ(shown.size(), expected.size()) << shown.join(u'|').toStdString();
            for (qsizetype i = 0; i < expected.size(); ++i) {
                if (!expected[i].isNull()) {
                    EXPECT_EQ(shown[i], expected[i]) << shown.join(u'|').toStdString();
                }
            }
            EXPECT_EQ(frm_MD_Metadata::current(), nullptr) << "the editor stayed open";
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            delete living.data();
        }
    }
}

// The editor closed by a call of the program's own while its save waits for another program's lock
// (a queued call, as a signal between windows makes one): the close is refused then, and asked again
// once the save has ended, with its own question; the answer No keeps the editor open with its edit.
TEST_F(ChosenRowTest, AnEditorClosedByTheProgramWhileItsSaveWaitsAsksBeforeItGoes)
{
    frm_MD_Metadata *editor = open();
    ASSERT_TRUE(editor);
    QLineEdit &field = editStandardName(*editor);
    const QPointer<frm_MD_Metadata> living(editor);
    std::atomic<bool> ended {false};
    QStringList shown;
    {
        ProgramBoxes boxes(m_dialogs, QMessageBox::No);
        platform::setBusyTimeout(60000);
        LockHolder writer(db().path(), QStringLiteral("BEGIN IMMEDIATE"), QStringLiteral("MD_METADATA"),
            [&] { return ended.load(); }, std::chrono::seconds(30));
        const LockWaitWatch wait([&](frmWait &waiting) {
            QMetaObject::invokeMethod(editor, &QWidget::close, Qt::QueuedConnection);
            queueClick(*waiting.findChild<QPushButton *>(QStringLiteral("cmdCancel")));
        });
        ASSERT_TRUE(saveByShortcutAndWait(*editor));
        ended = true;
        EXPECT_TRUE(wait.shown()) << "the save did not wait";
        ASSERT_TRUE(living) << "the editor was deleted under its save";
        EXPECT_TRUE(QTest::qWaitFor([&] { return !boxes.shown().isEmpty(); }, 5000)) << "the close was lost";
        QCoreApplication::processEvents();
        shown = boxes.shown();
    }
    platform::setBusyTimeout(platform::kDefaultBusyTimeout);
    EXPECT_EQ(shown, QStringList {uiText("MB057")});
    ASSERT_TRUE(living);
    EXPECT_TRUE(editor->isVisible()) << "the editor went without asking";
    EXPECT_TRUE(editor->isModified());
    EXPECT_EQ(field.text().right(5), QStringLiteral(" Base"));
    delete editor;
}

bool namedByTheProgram(const QWidget &widget)
{
    // The parts of Qt's own widgets (a combo's list, a date's box) have no name of the editor's.
    return !widget.objectName().isEmpty() && !widget.objectName().startsWith(QLatin1String("qt_"));
}

// What the page shows and what the user chose on it, a line a field: every box's text, cursor and
// selection, every list's chosen row, ticks and scroll, every combo's, option's and tab's choice,
// and the field that has the focus.
QStringList shownOn(QWidget &page)
{
    QStringList lines;
    for (QWidget *widget : page.findChildren<QWidget *>()) {
        if (!namedByTheProgram(*widget))
            continue;
        const QString name = widget->objectName() + QStringLiteral(": ");
        if (auto *line = qobject_cast<QLineEdit *>(widget)) {
            lines << name + line->text() + QStringLiteral(" | cursor ") + QString::number(line->cursorPosition())
                    + QStringLiteral(" selected ") + line->selectedText();
        } else if (auto *memo = qobject_cast<QPlainTextEdit *>(widget)) {
            const QTextCursor cursor = memo->textCursor();
            lines << name + memo->toPlainText() + QStringLiteral(" | cursor ") + QString::number(cursor.position())
                    + QStringLiteral(" anchor ") + QString::number(cursor.anchor());
        } else if (auto *view = qobject_cast<QAbstractItemView *>(widget)) {
            const QModelIndex chosen = platform::chosenIndex(*view);
            QString line = name + QStringLiteral("row ") + QString::number(chosen.row()) + u' '
                + chosen.data().toString() + QStringLiteral(" scrolled ")
                + QString::number(view->verticalScrollBar()->value());
            if (auto *ticks = qobject_cast<fields::CheckList *>(view)) {
                line += QStringLiteral(" ticked");
                for (int row : ticks->selectedRows())
                    line += u' ' + QString::number(row);
            }
            lines << line;
        } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            lines << name + combo->currentText();
        } else if (auto *button = qobject_cast<QAbstractButton *>(widget); button && button->isCheckable()) {
            lines << name + (button->isChecked() ? QStringLiteral("on") : QStringLiteral("off"));
        } else if (auto *tabs = qobject_cast<QTabWidget *>(widget)) {
            lines << name + QString::number(tabs->currentIndex());
        }
    }
    // The field the window gives the focus to whenever it is active.
    const QWidget *focus = page.window()->focusWidget();
    lines << QStringLiteral("focus: ") + (focus ? focus->objectName() : QString());
    return lines;
}

// Gives every field shown on the page a state of the user's that a fill would not give it, by the
// mouse and keys: a box its cursor after its first letter, a text box that letter's next one
// selected, a list its second row chosen. Gives how many fields it set.
int chooseOnEveryField(QWidget &page)
{
    int set = 0;
    for (QWidget *widget : page.findChildren<QWidget *>()) {
        if (!namedByTheProgram(*widget) || !widget->isVisible() || !widget->isEnabled())
            continue;
        if (auto *line = qobject_cast<QLineEdit *>(widget); line && line->text().size() >= 2) {
            QTest::mouseClick(line, Qt::LeftButton);
            pressKey(*line, Qt::Key_Home);
            pressKey(*line, Qt::Key_Right);
            ++set;
        } else if (auto *memo = qobject_cast<QPlainTextEdit *>(widget); memo && memo->toPlainText().size() >= 3) {
            QTest::mouseClick(memo->viewport(), Qt::LeftButton);
            pressKey(*memo, Qt::Key_Home, Qt::ControlModifier);
            pressKey(*memo, Qt::Key_Right);
            pressKey(*memo, Qt::Key_Right, Qt::ShiftModifier);
            ++set;
        } else if (auto *view = qobject_cast<QAbstractItemView *>(widget);
                   view && view->model() && view->model()->rowCount() >= 2) {
            clickRow(*view, 1);
            ++set;
        }
    }
    return set;
}

void clickTab(QTabWidget &tabs, int index)
{
    QTabBar &bar = *tabs.tabBar();
    QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, bar.tabRect(index).center());
}

// The editor's activation fills its first tab again from the record: everything the user chose on
// it is kept, on every inner page, and the focus with it, as through a save with its box. Space then
// ticks the restriction the user chose, not the first row.
TEST_F(ChosenRowTest, AnActivationAndASaveKeepWhatTheUserChoseOnTheFirstTab)
{
    frm_MD_Metadata *editor = open();
    ASSERT_TRUE(editor);
    activate(*editor);
    auto &tabs = *editor->control<QTabWidget>(QStringLiteral("tabMD"));
    ASSERT_EQ(tabs.currentIndex(), 0);
    QWidget &page = *tabs.widget(0);
    auto &inner = *editor->control<QTabWidget>(QStringLiteral("tabMD_Metadata"));
    int set = chooseOnEveryField(page);
    for (int index = 1; index < inner.count(); ++index) {
        clickTab(inner, index);
        set += chooseOnEveryField(*inner.widget(index));
    }
    // Last, a restriction chosen with the mouse, the list keeping the focus.
    clickTab(inner, 0);
    auto &access = *editor->control<fields::CheckList>(QStringLiteral("lst_MD_AccessConstraints"));
    ASSERT_TRUE(access.isVisible());
    clickRow(access, 1);
    ASSERT_EQ(access.highlighted(), 1);
    ASSERT_EQ(QApplication::focusWidget(), &access);
    // Its three boxes, three text boxes and two lists at least, and the address of its extension.
    EXPECT_GE(set, 9);
    const QStringList chosen = shownOn(page);

    ASSERT_EQ(activateAwayAndBack(*editor), 1) << "the editor's activation did not run";
    EXPECT_EQ(shownOn(page), chosen) << "after the activation";

    QList<int> toggled = access.selectedRows();
    if (!toggled.removeOne(1)) {
        toggled.append(1);
        std::sort(toggled.begin(), toggled.end());
    }
    pressKey(access, Qt::Key_Space);
    EXPECT_EQ(access.selectedRows(), toggled);
    const QStringList ticked = shownOn(page);

    {
        ProgramBoxes boxes(m_dialogs, QMessageBox::Ok);
        pressSaveShortcut(*editor);
        ASSERT_TRUE(boxes.waitFor(textosIdioma().Item(QStringLiteral("MB060"))))
            << boxes.shown().join(u'|').toStdString();
    }
    EXPECT_EQ(shownOn(page), ticked) << "after the save";
    EXPECT_FALSE(editor->isModified());
    delete editor;
}

// A save keeps the tab the user is on, whichever it is, the sheets tab of a series too, by the
// button and by its shortcut.
TEST_F(ChosenRowTest, ASaveKeepsTheTabShown)
{
    frm_MD_Metadata *editor = open();
    ASSERT_TRUE(editor);
    activate(*editor);
    auto &tabs = *editor->control<QTabWidget>(QStringLiteral("tabMD"));
    ASSERT_TRUE(tabs.isTabEnabled(7)) << "the metaset is no series";
    const QString saved = textosIdioma().Item(QStringLiteral("MB060"));
    for (int tab = 0; tab < tabs.count(); ++tab) {
        SCOPED_TRACE(tab);
        clickTab(tabs, tab);
        ASSERT_EQ(tabs.currentIndex(), tab);
        m_dialogs->clear();
        pressSave(*editor);
        ASSERT_EQ(popups(), QStringList {saved});
        EXPECT_EQ(tabs.currentIndex(), tab) << "by the button";
        m_dialogs->clear();
        activate(*editor);
        pressSaveShortcut(*editor);
        ASSERT_TRUE(QTest::qWaitFor([&] { return popups().contains(saved); })) << shownTexts().join(u'|').toStdString();
        EXPECT_EQ(tabs.currentIndex(), tab) << "by the shortcut";
    }
    delete editor;
}

// Two online resources of one address are two rows of one text: the second one chosen stays chosen
// through an activation and a save, and Delete removes it, not the first.
TEST_F(ChosenRowTest, RowsOfOneTextAreToldApartByTheirPlace)
{
    const QString address = QStringLiteral("https://example.org/b");
    const auto resourcesOf = [](md_metadata &record) {
        return record.distributionInfo->distributor->Item(1)->distributorTransferOptions->Item(1)->onLine;
    };
    {
        EditContext context(objecteArrel().globals);
        const OnlineResourceCollectionPtr online = resourcesOf(context.Load(m_stored));
        for (const OnlineResourcePtr &resource : online->items()) {
            if (resource->LINKAGE == address)
                resource->name = QStringLiteral("first");
        }
        const OnlineResourcePtr second = online->Item(online->Count())->Clone();
        second->LINKAGE = address;
        second->name = QStringLiteral("second");
        online->Add(second);
        objecteArrel().dataset = context.dataset;
        ASSERT_TRUE(objecteArrel().GravarMetaset(m_stored));
        objecteArrel().dataset.reset();
    }
    const auto namesAt = [&](md_metadata &record) {
        QStringList names;
        for (const OnlineResourcePtr &resource : resourcesOf(record)->items()) {
            if (resource->LINKAGE == address)
                names << resource->name;
        }
        return names;
    };

    frm_MD_Metadata *editor = open();
    ASSERT_TRUE(editor);
    activate(*editor);
    ASSERT_EQ(namesAt(*editor->context().dataset), (QStringList {QStringLiteral("first"), QStringLiteral("second")}));
    auto &tabs = *editor->control<QTabWidget>(QStringLiteral("tabMD"));
    clickTab(tabs, 6);
    auto &list = *editor->control<QListWidget>(QStringLiteral("lst_D_OnLine"));
    const QList<QListWidgetItem *> rows = list.findItems(address, Qt::MatchExactly);
    ASSERT_EQ(rows.size(), 2);
    const int second = list.row(rows[1]);
    clickRow(list, second);
    ASSERT_EQ(platform::chosenIndex(list).row(), second);

    ASSERT_EQ(activateAwayAndBack(*editor), 1) << "the editor's activation did not run";
    clickTab(tabs, 6);
    EXPECT_EQ(platform::chosenIndex(list).row(), second) << "after the activation";
    m_dialogs->clear();
    pressSave(*editor);
    ASSERT_EQ(popups(), QStringList {textosIdioma().Item(QStringLiteral("MB060"))});
    EXPECT_EQ(platform::chosenIndex(list).row(), second) << "after the save";

    m_dialogs->enqueue(MessageAnswer::Yes);
    QTest::mouseClick(editor->control<QPushButton>(QStringLiteral("b_D_DropOnline")), Qt::LeftButton);
    EXPECT_EQ(namesAt(*editor->context().dataset), QStringList {QStringLiteral("first")});
    delete editor;
}

} // namespace
