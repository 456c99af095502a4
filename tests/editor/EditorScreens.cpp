// Opens the editor in Catalan and English, at its design size and maximised, and saves a picture
// of the main window for every page and sub-page into the folder KELMO_SCREENS names. Run under a
// display: KELMO_SCREENS=/tmp/screens QT_QPA_PLATFORM=xcb xvfb-run editor_screens
#include "EditorFixture.h"
#include "core/isoCodeList.h"
#include "core/isoVariablesGlobals.h"
#include "editor/binding/Funcions_ReferenceSystem.h"
#include "editor/binding/Loader.h"
#include "editor/binding/Sheets.h"
#include "model/quality/DQ_DataQualityCollection.h"
#include "model/record/FullRecordFixture.h"
#include "model/record/MD_IdentificationCollection.h"
#include "support/ModalAnswer.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

using namespace kelmo;
using namespace kelmo::test;

namespace {

// A lineage with a source and three steps, and a positional-accuracy report with both results.
void fillQuality(frm_MD_Metadata &editor)
{
    // The record is changed in place, behind the boxes, so the caller has to run the quality
    // loader before the tab shows any of it.
    md_metadata &record = *editor.context().dataset;
    record.dataQualityInfo->RemoveAll();
    record.dataQualityInfo->Add(std::make_shared<dq_dataquality>());
    // Items count from 1, and after the removal the section just added is the only one.
    dq_dataquality &section = *record.dataQualityInfo->Item(1);
    section.lineage->setstatement(
        QStringLiteral("Ortofoto generada a partir del vol fotogramètric de 2020 amb una mida de píxel de 25 cm."));
    section.lineage->source->setdescription(QStringLiteral("Fotogrames digitals del vol 1:5 000."));
    section.lineage->source->sourceCitation->title->setTXT(QStringLiteral("Vol fotogramètric 2020"));
    for (const char *description : {"Aerotriangulació", "Ortorectificació", "Mosaic i equilibrat radiomètric"}) {
        auto step = std::make_shared<LI_ProcessStep>();
        section.lineage->processStep->Add(step);
        step->setdescription(QString::fromUtf8(description));
    }
    auto report = std::make_shared<DQ_Element>();
    // The kind of report is looked up by id in the code list of the editor's own globals, not
    // built here.
    report->tipusReport = editor.context().globals()->tipusReportCode->getbyId(7);
    section.Report->Add(report);
    report->setnameOfMeasure(QStringLiteral("Error mitjà quadràtic planimètric"));
    report->setmeasureDescription(QStringLiteral("Diferència entre coordenades mesurades i de referència."));
    report->setevaluationMethodDescription(QStringLiteral("Comparació amb 40 punts de control GPS."));
    // The two results live in different places: the conformance result is an item of the report's
    // result list, the quantitative one belongs to the report itself.
    auto result = std::make_shared<DQ_Result>();
    report->result->Add(result);
    result->confResult->specification->title->setTXT(QStringLiteral("Especificació tècnica d'ortofotos"));
    result->confResult->setexplanation(QStringLiteral("L'error és inferior a 0,5 m."));
    result->confResult->pass = 1;
    report->resultQuantitative->valueType = QStringLiteral("Real");
    report->resultQuantitative->valueUnit = QStringLiteral("m");
    report->resultQuantitative->errorStatistic = QStringLiteral("RMSE");
    report->resultQuantitative->values = QStringLiteral("0,31");
}

// Shared by the picture tests: where the pictures go, how one is taken, and the edit look of the
// reference system tab. Each test opens its editors through the list and closes them before the
// next one is shown.
class EditorScreens : public EditorTest {
protected:
    void save(const QString &name)
    {
        // Pending resizes, layouts and repaints have to run before the window is drawn, or the
        // picture would show the state before the last change.
        QCoreApplication::processEvents();
        // Drawing the main window takes in its child widgets, the editor among them, but not a
        // separate top-level dialog. A picture already in the folder under the same name is
        // replaced.
        MDI_Main::current()->grab().save(QDir(m_screens).filePath(name + QStringLiteral(".png")));
    }

