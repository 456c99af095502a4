/*
 * Checks that a responsible party survives storing, rewriting, deleting, cloning and writing as
 * XML, with its contact details and translated texts. A storage test builds a party in memory,
 * calls Gravar, Modificar, Update or Borrar, and then looks both at the raw rows through SQL and
 * at a second object filled by Load. Failures are provoked by a database trigger, and the tests
 * then ask that rows, in-memory identifiers and transaction depth are back where they were. Many
 * expected numbers, such as identifier 1, rely on the directory tables being empty when a test
 * starts.
 */
#include "model/citation/CI_ResponsibleParty.h"

#include "DirectoryFixture.h"

using namespace kelmo;
using platform::RuntimeError;

namespace {

class ResponsiblePartyTest : public test::DirectoryTest {
protected:
    // Gives the object its globals at once: the other helpers go straight through contactInfo and
    // its nested objects without a null check, so they need a party that has been through
    // Inicialitzar.
    ResponsiblePartyPtr party() const
    {
        auto p = std::make_shared<CI_ResponsibleParty>();
        p->Inicialitzar(m_globals);
        return p;
    }
    // Reads into a new object, so a later comparison cannot pass merely on values left in memory.
    // An unknown id does not fail: the object comes back with id 0.
    ResponsiblePartyPtr loaded(qint64 id) const
    {
        const ResponsiblePartyPtr p = party();
        p->Load(id);
        return p;
    }
    // Makes a new string object on each call, so changing one entry later leaves the others alone.
    // An empty text is a valid entry too.
    static void add(isoStringCollection &list, const QString &text)
    {
        auto s = std::make_shared<isoString>();
        s->setStr(text);
        list.Add(s);
    }
    // The entries are pointers, so the texts are copied out in list order to let two lists be
    // compared by content.
    static QStringList texts(const isoStringCollection &list)
    {
        QStringList all;
        for (const StringPtr &s : list.items())
            all << s->str;
        return all;
    }

    // A party with every field given; `text` goes into every text field.
    ResponsiblePartyPtr fullParty(const QString &text = QStringLiteral("Institut Cartogràfic")) const
    {
        // Nothing here sets the role or the resource's PROTOCOL; a test that needs them sets them
        // itself.
        const ResponsiblePartyPtr p = party();
        // Each field gets its own suffix, so two columns swapped while writing or reading show up
        // as a mismatch in expectSame.
        p->individualName = text + QStringLiteral(" (persona)");
        p->organisationName = text;
        p->positionName = text + QStringLiteral(" (càrrec)");
        CI_Contact &c = *p->contactInfo;
        // Two voice numbers but one entry in each other list: this checks that order is kept, and
        // other tests count on these numbers.
        add(*c.phone->VOICE, text + QStringLiteral(" v1"));
        add(*c.phone->VOICE, text + QStringLiteral(" v2"));
        add(*c.phone->FACSIMILE, text + QStringLiteral(" f"));
        add(*c.address->deliveryPoint, text + QStringLiteral(" d"));
        add(*c.address->electronicMailAddress, text + QStringLiteral(" e"));
        c.address->CITY = text + QStringLiteral(" city");
        c.address->administrativeArea = text + QStringLiteral(" area");
        c.address->postalCode = text + QStringLiteral(" 08038");
        c.address->COUNTRY = text + QStringLiteral(" country");
        c.onlineResource->LINKAGE = text + QStringLiteral(" url");
        c.onlineResource->name = text + QStringLiteral(" name");
        c.onlineResource->var_function = m_globals->onlineFunctionCode->getbyId(2);
        c.hoursOfService->setTXT(text + QStringLiteral(" hores"));
        // The text given without a language lands in the party's own HOURSOFSERVICE column.
        // Spanish and English go to TEXTIDIOMES, so this field accounts for two rows there.
        c.hoursOfService->setTXT(text + QStringLiteral(" horas"), QStringLiteral("es"));
        c.hoursOfService->setTXT(text + QStringLiteral(" hours"), QStringLiteral("en"));
        // There is deliberately no Spanish text here, so the instructions add one row to
        // TEXTIDIOMES instead of two, and reading back has to cope with a language left empty.
        c.contactInstructions->setTXT(text + QStringLiteral(" instruccions"));
        c.contactInstructions->setTXT(text + QStringLiteral(" instructions"), QStringLiteral("en"));
        return p;
    }

