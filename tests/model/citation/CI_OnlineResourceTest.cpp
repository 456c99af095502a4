/*
 * Tests a single online resource and the collection that ties such resources to an owner. The
 * single-resource tests follow one object through its life: whether it counts as in use, insert,
 * load, update, delete, validation, XML output and cloning. Being in use decides much of this,
 * since a resource with no field set is valid, gets no row and writes no XML. The collection tests
 * then check that these rules hold for a list, along with the link rows in
 * CI_ONMD_DIGITALTRANSFEROPTIONS, the order of elements and positions that start at 1.
 */
#include "DirectoryFixture.h"
#include "model/citation/CI_OnlineResourceCollection.h"

using namespace kelmo;
using platform::RuntimeError;

namespace {

class OnlineResourceTest : public test::DirectoryTest {
protected:
    OnlineResourcePtr resource() const
    {
        auto r = std::make_shared<CI_OnlineResource>();
        r->Inicialitzar(m_globals);
        return r;
    }
    // Reads the row into a new object, so a check on the result sees what the table holds and not
    // what the saved object still has in memory.
    OnlineResourcePtr loaded(qint64 id) const
    {
        const OnlineResourcePtr r = resource();
        r->Load(id);
        return r;
    }
    CodeElementPtr function(qint64 id) const { return m_globals->onlineFunctionCode->getbyId(id); }
};

TEST_F(OnlineResourceTest, InUseWhenAnyFieldIsGiven)
{
    // Each case sets one field on a new resource, so a field that inUse() fails to look at shows
    // up under its own name.
    const struct {
        const char *what;
        std::function<void(CI_OnlineResource &)> set;
        bool inUse;
    } cases[] = {
        {"nothing", [](CI_OnlineResource &) {}, false},
        {"linkage", [](CI_OnlineResource &r) { r.setlinkage(QStringLiteral("http://a")); }, true},
        {"protocol", [](CI_OnlineResource &r) { r.setprotocol(QStringLiteral("HTTP")); }, true},
        {"profile", [](CI_OnlineResource &r) { r.setapplicationProfile(QStringLiteral("WMS")); }, true},
        {"name", [](CI_OnlineResource &r) { r.setname(QStringLiteral("n")); }, true},
        {"description", [](CI_OnlineResource &r) { r.setdescription(QStringLiteral("d")); }, true},
        {"function", [this](CI_OnlineResource &r) { r.var_function = function(2); }, true},
    };
    for (const auto &c : cases) {
        const OnlineResourcePtr r = resource();
        c.set(*r);
        EXPECT_EQ(r->inUse(), c.inUse) << c.what;
    }
}

TEST_F(OnlineResourceTest, InsertLoadAndDelete)
{
    const OnlineResourcePtr empty = resource();
    // Gravar returns the new row's id, or -1 when the resource is not in use; in that case the id
    // stays 0 and no row is made.
    EXPECT_EQ(empty->Gravar(), -1);
    EXPECT_EQ(empty->id, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CI_ONLINERESOURCE")), 0);

    const OnlineResourcePtr r = resource();
    // The single quotes here and in the name would end an SQL text literal early if they were not
    // handled on the way to the table.
    r->LINKAGE = QStringLiteral("http://www.icc.cat/?a=1&b='2'");
    r->name = QStringLiteral("Servei d'Ortofotos");
    r->var_function = function(1);
    EXPECT_EQ(r->Gravar(), 1);
    EXPECT_EQ(r->id, 1);
    EXPECT_TRUE(value(QStringLiteral("SELECT PROTOCOL FROM CI_ONLINERESOURCE WHERE ID = 1")).isNull())
        << "an insert leaves empty texts out";

    const OnlineResourcePtr back = loaded(1);
    EXPECT_EQ(back->id, 1);
    EXPECT_EQ(back->LINKAGE, r->LINKAGE);
    EXPECT_EQ(back->name, r->name);
    // A null and an empty QString compare equal, so this accepts either; that the column itself is
    // NULL was checked above.
    EXPECT_EQ(back->PROTOCOL, QString());
    EXPECT_EQ(back->var_function, function(1)) << "the list's own element";

    back->Borrar();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CI_ONLINERESOURCE")), 0);
}

TEST_F(OnlineResourceTest, OnlyAFunctionIsStoredButInvalidAndWritesNothing)
{
    const OnlineResourcePtr r = resource();
    // A function alone is enough to be in use, and so to be stored, but not to be valid, because
    // validation also asks for a linkage. Storing therefore does not depend on validation.
    r->var_function = function(2);
    EXPECT_EQ(r->Gravar(), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT ONFUNCTCD_ID FROM CI_ONLINERESOURCE WHERE ID = 1")), 2);
    EXPECT_TRUE(value(QStringLiteral("SELECT LINKAGE FROM CI_ONLINERESOURCE WHERE ID = 1")).isNull());

    // With false the error goes to the tree in Errors, under the field index passed in, and no
    // dialog is shown.
    EXPECT_FALSE(r->Validar(false, m_globals->CC->CT_DISTRIBUTION_ONLINE));
    const TreeNodesPtr nodes = m_globals->Errors->getTreeNodes();
    ASSERT_EQ(nodes->Count(), 1);
    EXPECT_EQ(nodes->Item(1).campIndex, m_globals->CC->CT_DISTRIBUTION_ONLINE);
    EXPECT_EQ(nodes->Item(1).textError, textosIdioma().Item(QStringLiteral("RESPONSIBLEPARTY_2")));
    EXPECT_TRUE(m_dialogs->shown().isEmpty());

    r->fillXMLElement(m_root, QStringLiteral("onLine"));
    EXPECT_EQ(body(), QString()) << "ISO 19139 requires a linkage: without one the resource cannot stand";
}

// A linkage that gives no address is no link: validation asks for it and nothing is written, while
// the text stays as it was typed.
TEST_F(OnlineResourceTest, ALinkageWithoutAnAddressIsNoLink)
{
    const struct {
        const char *linkage;
        const char *written; // null: nothing written, the link is asked for
    } cases[] = {
        {"<URL:>", nullptr},
        {"<>", nullptr},
        {"  ", nullptr},
        {"<URL:http://a>", "http://a"},
    };
    for (const auto &c : cases) {
        newDocument();
        const OnlineResourcePtr r = resource();
        r->name = QStringLiteral("Descàrrega");
        r->LINKAGE = QString::fromUtf8(c.linkage);
        EXPECT_EQ(r->Validar(false, m_globals->CC->CT_DISTRIBUTION_ONLINE), c.written != nullptr) << c.linkage;
        // The expected counts are 1, 1, 1 and 0, so errors from one case must be gone by the time
        // the next one is counted.
        EXPECT_EQ(m_globals->Errors->getTreeNodes()->Count(), c.written ? 0 : 1) << c.linkage;
        r->fillXMLElement(m_root, QStringLiteral("onLine"));
        if (c.written) {
            EXPECT_TRUE(body().startsWith(QStringLiteral("<onLine><CI_OnlineResource><linkage><URL>")
                + QString::fromUtf8(c.written) + QStringLiteral("</URL></linkage>")))
                << c.linkage;
            EXPECT_EQ(schemaErrorsOfWritten(QStringLiteral("onLine")), QStringList()) << c.linkage;
        } else {
            EXPECT_EQ(body(), QString()) << c.linkage;
        }
        EXPECT_EQ(r->LINKAGE, QString::fromUtf8(c.linkage));
    }
}

TEST_F(OnlineResourceTest, ValidationAsAPopUpAndWithoutRules)
{
    const OnlineResourcePtr r = resource();
    // This first call must not open a dialog either: the single dialog counted below belongs to
    // the second call, where a name makes the resource in use without a linkage.
    EXPECT_TRUE(r->Validar(true, QString())) << "a resource not in use is valid";
    r->name = QStringLiteral("n");
    EXPECT_FALSE(r->Validar(true, QString()));
    ASSERT_EQ(m_dialogs->shown().size(), 1);
    EXPECT_EQ(m_dialogs->shown()[0].text, textosIdioma().Item(QStringLiteral("RESPONSIBLEPARTY_2")));
    r->LINKAGE = QStringLiteral("http://a");
    EXPECT_TRUE(r->Validar(true, QString()));
}

TEST_F(OnlineResourceTest, XmlOfALinkageOnlyAndOfEveryFieldIsValidIso19139)
{
    const OnlineResourcePtr only = resource();
    only->LINKAGE = QStringLiteral("http://www.icc.cat");
    only->fillXMLElement(m_root, QStringLiteral("onlineResource"));
    // Fields that are not set give no element at all, not even an empty one.
    EXPECT_EQ(body(),
        QStringLiteral("<onlineResource><CI_OnlineResource><linkage><URL>http://www.icc.cat</URL></linkage>"
                       "</CI_OnlineResource></onlineResource>"));

    const OnlineResourcePtr all = resource();
    all->LINKAGE = QStringLiteral("http://a/?x=1&y=2");
    all->PROTOCOL = QStringLiteral("HTTP");
    all->applicationProfile = QStringLiteral("WMS 1.3");
    // The angle brackets here and the ampersand in the linkage must be escaped in the XML, or the
    // result would not be well formed.
    all->name = QStringLiteral("Nom <amb> 'cometes'");
    all->description = QStringLiteral("Descripció\nen dues línies");
    all->var_function = function(5);
    all->fillXMLElement(m_root, QStringLiteral("onLine"));
    const QString written = body();
    const QStringList order {QStringLiteral("<linkage>"), QStringLiteral("<protocol>"),
        QStringLiteral("<applicationProfile>"), QStringLiteral("<name>"), QStringLiteral("<description>"),
        QStringLiteral("<function>")};
    // Starts at <onLine> to skip the first resource, which stands before it under
    // <onlineResource>. Each search then begins at the tag found last, so a missing tag gives -1
    // and a tag in the wrong place is not found; both fail the comparison. The order matters
    // because ISO 19139 defines these elements as a sequence.
    qsizetype at = written.indexOf(QLatin1String("<onLine>"));
    for (const QString &tag : order) {
        const qsizetype next = written.indexOf(tag, at);
        EXPECT_GT(next, at) << tag.toStdString();
        at = next;
    }

    EXPECT_EQ(schemaErrorsOfWritten(QStringLiteral("onlineResource")), QStringList());
    EXPECT_EQ(schemaErrorsOfWritten(QStringLiteral("onLine")), QStringList());
}

TEST_F(OnlineResourceTest, NothingIsWrittenForAResourceNotInUse)
{
    resource()->fillXMLElement(m_root, QStringLiteral("onLine"));
    EXPECT_EQ(body(), QString());
}

TEST_F(OnlineResourceTest, UpdateRewritesInPlaceAndStoresClearedFieldsCleared)
{
    const OnlineResourcePtr r = resource();
    r->LINKAGE = QStringLiteral("http://a");
    r->PROTOCOL = QStringLiteral("FTP");
    r->var_function = function(3);
    r->Gravar();

    r->LINKAGE = QStringLiteral("http://b/?q='x'");
    r->PROTOCOL.clear();
    // A new element stands for "no function". It is stored as NULL here, whereas an unset type in
    // CI_DATE is stored as -1.
    r->var_function = std::make_shared<isoCodeListElement>();
    EXPECT_EQ(r->Update(), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CI_ONLINERESOURCE")), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT PROTOCOL FROM CI_ONLINERESOURCE WHERE ID = 1")).toString(), QString());
    // The check above cannot tell NULL from an empty text, as toString() gives an empty string for
    // both. An insert leaves the column NULL, but an update must overwrite the old FTP, and does
    // so with an empty text.
    EXPECT_FALSE(value(QStringLiteral("SELECT PROTOCOL FROM CI_ONLINERESOURCE WHERE ID = 1")).isNull())
        << "an update writes an empty text";
    EXPECT_TRUE(value(QStringLiteral("SELECT ONFUNCTCD_ID FROM CI_ONLINERESOURCE WHERE ID = 1")).isNull())
        << "a cleared function is stored cleared";

    const OnlineResourcePtr back = loaded(1);
    EXPECT_EQ(back->LINKAGE, QStringLiteral("http://b/?q='x'"));
    EXPECT_EQ(back->var_function->id, -1);

    // With protocol and function already cleared, nothing is left in the resource. Unlike an
    // insert, the update must still run, or the old linkage would stay in the row.
    r->LINKAGE.clear();
    EXPECT_EQ(r->Update(), 0) << "a resource that now holds nothing is rewritten empty";
    EXPECT_EQ(value(QStringLiteral("SELECT LINKAGE FROM CI_ONLINERESOURCE WHERE ID = 1")).toString(), QString());
}

TEST_F(OnlineResourceTest, UpdateOfANewResourceInsertsOrWritesNothing)
{
    const OnlineResourcePtr r = resource();
    // With id 0 there is no row to update, so Update acts as an insert and returns what Gravar
    // would: -1 for an empty resource, and the new id 1 once there is a linkage. Updating an
    // existing row returns 0 instead.
    EXPECT_EQ(r->Update(), -1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CI_ONLINERESOURCE")), 0);
    r->LINKAGE = QStringLiteral("http://a");
    EXPECT_EQ(r->Update(), 1);
    EXPECT_EQ(r->id, 1);
}

TEST_F(OnlineResourceTest, UpdateOfAResourceWhoseRowIsGoneIsAnError)
{
    const OnlineResourcePtr r = resource();
    // A non-zero id selects the update path, and as no row 42 exists the call must throw and not
    // lose the data silently.
    r->id = 42;
    r->LINKAGE = QStringLiteral("http://a");
    EXPECT_THROW(r->Update(), RuntimeError);
}

TEST_F(OnlineResourceTest, LoadOfAMissingRowOrAnUnknownFunction)
{
    m_globals->conn->execute(
        QStringLiteral("INSERT INTO CI_ONLINERESOURCE (ID, LINKAGE, ONFUNCTCD_ID) VALUES (3, 'http://a', 99)"));
    EXPECT_EQ(loaded(3)->var_function->id, -1) << "a function that names no code is unset";

    const OnlineResourcePtr r = resource();
    r->LINKAGE = QStringLiteral("kept");
    r->var_function = function(1);
    // When no row is found, Load keeps the texts and the id as they were but still resets the
    // function from 1 to unset.
    r->Load(77);
    EXPECT_EQ(r->LINKAGE, QStringLiteral("kept"));
    EXPECT_EQ(r->id, 0);
    EXPECT_EQ(r->var_function->id, -1);
}

TEST_F(OnlineResourceTest, HostileTextsRoundTripThroughInsertAndUpdate)
{
    for (const QString &text : test::hostileTexts()) {
        const OnlineResourcePtr r = resource();
        r->LINKAGE = text;
        r->PROTOCOL = text;
        r->applicationProfile = text;
        r->name = text;
        r->description = text;
        r->Gravar();
        const OnlineResourcePtr inserted = loaded(r->id);
        // Going through pointers to the five text fields applies the same check to each, so a
        // field that alters the text is caught.
        for (const QString *field : {&inserted->LINKAGE, &inserted->PROTOCOL, &inserted->applicationProfile,
                 &inserted->name, &inserted->description})
            EXPECT_EQ(*field, text);

        // Adds one more quote so that the update, too, has to store a changed text with a special
        // character in it.
        inserted->name = text + QStringLiteral("'");
        inserted->Update();
        EXPECT_EQ(loaded(r->id)->name, text + QStringLiteral("'"));
    }
    EXPECT_TRUE(m_globals->conn->tableExists(QStringLiteral("CI_RESPONSIBLEPARTY")));
}

TEST_F(OnlineResourceTest, CloneSharesNothingMutable)
{
    const OnlineResourcePtr r = resource();
    r->id = 4;
    r->LINKAGE = QStringLiteral("http://a");
    r->var_function = function(2);
    // The clone keeps id 4, so saving it with Update would address the same row as the source.
    const OnlineResourcePtr copy = r->Clone();
    EXPECT_EQ(copy->id, 4);
    EXPECT_EQ(copy->globals(), m_globals);
    EXPECT_EQ(copy->var_function, function(2)) << "a code of the list stays that code";
    copy->LINKAGE = QStringLiteral("http://b");
    copy->var_function = std::make_shared<isoCodeListElement>();
    EXPECT_EQ(r->LINKAGE, QStringLiteral("http://a"));
    EXPECT_EQ(r->var_function->id, 2);
}

class OnlineResourceCollectionTest : public OnlineResourceTest {
protected:
    CI_OnlineResourceCollection collection() const
    {
        CI_OnlineResourceCollection list;
        list.Inicialitzar(m_globals);
        return list;
    }
};

TEST_F(OnlineResourceCollectionTest, AnEmptyResourceBetweenTwoGetsNoRows)
{
    CI_OnlineResourceCollection list = collection();
    // The resources are added without Inicialitzar, as Add does that. The middle one has an empty
    // linkage and is not in use, so three entries give two resource rows and two link rows.
    for (const char *linkage : {"http://a", "", "http://c"}) {
        auto r = std::make_shared<CI_OnlineResource>();
        r->LINKAGE = QString::fromLatin1(linkage);
        list.Add(r);
        EXPECT_EQ(r->globals(), m_globals) << "Add initialises the resource";
    }
    list.Gravar(10);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CI_ONLINERESOURCE")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CI_ONMD_DIGITALTRANSFEROPTIONS WHERE DIGTRANOPS_ID = 10")), 2);

    CI_OnlineResourceCollection back = collection();
    back.Load(10);
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.Item(1)->LINKAGE, QStringLiteral("http://a"));
    EXPECT_EQ(back.Item(2)->LINKAGE, QStringLiteral("http://c"));
    // The same two rows are read again, so 2 + 2 = 4; a caller that wants a fresh list needs a new
    // collection.
    back.Load(10);
    EXPECT_EQ(back.Count(), 4) << "Load appends";
    back.Load(11);
    EXPECT_EQ(back.Count(), 4) << "an owner without rows adds nothing";

    // Uses a new collection because back now holds each row twice. Borrar must remove both the
    // resources and their links to owner 10.
    CI_OnlineResourceCollection toDelete = collection();
    toDelete.Load(10);
    toDelete.Borrar(10);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CI_ONLINERESOURCE")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CI_ONMD_DIGITALTRANSFEROPTIONS")), 0);
}