    // The catalogue editor creating an entry, some of it typed; then the creation is cancelled.
    void saveReferenceSystemEditLook(frm_MD_Metadata &editor, const QString &prefix)
    {
        // The handler is called directly, so the picture does not depend on the button being
        // reachable.
        Funcions_ReferenceSystem::b_RS_NouRS_Click(editor);
        // Setting the text sends no key press, so the values arrive whole, whatever a key filter
        // would refuse.
        const auto type
            = [&](const QString &name, const QString &value) { editor.control<QLineEdit>(name)->setText(value); };
        type(QStringLiteral("txt_RS_ReferenceSystemIdentifier"), QStringLiteral("ETRS89 / UTM 31N (local)"));
        type(QStringLiteral("txt_RS_ReferenceSystemDesc"), QStringLiteral("25831"));
        type(QStringLiteral("txt_RS_Projection"), QStringLiteral("Transverse Mercator"));
        type(QStringLiteral("txt_RS_Ellipsoid"), QStringLiteral("GRS 1980"));
        type(QStringLiteral("txt_RS_Ellipsoid_SemiMajorAxis"), QStringLiteral("6378137"));
        type(QStringLiteral("txt_RS_Proj(0)"), QStringLiteral("31"));
        type(QStringLiteral("txt_RS_Proj(5)"), QStringLiteral("500000"));
        type(QStringLiteral("txt_RS_Proj(14)"), QStringLiteral("0.9996"));
        save(prefix + QStringLiteral("4-new"));
        // Cancelling asks for confirmation inside the call below, so the answer has to be waiting
        // before it. While an entry is being created, the edit handler is what cancels it.
        m_dialogs->enqueue(platform::MessageAnswer::Yes);
        Funcions_ReferenceSystem::b_RS_EditarRS_Click(editor);
    }

