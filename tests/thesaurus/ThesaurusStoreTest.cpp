/*
 * Exercises the storage functions for thesauri and their keywords against a database: filling
 * combos, trees and count boxes, and creating, changing and deleting rows. The tests call the
 * functions directly, then compare the widgets they filled or the rows they left. Expected lists
 * build on the four seeded thesauri, IDs 1 to 4, and on rows added by the helpers. Deleting a
 * whole thesaurus runs inside a transaction opened and ended by the caller, while keyword writes
 * are called without one. Refusals show up as a false result or a RuntimeError, depending on the
 * function.
 */
#include "ThesaurusFixture.h"
#include "platform/RuntimeError.h"

#include <QLineEdit>

namespace kelmo::test {
namespace {

using platform::RuntimeError;

// addCitations and choose write their rows with plain SQL, while thesaurusWithTypes goes through
// CrearCitacioThesaurus and bddInsert. A fault in those two functions therefore shows up in many
// tests besides their own.
class ThesaurusStoreTest : public ThesaurusTest {
protected:
    // Beside the four seeded thesauri: one without a Spanish name and with an empty English one,
    // one the other way round, one without a Catalan title and with lower-case names, and two
    // ordinary citations.
    void addCitations()
    {
        // TITLE, ISBN and ISSN hold the Catalan, Spanish and English names. ORIGEN decides what is
        // a thesaurus: 11 has 'X' and is still listed, while 12 (NULL) and 13 (empty) are not.
        // Those two have names early in the alphabet, so they would stand out near the top if they
        // slipped in.
        db().executeScript(QStringLiteral(
            "INSERT INTO CI_CITATION (ID, TITLE, ISBN, ISSN, ORIGEN) VALUES (10, 'Zeta', NULL, '', 'KEYFEA');"
            "INSERT INTO CI_CITATION (ID, TITLE, ISBN, ISSN, ORIGEN) VALUES (11, NULL, 'abeto', 'aspen', 'X');"
            "INSERT INTO CI_CITATION (ID, TITLE, ISBN, ISSN, ORIGEN) VALUES (14, 'Buit', '', NULL, 'KEYFEA');"
            "INSERT INTO CI_CITATION (ID, TITLE, ISBN, ISSN, ORIGEN) VALUES (12, 'Aaa metaset', 'Aaa', 'Aaa', NULL);"
            "INSERT INTO CI_CITATION (ID, TITLE, ISBN, ISSN, ORIGEN) VALUES (13, 'Aab metaset', 'Aab', 'Aab', '');"));
    }

    // A thesaurus with keywords of the given types, each "k<n>" in the three languages.
    qint64 thesaurusWithTypes(std::initializer_list<qint16> types)
    {
        // The ID comes from the call, so several thesauri can be built in one test without
        // clashing.
        const qint64 id = thesaurus::CrearCitacioThesaurus(QStringLiteral("T"), QString(), QString());
        int n = 0;
        for (qint16 type : types) {
            // The number follows the position, not the type: {1, 5} gives "k1" of type 1 and "k2"
            // of type 5.
            const QString text = QStringLiteral("k%1").arg(++n);
            // EXPECT and not ASSERT, because a GoogleTest ASSERT cannot be used in a function that
            // returns a value. A failed insert is reported, but the ID is still returned.
            EXPECT_TRUE(thesaurus::bddInsert(id, text, text, text, type));
        }
        return id;
    }

    // A metaset's data identification choosing the keyword.
    void choose(qint64 keyword)
    {
        // SelectMax gives the ID for the next row, so choose can be called again without a
        // duplicate key.
        db().execute(QStringLiteral("INSERT INTO KEYWORDS (ID, DATAIDENT_ID, KEYWORDLIS_ID) VALUES (?, 1, ?)"),
            {m_globals->SelectMax(QStringLiteral("ID"), QStringLiteral("KEYWORDS")), keyword});
    }

