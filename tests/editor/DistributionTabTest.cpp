#include "EditorFixture.h"
#include "dialogs/DateField.h"
#include "editor/binding/Loader.h"
#include "model/identification/MD_DigitalTransferOptions.h"
#include "model/identification/MD_Distributor.h"
#include "model/identification/MD_Format.h"
#include "model/identification/MD_StandardOrderProcess.h"
#include "model/record/FullRecordFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

using namespace kelmo;
using namespace kelmo::test;

namespace {

class DistributionTabTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        m_editor = show(100001);
        ASSERT_TRUE(m_editor);
    }
    void edit(const MetadataPtr &record) const
    {
        m_editor->context().dataset = record;
        objecteArrel().dataset = record;
    }
    QLineEdit &box(const char *name) const { return *m_editor->control<QLineEdit>(QString::fromLatin1(name)); }

    frm_MD_Metadata *m_editor = nullptr;
};

TEST_F(DistributionTabTest, TheFirstDistributorComesBackAndEditsReachTheRecord)
{
    const MetadataPtr record = FullRecordBuilder(m_editor->context().globals()).build();
    edit(record);
    Loader::LoadDistribution(*m_editor);

    const MD_Distributor &distributor = *record->distributionInfo->distributor->Item(1);
    EXPECT_EQ(box("txt_D_DistributorContact").text(), distributor.distributorContact->getDescription());
    EXPECT_EQ(box("txt_D_Name").text(), QStringLiteral("GeoTIFF"));
    EXPECT_EQ(box("txt_D_UnitsOfDistribution").text(), QStringLiteral("fulls"));
    EXPECT_EQ(box("txt_D_TransferSize").text(), QLocale().toString(12.5));
    EXPECT_EQ(box("txt_D_Fees").text(), QStringLiteral("0 EUR"));
    EXPECT_EQ(box("txt_D_Turnaround").text(), QStringLiteral("Una setmana"));
    EXPECT_EQ(m_editor->control<QListWidget>(QStringLiteral("lst_D_OnLine"))->count(), 1);
    EXPECT_EQ(m_editor->control<dialogs::DateField>(QStringLiteral("dpick_D_PlannedAvailableDateTime"))->date(),
        std::optional<QDate>(QDate(2024, 3, 1)));

    box("txt_D_Name").setText(QStringLiteral("JPEG 2000"));
    box("txt_D_TransferSize").setText(QStringLiteral("7,5"));
    box("txt_D_Turnaround").setText(QStringLiteral("Dos dies"));
    Funcions_Distribution::DistUpdate(*m_editor);
    EXPECT_EQ(distributor.distributorFormat->Item(1)->name, QStringLiteral("JPEG 2000"));
    EXPECT_EQ(distributor.distributorTransferOptions->Item(1)->transferSize, std::optional<double>(7.5));
    EXPECT_TRUE(m_editor->typedRefusals.isEmpty());
    EXPECT_EQ(distributor.distributionOrderProcess->Item(1)->turnaround->getTXT(), QStringLiteral("Dos dies"));
    EXPECT_EQ(distributor.distributionOrderProcess->Item(1)->fees, QStringLiteral("0 EUR"));

    // A size the record cannot take keeps the record's value and is told at validation.
    for (const char *refused : {"12 MB", "0"}) {
        box("txt_D_TransferSize").setText(QString::fromLatin1(refused));
        Funcions_Distribution::DistUpdate(*m_editor);
        EXPECT_EQ(distributor.distributorTransferOptions->Item(1)->transferSize, std::optional<double>(7.5)) << refused;
        EXPECT_FALSE(m_editor->typedRefusals.isEmpty()) << refused;
    }
}

} // namespace
