/*
 * Stores the name and issue of a citation's series in its own CI_SERIES row and writes them to
 * XML. Gravar inserts a new row at every call that finds a text and puts its ID in id, while
 * Borrar deletes the row that id names, so a stored row has to be deleted before Gravar replaces
 * the number. Inicialitzar must run before any database call, because globals is used unchecked.
 */
#include "CI_Series.h"

#include "core/Readers.h"
#include "core/RvSqlBuilder.h"
#include "core/TypedText.h"
#include "core/xml.h"
#include "platform/Database.h"

namespace kelmo {

qint64 CI_Series::Gravar()
{
    // With both texts empty no row is written and id keeps its former value; only the answer -1
    // tells.
    if (!inUse())
        return -1;
    id = globals->SelectMax(QStringLiteral("ID"), QString::fromLatin1(Table));
    RvSqlBuilder builder;
    builder.SetTable(QString::fromLatin1(Table));
    builder.AddColumn(QStringLiteral("ID"), id);
    builder.AddColumn(QStringLiteral("NAME"), name);
    builder.AddColumn(QStringLiteral("ISSUEIDENTIFICATION"), issueIdentification);
    builder.execute(*globals->conn);
    return id;
}

void CI_Series::Load(const QVariant &series_id)
{
    const qint64 seriesId = readers::storedId(series_id, u"SERIES_ID");
    if (seriesId == 0)
        return;
    platform::Cursor row = globals->conn->query(
        QStringLiteral("SELECT ID, NAME, ISSUEIDENTIFICATION FROM CI_SERIES WHERE ID = ?"), {seriesId});
    // With no such row the fields keep what they held; they are not cleared.
    if (!row.next())
        return;
    id = readers::storedId(row, QStringLiteral("ID"));
    name = row.value(QStringLiteral("NAME")).toString();
    issueIdentification = row.value(QStringLiteral("ISSUEIDENTIFICATION")).toString();
}

void CI_Series::Borrar()
{
    globals->conn->execute(QStringLiteral("DELETE FROM CI_SERIES WHERE ID = ?"), {id});
}

void CI_Series::fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const
{
    if (!inUse())
        return;
    platform::XmlElement property = xml::newElement(pare, tagName);
    platform::XmlElement series = xml::newElement(property, QStringLiteral("CI_Series"));
    xml::addCharacterString(series, QStringLiteral("name"), name);
    xml::addCharacterString(series, QStringLiteral("issueIdentification"), issueIdentification);
    xml::appendElement(property, series);
    xml::appendElement(pare, property);
}

SeriesPtr CI_Series::Clone() const
{
    auto copy = std::make_shared<CI_Series>();
    // id stays 0, so that Borrar on the copy cannot reach the original's row.
    copy->globals = globals;
    copy->name = name;
    copy->issueIdentification = issueIdentification;
    return copy;
}

bool CI_Series::setname(const QString &str)
{
    // A refused text leaves the field as it was.
    const std::optional<QString> text = typedText(str);
    if (!text)
        return false;
    name = *text;
    return true;
}

bool CI_Series::setissueIdentification(const QString &str)
{
    const std::optional<QString> text = typedText(str);
    if (!text)
        return false;
    issueIdentification = *text;
    return true;
}

} // namespace kelmo
