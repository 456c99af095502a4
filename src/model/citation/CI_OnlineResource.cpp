/*
 * Keeps one network address with its descriptive texts and function code, and moves it between
 * memory, its table row and XML. Gravar inserts a new row at each call, while Update rewrites the
 * existing one and falls back to Gravar as long as id is 0. Database access needs the globals
 * object from Inicialitzar. What counts as in use is broader than what can be written: a name
 * alone makes the resource in use, but validation and the XML output both ask for a usable
 * linkage.
 */
#include "CI_OnlineResource.h"

#include "ModelSupport.h"
#include "core/Readers.h"
#include "core/RvSqlBuilder.h"
#include "core/TypedText.h"
#include "core/xml.h"

namespace kelmo {

using platform::Database;
using platform::RuntimeError;

namespace {

// Names this class as the source of the errors raised here and is handed to each request for the
// connection.
const QString kCIOnlineResourceSource = QStringLiteral("Kelmo.CI_OnlineResource");

} // namespace

CI_OnlineResource::CI_OnlineResource()
    : var_function(std::make_shared<isoCodeListElement>())
{
}

void CI_OnlineResource::Inicialitzar(GlobalsPtr var_globals)
{
    m_globals = std::move(var_globals);
}

void CI_OnlineResource::Borrar()
{
    // The object keeps its id and texts after the delete, so a later Update would find no row and
    // throw; storing it again takes Gravar.
    model::connectionOf(m_globals, kCIOnlineResourceSource).execute(QStringLiteral("DELETE FROM CI_ONLINERESOURCE WHERE ID = ?"), {id});
}

void CI_OnlineResource::Load(qint64 onlineres_id)
{
    platform::Cursor row = model::connectionOf(m_globals, kCIOnlineResourceSource)
                               .query(QStringLiteral("SELECT * FROM CI_ONLINERESOURCE WHERE ID = ?"), {onlineres_id});
    if (row.next()) {
        readRow(row);
        return;
    }
    // With no row found, the function is reset although the texts and the id stay, so a function
    // set earlier does not survive a failed load.
    var_function = std::make_shared<isoCodeListElement>();
}

// Positions are looked up by column name, so the order in which SELECT * delivers the columns does
// not matter. One Columns object can serve all rows of the same statement.
CI_OnlineResource::Columns::Columns(const platform::Cursor &row)
    : id(row.column(QStringLiteral("ID")))
    , linkage(row.column(QStringLiteral("LINKAGE")))
    , applicationProfile(row.column(QStringLiteral("APPLICATIONPROFILE")))
    , description(row.column(QStringLiteral("DESCRIPTION")))
    , name(row.column(QStringLiteral("NAME")))
    , protocol(row.column(QStringLiteral("PROTOCOL")))
    , function(row.column(QStringLiteral("ONFUNCTCD_ID")))
{
}

void CI_OnlineResource::readRow(const platform::Cursor &row, const Columns &columns)
{
    id = readers::storedId(row, columns.id);
    LINKAGE = model::textOf(row, columns.linkage);
    applicationProfile = model::textOf(row, columns.applicationProfile);
    description = model::textOf(row, columns.description);
    name = model::textOf(row, columns.name);
    PROTOCOL = model::textOf(row, columns.protocol);
    // The function is resolved in the globals' list, so Inicialitzar must come before any row is
    // read. An identifier that the list does not have becomes an unset element, which keeps
    // var_function non-null for the code that reads its id.
    const CodeElementPtr function = m_globals->onlineFunctionCode->getbyId(readers::storedId(row, columns.function));
    var_function = function ? function : std::make_shared<isoCodeListElement>();
}

qint64 CI_OnlineResource::Gravar()
{
    // An empty resource gets no row. Callers must test for -1 before they use the answer as a key.
    if (!inUse())
        return -1;
    Database &db = model::connectionOf(m_globals, kCIOnlineResourceSource);
    const qint64 newId = m_globals->SelectMax(QStringLiteral("ID"), QString::fromLatin1(Table));
    RvSqlBuilder builder;
    builder.SetTable(QString::fromLatin1(Table));
    builder.AddColumn(QStringLiteral("ID"), newId);
    builder.AddColumn(QStringLiteral("LINKAGE"), LINKAGE);
    // An unset function is left out of the insert, so the marker -1 never reaches the column.
    if (var_function->id != -1)
        builder.AddColumn(QStringLiteral("ONFUNCTCD_ID"), var_function->id);
    builder.AddColumn(QStringLiteral("DESCRIPTION"), description);
    builder.AddColumn(QStringLiteral("APPLICATIONPROFILE"), applicationProfile);
    builder.AddColumn(QStringLiteral("PROTOCOL"), PROTOCOL);
    builder.AddColumn(QStringLiteral("NAME"), name);
    builder.execute(db);
    // The member changes after the insert has run; if the insert throws, the resource keeps its
    // former id.
    id = newId;
    return id;
}

qint64 CI_OnlineResource::Update()
{
    // The answer depends on the path taken: a resource with id 0 returns its new identifier, or -1
    // when it is empty, whereas one with id 12 returns 0 after its row is rewritten.
    if (id == 0)
        return Gravar();
    // An unset function is stored as NULL, so that a cleared function stays cleared.
    const QVariant function = var_function->id == -1 ? QVariant() : QVariant(var_function->id);
    const int changed
        = model::connectionOf(m_globals, kCIOnlineResourceSource)
              .execute(QStringLiteral("UPDATE CI_ONLINERESOURCE SET LINKAGE = ?, PROTOCOL = ?, "
                                      "APPLICATIONPROFILE = ?, NAME = ?, DESCRIPTION = ?, "
                                      "ONFUNCTCD_ID = ? WHERE ID = ?"),
                  {model::storedText(LINKAGE), model::storedText(PROTOCOL), model::storedText(applicationProfile),
                      model::storedText(name), model::storedText(description), function, id});
    // The WHERE clause names a single ID, so a count of 0 means that no row matched. Throwing
    // keeps the caller from taking the edit as stored.
    if (changed == 0)
        throw RuntimeError(platform::ErrorNumber::DatabaseFailure, kCIOnlineResourceSource,
            QStringLiteral("The online resource %1 is not stored: nothing was rewritten").arg(id));
    return 0;
}

bool CI_OnlineResource::inUse() const
{
    // The id plays no part: a stored resource whose fields were all cleared is not in use, yet
    // Update still rewrites its row.
    return !LINKAGE.isEmpty() || !PROTOCOL.isEmpty() || !applicationProfile.isEmpty() || !name.isEmpty()
        || !description.isEmpty() || var_function->id != -1;
}

bool CI_OnlineResource::Validar(bool isMsgBox, const QString &const_del_camp)
{
    if (!inUse())
        return true;
    // The test is on the address within the linkage, not on the raw text. With LINKAGE "<URL:>"
    // the resource is in use, the address comes out empty and the rule fails.
    if (xml::linkAddress(LINKAGE).isEmpty()) {
        m_globals->Errors->generarErrorValidacio(QStringLiteral("RESPONSIBLEPARTY_2"), const_del_camp, isMsgBox);
        return false;
    }
    return true;
}

void CI_OnlineResource::fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const
{
    // The schemas require the address of every online resource: one without any ("<URL:>" is
    // none) cannot stand in a document, and validation asks for it.
    if (xml::linkAddress(LINKAGE).isEmpty())
        return;
    const xml::Element property = xml::newElement(pare, tagName);
    const xml::Element resource = xml::newElement(property, QStringLiteral("CI_OnlineResource"));
    // The children are added in the sequence the schema fixes for CI_OnlineResource, from linkage
    // to function.
    xml::addURL(resource, QStringLiteral("linkage"), LINKAGE);
    xml::addCharacterString(resource, QStringLiteral("protocol"), PROTOCOL);
    xml::addCharacterString(resource, QStringLiteral("applicationProfile"), applicationProfile);
    xml::addCharacterString(resource, QStringLiteral("name"), name);
    xml::addCharacterString(resource, QStringLiteral("description"), description);
    var_function->fillXMLElement(resource, QStringLiteral("function"), QStringLiteral("CI_OnLineFunctionCode"));
    xml::appendElement(property, resource);
    xml::appendElement(pare, property);
}

bool CI_OnlineResource::setlinkage(const QString &str)
{
    // The setters share this pattern: typedText either yields the text to store or nothing, and in
    // the second case the field keeps its value and the caller gets false.
    const std::optional<QString> text = typedText(str);
    if (!text)
        return false;
    LINKAGE = *text;
    return true;
}

bool CI_OnlineResource::setprotocol(const QString &str)
{
    const std::optional<QString> text = typedText(str);
    if (!text)
        return false;
    PROTOCOL = *text;
    return true;
}

bool CI_OnlineResource::setapplicationProfile(const QString &str)
{
    const std::optional<QString> text = typedText(str);
    if (!text)
        return false;
    applicationProfile = *text;
    return true;
}

bool CI_OnlineResource::setname(const QString &str)
{
    const std::optional<QString> text = typedText(str);
    if (!text)
        return false;
    name = *text;
    return true;
}

bool CI_OnlineResource::setdescription(const QString &str)
{
    const std::optional<QString> text = typedText(str);
    if (!text)
        return false;
    description = *text;
    return true;
}

OnlineResourcePtr CI_OnlineResource::Clone() const
{
    // The copy constructor takes over the id, the texts and the globals pointer, but would leave
    // both objects pointing at one function element, hence the replacement below. As the id is
    // kept, Update on the copy rewrites the same row as the original.
    auto copy = std::make_shared<CI_OnlineResource>(*this);
    copy->var_function = model::copyOfCode(var_function, m_globals ? m_globals->onlineFunctionCode : nullptr);
    return copy;
}

} // namespace kelmo