    // Uses EXPECT throughout, so one run reports each difference and not just the first. The roles
    // and the online resources' own identifiers are not compared, so a test that depends on those
    // must check them separately.
    static void expectSame(const CI_ResponsibleParty &a, const CI_ResponsibleParty &b)
    {
        EXPECT_EQ(a.id, b.id);
        EXPECT_EQ(a.individualName, b.individualName);
        EXPECT_EQ(a.organisationName, b.organisationName);
        EXPECT_EQ(a.positionName, b.positionName);
        const CI_Contact &x = *a.contactInfo;
        const CI_Contact &y = *b.contactInfo;
        EXPECT_EQ(texts(*x.phone->VOICE), texts(*y.phone->VOICE));
        EXPECT_EQ(texts(*x.phone->FACSIMILE), texts(*y.phone->FACSIMILE));
        EXPECT_EQ(texts(*x.address->deliveryPoint), texts(*y.address->deliveryPoint));
        EXPECT_EQ(texts(*x.address->electronicMailAddress), texts(*y.address->electronicMailAddress));
        EXPECT_EQ(x.address->CITY, y.address->CITY);
        EXPECT_EQ(x.address->administrativeArea, y.address->administrativeArea);
        EXPECT_EQ(x.address->postalCode, y.address->postalCode);
        EXPECT_EQ(x.address->COUNTRY, y.address->COUNTRY);
        EXPECT_EQ(x.onlineResource->LINKAGE, y.onlineResource->LINKAGE);
        EXPECT_EQ(x.onlineResource->name, y.onlineResource->name);
        EXPECT_EQ(x.onlineResource->var_function->id, y.onlineResource->var_function->id);
        // Item counts from 1, and a language without a text still has an entry, so the pointer can
        // be followed for the empty Spanish instructions as well.
        for (int i = 1; i <= 3; ++i) {
            EXPECT_EQ(x.hoursOfService->campIdiomatic.Item(i)->str, y.hoursOfService->campIdiomatic.Item(i)->str);
            EXPECT_EQ(
                x.contactInstructions->campIdiomatic.Item(i)->str, y.contactInstructions->campIdiomatic.Item(i)->str);
        }
    }

    // Counts the rows that can be found by the party's id. A full party gives 1 party row, 2
    // voice, 1 fax, 1 delivery point, 1 e-mail and 3 translated texts, so 9. The online resource
    // is left out because only ONLINERES_ID in the party row leads to it; allRows covers it.
    qint64 rowsOfParty(qint64 id) const
    {
        qint64 rows = count(QStringLiteral("SELECT COUNT(*) FROM CI_RESPONSIBLEPARTY WHERE ID = ?"), {id});
        // A table name cannot be a bound parameter, so it is put into the statement from this
        // fixed list, while the id is bound.
        for (const char *table : {"CI_TEL_VOICE", "CI_TEL_FACSIMILE", "DELIVERYPOINT", "ELECTRONICMAILADDRESS"})
            rows += count(
                QStringLiteral("SELECT COUNT(*) FROM %1 WHERE RESPARTY_ID = ?").arg(QLatin1String(table)), {id});
        // The contact's translations are filed under CI_CONTACT, but their key TAULA_PK is the id
        // of the party.
        rows += count(
            QStringLiteral("SELECT COUNT(*) FROM TEXTIDIOMES WHERE TAULA = 'CI_CONTACT' AND TAULA_PK = ?"), {id});
        return rows;
    }
    // Totals the seven tables a party writes to; one full party makes 10 rows, its online resource
    // included. An unchanged total shows that no rows were gained or lost, not that their contents
    // stayed the same.
    qint64 allRows() const
    {
        qint64 rows = count(QStringLiteral("SELECT COUNT(*) FROM CI_ONLINERESOURCE"))
            + count(QStringLiteral("SELECT COUNT(*) FROM TEXTIDIOMES"));
        for (const char *table :
            {"CI_RESPONSIBLEPARTY", "CI_TEL_VOICE", "CI_TEL_FACSIMILE", "DELIVERYPOINT", "ELECTRONICMAILADDRESS"})
            rows += count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
        return rows;
    }
    // RAISE(ABORT) undoes only the failing statement and leaves the transaction open, so rows
    // written earlier vanish only if the method under test rolls back itself. The trigger's name
    // is fixed, so only one can exist at a time.
    void failInsertsInto(const char *table) const
    {
        m_globals->conn->executeScript(QStringLiteral("CREATE TRIGGER failing BEFORE INSERT ON %1 BEGIN "
                                                      "SELECT RAISE(ABORT, 'disk full'); END;")
                                           .arg(QLatin1String(table)));
    }
    // Must run before the table accepts rows again, and only after failInsertsInto, because
    // dropping a trigger that does not exist is an error.
    void stopFailing() const { m_globals->conn->executeScript(QStringLiteral("DROP TRIGGER failing;")); }
};

TEST_F(ResponsiblePartyTest, InsertStoresEveryFieldAndLoadReadsItBack)
{
    const ResponsiblePartyPtr p = fullParty();
    // In empty tables the party and its online resource each become number 1, and the party row
    // then has to point at that resource.
    EXPECT_EQ(p->Gravar(), 1);
    EXPECT_EQ(p->id, 1);
    EXPECT_EQ(p->contactInfo->onlineResource->id, 1);
    EXPECT_EQ(count(QStringLiteral("SELECT ONLINERES_ID FROM CI_RESPONSIBLEPARTY WHERE ID = 1")), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT HOURSOFSERVICE FROM CI_RESPONSIBLEPARTY WHERE ID = 1")).toString(),
        QStringLiteral("Institut Cartogràfic hores"))
        << "the Catalan text in the party's own column";
    // Two rows, Spanish and English, since the Catalan text stays in the column. The instructions
    // below have English only, hence one.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TEXTIDIOMES WHERE TAULA = 'CI_CONTACT' AND COLUMNA = "
                                   "'HOURSOFSERVICE' AND TAULA_PK = 1")),
        2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TEXTIDIOMES WHERE TAULA = 'CI_CONTACT' AND COLUMNA = "
                                   "'CONTACTINSTRUCTIONS' AND TAULA_PK = 1")),
        1);

    const ResponsiblePartyPtr back = loaded(1);
    expectSame(*back, *p);
    // An id of -1 marks a code element with no code chosen.
    EXPECT_EQ(back->role->id, -1) << "the role is not read";
    EXPECT_EQ(back->contactInfo->onlineResource->id, 1);
}

