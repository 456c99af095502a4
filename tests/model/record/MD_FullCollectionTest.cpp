/*
 * Checks how a metaset's list of sheets is loaded, saved and deleted, using the fixture's
 * database. The helpers store sheets one by one without going through the collection and read the
 * rows back with plain SQL, so the expectations do not rest on the collection's own loading. The
 * saving tests turn on three marks, isCreated, isModified and isDeleted, which choose what is
 * written. Writing leaves them in place; saveCommitted() clears them and drops the deleted sheets,
 * so it has to come after the commit.
 */
#include "model/record/MD_FullCollection.h"

#include "FullRecordFixture.h"

#include <functional>

using namespace kelmo;

namespace {

// Keeps the values a load reports and runs a hook whenever the load lets events through, so a test
// can act in the middle of a load as a user at the window would.
class RecordingProgress : public SheetLoadProgress {
public:
    void setValue(int value) override { values << value; }
    void processEvents() override
    {
        // Calling an empty std::function throws, and tests that only record the values leave the
        // hook unset.
        if (onEvents)
            onEvents();
    }

    QList<int> values;
    std::function<void()> onEvents;
};

class FullCollectionTest : public test::FullRecordTest {
protected:
    // The sheet is neither stored nor marked. Its text gets a version per language, where the
    // English one is the given text with " [en]" after it.
    FullPtr sheet(const QString &identifier) const
    {
        auto s = std::make_shared<MD_Full>();
        s->Inicialitzar(m_globals);
        s->titol = QStringLiteral("Full ") + identifier;
        s->identificadorFull = identifier;
        test::FullRecordBuilder::text(s->descripcio, QStringLiteral("Font ") + identifier);
        return s;
    }

    // Stores sheets "1" to "n" of the metaset fid and answers their identifiers.
    QList<qint64> storedSheets(qint64 fid, int n) const
    {
        QList<qint64> ids;
        // Each sheet inserts itself, and the ids come back in the order of the identifiers, so
        // index 0 is sheet "1".
        for (int i = 1; i <= n; ++i)
            ids << sheet(QString::number(i))->sqlINSERT(fid);
        return ids;
    }

    std::shared_ptr<MD_FullCollection> collection() const
    {
        auto sheets = std::make_shared<MD_FullCollection>();
        sheets->Inicialitzar(m_globals);
        return sheets;
    }

    // The stored sheets of the metaset as "identifier:title", in the order of their ID.
    QStringList stored(qint64 fid) const
    {
        QStringList rows;
        platform::Cursor cursor = m_globals->conn->query(
            QStringLiteral(
                "SELECT IDENTIFICADORFULL, TITOL FROM MD_FULL WHERE METADATA_FILEIDENTIFIER = ? ORDER BY ID"),
            {fid});
        while (cursor.next())
            rows << cursor.value(0).toString() + QLatin1Char(':') + cursor.value(1).toString();
        return rows;
    }

