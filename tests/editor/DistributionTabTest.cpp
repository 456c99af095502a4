/*
 * Drives the distribution tab of a live editor window and checks that boxes and record agree in
 * both directions. Loader fills the boxes from the record, the test types into them, and
 * Funcions_Distribution::DistUpdate, a save or a validation carries the text back. The tests
 * therefore run in the order edit the record, load, type, write back, compare. Text the record
 * cannot take is kept apart in the editor's typedRefusals, so the tests look at both places.
 */
#include "EditorFixture.h"
#include "core/MessageTexts.h"
#include "dialogs/DateField.h"
#include "editor/binding/Distribution.h"
#include "editor/binding/Loader.h"
#include "model/identification/MD_DigitalTransferOptions.h"
#include "model/identification/MD_Distributor.h"
#include "model/identification/MD_Format.h"
#include "model/identification/MD_StandardOrderProcess.h"
#include "model/record/FullRecordFixture.h"
#include "model/record/MetasetExport.h"
#include "support/ModalAnswer.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace kelmo;
using namespace kelmo::test;

namespace {

class DistributionTabTest : public EditorTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, since show() needs what it prepares. A failed assertion
        // here makes GoogleTest skip the test body, which is why the tests use m_editor without
        // checking it.
        EditorTest::SetUp();
        m_editor = show(100001);
        ASSERT_TRUE(m_editor);
    }
    // Puts the record in the editor's context and in the root object, because the export works
    // from the root object while the tab works from the editor. The boxes keep their old text
    // until a load follows.
    void edit(const MetadataPtr &record) const
    {
        m_editor->context().dataset = record;
        objecteArrel().dataset = record;
    }
    // The name must be that of a QLineEdit in the editor, as the result is dereferenced at once.
    QLineEdit &box(const char *name) const { return *m_editor->control<QLineEdit>(QString::fromLatin1(name)); }

    frm_MD_Metadata *m_editor = nullptr;
};

TEST_F(DistributionTabTest, TheFirstDistributorComesBackAndEditsReachTheRecord)
{
    const MetadataPtr record = FullRecordBuilder(m_editor->context().globals()).build();
    edit(record);
    Loader::LoadDistribution(*m_editor);

    // Taken before any typing and used to the end, so the later checks show that DistUpdate
    // changes this same distributor in place.
    const MD_Distributor &distributor = *record->distributionInfo->distributor->Item(1);
    EXPECT_EQ(box("txt_D_DistributorContact").text(), distributor.distributorContact->getDescription());
    EXPECT_EQ(box("txt_D_Name").text(), QStringLiteral("GeoTIFF"));
    EXPECT_EQ(box("txt_D_UnitsOfDistribution").text(), QStringLiteral("fulls"));
    // The expected text is built with the default locale because the decimal sign follows it: 12.5
    // may read 12.5 or 12,5.
    EXPECT_EQ(box("txt_D_TransferSize").text(), QLocale().toString(12.5));
    EXPECT_EQ(box("txt_D_Fees").text(), QStringLiteral("0 EUR"));
    EXPECT_EQ(box("txt_D_Turnaround").text(), QStringLiteral("Una setmana"));
    EXPECT_EQ(m_editor->control<QListWidget>(QStringLiteral("lst_D_OnLine"))->count(), 1);
    EXPECT_EQ(m_editor->control<dialogs::DateField>(QStringLiteral("dpick_D_PlannedAvailableDateTime"))->date(),
        std::optional<QDate>(QDate(2024, 3, 1)));

    box("txt_D_Name").setText(QStringLiteral("JPEG 2000"));
    // A decimal comma must be understood on the way back: 7,5 is stored as 7.5. The last test
    // types 3.5 with a point.
    box("txt_D_TransferSize").setText(QStringLiteral("7,5"));
    box("txt_D_Turnaround").setText(QStringLiteral("Dos dies"));
    Funcions_Distribution::DistUpdate(*m_editor);
    EXPECT_EQ(distributor.distributorFormat->Item(1)->name, QStringLiteral("JPEG 2000"));
    EXPECT_EQ(distributor.distributorTransferOptions->Item(1)->transferSize, std::optional<double>(7.5));
    EXPECT_TRUE(m_editor->typedRefusals.isEmpty());
    EXPECT_EQ(distributor.distributionOrderProcess->Item(1)->turnaround->getTXT(), QStringLiteral("Dos dies"));
    // The fees box was not touched, so writing back its neighbours must leave its value as loaded.
    EXPECT_EQ(distributor.distributionOrderProcess->Item(1)->fees, QStringLiteral("0 EUR"));

    // A size the record cannot take keeps the record's value and is told at validation.
    for (const char *refused : {"12 MB", "0"}) {
        // The first text carries a unit after the number; the second is a plain number but still
        // no acceptable size. Both must leave the 7.5 stored above.
        box("txt_D_TransferSize").setText(QString::fromLatin1(refused));
        Funcions_Distribution::DistUpdate(*m_editor);
        EXPECT_EQ(distributor.distributorTransferOptions->Item(1)->transferSize, std::optional<double>(7.5)) << refused;
        EXPECT_FALSE(m_editor->typedRefusals.isEmpty()) << refused;
    }
}