TEST_F(OnlineResourceCollectionTest, ValidationReportsEveryInvalidResource)
{
    CI_OnlineResourceCollection list = collection();
    EXPECT_TRUE(list.Validar(false, QString()));
    EXPECT_FALSE(list.inUse());
    for (int i = 0; i < 2; ++i) {
        auto r = std::make_shared<CI_OnlineResource>();
        r->name = QStringLiteral("no linkage");
        list.Add(r);
    }
    EXPECT_TRUE(list.inUse());
    EXPECT_FALSE(list.Validar(false, QString()));
    // Both resources are reported, unlike in a date collection, where checking ends at the first
    // invalid date.
    EXPECT_EQ(m_globals->Errors->getTreeNodes()->Count(), 2);
}

TEST_F(OnlineResourceCollectionTest, PositionsAndXml)
{
    CI_OnlineResourceCollection list = collection();
    list.fillXMLElement(m_root, QStringLiteral("onLine"));
    EXPECT_EQ(body(), QString());
    for (const char *linkage : {"http://a", "http://b"}) {
        auto r = std::make_shared<CI_OnlineResource>();
        r->LINKAGE = QString::fromLatin1(linkage);
        list.Add(r);
    }
    // With two entries the valid positions are 1 and 2, so 0 and 3 lie just outside at either end.
    EXPECT_THROW(list.Item(0), RuntimeError);
    EXPECT_THROW(list.Item(3), RuntimeError);
    list.fillXMLElement(m_root, QStringLiteral("onLine"));
    EXPECT_EQ(body().count(QLatin1String("<onLine>")), 2);
    EXPECT_LT(body().indexOf(QLatin1String("http://a")), body().indexOf(QLatin1String("http://b")));
    // Removing an entry moves the later ones down, so the second resource is now at position 1.
    list.Remove(1);
    EXPECT_EQ(list.Item(1)->LINKAGE, QStringLiteral("http://b"));

    // The clone holds its own resources: sharing the pointers would let the change below reach the
    // source list.
    const OnlineResourceCollectionPtr copy = list.Clone();
    copy->Item(1)->LINKAGE = QStringLiteral("changed");
    EXPECT_EQ(list.Item(1)->LINKAGE, QStringLiteral("http://b"));
}

} // namespace
