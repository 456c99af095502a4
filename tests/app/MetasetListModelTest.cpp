/*
 * Checks how dataset summaries become the rows of a list: the text of each cell, the key of a row,
 * the dropping of repeated identifiers and the sort order of titles. Cell texts and keys are
 * tested through static calls without a model, while the other tests fill a model through
 * setSummaries and read it back by index and role. The default locale and the name order language
 * outlive a test, so the tests that change them set them again at their end.
 */
#include "app/MetasetListModel.h"

#include "model/record/isoDatasetSummaryCollection.h"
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
    // The type comes from looking the scope code up in the levels below: 6 finds "Sèrie", while
    // 99, -1 and an empty code find nothing and give an empty cell. A time after the date is
    // dropped, so 2021-03-04T10:20:30 shows as 4/3/21.
    const Case cases[] = {
        {"DatasetScope", "5", "2021-03-04", "Dataset", "4/3/21"},
        {"SeriesScope", "6", "2021-03-04T10:20:30", "Sèrie", "4/3/21"},
        {"ATextThatIsNoDateIsShownAsItIs", "5", "march", "Dataset", "march"},
        {"NoScopeIsNotGiven", "", "", "", ""},
        {"AnUnsetScopeIsNotGiven", "-1", "", "", ""},
        {"OtherScopeIsNamed", "14", "", "Servei", ""},
        {"ACodeOfNoLevelIsNotGiven", "99", "", "", ""},
    };
    // Dates in the short form of the interface language, Spanish here.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    for (const Case &c : cases) {
        isoDatasetSummary summary;
        summary.fileIdentifier = 100001;
        summary.title = QStringLiteral("Títol");
        summary.scopeCode = QString::fromLatin1(c.scope);
        summary.data = QString::fromLatin1(c.data);
        const QHash<int, QString> levels {
            {5, QStringLiteral("Dataset")}, {6, QStringLiteral("Sèrie")}, {14, QStringLiteral("Servei")}};
        const auto cell = [&](int column) { return MetasetListModel::cellOf(summary, column, levels); };
        EXPECT_EQ(cell(MetasetListModel::Title), QStringLiteral("Títol")) << c.name;
        // Expected texts are read as UTF-8 because "Sèrie" has an accent; the inputs are plain
        // ASCII, so Latin-1 does for them.
        EXPECT_EQ(cell(MetasetListModel::Type), QString::fromUtf8(c.type)) << c.name;
        EXPECT_EQ(cell(MetasetListModel::Date), QString::fromUtf8(c.date)) << c.name;
        EXPECT_EQ(cell(MetasetListModel::FileIdentifier), QStringLiteral("100001")) << c.name;
    }
    QLocale::setDefault(before);
}

TEST(MetasetListModelTest, AMetasetWithSeveralSummariesIsShownOnceUnderItsFirst)
{
    auto summaries = std::make_shared<isoDatasetSummaryCollection>();
    // 100001 comes twice, as "Primer" and "Altre", so three summaries make two rows and the third
    // one's identifier is what setSummaries returns.
    for (const auto &[fileIdentifier, title] : {std::pair {100001, "Primer"}, {100002, "Segon"}, {100001, "Altre"}}) {
        isoDatasetSummary summary;
        summary.fileIdentifier = fileIdentifier;
        summary.title = QString::fromLatin1(title);
        summaries->Add(summary);
    }
    MetasetListModel model;
    EXPECT_EQ(model.setSummaries(summaries), QList<qint64> {100001}) << "the summary left out";
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.index(0, MetasetListModel::Title).data().toString(), QStringLiteral("Primer"));
    EXPECT_EQ(model.index(1, MetasetListModel::FileIdentifier).data().toString(), QStringLiteral("100002"));
    EXPECT_EQ(model.index(1, 0).data(MetasetListModel::KeyRole).toString(), QStringLiteral("100002K"));
    // A null collection empties the model and reports nothing left out, rather than keeping the
    // old rows.
    EXPECT_EQ(model.setSummaries(nullptr), QList<qint64> {});
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(MetasetListModelTest, AKeyIsTheFileIdentifierFollowedByK)
{
    EXPECT_EQ(MetasetListModel::keyOf(100001), QStringLiteral("100001K"));
    EXPECT_EQ(MetasetListModel::fileIdentifierOf(QStringLiteral("100001K")), 100001);
    // With no digits before the K, the identifier reads as 0.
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
    // Differs from the list above only in "Ñandú": as an N with an accent it precedes "nube",
    // since a comes before u, but as a letter after N it follows it.
    const QStringList spanish {
        "ambients", "Àmbits", "Ella", "éssers", "nube", "Ñandú", "Òrbites", "ORDRE", "Ús del sòl", "Zebra", "zona"};
    const struct {
        const char *language;
        const QStringList &expected;
    } cases[] = {{"CA", catalanAndEnglish}, {"ES", spanish}, {"EN", catalanAndEnglish}};
    for (const auto &c : cases) {
        kelmo::platform::setNameOrderLanguage(QString::fromLatin1(c.language));
        MetasetListModel model;
        auto summaries = std::make_shared<isoDatasetSummaryCollection>();
        qint64 fid = 100000;
        for (const QString &title : titles) {
            isoDatasetSummary summary;
            // Each title needs an identifier of its own, 100001 to 100011, because a repeated one
            // would be left out of the rows.
            summary.fileIdentifier = ++fid;
            summary.title = title;
            summaries->Add(summary);
        }
        model.setSummaries(summaries);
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