    qint64 keywordId(qint64 thesaurusId, const QString &ca)
    {
        // count returns the value the query selects, here an ID and not a number of rows. The
        // Catalan text must be unique within the thesaurus for the answer to be clear.
        return count(
            QStringLiteral("SELECT ID FROM KEYWORDLIST WHERE CITATION_ID = ? AND KEYWORD = ?"), {thesaurusId, ca});
    }
};

// Sorting uses the stored name, but a missing name is shown as the Catalan title. In Spanish, Zeta
// (NULL) comes first, then Buit (empty), then the real names, although both are displayed with
// their titles. Letter case does not count: "aspen" falls between "Administrative" and
// "Environmental". A missing Catalan title has nothing to fall back on and gives an empty text,
// "=11". Italian, which has no column of its own, gets the Spanish list.
TEST_F(ThesaurusStoreTest, ThesaurusListsNameEachThesaurusInTheChosenLanguageAndLeaveOutOrdinaryCitations)
{
    addCitations();
    const struct {
        const char *code;
        QStringList names; // in list order, with the ID after '='
    } cases[] = {
        {"ca",
            {"=11", "Altres=3", "Buit=14", "Categories temàtiques ISO 19115=2",
                "Divisions administratives de Catalunya=4", "Tesaurus temàtic del medi ambient=1", "Zeta=10"}},
        {"es",
            {"Zeta=10", "Buit=14", "abeto=11", "Categorías temáticas ISO 19115=2",
                "Divisiones administrativas de Cataluña=4", "Otros=3", "Tesauro temático del medio ambiente=1"}},
        {"en",
            {"Buit=14", "Zeta=10", "Administrative divisions of Catalonia=4", "aspen=11",
                "Environmental theme thesaurus=1", "ISO 19115 topic categories=2", "Others=3"}},
        {"it",
            {"Zeta=10", "Buit=14", "abeto=11", "Categorías temáticas ISO 19115=2",
                "Divisiones administrativas de Cataluña=4", "Otros=3", "Tesauro temático del medio ambiente=1"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        setLanguage(c.code);
        QComboBox combo;
        // The leftover item must be gone afterwards: loading replaces the contents and does not
        // append to them.
        combo.addItem(QStringLiteral("old"));
        thesaurus::CarregarComboThesaurus(combo);
        EXPECT_EQ(comboItems(combo), c.names);

        QComboBox image;
        thesaurus::CarregarImageComboThesaurus(image);
        QStringList keyed;
        // The image combo holds the same names in the same order, but its keys are the ID followed
        // by K: "Zeta=10" becomes "Zeta=10K".
        for (const QString &name : c.names)
            keyed << name + QLatin1Char('K');
        EXPECT_EQ(comboItems(image), keyed);
    }

    // With no ORIGEN left, even the seeded thesauri count as ordinary citations, and the combo
    // comes out empty without an error.
    db().execute(QStringLiteral("UPDATE CI_CITATION SET ORIGEN = NULL"));
    QComboBox combo;
    thesaurus::CarregarComboThesaurus(combo);
    EXPECT_EQ(combo.count(), 0);
}

TEST_F(ThesaurusStoreTest, ListsAreFilledOnlyOnceTheirLanguageIsSet)
{
    // Null unsets the language. Both loaders must then throw, since they could not tell which name
    // to show.
    thesaurus::EstablirIdiomaThesaurus(nullptr);
    QComboBox combo;
    EXPECT_THROW(thesaurus::CarregarComboThesaurus(combo), RuntimeError);
    EXPECT_THROW(thesaurus::CarregarComboCodelist(combo, *m_globals->keywordTypeCode), RuntimeError);
}

// The numbers 1 to 5 are the type values that the keyword functions take, and they stay the same
// in each language. The order follows the number and not the name, which is why "Lloc" precedes
// "Estrat".
TEST_F(ThesaurusStoreTest, KeywordTypeComboNamesTheTypesInTheChosenLanguage)
{
    const struct {
        const char *code;
        QStringList items;
    } cases[] = {
        {"ca", {"Disciplina=1", "Lloc=2", "Estrat=3", "Temporal=4", "Tema=5"}},
        {"es", {"Disciplina=1", "Lugar=2", "Estrato=3", "Temporal=4", "Tema=5"}},
        {"en", {"discipline=1", "place=2", "stratum=3", "temporal=4", "theme=5"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        setLanguage(c.code);
        QComboBox combo;
        combo.addItem(QStringLiteral("old"));
        thesaurus::CarregarComboCodelist(combo, *m_globals->keywordTypeCode);
        EXPECT_EQ(comboItems(combo), c.items);
    }
}

// Box n receives the count of type n, so the order of the list passed in matters. For {1, 2, 2, 5,
// 5, 5} the boxes read 1, 2, 0, 0, 3.
TEST_F(ThesaurusStoreTest, CountsTheKeywordsOfEachTypeIntoTheFirstFiveBoxes)
{
    const struct {
        std::initializer_list<qint16> types;
        QStringList counts;
    } cases[] = {
        {{}, {"0", "0", "0", "0", "0", "objects"}},
        {{1, 2, 2, 5, 5, 5}, {"1", "2", "0", "0", "3", "objects"}},
        {{3, 4}, {"0", "0", "1", "1", "0", "objects"}},
    };
    for (const auto &c : cases) {
        // Keywords of the earlier cases stay in the table, so the counts also prove that other
        // thesauri are left out.
        const qint64 id = thesaurusWithTypes(c.types);
        QLineEdit boxes[6];
        QList<QLineEdit *> list;
        for (QLineEdit &box : boxes) {
            // The filler text shows two things: a type without keywords has its "0" written out,
            // and the sixth box is left as it was.
            box.setText(QStringLiteral("objects"));
            list << &box;
        }
        thesaurus::CarregarDescripcioThesaurus(list, id);
        QStringList shown;
        for (const QLineEdit &box : boxes)
            shown << box.text();
        EXPECT_EQ(shown, c.counts);
    }
}

TEST_F(ThesaurusStoreTest, KeywordListShowsTheThreeTextsWithKeysAndTypeZeroShowsTheFeatureEntries)
{
    const qint64 id = thesaurusWithTypes({2});
    // The empty Spanish text must stay an empty cell, "riu||river". Unlike the thesaurus combos,
    // this list does not fill in the Catalan text.
    ASSERT_TRUE(thesaurus::bddInsert(id, QStringLiteral("riu"), QString(), QStringLiteral("river"), 2));
    // Of another type, so it must be missing from the list of type 2.
    ASSERT_TRUE(thesaurus::bddInsert(id, QStringLiteral("altre"), QStringLiteral("otro"), QStringLiteral("other"), 5));
    // The NULL English name has to show as an empty cell too.
    db().executeScript(QStringLiteral("INSERT INTO FEATURESLIST (ID, FEATURE, FEATURE_SP, FEATURE_EN, CITATION_ID) "
                                      "VALUES (7, 'edifici', 'edificio', NULL, %1);")
                           .arg(id));

    QTreeWidget list;
    list.resize(320, 200);
    thesaurus::CarregarLlistatKeywords(list, id, 2);
    ASSERT_EQ(list.columnCount(), 3);
    EXPECT_EQ(list.headerItem()->text(0), textosIdioma().Item(QStringLiteral("frm_Manteniment_Thesaurus.Catala")));
    EXPECT_EQ(list.headerItem()->text(2), textosIdioma().Item(QStringLiteral("frm_Manteniment_Thesaurus.English")));
    EXPECT_EQ(list.columnWidth(0), 99);
    EXPECT_EQ(treeRows(list), (QStringList {"k1|k1|k1", "riu||river"}));
    // Each row carries its record's ID followed by K, which is how a selected row leads back to
    // the table.
    EXPECT_EQ(list.topLevelItem(1)->data(0, Qt::UserRole).toString(), QStringLiteral("%1K").arg(keywordId(id, "riu")));

    // The same widget is loaded again: the keyword rows have to make way for the entries of
    // FEATURESLIST, which type 0 reads in place of KEYWORDLIST.
    thesaurus::CarregarLlistatKeywords(list, id, 0);
    EXPECT_EQ(treeRows(list), (QStringList {"edifici|edificio|"}));
    EXPECT_EQ(list.topLevelItem(0)->data(0, Qt::UserRole).toString(), QStringLiteral("7K"));
}

TEST_F(ThesaurusStoreTest, NewThesaurusTakesTheNextIdAndTheCatalanNameForMissingOnes)
{
    // Read before the first creation, as each new thesaurus moves the maximum up by one.
    const qint64 next = count(QStringLiteral("SELECT MAX(ID) + 1 FROM CI_CITATION"));
    EXPECT_EQ(thesaurus::CrearCitacioThesaurus(QStringLiteral("l'Atlas"), QString(), QString()), next);
    EXPECT_EQ(thesaurus::CrearCitacioThesaurus(QStringLiteral("Rius"), QStringLiteral("Ríos"), QString()), next + 1);
    platform::Cursor rows = db().query(
        QStringLiteral("SELECT TITLE, ISBN, ISSN, ORIGEN FROM CI_CITATION WHERE ID >= ? ORDER BY ID"), {next});
    QStringList stored;
    while (rows.next())
        stored << QStringList {rows.value(0).toString(), rows.value(1).toString(), rows.value(2).toString(),
            rows.value(3).toString()}
                      .join(QLatin1Char('|'));
    // Each missing name is replaced separately: "Rius" keeps its own Spanish name and takes the
    // Catalan one for English. The apostrophe of "l'Atlas" is stored unchanged.
    EXPECT_EQ(stored, (QStringList {"l'Atlas|l'Atlas|l'Atlas|KEYFEA", "Rius|Ríos|Rius|KEYFEA"}));

    // The keywords left behind by the thesauri deleted alone keep their identifiers from being
    // taken again: the new thesaurus adopts none of them.
    db().executeScript(QStringLiteral("DELETE FROM CI_CITATION;"));
    // With CI_CITATION empty, the maximum of that table alone would start the numbering again
    // among IDs that keywords still refer to.
    const qint64 held = count(QStringLiteral("SELECT MAX(CITATION_ID) FROM KEYWORDLIST"));
    const qint64 made = thesaurus::CrearCitacioThesaurus(QString(), QString(), QString());
    EXPECT_GT(made, held);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KEYWORDLIST WHERE CITATION_ID = ?"), {made}), 0);
    // A null QString ends up as an empty title and not as NULL; the comparison with '' would not
    // match a NULL.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CI_CITATION WHERE ID = ? AND TITLE = ''"), {made}), 1);
}

// All three texts must match within one thesaurus. Case is ignored for accented letters as well
// ("L'ÀREA" matches "l'àrea"), but the accent itself counts ("area" is not "Área"). A doubled
// apostrophe is a different text, so callers pass the text as typed, without escaping it.
TEST_F(ThesaurusStoreTest, ExistingKeywordIgnoresLetterCaseAndTypeButNotTheThesaurus)
{
    const qint64 id = thesaurusWithTypes({});
    const qint64 other = thesaurusWithTypes({});
    ASSERT_TRUE(
        thesaurus::bddInsert(id, QStringLiteral("l'àrea"), QStringLiteral("el área"), QStringLiteral("Área"), 2));
    ASSERT_TRUE(thesaurus::bddInsert(other, QStringLiteral("riu"), QStringLiteral("río"), QStringLiteral("river"), 2));
    const struct {
        qint64 thesaurusId;
        const char *ca, *es, *en;
        bool exists;
    } cases[] = {
        {id, "l'àrea", "el área", "Área", true},
        {id, "L'ÀREA", "EL ÁREA", "área", true},
        {id, "l'àrea", "el área", "area", false},
        {id, "l''àrea", "el área", "Área", false},
        {id, "riu", "río", "river", false},
        {other, "RIU", "RÍO", "River", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ca);
        EXPECT_EQ(thesaurus::ExisteixKeyword(
                      c.thesaurusId, QString::fromUtf8(c.ca), QString::fromUtf8(c.es), QString::fromUtf8(c.en)),
            c.exists);
    }
}

TEST_F(ThesaurusStoreTest, KeywordsAreInsertedUpdatedAndDeletedUnlessAMetasetUsesThem)
{
    const qint64 id = thesaurusWithTypes({});
    ASSERT_TRUE(
        thesaurus::bddInsert(id, QStringLiteral("l'aigua"), QStringLiteral("el agua"), QStringLiteral("water's"), 5));
    ASSERT_TRUE(thesaurus::bddInsert(id, QStringLiteral("aire"), QString(), QString(), 3));
    EXPECT_EQ(keywords(id), (QStringList {"5:l'aigua/el agua/water's", "3:aire//"}));
    // Missing translations are stored as empty strings, never as NULL.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KEYWORDLIST WHERE KEYWORD_SP IS NULL")), 0);
    const qint64 used = keywordId(id, QStringLiteral("l'aigua"));
    const qint64 unused = keywordId(id, QStringLiteral("aire"));
    choose(used);

    // Updating changes the texts only, used or not.
    EXPECT_TRUE(
        thesaurus::bddUpdate(used, QStringLiteral("l'aigua'"), QStringLiteral("agua"), QStringLiteral("water"), 5));
    EXPECT_TRUE(thesaurus::bddUpdate(unused, QStringLiteral("aire"), QStringLiteral("aire"), QStringLiteral("air"), 5));
    // The second keyword was updated with type 5 but is still of type 3: the type passed to
    // bddUpdate is not written to the row.
    EXPECT_EQ(keywords(id), (QStringList {"5:l'aigua'/agua/water", "3:aire/aire/air"}));

    const struct {
        qint64 keyword;
        bool usedByMetaset;
        bool deleted;
    } cases[] = {{used, true, false}, {unused, false, true}};
    for (const auto &c : cases) {
        // Asked before the delete, while both keywords still exist. bddDelete makes the same check
        // itself and returns false for a used keyword, leaving its row.
        EXPECT_EQ(thesaurus::KeywordUtilitzat(c.keyword, 5), c.usedByMetaset);
        EXPECT_EQ(thesaurus::bddDelete(c.keyword, 5), c.deleted);
        EXPECT_EQ(
            count(QStringLiteral("SELECT COUNT(*) FROM KEYWORDLIST WHERE ID = ?"), {c.keyword}), c.deleted ? 0 : 1);
    }

    // Once the reference is gone the keyword can be deleted, so the refusal depends on the current
    // rows and not on past use.
    db().execute(QStringLiteral("DELETE FROM KEYWORDS WHERE KEYWORDLIS_ID = ?"), {used});
    EXPECT_FALSE(thesaurus::KeywordUtilitzat(used, 5));
    EXPECT_TRUE(thesaurus::bddDelete(used, 5));
    EXPECT_TRUE(keywords(id).isEmpty());
}

// The functions fail in two ways that callers have to handle differently: bddInsert and bddUpdate
// return false and log one line each, while bddDelete and KeywordUtilitzat throw.
TEST_F(ThesaurusStoreTest, TypeZeroAndUnknownTypesWriteNothingAndFailAsTheCallersExpect)
{
    const qint64 id = thesaurusWithTypes({1});
    const qint64 keyword = keywordId(id, QStringLiteral("k1"));
    const QString before = snapshot();
    for (const qint16 type : {qint16(0), qint16(6), qint16(-1)}) {
        SCOPED_TRACE(type);
        const qsizetype logged = logLines().size();
        EXPECT_FALSE(thesaurus::bddInsert(id, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), type));
        EXPECT_FALSE(
            thesaurus::bddUpdate(keyword, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), type));
        // ASSERT, because the next two lines index the log and would read past its end if a line
        // were missing.
        ASSERT_EQ(logLines().size(), logged + 2);
        EXPECT_TRUE(logLines()[logged].contains(QLatin1String("Funcions_Manteniment_Thesaurus.bddInsert()")));
        EXPECT_TRUE(logLines()[logged + 1].contains(QLatin1String("Funcions_Manteniment_Thesaurus.bddUpdate()")));
        // Caught by hand, since EXPECT_THROW would not give access to the error's number and
        // source.
        try {
            thesaurus::bddDelete(keyword, type);
            ADD_FAILURE() << "no error";
        } catch (const RuntimeError &e) {
            EXPECT_EQ(e.number(), 666);
            EXPECT_EQ(e.source(), QStringLiteral("Funcions_Manteniment_Thesaurus.bddDelete()"));
        }
        EXPECT_THROW(thesaurus::KeywordUtilitzat(keyword, type), RuntimeError);
    }
    EXPECT_EQ(snapshot(), before);
    // A failed write must also leave no transaction open, or the next begin would nest inside it.
    EXPECT_EQ(db().transactionDepth(), 0);
}

TEST_F(ThesaurusStoreTest, FirstKeywordOfAnEmptyTableTakesIdOne)
{
    // The maximum of an empty table is NULL, and the numbering must still start at 1.
    db().executeScript(QStringLiteral("DELETE FROM KEYWORDLIST;"));
    ASSERT_TRUE(thesaurus::bddInsert(3, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), 1));
    EXPECT_EQ(keywordId(3, QStringLiteral("a")), 1);
}

TEST_F(ThesaurusStoreTest, ThesaurusInUseIsNotDeletedAndTheRollbackKeepsEveryRow)
{
    // Thesaurus 1 has an unused feature entry and, through choose below, a used keyword. Thesaurus
    // 2 has its entry 51 referred to by a row of FEATURES. Each reason for refusal is thus tested
    // separately.
    db().executeScript(QStringLiteral("INSERT INTO FEATURESLIST (ID, FEATURE, CITATION_ID) VALUES (50, 'edifici', 1);"
                                      "INSERT INTO FEATURESLIST (ID, FEATURE, CITATION_ID) VALUES (51, 'pont', 2);"
                                      "INSERT INTO FEATURES (ID, FETCATDESC_ID, FEATURESLI_ID) VALUES (1, 1, 51);"));
    choose(1); // a keyword of thesaurus 1
    const QString before = snapshot();
    for (const qint64 id : {qint64(1), qint64(2)}) { // a chosen keyword; a chosen feature entry
        SCOPED_TRACE(id);
        m_dialogs->clear();
        db().begin();
        // A false result asks the caller to roll back. The rows are compared only after that, so
        // the test does not require the function to leave them untouched before it refuses.
        EXPECT_FALSE(thesaurus::BorrarThesaurus(id));
        db().rollback();
        EXPECT_EQ(snapshot(), before);
        EXPECT_TRUE(m_dialogs->messages().isEmpty()) << "the window tells why, once the transaction is over";
    }
}

TEST_F(ThesaurusStoreTest, ThesaurusDeleteTakesItsKeywordsAndFeatureEntriesWithIt)
{
    const qint64 id = thesaurusWithTypes({1, 5});
    // The FEA_CITATION row shares the thesaurus's own ID, so it would attach itself to a later
    // thesaurus with the same number if it stayed behind.
    db().executeScript(QStringLiteral("INSERT INTO FEATURESLIST (ID, FEATURE, CITATION_ID) VALUES (60, 'pou', %1);"
                                      "INSERT INTO FEA_CITATION (ID) VALUES (%1);")
                           .arg(id));
    // Taken before the delete, to show afterwards that other thesauri lost no keywords.
    const qint64 others = count(QStringLiteral("SELECT COUNT(*) FROM KEYWORDLIST WHERE CITATION_ID <> ?"), {id});

    db().begin();
    EXPECT_TRUE(thesaurus::BorrarThesaurus(id));
    db().commit();
    EXPECT_TRUE(m_dialogs->messages().isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CI_CITATION WHERE ID = ?"), {id}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KEYWORDLIST WHERE CITATION_ID <> ?"), {id}), others);