// Gravar stores a missing text as NULL, whereas Update stores an empty string, so code that
// queries these columns must expect both. A list entry gets its row even without a text, which
// keeps the number of entries the same after reading back.
TEST_F(ResponsiblePartyTest, AnInsertLeavesEmptyTextsOutAndEmptyListEntriesReadBackEmpty)
{
    const ResponsiblePartyPtr p = party();
    p->organisationName = QStringLiteral("ICC");
    add(*p->contactInfo->phone->VOICE, QString());
    p->Gravar();
    EXPECT_TRUE(value(QStringLiteral("SELECT CITY FROM CI_RESPONSIBLEPARTY WHERE ID = 1")).isNull());
    // An online resource with nothing filled in gets no row, and the party's reference to it stays
    // NULL.
    EXPECT_TRUE(value(QStringLiteral("SELECT ONLINERES_ID FROM CI_RESPONSIBLEPARTY WHERE ID = 1")).isNull());
    EXPECT_TRUE(value(QStringLiteral("SELECT VOICE FROM CI_TEL_VOICE WHERE RESPARTY_ID = 1")).isNull());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CI_ONLINERESOURCE")), 0);
    const ResponsiblePartyPtr back = loaded(1);
    // One empty entry is expected here, which is not the same as an empty list.
    EXPECT_EQ(texts(*back->contactInfo->phone->VOICE), QStringList {QString()});
    EXPECT_EQ(back->contactInfo->address->CITY, QString());
}

