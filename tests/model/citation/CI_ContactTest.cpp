/*
 * Checks the contact details of a responsible party: telephone, address, online resource and two
 * texts in several languages. Each test fills a contact in memory and then looks at what it
 * reports as in use, validates, writes as XML, stores or clones. A contact has no row of its own,
 * so saving takes the party's identifier and files the list entries under it. The XML tests read
 * back all that lies under the document root, so a test that writes more than once must renew the
 * document or search from the right place.
 */
#include "DirectoryFixture.h"
#include "model/citation/CI_ResponsibleParty.h"

using namespace kelmo;

namespace {

class ContactTest : public test::DirectoryTest {
protected:
    // Inicialitzar creates the parts of the contact, which the tests dereference without checking
    // them again.
    ContactPtr contact() const
    {
        auto c = std::make_shared<CI_Contact>();
        c->Inicialitzar(m_globals);
        return c;
    }
    // Builds one entry for the telephone and address lists. An empty text still makes an entry,
    // which matters because the lists go by their entries and not by the text in them.
    static StringPtr entry(const QString &text)
    {
        auto s = std::make_shared<isoString>();
        s->setStr(text);
        return s;
    }
};

TEST_F(ContactTest, InitialisationCreatesEveryPartOnce)
{
    const ContactPtr c = contact();
    ASSERT_TRUE(c->phone && c->address && c->onlineResource && c->hoursOfService && c->contactInstructions);
    EXPECT_EQ(c->onlineResource->globals(), m_globals);
    // One text is kept ready for each of three languages.
    EXPECT_EQ(c->hoursOfService->campIdiomatic.Count(), 3);
    c->hoursOfService->setTXT(QStringLiteral("9-14"));
    // A second initialisation must keep the parts that exist; creating them anew would lose the
    // hours just set.
    c->Inicialitzar(m_globals);
    EXPECT_EQ(c->hoursOfService->getTXT(), QStringLiteral("9-14"));
    // As the text depends on the language, the plain setters refuse it and leave the stored one
    // unchanged.
    EXPECT_FALSE(c->sethoursOfService(QStringLiteral("x")));
    EXPECT_FALSE(c->setcontactInstructions(QStringLiteral("x")));
    EXPECT_EQ(c->hoursOfService->getTXT(), QStringLiteral("9-14"));
}

TEST_F(ContactTest, AContactWithNothingSetIsNotInUseIsValidAndWritesNothing)
{
    const ContactPtr c = contact();
    EXPECT_FALSE(c->inUse());
    // Having no contact details is allowed, so validation succeeds and nothing is reported.
    EXPECT_TRUE(c->Validar());
    c->fillXMLElement(m_root, QStringLiteral("contactInfo"));
    EXPECT_EQ(body(), QString());
}

// A directory party's texts are the party's, whichever metaset names it: a text in another
// language than the metaset's is still written, in the export language's place.
TEST_F(ContactTest, TextsOnlyInAnotherLanguagePutTheContactInUse)
{
    for (const char *exportLanguage : {"ca", "es", "en"}) {
        SCOPED_TRACE(exportLanguage);
        // body() returns everything under the root, so without a new document the second round
        // would also see the first one's output.
        newDocument();
        const ContactPtr c = contact();
        // The two texts are in different languages, so no export language matches both, and "ca"
        // matches neither. The output must still be the same in all three rounds, since each text
        // falls back to the one language it has. A citation's title differs: given only in another
        // language, it does not put the citation in use.
        c->contactInstructions->setTXT(QStringLiteral("Llamad antes"), QStringLiteral("es"));
        c->hoursOfService->setTXT(QStringLiteral("9-14 h"), QStringLiteral("en"));
        setExportLanguage(exportLanguage);
        EXPECT_TRUE(c->inUse());
        c->fillXMLElement(m_root, QStringLiteral("contactInfo"));
        EXPECT_EQ(body(),
            QStringLiteral("<contactInfo><CI_Contact>"
                           "<hoursOfService><gco:CharacterString>9-14 h</gco:CharacterString></hoursOfService>"
                           "<contactInstructions><gco:CharacterString>Llamad antes</gco:CharacterString>"
                           "</contactInstructions></CI_Contact></contactInfo>"));
    }
}

TEST_F(ContactTest, ExportTextsFollowTheExportLanguage)
{
    const ContactPtr c = contact();
    c->hoursOfService->setTXT(QStringLiteral("De 9 a 14 h"));
    c->hoursOfService->setTXT(QStringLiteral("9 am to 2 pm"), QStringLiteral("en"));
    c->contactInstructions->setTXT(QStringLiteral("Truqueu abans"));
    // The hours have an English text and use it; the instructions have none and fall back to the
    // Catalan one.
    setExportLanguage("en");
    c->fillXMLElement(m_root, QStringLiteral("contactInfo"));
    EXPECT_EQ(body(),
        QStringLiteral("<contactInfo><CI_Contact>"
                       "<hoursOfService><gco:CharacterString>9 am to 2 pm</gco:CharacterString></hoursOfService>"
                       "<contactInstructions><gco:CharacterString>Truqueu abans</gco:CharacterString>"
                       "</contactInstructions></CI_Contact></contactInfo>"));
}

TEST_F(ContactTest, ATelephoneWithOneEmptyNumberIsInUseAndWritesNoNumber)
{
    const ContactPtr c = contact();
    // The entry alone puts the telephone, and through it the contact, in use. Its empty text
    // yields no voice element, which leaves CI_Telephone empty in the output.
    c->phone->VOICE->Add(entry(QString()));
    EXPECT_TRUE(c->phone->inUse());
    EXPECT_TRUE(c->inUse());
    c->fillXMLElement(m_root, QStringLiteral("contactInfo"));
    EXPECT_EQ(
        body(), QStringLiteral("<contactInfo><CI_Contact><phone><CI_Telephone/></phone></CI_Contact></contactInfo>"));
}

TEST_F(ContactTest, AddressXmlOrderAndAnAddressOfOnlyAnEmail)
{
    const ContactPtr onlyMail = contact();
    onlyMail->address->electronicMailAddress->Add(entry(QStringLiteral("info@icc.cat")));
    // The address is written on its own, without the contact around it, and stays in the document
    // when the full contact is added below.
    onlyMail->address->fillXMLElement(m_root, QStringLiteral("address"));
    EXPECT_EQ(body(),
        QStringLiteral("<address><CI_Address><electronicMailAddress><gco:CharacterString>info@icc.cat"
                       "</gco:CharacterString></electronicMailAddress></CI_Address></address>"));

    const ContactPtr c = contact();
    CI_Address &a = *c->address;
    // Two delivery points check that each entry gets its own element and that they keep the order
    // of insertion.
    a.deliveryPoint->Add(entry(QStringLiteral("Parc de Montjuïc")));
    a.deliveryPoint->Add(entry(QStringLiteral("Edifici 2")));
    EXPECT_TRUE(a.setcity(QStringLiteral("Barcelona")));
    EXPECT_TRUE(a.setadministrativeArea(QStringLiteral("Catalunya")));
    EXPECT_TRUE(a.setpostalCode(QStringLiteral("08038")));
    EXPECT_TRUE(a.setcountry(QStringLiteral("Espanya")));
    a.electronicMailAddress->Add(entry(QStringLiteral("a@b.cat")));
    c->phone->VOICE->Add(entry(QStringLiteral("93 567 15 00")));
    c->phone->FACSIMILE->Add(entry(QStringLiteral("93 567 15 67")));
    c->onlineResource->LINKAGE = QStringLiteral("http://www.icc.cat");
    c->hoursOfService->setTXT(QStringLiteral("9-14"));
    c->contactInstructions->setTXT(QStringLiteral("Cal cita"));
    c->fillXMLElement(m_root, QStringLiteral("contactInfo"));

    const QString written = body();
    // The delivery points are found by their texts, because their tags are identical and could not
    // tell the first from the second.
    const QStringList order {QStringLiteral("<phone>"), QStringLiteral("<voice>"), QStringLiteral("<facsimile>"),
        QStringLiteral("<address>"), QStringLiteral("Parc de Montjuïc"), QStringLiteral("Edifici 2"),
        QStringLiteral("<city>"), QStringLiteral("<administrativeArea>"), QStringLiteral("<postalCode>"),
        QStringLiteral("<country>"), QStringLiteral("<electronicMailAddress>"), QStringLiteral("<onlineResource>"),
        QStringLiteral("<hoursOfService>"), QStringLiteral("<contactInstructions>")};
    // The search starts at contactInfo to skip the address written earlier, whose tags would
    // otherwise match first.
    qsizetype at = written.indexOf(QLatin1String("<contactInfo>"));
    for (const QString &piece : order) {
        // Each piece is sought from the place of the one before it, so a piece that comes too
        // early is not found. indexOf then gives -1, which fails the comparison.
        const qsizetype next = written.indexOf(piece, at);
        EXPECT_GT(next, at) << piece.toStdString();
        at = next;
    }
    EXPECT_EQ(written.count(QLatin1String("<deliveryPoint>")), 2);

    EXPECT_EQ(schemaErrorsOfWritten(QStringLiteral("contactInfo")), QStringList());
}

TEST_F(ContactTest, AnOnlineResourceWithoutLinkageFailsAsANodeWithoutField)
{
    const ContactPtr c = contact();
    // A protocol is enough to put the online resource in use, and from then on its linkage is
    // required.
    c->onlineResource->PROTOCOL = QStringLiteral("HTTP");
    EXPECT_FALSE(c->Validar());
    const TreeNodesPtr nodes = m_globals->Errors->getTreeNodes();
    ASSERT_EQ(nodes->Count(), 1);
    // The error names no field, so it stands in the tree as a node with its text alone.
    EXPECT_EQ(nodes->Item(1).campIndex, QString());
    EXPECT_EQ(nodes->Item(1).textError, textosIdioma().Item(QStringLiteral("RESPONSIBLEPARTY_2")));
    EXPECT_TRUE(m_dialogs->shown().isEmpty()) << "no pop-up";
}

TEST_F(ContactTest, ListsAreInsertedInOrderUnderNewIdentifiers)
{
    const ContactPtr c = contact();
    for (const char *number : {"1", "2", "3"})
        c->phone->VOICE->Add(entry(QString::fromLatin1(number)));
    c->phone->FACSIMILE->Add(entry(QString()));
    c->address->deliveryPoint->Add(entry(QStringLiteral("d")));
    c->address->electronicMailAddress->Add(entry(QStringLiteral("e")));
    // The argument is the party's identifier, which goes into RESPARTY_ID of every list row. No
    // party 5 exists in the table, and saving the contact neither needs nor creates one.
    c->Gravar(5);

    // Sorting by identifier lets the loop check the order of insertion: the second row must have
    // identifier 2, party 5 and number "2".
    platform::Cursor voices
        = m_globals->conn->query(QStringLiteral("SELECT ID, RESPARTY_ID, VOICE FROM CI_TEL_VOICE ORDER BY ID"));
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(voices.next());
        EXPECT_EQ(voices.value(0).toInt(), i);
        EXPECT_EQ(voices.value(1).toInt(), 5);
        EXPECT_EQ(voices.value(2).toString(), QString::number(i));
    }
    // A fourth row would mean that an entry was stored twice or that the fax number landed in the
    // wrong table.
    EXPECT_FALSE(voices.next());
    EXPECT_TRUE(value(QStringLiteral("SELECT FACSIMILE FROM CI_TEL_FACSIMILE WHERE RESPARTY_ID = 5")).isNull())
        << "an empty number is stored as NULL";
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM DELIVERYPOINT WHERE RESPARTY_ID = 5")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ELECTRONICMAILADDRESS WHERE RESPARTY_ID = 5")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CI_RESPONSIBLEPARTY")), 0) << "the contact has no row";
}