    // A new thesaurus that takes the freed ID starts empty.
    EXPECT_EQ(thesaurus::CrearCitacioThesaurus(QStringLiteral("Nou"), QString(), QString()), id);
    EXPECT_TRUE(keywords(id).isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FEATURESLIST WHERE CITATION_ID = ?"), {id}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FEA_CITATION WHERE ID = ?"), {id}), 0);
}

TEST_F(ThesaurusStoreTest, EveryWriteWorksOnASecondaryConnection)
{
    // Set before the first write, so that the whole cycle of create, insert, update and delete
    // runs with it on.
    m_globals->connexioSecundaria = true;
    db().begin();
    const qint64 id = thesaurus::CrearCitacioThesaurus(QStringLiteral("Secundari"), QString(), QString());
    db().commit();
    ASSERT_TRUE(thesaurus::bddInsert(id, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), 1));
    const qint64 keyword = keywordId(id, QStringLiteral("a"));
    EXPECT_TRUE(thesaurus::bddUpdate(keyword, QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"), 1));
    EXPECT_TRUE(thesaurus::bddDelete(keyword, 1));
    // The first keyword has just been deleted; this one gives BorrarThesaurus something to remove
    // along with the thesaurus.
    ASSERT_TRUE(thesaurus::bddInsert(id, QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f"), 1));
    db().begin();
    EXPECT_TRUE(thesaurus::BorrarThesaurus(id));
    db().commit();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CI_CITATION WHERE ID = ?"), {id}), 0);
}

} // namespace
} // namespace kelmo::test