// Modificar chooses by the id: 0 means not stored yet and inserts, while another value rewrites
// the row with that id.
TEST_F(ResponsiblePartyTest, ModificarInsertsANewPartyThenRewritesItInPlaceKeepingTheId)
{
    const ResponsiblePartyPtr p = fullParty();
    EXPECT_TRUE(p->Modificar());
    EXPECT_EQ(p->id, 1);
    // The second party shows that the rewrite leaves foreign rows alone. It also holds the highest
    // voice identifier, so removing the first party's entries does not lower the maximum: if the
    // four entries are numbered 1 to 4, the first new one must be 5.
    fullParty(QStringLiteral("Other"))->Gravar();
    const qint64 lastVoice = count(QStringLiteral("SELECT MAX(ID) FROM CI_TEL_VOICE"));

    p->organisationName = QStringLiteral("Institut Cartogràfic i Geològic");
    p->contactInfo->phone->VOICE->RemoveAll();
    add(*p->contactInfo->phone->VOICE, QStringLiteral("new 1"));
    add(*p->contactInfo->phone->VOICE, QStringLiteral("new 2"));
    p->contactInfo->hoursOfService->setTXT(QString(), QStringLiteral("es"));
    p->contactInfo->onlineResource->LINKAGE = QStringLiteral("http://www.icgc.cat");
    EXPECT_TRUE(p->Modificar());
    EXPECT_EQ(p->id, 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CI_RESPONSIBLEPARTY")), 2);
    // One resource for each of the two parties: the changed link went into the existing row, which
    // keeps its identifier.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CI_ONLINERESOURCE")), 2) << "the resource row is rewritten";
    EXPECT_EQ(count(QStringLiteral("SELECT ONLINERES_ID FROM CI_RESPONSIBLEPARTY WHERE ID = 1")), 1);

    platform::Cursor voices = m_globals->conn->query(
        QStringLiteral("SELECT ID, VOICE FROM CI_TEL_VOICE WHERE RESPARTY_ID = 1 ORDER BY ID"));
    ASSERT_TRUE(voices.next());
    EXPECT_EQ(voices.value(0).toLongLong(), lastVoice + 1) << "the lists are inserted again under new identifiers";
    EXPECT_EQ(voices.value(1).toString(), QStringLiteral("new 1"));
    ASSERT_TRUE(voices.next());
    EXPECT_EQ(voices.value(1).toString(), QStringLiteral("new 2"));
    EXPECT_FALSE(voices.next());

    const ResponsiblePartyPtr back = loaded(1);
    expectSame(*back, *p);
    EXPECT_EQ(back->contactInfo->hoursOfService->campIdiomatic.Item(QStringLiteral("es"))->str, QString())
        << "a cleared text is stored cleared";
    // There were two rows, Spanish and English. Clearing the Spanish text removes its row, so only
    // the English one is left.
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM TEXTIDIOMES WHERE COLUMNA = 'HOURSOFSERVICE' AND TAULA_PK = 1")), 1)
        << "one row per language, no duplicates";
}

TEST_F(ResponsiblePartyTest, UpdateClearsFieldsAsEmptyTextsAndTheOnlineFunction)
{
    const ResponsiblePartyPtr p = fullParty();
    p->Gravar();
    p->contactInfo->address->CITY.clear();
    p->positionName.clear();
    p->contactInfo->hoursOfService->setTXT(QString());
    // A newly made element has no code, and has to be stored as NULL instead of as a number that
    // matches no code.
    p->contactInfo->onlineResource->var_function = std::make_shared<isoCodeListElement>();
    p->Update();
    for (const char *column : {"CITY", "POSITIONNAME", "HOURSOFSERVICE"}) {
        const QVariant stored
            = value(QStringLiteral("SELECT %1 FROM CI_RESPONSIBLEPARTY WHERE ID = 1").arg(QLatin1String(column)));
        // The null check is needed beside the text comparison, because a NULL would convert to an
        // empty string as well.
        EXPECT_FALSE(stored.isNull()) << column;
        EXPECT_EQ(stored.toString(), QString()) << column;
    }
    EXPECT_TRUE(value(QStringLiteral("SELECT ONFUNCTCD_ID FROM CI_ONLINERESOURCE WHERE ID = 1")).isNull());
    const ResponsiblePartyPtr back = loaded(1);
    EXPECT_EQ(back->contactInfo->address->CITY, QString());
    EXPECT_EQ(back->contactInfo->onlineResource->var_function->id, -1);
}

// The first save finds nothing to store in the online resource. Once a link is given, Update has
// to insert the resource and also write its new identifier into the existing party row.
TEST_F(ResponsiblePartyTest, UpdateInsertsAnOnlineResourceThatHadNoRow)
{
    const ResponsiblePartyPtr p = party();
    p->individualName = QStringLiteral("Anna");
    p->Gravar();
    EXPECT_TRUE(value(QStringLiteral("SELECT ONLINERES_ID FROM CI_RESPONSIBLEPARTY WHERE ID = 1")).isNull());
    p->contactInfo->onlineResource->LINKAGE = QStringLiteral("http://a");
    // The false result does not signal failure; an update that fails throws instead. Callers
    // should not branch on it.
    EXPECT_FALSE(p->Update()) << "Update always answers False";
    EXPECT_EQ(count(QStringLiteral("SELECT ONLINERES_ID FROM CI_RESPONSIBLEPARTY WHERE ID = 1")), 1);
    EXPECT_EQ(loaded(1)->contactInfo->onlineResource->LINKAGE, QStringLiteral("http://a"));
}

TEST_F(ResponsiblePartyTest, HostileTextsInEveryFieldRoundTripThroughInsertAndUpdate)
{
    for (const QString &text : test::hostileTexts()) {
        const ResponsiblePartyPtr p = fullParty(text);
        p->Gravar();
        expectSame(*loaded(p->id), *p);

        // A separate object takes over the stored identifiers, so what is read back can only come
        // from this Update. The added quote would end a string literal early if values were pasted
        // into the SQL.
        const ResponsiblePartyPtr edited = fullParty(text + QStringLiteral("'2"));
        edited->id = p->id;
        // The resource's identifier has to be carried over too: with 0 it would count as not yet
        // stored.
        edited->contactInfo->onlineResource->id = p->contactInfo->onlineResource->id;
        edited->Update();
        expectSame(*loaded(p->id), *edited);
    }
    // One party per text, so the updates rewrote rows and added none.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CI_RESPONSIBLEPARTY")), test::hostileTexts().size());
}

// Two rules are broken at once: there is a position but neither name, and the online resource has
// a protocol without a link. Both messages must appear from a single call, the one about the name
// first.
TEST_F(ResponsiblePartyTest, ValidationNeedsANameAndShowsItAsAPopUp)
{
    const ResponsiblePartyPtr p = party();
    p->positionName = QStringLiteral("Director");
    p->contactInfo->onlineResource->PROTOCOL = QStringLiteral("HTTP");
    EXPECT_FALSE(p->Modificar());
    EXPECT_EQ(allRows(), 0) << "an invalid party writes nothing";
    EXPECT_EQ(p->id, 0);
    // The contact's rule is checked too, and told at once as well: nothing waits for a later
    // validation that has no field to point at.
    ASSERT_EQ(m_dialogs->shown().size(), 2);
    for (const auto &shown : m_dialogs->shown())
        EXPECT_EQ(shown.kind, platform::ScriptedDialogs::Kind::Popup);
    EXPECT_EQ(m_dialogs->shown()[0].text, textosIdioma().Item(QStringLiteral("RESPONSIBLEPARTY_1")));
    EXPECT_EQ(m_dialogs->shown()[1].text, textosIdioma().Item(QStringLiteral("RESPONSIBLEPARTY_2")));
    EXPECT_EQ(m_globals->Errors->getTreeNodes()->Count(), 0);

    // Either name is enough by itself. The plus sign turns each lambda into a plain function
    // pointer, since the elements of the list must share one type.
    for (auto set : {+[](CI_ResponsibleParty &x) { x.individualName = QStringLiteral("Anna"); },
             +[](CI_ResponsibleParty &x) { x.organisationName = QStringLiteral("ICC"); }}) {
        const ResponsiblePartyPtr named = party();
        set(*named);
        EXPECT_TRUE(named->Validar());
    }
}

// Borrar must refuse while another table still holds the party's id, and report that by returning
// false, not by throwing.
TEST_F(ResponsiblePartyTest, ARefusedDeleteLeavesEverythingInPlace)
{
    // Each statement takes the party's id as its single bound value; the other numbers just fill
    // the row.
    const struct {
        const char *referrer;
        const char *insert;
    } cases[] = {
        {"a ROLEREL row", "INSERT INTO ROLEREL (DATAIDENT_ID, RESPARTY_ID, ROLECODE_ID) VALUES (9, ?, 7)"},
        {"a metaset", "INSERT INTO MD_METADATA (FILEIDENTIFIER, RESPARTY_ID) VALUES (100001, ?)"},
        {"a distributor", "INSERT INTO MD_DISTRIBUTOR (ID, ROLECODE_ID, RESPARTY_ID) VALUES (1, 5, ?)"},
        {"a process step", "INSERT INTO LI_PROCESSSTEP (ID, RESPARTY_ID, ROLECODE_ID) VALUES (1, ?, 9)"},
    };
    for (const auto &c : cases) {
        const ResponsiblePartyPtr p = fullParty();
        p->Gravar();
        // Taken before the reference is inserted, which does no harm because allRows does not
        // count the referring tables.
        const qint64 before = allRows();
        m_globals->conn->execute(QString::fromLatin1(c.insert), {p->id});
        EXPECT_FALSE(p->Borrar()) << c.referrer;
        EXPECT_EQ(allRows(), before) << c.referrer;
        // The id must survive a refusal, or the next Modificar would insert the party a second
        // time.
        EXPECT_NE(p->id, 0) << c.referrer;
        // Clears the referrers so that each case runs with a single kind of reference. The refused
        // parties stay stored, so the next case works with a new id.
        m_globals->conn->executeScript(QStringLiteral("DELETE FROM ROLEREL; DELETE FROM MD_METADATA; "
                                                      "DELETE FROM MD_DISTRIBUTOR; DELETE FROM LI_PROCESSSTEP;"));
        // A refusal must also close the transaction it opened.
        EXPECT_EQ(m_globals->conn->transactionDepth(), 0);
    }
}

TEST_F(ResponsiblePartyTest, DeletingAnUnreferencedPartyRemovesAllItsRows)
{
    const ResponsiblePartyPtr other = fullParty(QStringLiteral("Other"));
    other->Gravar();
    // The baseline is one full party, so 10 rows; saving the second raises it to 20, and the
    // delete must bring it back to exactly 10.
    const qint64 otherRows = allRows();

    const ResponsiblePartyPtr p = fullParty();
    p->Gravar();
    const qint64 id = p->id;
    // Makes the zero below meaningful, by proving that the rows were there and the query finds
    // them.
    EXPECT_GT(rowsOfParty(id), 0);
    EXPECT_TRUE(p->Borrar());
    EXPECT_EQ(rowsOfParty(id), 0);
    EXPECT_EQ(allRows(), otherRows) << "the other party and its online resource stay";
    // With the id at 0, a later Modificar would insert the party anew instead of updating a
    // deleted row.
    EXPECT_EQ(p->id, 0) << "the object is no longer a stored party";
    expectSame(*loaded(other->id), *other);
}

TEST_F(ResponsiblePartyTest, DeletingAPartyWithoutOnlineResourceDeletesNoResource)
{
    // This resource belongs to nobody but has number 1, the same as the party about to be saved. A
    // delete that mistook the party's id for the resource's would remove it.
    m_globals->conn->execute(QStringLiteral("INSERT INTO CI_ONLINERESOURCE (ID, LINKAGE) VALUES (1, 'http://x')"));
    const ResponsiblePartyPtr p = party();
    p->organisationName = QStringLiteral("ICC");
    p->Gravar();
    EXPECT_TRUE(p->Borrar());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CI_ONLINERESOURCE")), 1);
}

TEST_F(ResponsiblePartyTest, AFailedInsertStoresNothingAndKeepsNoRolledBackIdentifier)
{
    failInsertsInto("ELECTRONICMAILADDRESS");
    const ResponsiblePartyPtr p = fullParty();
    // Caught by hand because EXPECT_THROW would not let the number, source and description be
    // examined.
    try {
        p->Gravar();
        ADD_FAILURE() << "the insert did not fail";
    } catch (const RuntimeError &e) {
        EXPECT_EQ(e.number(), 513);
        EXPECT_EQ(e.source(), QStringLiteral("CI_RESPONSIBLEPARTY.Gravar()"));
        // The method's own text and the database's message are joined with no separator. Only the
        // beginning is compared, so more may follow.
        EXPECT_TRUE(e.description().startsWith(QLatin1String("Error Gravant CI_RESPONSIBLEPARTYdisk full")))
            << e.description().toStdString();
    }
    EXPECT_EQ(allRows(), 0);
    // Both identifiers were handed out inside the transaction that was rolled back. If the party
    // kept its own, Modificar below would try to update a row that does not exist and throw.
    EXPECT_EQ(p->id, 0);
    EXPECT_EQ(p->contactInfo->onlineResource->id, 0);
    EXPECT_EQ(m_globals->conn->transactionDepth(), 0);

    stopFailing();
    EXPECT_TRUE(p->Modificar()) << "the next save inserts the party";
    EXPECT_EQ(p->id, 1);
    expectSame(*loaded(1), *p);
}

TEST_F(ResponsiblePartyTest, AFailedUpdateChangesNothing)
{
    const ResponsiblePartyPtr p = party();
    p->organisationName = QStringLiteral("ICC");
    add(*p->contactInfo->address->deliveryPoint, QStringLiteral("Parc de Montjuïc"));
    p->Gravar();

    // The trigger is set only after the first save. It still stops the update, because Update
    // inserts the list entries again even when they have not changed.
    failInsertsInto("DELIVERYPOINT");
    p->organisationName = QStringLiteral("ICGC");
    // Gives the update a new resource to insert, so that the rollback has an identifier to take
    // back.
    p->contactInfo->onlineResource->LINKAGE = QStringLiteral("http://a");
    try {
        p->Update();
        ADD_FAILURE() << "the update did not fail";
    } catch (const RuntimeError &e) {
        EXPECT_EQ(e.number(), 513);
        EXPECT_EQ(e.source(), QStringLiteral("CI_RESPONSIBLEPARTY"));
        EXPECT_TRUE(e.description().startsWith(QLatin1String("Error al fer Update.disk full")))
            << e.description().toStdString();
    }
    stopFailing();
    const ResponsiblePartyPtr back = loaded(1);
    EXPECT_EQ(back->organisationName, QStringLiteral("ICC"));
    EXPECT_EQ(texts(*back->contactInfo->address->deliveryPoint), QStringList {QStringLiteral("Parc de Montjuïc")});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CI_ONLINERESOURCE")), 0);
    EXPECT_EQ(p->contactInfo->onlineResource->id, 0) << "the rolled-back resource identifier is not kept";
}

// In SQL, an UPDATE that matches no row succeeds, so the method itself has to notice and raise the
// error. Without that, edits to a party deleted elsewhere would be lost silently.
TEST_F(ResponsiblePartyTest, AnUpdateThatTouchesNoRowIsAnError)
{
    const ResponsiblePartyPtr p = fullParty();
    p->id = 99;
    try {
        p->Update();
        ADD_FAILURE() << "the update of a party that is not stored succeeded";
    } catch (const RuntimeError &e) {
        EXPECT_EQ(e.number(), 513);
    }
    EXPECT_EQ(allRows(), 0) << "not even its online resource is inserted";
    EXPECT_EQ(p->contactInfo->onlineResource->id, 0);
    // With id 99 Modificar takes the update path and fails likewise; it does not fall back to
    // inserting.
    EXPECT_THROW(p->Modificar(), RuntimeError);
}

// Saving inside an open transaction adds a level of its own. A failure undoes that level only,
// while the outer rollback still undoes parties saved successfully within it.
TEST_F(ResponsiblePartyTest, DirectoryWritesNestInsideTheCallersTransaction)
{
    platform::Database &db = *m_globals->conn;
    db.begin();
    db.execute(QStringLiteral("INSERT INTO MD_METADATA (FILEIDENTIFIER) VALUES (100001)"));
    const ResponsiblePartyPtr kept = fullParty();
    kept->Gravar();
    failInsertsInto("ELECTRONICMAILADDRESS");
    EXPECT_THROW(fullParty()->Gravar(), RuntimeError);
    EXPECT_EQ(db.transactionDepth(), 1) << "the failed party undid only its own level";
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CI_RESPONSIBLEPARTY")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA")), 1);
    db.rollback();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CI_RESPONSIBLEPARTY")), 0)
        << "the caller's rollback undoes the party too";
}