TEST_F(ContactTest, CloneSharesNothingMutable)
{
    const ContactPtr c = contact();
    c->phone->VOICE->Add(entry(QStringLiteral("1")));
    c->address->CITY = QStringLiteral("Girona");
    c->address->deliveryPoint->Add(entry(QStringLiteral("Plaça")));
    c->onlineResource->LINKAGE = QStringLiteral("http://a");
    c->hoursOfService->setTXT(QStringLiteral("matins"));

    const ContactPtr copy = c->Clone();
    // Editing the entry in place would reach the original if the clone had copied the list but
    // shared its entries. The additions and removals below test the lists themselves.
    copy->phone->VOICE->Item(1)->str = QStringLiteral("2");
    copy->phone->FACSIMILE->Add(entry(QStringLiteral("3")));
    copy->address->CITY = QStringLiteral("Lleida");
    copy->address->deliveryPoint->RemoveAll();
    copy->onlineResource->LINKAGE = QStringLiteral("http://b");
    copy->hoursOfService->setTXT(QStringLiteral("tardes"));

    EXPECT_EQ(c->phone->VOICE->Item(1)->str, QStringLiteral("1"));
    EXPECT_EQ(c->phone->FACSIMILE->Count(), 0);
    EXPECT_EQ(c->address->CITY, QStringLiteral("Girona"));
    EXPECT_EQ(c->address->deliveryPoint->Count(), 1);
    EXPECT_EQ(c->onlineResource->LINKAGE, QStringLiteral("http://a"));
    EXPECT_EQ(c->hoursOfService->getTXT(), QStringLiteral("matins"));
}

} // namespace