    static QStringList identifiers(const MD_FullCollection &sheets)
    {
        QStringList list;
        for (const FullPtr &s : sheets.items())
            list << s->identificadorFull;
        return list;
    }
};

TEST_F(FullCollectionTest, LoadReadsTheMetasetsSheetsOrOnlyTheOneAsked)
{
    storedSheets(7, 2);
    // Metaset 8 has a sheet "1" as well, which would show up as a third entry if the load of
    // metaset 7 took in too much.
    const QList<qint64> other = storedSheets(8, 1);

    const auto all = collection();
    all->Load(7);
    EXPECT_EQ(identifiers(*all), (QStringList {QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_TRUE(all->FullsCarregats);
    // Every sheet gets its own texts, read for all the sheets at once.
    EXPECT_EQ(all->Item(1)->descripcio->campIdiomatic.Item(QStringLiteral("en"))->str, QStringLiteral("Font 1 [en]"));
    EXPECT_EQ(all->Item(2)->descripcio->campIdiomatic.Item(QStringLiteral("en"))->str, QStringLiteral("Font 2 [en]"));
    // Loading must leave no mark behind, or the next save would write sheets nobody has touched.
    EXPECT_FALSE(all->Item(1)->isCreated || all->Item(1)->isModified || all->Item(1)->isDeleted);

    const auto one = collection();
    // The id belongs to a sheet of metaset 8 although 7 is passed: when a sheet is asked for, its
    // id alone decides what is read.
    one->Load(7, other[0]);
    EXPECT_EQ(identifiers(*one), QStringList {QStringLiteral("1")});
    EXPECT_EQ(one->Item(1)->id, other[0]);
    EXPECT_EQ(one->Item(1)->descripcio->campIdiomatic.Item(QStringLiteral("en"))->str, QStringLiteral("Font 1 [en]"));

    const auto none = collection();
    // Metaset 9 has no sheets. The empty result still counts as loaded, and a null progress is
    // accepted.
    none->Load(9, 0, nullptr);
    EXPECT_EQ(none->Count(), 0);
    EXPECT_TRUE(none->FullsCarregats);
}

TEST_F(FullCollectionTest, ACancelInTheWindowsEventsEmptiesTheList)
{
    storedSheets(7, 3);
    const auto sheets = collection();
    // Held before the load, so the count of 0 after the cancel shows that earlier contents go as
    // well.
    sheets->Add(sheet(QStringLiteral("abans")));
    RecordingProgress progress;
    progress.onEvents = [&] {
        // The cancel arrives once the second value has been reported. The third is still reported,
        // as the expected values show, and the list is emptied all the same.
        if (progress.values.size() == 2)
            sheets->CancelarCarrega = true;
    };
    sheets->Load(7, 0, &progress);
    EXPECT_EQ(progress.values, (QList<int> {1, 2, 3}));
    EXPECT_EQ(sheets->Count(), 0);
    EXPECT_FALSE(sheets->FullsCarregats);
    EXPECT_TRUE(sheets->CancelarCarrega);

    RecordingProgress uninterrupted;
    // CancelarCarrega is still true from the cancelled load. The new load has to reset it by
    // itself, otherwise it would end empty too.
    sheets->Load(7, 0, &uninterrupted);
    EXPECT_EQ(uninterrupted.values, (QList<int> {1, 2, 3}));
    EXPECT_EQ(sheets->Count(), 3);
    EXPECT_TRUE(sheets->FullsCarregats);
    EXPECT_FALSE(sheets->CancelarCarrega);
}

TEST_F(FullCollectionTest, TheMarksAreWrittenAndClearedOnlyOnceTheSaveCommitted)
{
    storedSheets(7, 4);
    const auto sheets = collection();
    sheets->Load(7);
    sheets->Item(1)->isModified = true; // updated
    sheets->Item(1)->titol = QStringLiteral("Full 1 nou");
    sheets->Item(2)->isModified = true; // modified and deleted: deleted
    sheets->Item(2)->isDeleted = true;
    sheets->Item(3)->isDeleted = true; // deleted
    // "4" is left as loaded.
    const auto addSheet = [&](const char *identifier, bool deleted, bool modified) {
        // Builds a sheet that has never been stored, with isCreated always set and the other two
        // marks as asked.
        const FullPtr s = sheet(QString::fromLatin1(identifier));
        s->isCreated = true;
        s->isDeleted = deleted;
        s->isModified = modified;
        sheets->Add(s);
    };
    addSheet("5", false, true); // created and modified: inserted
    addSheet("6", true, false); // created and deleted: never written
    const QStringList expected {QStringLiteral("1:Full 1 nou"), QStringLiteral("4:Full 4"), QStringLiteral("5:Full 5")};

    // A save rolled back leaves the marks, so that the retry writes the same changes.
    {
        // There is no commit, so the rows are rolled back when the block ends; inside it the same
        // connection already sees them changed.
        platform::Transaction transaction(*m_globals->conn);
        sheets->ActualitzarBDD(7);
        EXPECT_EQ(stored(7), expected);
    }
    EXPECT_EQ(stored(7),
        (QStringList {QStringLiteral("1:Full 1"), QStringLiteral("2:Full 2"), QStringLiteral("3:Full 3"),
            QStringLiteral("4:Full 4")}));
    // Four loaded and two added sheets: those marked as deleted remain in the list too, since
    // their deletion has not been committed.
    EXPECT_EQ(sheets->Count(), 6);
    EXPECT_TRUE(sheets->Item(5)->isCreated);

    {
        platform::Transaction transaction(*m_globals->conn);
        // The same call with nothing reset in between. The row of sheet "5" went with the
        // rollback, so it has to be inserted again, not taken for stored.
        sheets->ActualitzarBDD(7);
        transaction.commit();
    }
    // Sheets 2, 3 and 6 leave the list here, and the marks of 1, 4 and 5 are cleared.
    sheets->saveCommitted();
    EXPECT_EQ(stored(7), expected);
    EXPECT_EQ(identifiers(*sheets), (QStringList {QStringLiteral("1"), QStringLiteral("4"), QStringLiteral("5")}));
    for (const FullPtr &s : sheets->items())
        EXPECT_FALSE(s->isCreated || s->isModified || s->isDeleted) << s->identificadorFull.toStdString();
    // Three sheets with two rows each: the Catalan text is in the sheet's own row, and only the
    // Spanish and English ones are stored in TEXTIDIOMES.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TEXTIDIOMES WHERE TAULA = 'MD_FULL'")), 6);

    // Nothing is pending any more: a second save writes nothing.
    sheets->ActualitzarBDD(7);
    EXPECT_EQ(stored(7), expected);
}

TEST_F(FullCollectionTest, SavingAsNewInsertsEverySheetNotMarkedDeleted)
{
    const auto sheets = collection();
    for (const char *identifier : {"1", "2", "3"})
        sheets->Add(sheet(QString::fromLatin1(identifier)));
    // Sheet 3 gets no mark and is inserted all the same, because saving as new looks only at
    // isDeleted. Sheet 2 is left out although it is also marked as created.
    sheets->Item(1)->isCreated = true;
    sheets->Item(2)->isCreated = true;
    sheets->Item(2)->isDeleted = true;
    sheets->Gravar(7);
    sheets->saveCommitted();
    EXPECT_EQ(stored(7), (QStringList {QStringLiteral("1:Full 1"), QStringLiteral("3:Full 3")}));
    EXPECT_EQ(identifiers(*sheets), (QStringList {QStringLiteral("1"), QStringLiteral("3")}));

    // The sheets just inserted are not inserted again by the next save in update mode.
    sheets->ActualitzarBDD(7);
    // If a mark had survived saveCommitted(), this save would have inserted a sheet a second time
    // and the count would exceed 2.
    EXPECT_EQ(stored(7).size(), 2);
}

TEST_F(FullCollectionTest, AnIdentifierIsUsedUntilItsDeletionIsSaved)
{
    const auto sheets = collection();
    EXPECT_FALSE(sheets->IdentificadorUtilitzat(QStringLiteral("A1")));
    sheets->Add(sheet(QStringLiteral("A1")));
    // The mark alone does not free the identifier, since the stored row could still exist until
    // the save is committed.
    sheets->Item(1)->isDeleted = true;
    EXPECT_TRUE(sheets->IdentificadorUtilitzat(QStringLiteral("A1")));
    // The comparison is exact: neither a different case nor a trailing space matches.
    EXPECT_FALSE(sheets->IdentificadorUtilitzat(QStringLiteral("a1")));
    EXPECT_FALSE(sheets->IdentificadorUtilitzat(QStringLiteral("A1 ")));
    sheets->saveCommitted();
    EXPECT_FALSE(sheets->IdentificadorUtilitzat(QStringLiteral("A1")));
}

TEST_F(FullCollectionTest, DeletingTheSheetsOfAMetasetRemovesTheirTexts)
{
    storedSheets(7, 3);
    storedSheets(8, 1);
    const auto sheets = collection();
    sheets->Load(7, 0); // not every sheet needs to be held
    // One sheet is taken out of the list but not out of the database. Its row must go too, so the
    // deletion has to work from the metaset's id and not from the sheets held.
    sheets->Remove(1);
    sheets->Borrar(7);
    EXPECT_EQ(stored(7), QStringList());
    EXPECT_EQ(stored(8).size(), 1);
    // Of the eight translation rows, two for each of four sheets, only the two of metaset 8
    // remain.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TEXTIDIOMES WHERE TAULA = 'MD_FULL'")), 2);
}

} // namespace