TEST_F(ResponsiblePartyTest, DirectoryWritesAreRefusedOnASecondaryConnection)
{
    const ResponsiblePartyPtr stored = fullParty();
    stored->Gravar();
    const qint64 before = allRows();
    // Set only now, because the stored party above must still be allowed to save.
    m_globals->connexioSecundaria = true;

    const ResponsiblePartyPtr fresh = fullParty();
    // Inserting is tried with the new party, and updating and deleting with the stored one, so
    // each call would have real work to do if it were let through.
    const QList<QPair<const char *, std::function<void()>>> writes {
        {"Gravar", [&] { fresh->Gravar(); }},
        {"Modificar", [&] { fresh->Modificar(); }},
        {"Update", [&] { stored->Update(); }},
        {"Borrar", [&] { stored->Borrar(); }},
    };
    for (const auto &[what, write] : writes) {
        try {
            write();
            ADD_FAILURE() << what << " was not refused";
        } catch (const RuntimeError &e) {
            EXPECT_EQ(e.number(), platform::ErrorNumber::PermissionDenied) << what;
            EXPECT_TRUE(e.description().contains(QLatin1String("another computer"))) << what;
        }
    }
    EXPECT_EQ(allRows(), before);
    EXPECT_EQ(fresh->id, 0);
    EXPECT_EQ(stored->id, 1);
    expectSame(*loaded(1), *stored); // reading stays possible
}