    // Read when the test object is built; empty when the variable is unset, which makes each test
    // skip itself.
    QString m_screens = qEnvironmentVariable("KELMO_SCREENS");
};

// Goes through two languages and two sizes, with a new editor for each pair. File names join
// language, size and page: the second sub-page of the first page gives CA-design-0.1.png, the
// fourth page, which has no sub-pages, gives CA-design-3.png.
TEST_F(EditorScreens, EveryPage)
{
    // The skip also leaves the test body, so an ordinary run of the tests writes no pictures.
    if (m_screens.isEmpty())
        GTEST_SKIP() << "KELMO_SCREENS names no folder";
    QDir().mkpath(m_screens);
    MDI_Main::current();
    for (const char *language : {"CA", "EN"}) {
        // The language is set before the editor opens, so that the editor is built with its texts.
        useLanguage(QLatin1String(language));
        for (bool maximised : {false, true}) {
            frm_MD_Metadata *editor = show(100001);
            ASSERT_TRUE(editor);
            // Every pass starts from the same window size, which keeps the pictures comparable.
            MDI_Main::current()->resize(1280, 860);
            if (maximised)
                editor->showMaximized();
            const QString prefix = QStringLiteral("%1-%2-").arg(
                QLatin1String(language), maximised ? QStringLiteral("max") : QStringLiteral("design"));
            // The marks and the error list of the record's own validation.
            md_metadata &record = *editor->context().dataset;
            // The validation has to run before the error tree is taken, since the tree is the
            // outcome of that run.
            const bool valid = record.Validar();
            const TreeNodesPtr entries = record.globals->Errors->getTreeNodes();
            // A valid record hands over null and leaves the strip on its first tab; otherwise the
            // errors are passed and the second tab comes forward. The entries stay in a local
            // variable because the editor is given only a raw pointer.
            editor->showValidation(valid ? nullptr : entries.get());
            editor->control<QTabBar>(QStringLiteral("TabStrip_Ajuda_Errors"))->setCurrentIndex(valid ? 0 : 1);
            auto *tabs = editor->control<QTabWidget>(QStringLiteral("tabMD"));
            for (int page = 0; page < tabs->count(); ++page) {
                tabs->setCurrentIndex(page);
                // Only the first two pages have tabs of their own; any other page gives a single
                // picture.
                const char *inner = page == 0 ? "tabMD_Metadata" : page == 1 ? "SSTab1" : nullptr;
                if (!inner) {
                    save(prefix + QString::number(page));
                    // The reference system page gets one more picture, with an entry being
                    // created. The creation is cancelled before the loop moves on.
                    if (page == 4)
                        saveReferenceSystemEditLook(*editor, prefix);
                    continue;
                }
                auto *subTabs = editor->control<QTabWidget>(QLatin1String(inner));
                for (int sub = 0; sub < subTabs->count(); ++sub) {
                    subTabs->setCurrentIndex(sub);
                    save(prefix + QStringLiteral("%1.%2").arg(page).arg(sub));
                }
            }
            editor->close();
            // Deferred deletions wait for a return to the event loop, which does not happen inside
            // a test, and processEvents does not run them. Sending them here removes the closed
            // editor before the next one is opened.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

// The quality tab in its view and edit looks, a report with both results shown.
TEST_F(EditorScreens, QualityTabViewAndEditLooks)
{
    if (m_screens.isEmpty())
        GTEST_SKIP() << "KELMO_SCREENS names no folder";
    QDir().mkpath(m_screens);
    MDI_Main::current();
    for (const char *language : {"CA", "EN"}) {
        useLanguage(QLatin1String(language));
        frm_MD_Metadata *editor = show(100001);
        ASSERT_TRUE(editor);
        MDI_Main::current()->resize(1280, 860);
        // The record is filled first and loaded into the boxes afterwards; the other way round the
        // pictures would show the quality section as it was when the editor opened.
        fillQuality(*editor);
        editor->control<QTabWidget>(QStringLiteral("tabMD"))->setCurrentIndex(2);
        Loader::LoadQuality(*editor);
        const QString prefix = QStringLiteral("%1-quality-").arg(QLatin1String(language));
        save(prefix + QStringLiteral("view"));
        // The same button starts and ends the edit: the first click gives the edit look, and the
        // second, after the picture, leaves it so that the editor does not close in the middle of
        // an edit.
        editor->control<QPushButton>(QStringLiteral("b_DQ_EditReport"))->click();
        save(prefix + QStringLiteral("edit"));
        editor->control<QPushButton>(QStringLiteral("b_DQ_EditReport"))->click();
        editor->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The language versions of the abstract, opened from its button over the identification tab.
TEST_F(EditorScreens, LanguageVersionsOfAField)
{
    if (m_screens.isEmpty())
        GTEST_SKIP() << "KELMO_SCREENS names no folder";
    QDir().mkpath(m_screens);
    MDI_Main::current();
    for (const char *language : {"CA", "EN"}) {
        useLanguage(QLatin1String(language));
        frm_MD_Metadata *editor = show(100001);
        ASSERT_TRUE(editor);
        MDI_Main::current()->resize(1280, 860);
        editor->showMaximized();
        editor->control<QTabWidget>(QStringLiteral("tabMD"))->setCurrentIndex(1);
        // This is a reference into the editor's record, so it may be used only until the editor is
        // closed below.
        const VersioIdiomaticaPtr &abstract = editor->context().dataset->identificationInfo->Item(1)->Abstract;
        // The English and Spanish versions go straight into the record, while the Catalan text is
        // put in the box, as the user would leave it before pressing the language button.
        abstract->setTXT(
            QStringLiteral("Orthophoto of Girona at 25 cm pixel size, from the 2020 flight."), QStringLiteral("en"));
        abstract->setTXT(QStringLiteral("Ortofoto de Girona con un tamaño de píxel de 25 cm, del vuelo de 2020."),
            QStringLiteral("es"));
        editor->control<QPlainTextEdit>(QStringLiteral("txt_Id_Abstract"))
            ->setPlainText(QStringLiteral("Ortofoto de Girona amb una mida de píxel de 25 cm, del vol de 2020."));
        const QString file
            = QDir(m_screens).filePath(QStringLiteral("%1-language-versions.png").arg(QLatin1String(language)));
        // Set up before the click because the click does not return while the modal dialog is
        // open. The callback runs in that time, takes the picture and closes the dialog.
        ModalAnswer answer([&](QWidget *modal) {
            QCoreApplication::processEvents();
            // The rectangle covers both windows, even where the dialog sticks out. A main window
            // of 1280 by 860 at 0,0 and a dialog of 300 by 200 at 1200,400 give 1500 by 860 at
            // 0,0.
            const QRect frame = MDI_Main::current()->frameGeometry().united(modal->frameGeometry());
            // The dialog is a window of its own, so the picture is read from the screen instead of
            // drawn from the main window.
            QGuiApplication::primaryScreen()
                ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                .save(file);
            // Without this click the dialog would stay open and the button's click below would not
            // return.
            modal->findChild<QPushButton *>(QStringLiteral("bSortir"))->click();
        });
        editor->control<QToolButton>(QStringLiteral("bLang_Id_Abstract"))->click();
        // Fails when the button opened no dialog, in which case no picture was taken either.
        EXPECT_TRUE(answer.answered());
        editor->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The distribution tab filled from the full record, and the sheets tab of a stored series not
// loaded, loading, loaded and editing a sheet, in the three interface languages.
TEST_F(EditorScreens, DistributionAndSheetsTabs)
{
    if (m_screens.isEmpty())
        GTEST_SKIP() << "KELMO_SCREENS names no folder";
    QDir().mkpath(m_screens);
    MDI_Main::current();
    // Forty sheets, inserted once for all the languages. Each is a tenth of a degree high and lies
    // 0.01 further north than the one before: the first spans 41.91 to 42.01, the last 42.30 to
    // 42.40.
    for (int n = 1; n <= 40; ++n) {
        db().execute(
            QStringLiteral("INSERT INTO MD_FULL (METADATA_FILEIDENTIFIER, TITOL, IDENTIFICADORFULL, DATADEVOL, "
                           "NORTHBOUNDLATITUDE, SOUTHBOUNDLATITUDE, EASTBOUNDLONGITUDE, WESTBOUNDLONGITUDE) "
                           "VALUES (100002, ?, ?, '2019-06-15', ?, ?, 3.2, 2.9)"),
            {QStringLiteral("Full %1 de la sèrie de sòls").arg(n), QStringLiteral("S-%1").arg(n), 42.0 + 0.01 * n,
                41.9 + 0.01 * n});
    }
    for (const char *language : {"CA", "ES", "EN"}) {
        useLanguage(QLatin1String(language));
        const QString prefix = QStringLiteral("%1-").arg(QLatin1String(language));

        frm_MD_Metadata *editor = show(100001);
        ASSERT_TRUE(editor);
        MDI_Main::current()->resize(1280, 860);
        // The builder takes the globals of an open editor, so the editor has to be opened before
        // the record can be built.
        const MetadataPtr record = FullRecordBuilder(editor->context().globals()).build();
        editor->context().dataset = record;
        // The editor's context and the root object are given the same record, so that neither goes
        // on working with the one that was opened.
        objecteArrel().dataset = record;
        auto *tabs = editor->control<QTabWidget>(QStringLiteral("tabMD"));
        tabs->setCurrentIndex(6);
        // Changing the record does not refill the tab; the loader does.
        Loader::LoadDistribution(*editor);
        save(prefix + QStringLiteral("distribution"));
        editor->showMaximized();
        save(prefix + QStringLiteral("distribution-max"));
        editor->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        editor = show(100002);
        ASSERT_TRUE(editor);
        MDI_Main::current()->resize(1280, 860);
        tabs = editor->control<QTabWidget>(QStringLiteral("tabMD"));
        // The tab is enabled by hand, so the pictures do not hang on the state the editor gave it
        // on opening.
        tabs->setTabEnabled(7, true);
        tabs->setCurrentIndex(7);
        save(prefix + QStringLiteral("sheets-not-loaded"));
        // Taken at the reading's first pause for events, with the progress frame shown.
        QTimer::singleShot(0, editor, [&] { save(prefix + QStringLiteral("sheets-loading")); });
        // The reading handles events on its way, and that is when the timer above fires. If it did
        // not, the timer would wait for the next save, and the loading picture would show the
        // loaded list.
        editor->control<QPushButton>(QStringLiteral("bt_CarregarFulls"))->click();
        auto *list = editor->control<QTreeWidget>(QStringLiteral("lstview_Fulls"));
        // Tree rows count from 0, so this is the third sheet. The edit below needs a current sheet
        // to work on.
        list->setCurrentItem(list->topLevelItem(2));
        save(prefix + QStringLiteral("sheets-loaded"));
        editor->control<QPushButton>(QStringLiteral("b_Fulls(2)"))->click();
        save(prefix + QStringLiteral("sheets-editing"));
        editor->showMaximized();
        save(prefix + QStringLiteral("sheets-editing-max"));
        // A second click on the same button ends the edit before the editor is closed.
        editor->control<QPushButton>(QStringLiteral("b_Fulls(2)"))->click();
        editor->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A focused field takes the tooltip colour and the help pane explains it, and a picked code shows
// its definition, in each metaset language that has help texts.
TEST_F(EditorScreens, FocusedFieldHelp)
{
    if (m_screens.isEmpty())
        GTEST_SKIP() << "KELMO_SCREENS names no folder";
    QDir().mkpath(m_screens);
    MDI_Main::current();
    // The interface stays in English throughout, so the pictures differ by metaset language alone,
    // which is also what their names carry.
    useLanguage(QStringLiteral("EN"));
    for (const char *code : {"ca", "es", "en"}) {
        frm_MD_Metadata *editor = show(100001);
        ASSERT_TRUE(editor);
        MDI_Main::current()->resize(1280, 860);
        const MetadataPtr record = FullRecordBuilder(editor->context().globals()).build();
        const GlobalsPtr &globals = editor->context().globals();
        // The definition holds the language code. The record and the globals are given the same
        // element, so that the help and the record agree on the language.
        for (const CodeElementPtr &language : globals->languageCode->items()) {
            if (language->definition == QLatin1String(code))
                record->language = globals->idiomaDelMetaset = language;
        }
        editor->context().dataset = record;
        objecteArrel().dataset = record;
        // A widget gets the keyboard focus only in the active window. Without this the focus calls
        // below would bring neither the colour nor the help.
        QApplication::setActiveWindow(MDI_Main::current());
        editor->control<QTabWidget>(QStringLiteral("tabMD"))->setCurrentIndex(1);
        editor->control<QTabWidget>(QStringLiteral("SSTab1"))->setCurrentIndex(0);
        const QString prefix = QStringLiteral("help-%1-").arg(QLatin1String(code));
        editor->control(QStringLiteral("txt_Id_Abstract"))->setFocus(Qt::TabFocusReason);
        save(prefix + QStringLiteral("abstract"));
        auto *status = editor->control<QComboBox>(QStringLiteral("cb_Id_Status"));
        status->setFocus(Qt::TabFocusReason);
        // The last entry is chosen by code, which emits currentIndexChanged but not activated, and
        // emits nothing if that entry was current already.
        status->setCurrentIndex(status->count() - 1);
        save(prefix + QStringLiteral("status-picked"));
        // Picking a status changes the record. With the mark cleared, the editor closes without
        // treating it as unsaved work.
        editor->context().metasetModificat = false;
        editor->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
