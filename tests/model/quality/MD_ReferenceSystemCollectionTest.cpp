/*
 * Checks the list of reference systems that belongs to a metaset. The list owns link rows, not
 * systems: Gravar writes links to catalogue entries under the metaset's id, Load follows them back
 * to the entries, and Borrar removes the links while the catalogue stays whole. Tests build a list
 * with collectionOf, save it, and look at the links through linkedIds or through a second, freshly
 * loaded list.
 */
#include "model/quality/MD_ReferenceSystemCollection.h"

#include "RefsysFixture.h"
#include "platform/RuntimeError.h"

#include <gtest/gtest.h>

using namespace kelmo;

namespace {

constexpr qint64 kMetaset = 100000;

class MD_ReferenceSystemCollectionTest : public test::RefsysTest {
protected:
    // Entries are loaded from the catalogue, so they carry a stored id, which a link needs.
    MD_ReferenceSystemCollection collectionOf(std::initializer_list<qint64> ids)
    {
        MD_ReferenceSystemCollection systems;
        systems.Inicialitzar(m_globals);
        for (const qint64 id : ids) {
            auto entry = std::make_shared<MD_ReferenceSystem>();
            entry->Inicialitzar(m_globals);
            entry->Load(id);
            systems.Add(entry);
        }
        return systems;
    }

    // Ordering by rowid returns the links in the order they were inserted into the table, which
    // shows whether Gravar kept the list order.
    QList<qint64> linkedIds()
    {
        QList<qint64> ids;
        auto rows = db().query(QStringLiteral("SELECT REFSYSTEM_ID FROM MD_METADATA_MD_REFERENCESYSTEM WHERE "
                                              "METADATA_FILEIDENTIFIER = ? ORDER BY rowid"),
            {kMetaset});
        while (rows.next())
            ids << rows.value(0).toLongLong();
        return ids;
    }
};

TEST_F(MD_ReferenceSystemCollectionTest, MetasetLinksItsSystemsInListOrder)
{
    // 4 comes before 1 on purpose: a list that was sorted by id on saving or loading would come
    // back as 1, 4 and fail.
    MD_ReferenceSystemCollection systems = collectionOf({4, 1});
    auto unsaved = std::make_shared<MD_ReferenceSystem>();
    unsaved->setreferenceSystemIdentifier(QStringLiteral("Not in the catalogue"));
    systems.Add(unsaved);
    systems.Gravar(kMetaset);
    EXPECT_EQ(linkedIds(), (QList<qint64> {4, 1})) << "an entry not stored has nothing to link to";

    MD_ReferenceSystemCollection back;
    back.Inicialitzar(m_globals);
    back.Load(kMetaset);
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.Item(1)->referenceSystemIdentifier, QStringLiteral("ED50 / UTM zone 31N"));
    EXPECT_EQ(back.Item(2)->referenceSystemIdentifier, QStringLiteral("ETRS89 / UTM zone 31N"));
    // Positions run from 1 to Count, so 3 is just past the end of a list of two.
    EXPECT_THROW(back.Item(3), platform::RuntimeError);

    back.fillXMLElement(m_root, QStringLiteral("referenceSystemInfo"));
    const QString xml = body();
    EXPECT_EQ(xml.count(QStringLiteral("<referenceSystemInfo>")), 2);
    EXPECT_LT(xml.indexOf(QStringLiteral("EPSG:23031 - ED50 / UTM zone 31N")),
        xml.indexOf(QStringLiteral("EPSG:25831 - ETRS89 / UTM zone 31N")));
}

TEST_F(MD_ReferenceSystemCollectionTest, DeletingAMetasetKeepsTheCatalogue)
{
    collectionOf({2, 3}).Gravar(kMetaset);
    const qint64 catalogue = count(QStringLiteral("SELECT COUNT(*) FROM MD_REFERENCESYSTEM"));
    MD_ReferenceSystemCollection loaded;
    loaded.Inicialitzar(m_globals);
    loaded.Load(kMetaset);
    // The catalogue count was taken before this call and must be the same after it, because other
    // metasets may link to the same entries.
    loaded.Borrar(kMetaset);
    EXPECT_TRUE(linkedIds().isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_REFERENCESYSTEM")), catalogue);
}

TEST_F(MD_ReferenceSystemCollectionTest, LinkToAnEntryNoLongerInTheCatalogue)
{
    // Puts in a link to 77, an id with no catalogue entry. Load has to pass over it without
    // failing, so the list comes back with entry 9 alone.
    db().execute(QStringLiteral("INSERT INTO MD_METADATA_MD_REFERENCESYSTEM VALUES (?, 77)"), {kMetaset});
    collectionOf({9}).Gravar(kMetaset);
    MD_ReferenceSystemCollection loaded;
    loaded.Inicialitzar(m_globals);
    loaded.Load(kMetaset);
    ASSERT_EQ(loaded.Count(), 1);
    EXPECT_EQ(loaded.Item(1)->id, 9);
    EXPECT_TRUE(loaded.Validar());

    // 77 is not among the loaded entries, so the links have to be deleted by metaset and not entry
    // by entry.
    loaded.Borrar(kMetaset);
    EXPECT_TRUE(linkedIds().isEmpty()) << "the stale link goes with the metaset";
}

TEST_F(MD_ReferenceSystemCollectionTest, ValidatesEveryEntry)
{
    MD_ReferenceSystemCollection systems;
    systems.Inicialitzar(m_globals);
    EXPECT_TRUE(systems.Validar());
    // The empty name breaks the first rule, "WGS 84" breaks the second because the catalogue
    // already has it, and "Fine" breaks none. The entries get no Inicialitzar of their own, so the
    // catalogue lookup depends on the list they are added to.
    for (const char *name : {"", "WGS 84", "Fine"}) {
        auto entry = std::make_shared<MD_ReferenceSystem>();
        entry->setreferenceSystemIdentifier(QString::fromLatin1(name));
        systems.Add(entry);
    }
    EXPECT_FALSE(systems.Validar());
    // Both faulty entries are reported in one call, so Validar goes on after the first failure.
    EXPECT_EQ(reported(),
        (QStringList {QStringLiteral("i5000 REFERENCESYSTEM_1"), QStringLiteral("i5000 REFERENCESYSTEM_2")}));
    // Later entries move down after a removal, so taking out position 1 twice drops the two faulty
    // entries and leaves "Fine".
    systems.Remove(1);
    systems.Remove(1);
    m_globals->TreeNodes->RemoveAll();
    EXPECT_TRUE(systems.Validar());
    systems.RemoveAll();
    EXPECT_EQ(systems.Count(), 0);
}

} // namespace