TEST_F(ResponsiblePartyTest, Description)
{
    // A null expected text stands for the interface's own wording, which is looked up at run time
    // and so cannot be written into the table.
    const struct {
        const char *individual;
        const char *organisation;
        const char *expected;
    } cases[] = {
        {"Anna Puig", "ICC", "Anna Puig-[ICC]"}, {"Anna Puig", "", "Anna Puig"}, {"", "ICC", "ICC"},
        {"", "", nullptr}, // the interface's text for a party without a name
    };
    for (const auto &c : cases) {
        const ResponsiblePartyPtr p = party();
        EXPECT_TRUE(p->setindividualName(QString::fromUtf8(c.individual)));
        EXPECT_TRUE(p->setorganisationName(QString::fromUtf8(c.organisation)));
        EXPECT_EQ(p->getDescription(),
            c.expected ? QString::fromUtf8(c.expected)
                       : textosIdioma().Item(QStringLiteral("CI_ResponsibleParty.senseNom")));
    }
}

TEST_F(ResponsiblePartyTest, XmlOfAnEmptyPartyOfAnOrganisationWithARoleAndOfAFullParty)
{
    // An empty party still writes its element, with nothing inside.
    party()->fillXMLElement(m_root, QStringLiteral("contact"));
    EXPECT_EQ(body(), QStringLiteral("<contact><CI_ResponsibleParty/></contact>"));

    const ResponsiblePartyPtr p = party();
    p->organisationName = QStringLiteral("ICC");
    p->role = m_globals->rolecode->getbyId(7);
    p->fillXMLElement(m_root, QStringLiteral("pointOfContact"));
    // Compares only the end, since the contact element written earlier is still in front under the
    // same root.
    EXPECT_TRUE(body().endsWith(QStringLiteral(
        "<pointOfContact><CI_ResponsibleParty><organisationName><gco:CharacterString>ICC</gco:CharacterString>"
        "</organisationName><role><CI_RoleCode codeList=\"http://www.isotc211.org/2005/resources/codelistRegistry?"
        "CI_RoleCode\" codeListValue=\"pointOfContact\"/></role></CI_ResponsibleParty></pointOfContact>")))
        << body().toStdString();

    // The ampersand, angle brackets and quotes must be escaped, or the schema check below would
    // meet malformed XML.
    const ResponsiblePartyPtr full = fullParty(QStringLiteral("Nom & <cometes> 'simples'"));
    full->role = m_globals->rolecode->getbyId(1);
    full->fillXMLElement(m_root, QStringLiteral("citedResponsibleParty"));
    EXPECT_EQ(schemaErrorsOfWritten(QStringLiteral("pointOfContact")), QStringList());
    EXPECT_EQ(schemaErrorsOfWritten(QStringLiteral("citedResponsibleParty")), QStringList());
}

