#include "app/MetasetListModel.h"

#include "model/record/isoDatasetSummary.h"
#include "support/TestSupport.h"

using namespace kelmo;

namespace {

TEST(MetasetListModelTest, ARowShowsTheSummaryAsTheListCellsDo)
{
    struct Case {
        const char *name;
        const char *scope;
        const char *data;
        const char *type;
        const char *date;
    };
    const Case cases[] = {
        {"DatasetScope", "5", "2021-03-04", "Dataset", "2021/03/04"},
        {"SeriesScope", "6", "2021-03-04T10:20:30", "Sèrie", "2021/03/04"},
        {"NoScopeIsASeries", "", "", "Sèrie", ""},
        {"OtherScopeIsASeries", "7", "", "Sèrie", ""},
    };
    for (const Case &c : cases) {
        isoDatasetSummary summary;
        summary.fileIdentifier = 100001;
        summary.title = QStringLiteral("Títol");
        summary.scopeCode = QString::fromLatin1(c.scope);
        summary.data = QString::fromLatin1(c.data);
        const MetasetListModel::Row row = MetasetListModel::rowOf(summary, QStringLiteral("Sèrie"));
        EXPECT_EQ(row.cells[MetasetListModel::Title], QStringLiteral("Títol")) << c.name;
        EXPECT_EQ(row.cells[MetasetListModel::Type], QString::fromUtf8(c.type)) << c.name;
        EXPECT_EQ(row.cells[MetasetListModel::Date], QString::fromLatin1(c.date)) << c.name;
        EXPECT_EQ(row.cells[MetasetListModel::FileIdentifier], QStringLiteral("100001")) << c.name;
    }
}

TEST(MetasetListModelTest, AKeyIsTheFileIdentifierFollowedByK)
{
    EXPECT_EQ(MetasetListModel::keyOf(100001), QStringLiteral("100001K"));
    EXPECT_EQ(MetasetListModel::fileIdentifierOf(QStringLiteral("100001K")), 100001);
    EXPECT_EQ(MetasetListModel::fileIdentifierOf(QStringLiteral("K")), 0);
}

} // namespace
