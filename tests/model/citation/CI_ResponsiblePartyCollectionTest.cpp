/*
 * Tests the list of responsible parties that an owner, such as a citation, refers to through the
 * ROLEREL table. The parties are stored first, each on its own; saving the list then adds rows
 * that join owner, party and role, and loading follows those rows back to the parties. The owner
 * is named by a column and an id, so the same table serves DATAIDENT_ID and CITATION_ID.
 */
#include "model/citation/CI_ResponsiblePartyCollection.h"

#include "DirectoryFixture.h"

using namespace kelmo;
using platform::RuntimeError;

namespace {

class ResponsiblePartyCollectionTest : public test::DirectoryTest {
protected:
    // Saves the party, which gives it the id that the list needs for its ROLEREL row. The first
    // party stored in a test gets id 1, the next 2, and the tests rely on these numbers.
    ResponsiblePartyPtr storedParty(const QString &organisation) const
    {
        auto p = std::make_shared<CI_ResponsibleParty>();
        p->Inicialitzar(m_globals);
        p->organisationName = organisation;
        p->Gravar();
        return p;
    }
    CI_ResponsiblePartyCollection collection() const
    {
        CI_ResponsiblePartyCollection list;
        list.Inicialitzar(m_globals);
        return list;
    }
    // Sorted by rowid, so the rows come back in the order in which they were inserted and can be
    // compared with the order of the list.
    QList<QList<qint64>> rolerel() const
    {
        QList<QList<qint64>> rows;
        platform::Cursor c = m_globals->conn->query(
            QStringLiteral("SELECT DATAIDENT_ID, RESPARTY_ID, ROLECODE_ID FROM ROLEREL ORDER BY rowid"));
        while (c.next())
            rows.append({c.value(0).toLongLong(), c.value(1).toLongLong(), c.value(2).toLongLong()});
        return rows;
    }
};

TEST_F(ResponsiblePartyCollectionTest, OneRolerelRowPerStoredPartyWithTheOwnersRole)
{
    CI_ResponsiblePartyCollection list = collection();
    list.Add(storedParty(QStringLiteral("A")));
    // Never saved, so it has no id to refer to; Gravar must skip it and go on to B.
    auto notStored = std::make_shared<CI_ResponsibleParty>();
    notStored->organisationName = QStringLiteral("not in the directory");
    list.Add(notStored);
    EXPECT_EQ(notStored->globals(), m_globals) << "Add initialises the party";
    list.Add(storedParty(QStringLiteral("B")));
    // Party A is given role 3 so that the check below can tell the roles apart: both rows must
    // carry 7, the role passed to Gravar.
    list.Item(1)->role = m_globals->rolecode->getbyId(3);

    list.Gravar(QStringLiteral("DATAIDENT_ID"), 20, 7);
    EXPECT_EQ(rolerel(), (QList<QList<qint64>> {{20, 1, 7}, {20, 2, 7}})) << "the owner's role, not the parties' own";
    list.Gravar(QStringLiteral("DATAIDENT_ID"), 21, -1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ROLEREL WHERE DATAIDENT_ID = 21 AND ROLECODE_ID = -1")), 2)
        << "an unset role is stored as -1";
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CI_RESPONSIBLEPARTY")), 2) << "no party is saved";
}

TEST_F(ResponsiblePartyCollectionTest, LoadReadsEachPartyWithTheRoleOfItsRow)
{
    storedParty(QStringLiteral("A"));
    storedParty(QStringLiteral("B"));
    storedParty(QStringLiteral("C"));
    // Owner 5 names its parties in the order 2, 1, 3, so a load sorted by party id would fail.
    // Party and role 99 do not exist, and the last row belongs to owner 6 and must stay out of the
    // first load.
    m_globals->conn->executeScript(
        QStringLiteral("INSERT INTO ROLEREL (CITATION_ID, RESPARTY_ID, ROLECODE_ID) VALUES (5, 2, 7);"
                       "INSERT INTO ROLEREL (CITATION_ID, RESPARTY_ID, ROLECODE_ID) VALUES (5, 1, -1);"
                       "INSERT INTO ROLEREL (CITATION_ID, RESPARTY_ID, ROLECODE_ID) VALUES (5, 3, NULL);"
                       "INSERT INTO ROLEREL (CITATION_ID, RESPARTY_ID, ROLECODE_ID) VALUES (5, 99, 99);"
                       "INSERT INTO ROLEREL (CITATION_ID, RESPARTY_ID, ROLECODE_ID) VALUES (6, 1, 1);"));

    CI_ResponsiblePartyCollection list = collection();
    list.Load(QStringLiteral("CITATION_ID"), 5);
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Item(1)->organisationName, QStringLiteral("B"));
    EXPECT_EQ(list.Item(1)->role->id, 7);
    EXPECT_EQ(list.Item(1)->role->name, QStringLiteral("pointOfContact"));
    EXPECT_FALSE(list.Item(1)->role->definition.isEmpty());
    EXPECT_TRUE(list.Item(1)->role->name_ca.isEmpty()) << "only the English name and definition are read";
    EXPECT_EQ(list.Item(2)->organisationName, QStringLiteral("A"));
    EXPECT_EQ(list.Item(2)->role->id, -1);
    EXPECT_EQ(list.Item(3)->organisationName, QStringLiteral("C"));
    EXPECT_EQ(list.Item(3)->role->id, -1) << "a NULL role is unset";
    EXPECT_EQ(list.Item(4)->id, 0) << "a row that names no party gives an empty party";
    EXPECT_EQ(list.Item(4)->role->id, -1);

    // Of the four entries the last has id 0 and is skipped, which leaves three rows.
    list.Gravar(QStringLiteral("CITATION_ID"), 8, 7);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ROLEREL WHERE CITATION_ID = 8")), 3)
        << "the empty party gets no row on the next save";

    // Owner 6 has one row, so the list grows from 4 to 5 entries; owner 77 has none and leaves it
    // at 5.
    list.Load(QStringLiteral("CITATION_ID"), 6);
    EXPECT_EQ(list.Count(), 5) << "Load appends";
    list.Load(QStringLiteral("CITATION_ID"), 77);
    EXPECT_EQ(list.Count(), 5);
}

TEST_F(ResponsiblePartyCollectionTest, PositionsXmlAndClone)
{
    CI_ResponsiblePartyCollection list = collection();
    list.fillXMLElement(m_root, QStringLiteral("pointOfContact"));
    EXPECT_EQ(body(), QString()) << "an empty list writes nothing";

    list.Add(storedParty(QStringLiteral("A")));
    list.Add(storedParty(QStringLiteral("B")));
    EXPECT_THROW(list.Item(0), RuntimeError);
    EXPECT_THROW(list.Remove(3), RuntimeError);
    list.fillXMLElement(m_root, QStringLiteral("pointOfContact"));
    EXPECT_EQ(body().count(QLatin1String("<pointOfContact>")), 2);
    // Searching for the name between > and < matches it as the text of an element, not a letter
    // inside a tag.
    EXPECT_LT(body().indexOf(QLatin1String(">A<")), body().indexOf(QLatin1String(">B<")));

    const ResponsiblePartyCollectionPtr copy = list.Clone();
    // Changes a party and the length of the copy, so sharing either the parties or the list itself
    // would show up in the source.
    copy->Item(1)->organisationName = QStringLiteral("changed");
    copy->Remove(2);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Item(1)->organisationName, QStringLiteral("A"));

    list.Remove(1);
    EXPECT_EQ(list.Item(1)->organisationName, QStringLiteral("B"));
}

} // namespace