// Load appends to the lists without emptying them: two voice numbers become 4 and one e-mail
// address becomes 2. Reading a party afresh therefore needs a new object.
TEST_F(ResponsiblePartyTest, LoadingTwiceDoublesTheListsAndAMissingPartyKeepsItsId)
{
    fullParty()->Gravar();
    const ResponsiblePartyPtr p = loaded(1);
    p->Load(1);
    EXPECT_EQ(p->contactInfo->phone->VOICE->Count(), 4);
    EXPECT_EQ(p->contactInfo->address->electronicMailAddress->Count(), 2);

    const ResponsiblePartyPtr missing = loaded(42);
    EXPECT_EQ(missing->id, 0);
    EXPECT_EQ(missing->getDescription(), textosIdioma().Item(QStringLiteral("CI_ResponsibleParty.senseNom")));
}

TEST_F(ResponsiblePartyTest, APartyWithATextInALanguageNoLongerOfMetadataStillOpens)
{
    fullParty()->Gravar();
    m_globals->conn->execute(QStringLiteral("INSERT INTO TEXTIDIOMES (TAULA, COLUMNA, TAULA_PK, \"LANGUAGE\", TXT) "
                                            "VALUES ('CI_CONTACT', 'HOURSOFSERVICE', 1, 'it', 'orari')"));
    // Declared outside because the macro runs its statement in a scope of its own.
    ResponsiblePartyPtr p;
    ASSERT_NO_THROW(p = loaded(1));
    EXPECT_EQ(p->contactInfo->hoursOfService->campIdiomatic.Item(QStringLiteral("en"))->str,
        QStringLiteral("Institut Cartogràfic hours"));
    // Update replaces the translations of the languages it knows, so it must not simply clear the
    // party's rows in TEXTIDIOMES: the Italian one would be lost.
    p->Update();
    EXPECT_EQ(value(QStringLiteral("SELECT TXT FROM TEXTIDIOMES WHERE \"LANGUAGE\" = 'it'")).toString(),
        QStringLiteral("orari"))
        << "the text stays stored";
}