// An imported format whose version nobody knows shows the word for it in the user's language; left
// as it is the version stays unknown, and a version typed over it is the version.
TEST_F(DistributionTabTest, AnUnknownVersionShowsAsAWordAndGivesWayToATypedOne)
{
    const MetadataPtr record = FullRecordBuilder(m_editor->context().globals()).build();
    MD_Format &format = *record->distributionInfo->distributor->Item(1)->distributorFormat->Item(1);
    format.version = MD_Format::unknownVersion();
    edit(record);
    Loader::LoadDistribution(*m_editor);
    QLineEdit &version = box("txt_D_Version");
    EXPECT_EQ(version.text(), messageText("fmt.versioDesconeguda"));
    EXPECT_TRUE(version.isEnabled() && !version.isReadOnly());
    // Writes back with the word still in the box. Storing that word as ordinary text would make
    // versionUnknown() false.
    Funcions_Distribution::DistUpdate(*m_editor);
    EXPECT_TRUE(format.versionUnknown()) << format.version.toStdString();

    // With everything selected, insert() replaces the word as typing over it does.
    version.selectAll();
    version.insert(QStringLiteral("1.3"));
    Funcions_Distribution::DistUpdate(*m_editor);
    EXPECT_EQ(format.version, QStringLiteral("1.3"));
    EXPECT_FALSE(format.versionUnknown());
}

// The box stands for the unknown version whatever the interface language does while it is open:
// saved after a switch from Catalan to English, the version is stored unknown, not as the Catalan
// word, and exported as unknown.
TEST_F(DistributionTabTest, AnUnknownVersionStaysUnknownAcrossAnInterfaceLanguageSwitch)
{
    useLanguage(QStringLiteral("CA"));
    EditContext &context = m_editor->context();
    const MetadataPtr record = FullRecordBuilder(context.globals()).build();
    record->distributionInfo->distributor->Item(1)->distributorFormat->Item(1)->version = MD_Format::unknownVersion();
    edit(record);
    Loader::refreshMetadata(*m_editor);
    // Set by hand so that the flag being false after the save proves that the save went through.
    context.metasetModificat = true;
    m_editor->control<QTabWidget>(QStringLiteral("tabMD"))->setCurrentIndex(6);
    // The Catalan word must really be in the box before the switch, or the checks below would
    // prove nothing.
    ASSERT_EQ(box("txt_D_Version").text(), QStringLiteral("Desconeguda"));

    useLanguage(QStringLiteral("EN"));
    m_dialogs->clear();
    m_editor->cbGravar_Click();
    ASSERT_FALSE(context.metasetModificat) << shownTexts().join(QLatin1Char('\n')).toStdString();
    // GROUP_CONCAT joins the versions of all GeoTIFF rows, so a second row with a version would
    // add a '|' and fail the comparison as surely as a wrong value.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT GROUP_CONCAT(VERSION, '|') FROM MD_FORMAT WHERE NAME = 'GeoTIFF'"))
                  .toString(),
        MD_Format::unknownVersion());

    QDir().mkpath(path(QStringLiteral("xml")));
    QDir().mkpath(path(QStringLiteral("zip")));
    QString xmlFolder = path(QStringLiteral("xml"));
    QString zipFolder = path(QStringLiteral("zip"));
    MetasetExport exportacio(objecteArrel(), nullptr);
    ASSERT_EQ(exportacio.ExportarXML(record->fileIdentifier, xmlFolder, QString(), zipFolder), ExportResult::Exported);
    // Without this, an empty list would let the loop below pass with nothing examined.
    ASSERT_FALSE(exportacio.documents().isEmpty());
    for (const QString &document : exportacio.documents()) {
        QFile file(document);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_TRUE(bytes.contains("<version gco:nilReason=\"unknown\"/>")) << document.toStdString();
        EXPECT_FALSE(bytes.contains("Desconeguda")) << document.toStdString();
    }
}

