#include "app/MetasetListModel.h"

#include "model/record/isoDatasetSummary.h"
#include "platform/NameOrder.h"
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
        const MetasetListModel::Row row
            = MetasetListModel::rowOf(summary, QStringLiteral("Dataset"), QStringLiteral("Sèrie"));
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

// Titles sort as readers of the interface language expect: accents with their letter, letter case
// ignored; "ñ" is a letter of its own in Spanish only.
TEST(MetasetListModelSortTest, TitlesSortInTheOrderOfTheInterfaceLanguage)
{
    const QStringList titles {
        "zona", "Ús del sòl", "Àmbits", "ORDRE", "Òrbites", "ambients", "Ñandú", "nube", "Zebra", "éssers", "Ella"};
    const QStringList catalanAndEnglish {
        "ambients", "Àmbits", "Ella", "éssers", "Ñandú", "nube", "Òrbites", "ORDRE", "Ús del sòl", "Zebra", "zona"};
    const QStringList spanish {
        "ambients", "Àmbits", "Ella", "éssers", "nube", "Ñandú", "Òrbites", "ORDRE", "Ús del sòl", "Zebra", "zona"};
    const struct {
        const char *language;
        const QStringList &expected;
    } cases[] = {{"CA", catalanAndEnglish}, {"ES", spanish}, {"EN", catalanAndEnglish}};
    for (const auto &c : cases) {
        kelmo::platform::setNameOrderLanguage(QString::fromLatin1(c.language));
        MetasetListModel model;
        QList<MetasetListModel::Row> rows;
        qint64 fid = 100000;
        for (const QString &title : titles) {
            MetasetListModel::Row row;
            row.fileIdentifier = ++fid;
            row.cells[MetasetListModel::Title] = title;
            rows.append(row);
        }
        model.setRows(rows);
        model.sort(MetasetListModel::Title);
        QStringList sorted;
        for (int i = 0; i < model.rowCount(); ++i)
            sorted << model.index(i, MetasetListModel::Title).data().toString();
        EXPECT_EQ(sorted, c.expected) << c.language;
        model.sort(MetasetListModel::Title, Qt::DescendingOrder);
        EXPECT_EQ(model.index(0, MetasetListModel::Title).data().toString(), QStringLiteral("zona")) << c.language;
    }
    kelmo::platform::setNameOrderLanguage(QStringLiteral("EN"));
}