// Earlier versions kept in the text columns the language of whichever metaset was open, the other
// languages in TEXTIDIOMES. Such a directory is read with every text kept, whichever metaset reads
// it, and the next rewrite stores the texts in their fixed places: the column Catalan.
TEST_F(ResponsiblePartyTest, ADirectoryWrittenByEarlierVersionsKeepsItsTexts)
{
    const QString ca = QStringLiteral("De 9 a 14 h");
    const QString es = QStringLiteral("De 9 a 14 h (es)");
    const QString en = QStringLiteral("9 am to 2 pm");
    // The column does not say which language it holds; that follows from the gaps. With rows for
    // ca and es the column must be English. With no rows at all, ca is the first language without
    // a text and gets it.
    const struct {
        const char *name;
        QString column;
        QList<QPair<QString, QString>> rows;
        QStringList expected; // ca, es, en
    } kCases[] = {
        {"written from a Catalan metaset", ca, {{"es", es}, {"en", en}}, {ca, es, en}},
        {"written from an English metaset", en, {{"ca", ca}, {"es", es}}, {ca, es, en}},
        {"written from a Spanish metaset", es, {{"ca", ca}, {"en", en}}, {ca, es, en}},
        // Two languages without a text: the column's goes to the first of them, and is kept.
        {"written from an English metaset without a Spanish text", en, {{"ca", ca}}, {ca, en, QString()}},
        {"with a Catalan text only", ca, {}, {ca, QString(), QString()}},
    };
    // Hides the fixture's helper of the same name within this test; this one lists one party's
    // service hours in the order of the expected texts.
    const auto texts = [](const CI_ResponsibleParty &party) {
        QStringList all;
        for (const char *code : {"ca", "es", "en"})
            all << party.contactInfo->hoursOfService->campIdiomatic.Item(QString::fromLatin1(code))->str;
        return all;
    };
    for (const auto &c : kCases) {
        m_globals->conn->executeScript(QStringLiteral("DELETE FROM CI_RESPONSIBLEPARTY; DELETE FROM TEXTIDIOMES;"));
        // Written by SQL because Gravar would already put the texts in their fixed places.
        m_globals->conn->execute(QStringLiteral("INSERT INTO CI_RESPONSIBLEPARTY (ID, INDIVIDUALNAME, HOURSOFSERVICE) "
                                                "VALUES (1, 'Anna', ?)"),
            {c.column});
        for (const auto &[code, text] : c.rows)
            m_globals->conn->execute(
                QStringLiteral("INSERT INTO TEXTIDIOMES (TAULA, COLUMNA, TAULA_PK, \"LANGUAGE\", TXT) "
                               "VALUES ('CI_CONTACT', 'HOURSOFSERVICE', 1, ?, ?)"),
                {code, text});
        // The language of the open metaset must not influence the result, either for a single
        // party or for the whole directory.
        for (const char *metaset : {"ca", "en"}) {
            setMetasetLanguage(metaset);
            EXPECT_EQ(texts(*loaded(1)), c.expected) << c.name << ", read from " << metaset;
            const QList<ResponsiblePartyPtr> directory = CI_ResponsibleParty::LoadDirectory(m_globals);
            ASSERT_EQ(directory.size(), 1);
            EXPECT_EQ(texts(*directory.first()), c.expected) << c.name << ", the directory read from " << metaset;
        }

        loaded(1)->Update();
        EXPECT_EQ(value(QStringLiteral("SELECT HOURSOFSERVICE FROM CI_RESPONSIBLEPARTY WHERE ID = 1")).toString(),
            c.expected[0])
            << c.name;
        // The Catalan text has moved into the column, so a ca row left behind would hold it twice.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TEXTIDIOMES WHERE \"LANGUAGE\" = 'ca'")), 0) << c.name;
        setMetasetLanguage("es");
        EXPECT_EQ(texts(*loaded(1)), c.expected) << c.name << ", rewritten";
    }
}

TEST_F(ResponsiblePartyTest, CloneSharesNothingMutable)
{
    const ResponsiblePartyPtr p = fullParty();
    p->id = 3;
    p->role = m_globals->rolecode->getbyId(2);
    // The copy keeps the id, so it stands for the same stored party and saving it would rewrite
    // that row.
    const ResponsiblePartyPtr copy = p->Clone();
    expectSame(*copy, *p);
    EXPECT_EQ(copy->role, p->role) << "a code of the list stays that code";
    EXPECT_EQ(copy->globals(), m_globals);

    copy->organisationName = QStringLiteral("changed");
    copy->contactInfo->address->CITY = QStringLiteral("changed");
    // Changes the entry through its pointer, which would reach the original if Clone had copied
    // only the list and not the strings in it.
    copy->contactInfo->phone->VOICE->Item(1)->str = QStringLiteral("changed");
    copy->contactInfo->hoursOfService->setTXT(QStringLiteral("changed"), QStringLiteral("en"));
    copy->contactInfo->onlineResource->LINKAGE = QStringLiteral("changed");
    copy->role = m_globals->rolecode->getbyId(3);
    EXPECT_EQ(p->organisationName, QStringLiteral("Institut Cartogràfic"));
    EXPECT_EQ(p->contactInfo->address->CITY, QStringLiteral("Institut Cartogràfic city"));
    EXPECT_EQ(p->contactInfo->phone->VOICE->Item(1)->str, QStringLiteral("Institut Cartogràfic v1"));
    EXPECT_EQ(p->contactInfo->hoursOfService->campIdiomatic.Item(QStringLiteral("en"))->str,
        QStringLiteral("Institut Cartogràfic hours"));
    EXPECT_EQ(p->contactInfo->onlineResource->LINKAGE, QStringLiteral("Institut Cartogràfic url"));
    EXPECT_EQ(p->role->id, 2);
}

} // namespace

namespace {

TEST_F(ResponsiblePartyTest, TheWholeDirectoryReadsAsEachPartyLoadsAlone)
{
    // Full parties, one without online resource or lists, one with no name; stored out of name order.
    fullParty(QStringLiteral("Zoe"))->Gravar();
    const ResponsiblePartyPtr bare = party();
    bare->organisationName = QStringLiteral("Ajuntament");
    bare->Gravar();
    party()->Gravar();
    fullParty(QStringLiteral("àlex"))->Gravar();
    fullParty(QStringLiteral("Bernat"))->Gravar();

    const QList<ResponsiblePartyPtr> directory = CI_ResponsibleParty::LoadDirectory(m_globals);
    QStringList order;
    for (const ResponsiblePartyPtr &p : directory)
        order << p->individualName;
    // The order follows individualName, so the two parties without one come first, even the one
    // with an organisation. Sorting ignores case and accents enough to put àlex before Bernat; by
    // plain character codes it would come after Zoe.
    EXPECT_EQ(order, QStringList({"", "", "àlex (persona)", "Bernat (persona)", "Zoe (persona)"}));
    for (const ResponsiblePartyPtr &p : directory) {
        SCOPED_TRACE(p->id);
        expectSame(*p, *loaded(p->id));
        // Compared separately because expectSame leaves the resource's identifier out.
        EXPECT_EQ(p->contactInfo->onlineResource->id, loaded(p->id)->contactInfo->onlineResource->id);
    }
}

} // namespace