// Works on the stored metaset that SetUp opened, not on a built record. Comparing pointers as well
// as ids tells a replaced medium from one edited in place.
TEST_F(DistributionTabTest, TheMediumDialogReplacesTheOfflineMediumOnlyWhenSaved)
{
    Loader::LoadDistribution(*m_editor);
    const DigitalTransferOptionsPtr option = Funcions_Distribution::firstTransferOption(*m_editor);
    const MediumPtr original = option->offLine;
    const qint64 originalName = original->name->id;
    const CodeElementPtr dvd = m_editor->context().globals()->MediumNameCode->getbyId(2);
    // Chooses the DVD, then saves or leaves.
    const auto answerWith = [&](const char *button) {
        // The button name is captured by value because the parameter is gone once answerWith
        // returns; the rest is captured by reference and outlives both dialogs.
        return [&, button](QWidget *dialog) {
            auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("cb_Name"));
            combo->setCurrentIndex(combo->findText(dvd->getName(*m_editor->context().globals()->idiomaDelMetaset)));
            dialog->findChild<QPushButton *>(QString::fromLatin1(button))->click();
        };
    };
    const QString shownBefore = box("txt_D_OffLine").text();
    {
        // Leaving asks about the name chosen, and gives it up.
        m_dialogs->enqueue(platform::MessageAnswer::No);
        // Must exist before the click, since the dialog is answered while the click is still
        // running and the checks follow directly.
        ModalAnswer answer(answerWith("bSortir"));
        m_editor->control<QPushButton>(QStringLiteral("b_D_OffLineDetail"))->click();
        EXPECT_TRUE(answer.answered());
    }
    EXPECT_EQ(option->offLine, original);
    EXPECT_EQ(box("txt_D_OffLine").text(), shownBefore);
    {
        ModalAnswer answer(answerWith("bGravar"));
        m_editor->control<QPushButton>(QStringLiteral("b_D_OffLineDetail"))->click();
        EXPECT_TRUE(answer.answered());
    }
    EXPECT_NE(option->offLine, original);
    EXPECT_EQ(option->offLine->name->id, 2);
    // The former medium keeps its own name: the dialog's choice went into another object.
    EXPECT_EQ(original->name->id, originalName);
    // The box is compared with the element's name field, whereas the dialog's row was found by
    // getName() in the metaset's language.
    EXPECT_EQ(box("txt_D_OffLine").text(), dvd->name);
}

TEST_F(DistributionTabTest, ARefusedSizeOutlivesALanguageSwitch)
{
    edit(FullRecordBuilder(m_editor->context().globals()).build());
    auto *tabs = m_editor->control<QTabWidget>(QStringLiteral("tabMD"));
    tabs->setCurrentIndex(6);
    box("txt_D_TransferSize").setText(QStringLiteral("12 MB"));

    // The user's choice of the language already shown runs the whole switch: tab 6 is written
    // back, then filled again when it is shown.
    m_editor->cb_Met_Language_Click();
    // Leaving tab 6 and coming back shows it again, which is what makes it refill after the
    // switch.
    tabs->setCurrentIndex(0);
    tabs->setCurrentIndex(6);
    // The record holds no such text, so a refill from the record alone would have lost what the
    // user typed.
    EXPECT_EQ(box("txt_D_TransferSize").text(), QStringLiteral("12 MB"));
    EXPECT_FALSE(m_editor->Validar());
    EXPECT_TRUE(m_editor->typedRefusals.refusals().contains(QStringLiteral("txt_D_TransferSize")));

    box("txt_D_TransferSize").setText(QStringLiteral("3.5"));
    // The result is not checked, as only the refusal of this box matters here: an accepted size
    // must remove its entry and reach the record.
    m_editor->Validar();
    EXPECT_FALSE(m_editor->typedRefusals.refusals().contains(QStringLiteral("txt_D_TransferSize")));
    EXPECT_EQ(m_editor->context().dataset->distributionInfo->distributor->Item(1)
                  ->distributorTransferOptions->Item(1)->transferSize,
        std::optional<double>(3.5));
}

} // namespace
