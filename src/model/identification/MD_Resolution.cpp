/*
 * Stores a scale denominator as a table row, reads it back, writes it as nested XML and parses it
 * from typed text. Whether a denominator is held decides everything: without one, saving answers
 * -1 and the XML gets no element. Saving takes a new identifier each time, and deletion uses
 * whichever identifier was last saved or loaded.
 */
#include "MD_Resolution.h"

#include "IdentificationSupport.h"
#include "core/Readers.h"
#include "core/RvSqlBuilder.h"
#include "core/xml.h"

#include <QRegularExpression>
#include <limits>

namespace kelmo {

using namespace identification;

qint64 MD_Resolution::Gravar()
{
    if (!inUse())
        return -1;
    platform::Database &db = connectionOf(m_globals, "Kelmo.MD_Resolution");
    id = m_globals->SelectMax(QStringLiteral("ID"), QString::fromLatin1(Table));
    RvSqlBuilder builder;
    builder.SetTable(QString::fromLatin1(Table));
    builder.AddColumn(QStringLiteral("ID"), id);
    builder.AddColumn(QStringLiteral("DENOMINATOR"), readers::boundValue(denominator));
    builder.execute(db);
    return id;
}

void MD_Resolution::Load(qint64 equscale_id)
{
    platform::Cursor row = connectionOf(m_globals, "Kelmo.MD_Resolution")
                               .query(QStringLiteral("SELECT * FROM MD_RESOLUTION WHERE ID = ?"), {equscale_id});
    if (!row.next())
        return;
    id = equscale_id;
    denominator = readers::storedInteger(row.value(QStringLiteral("DENOMINATOR")));
}

void MD_Resolution::Borrar()
{
    connectionOf(m_globals, "Kelmo.MD_Resolution")
        .execute(QStringLiteral("DELETE FROM MD_RESOLUTION WHERE ID = ?"), {id});
}

void MD_Resolution::fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const
{
    if (!inUse())
        return;
    platform::XmlElement outer = xml::newElement(pare, tagName);
    platform::XmlElement parent = outer;
    // Each pass goes one level deeper, so parent ends as the denominator element while outer still
    // holds the top one for the final append.
    for (const char *name : {"MD_Resolution", "equivalentScale", "MD_RepresentativeFraction", "denominator"})
        parent = xml::addEmptyElement(parent, QString::fromLatin1(name));
    xml::addTextElement(parent, QStringLiteral("gco:Integer"), QString::number(*denominator));
    xml::appendElement(pare, outer);
}

bool MD_Resolution::setdenominator(const QString &str)
{
    const QString text = str.trimmed();
    if (text.isEmpty()) {
        denominator.reset();
        return true;
    }
    // A separator stands only between groups of three digits, so "1,5" is no scale.
    static const QRegularExpression plain(QStringLiteral("^[0-9]+$"));
    // The back-reference makes every later separator equal the first: "1.250.000" matches, but
    // "1.250,000" does not.
    static const QRegularExpression grouped(QStringLiteral("^[0-9]{1,3}([.,])[0-9]{3}(\\1[0-9]{3})*$"));
    if (!plain.match(text).hasMatch() && !grouped.match(text).hasMatch())
        return false;
    QString digits = text;
    digits.remove(QLatin1Char(',')).remove(QLatin1Char('.'));
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    // The conversion fails for numbers too long for 64 bits, and the upper bound keeps the value
    // within 32 bits: "3000000000" converts but is refused, as it exceeds 2147483647. The old
    // denominator is untouched up to this point.
    if (!ok || value <= 0 || value > std::numeric_limits<qint32>::max())
        return false;
    denominator = value;
    return true;
}

} // namespace kelmo
