#include "xml.h"

#include "UnknownDate.h"

#include <QLocale>

namespace kelmo::xml {

namespace {

void addWrapped(const Element &parent, const QString &tagName, const QString &innerTag, const QString &text)
{
    if (text.isEmpty())
        return;
    Element outer = newElement(parent, tagName);
    addTextElement(outer, innerTag, text);
    appendElement(parent, outer);
}

void addUnknown(const Element &parent, const QString &tagName)
{
    Element element = addEmptyElement(parent, tagName);
    addAttribute(element, QStringLiteral("gco:nilReason"), QStringLiteral("unknown"));
}

} // namespace

Element newElement(const Element &parent, const QString &tagName, const QString &text)
{
    Element element = parent.createElement(tagName);
    if (!text.isEmpty())
        element.addText(text);
    return element;
}

void addTextElement(const Element &parent, const QString &tagName, const QString &value)
{
    if (value.isEmpty())
        return;
    appendElement(parent, newElement(parent, tagName, value));
}

Element addEmptyElement(const Element &parent, const QString &tagName)
{
    Element element = newElement(parent, tagName);
    appendElement(parent, element);
    return element;
}

void addAttribute(Element element, const QString &name, const QString &value)
{
    element.setAttribute(name, value);
}

void appendElement(Element parent, const Element &child)
{
    parent.appendChild(child);
}

void addCharacterString(const Element &parent, const QString &tagName, const QString &text)
{
    addWrapped(parent, tagName, QStringLiteral("gco:CharacterString"), text);
}

void addRecord(const Element &parent, const QString &tagName, const QString &text)
{
    addWrapped(parent, tagName, QStringLiteral("gco:Record"), text);
}

void addRecordType(const Element &parent, const QString &tagName, const QString &text)
{
    addWrapped(parent, tagName, QStringLiteral("gco:RecordType"), text);
}

void addURL(const Element &parent, const QString &tagName, const QString &text)
{
    addWrapped(parent, tagName, QStringLiteral("URL"), text);
}

void addDate(const Element &parent, const QString &tagName, const QDate &date)
{
    if (!date.isValid())
        return;
    if (isUnknownDate(date)) {
        addUnknown(parent, tagName);
        return;
    }
    addWrapped(parent, tagName, QStringLiteral("gco:Date"), date.toString(QStringLiteral("yyyy-MM-dd")));
}

void addDateTime(const Element &parent, const QString &tagName, const QDate &date)
{
    if (!date.isValid())
        return;
    if (isUnknownDate(date)) {
        addUnknown(parent, tagName);
        return;
    }
    addWrapped(parent, tagName, QStringLiteral("gco:DateTime"),
        date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T00:00:00-00:00"));
}

void addReal(const Element &parent, const QString &tagName, std::optional<double> value)
{
    if (!value)
        return;
    addWrapped(parent, tagName, QStringLiteral("gco:Real"), numberText(*value));
}

void addBoolean(const Element &parent, const QString &tagName, int value)
{
    addWrapped(
        parent, tagName, QStringLiteral("gco:Boolean"), value == 1 ? QStringLiteral("true") : QStringLiteral("false"));
}

void addTypedValue(const Element &parent, const QString &tagName, const QString &innerTag, const QString &text)
{
    addWrapped(parent, tagName, innerTag, text);
}

void addUomLength(const Element &parent, const QString &tagName, const QString &text)
{
    if (text.isEmpty())
        return;
    Element outer = newElement(parent, tagName);
    Element inner = newElement(outer, QStringLiteral("gco:UomLength"));
    addAttribute(inner, QStringLiteral("xlink:href"), QString::fromLatin1(UnitsDictionary));
    inner.addText(text);
    appendElement(outer, inner);
    appendElement(parent, outer);
}

void addRSIdentifier(const Element &parent, const QString &tagName, const QString &code)
{
    if (code.isEmpty())
        return;
    Element outer = newElement(parent, tagName);
    Element identifier = newElement(outer, QStringLiteral("RS_Identifier"));
    addCharacterString(identifier, QStringLiteral("code"), code);
    appendElement(outer, identifier);
    appendElement(parent, outer);
}

void addLocalName(const Element &parent, const QString &tagName, const QString &text)
{
    addWrapped(parent, tagName, QStringLiteral("gco:LocalName"), text);
}

QString numberText(double value)
{
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

} // namespace kelmo::xml
