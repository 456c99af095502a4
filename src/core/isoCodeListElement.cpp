/*
 * Fills coded values, picks their name and definition for a language, and writes them as XML. The
 * language comes from the definition field of the language element passed in, which nameLanguageOf
 * maps to one of three sets of texts. The XML writers use the English name whatever the language,
 * and write nothing when it is empty.
 */
#include "isoCodeListElement.h"

#include "LanguageTexts.h"
#include "xml.h"

namespace kelmo {

// The comparison is exact: "es" selects Spanish, but "ES" falls through to Catalan.
NameLanguage nameLanguageOf(const QString &code)
{
    if (code == QLatin1String("es") || code == QLatin1String("it"))
        return NameLanguage::Spanish;
    if (code == QLatin1String("en"))
        return NameLanguage::English;
    return NameLanguage::Catalan;
}

isoCodeListElement interfaceLanguageElement()
{
    isoCodeListElement language;
    // Lower case is what nameLanguageOf compares with. The element's other fields stay unset, so
    // it serves only to select a language.
    language.definition = uiText("LANGID").toLower();
    return language;
}

// The Catalan and Spanish texts keep whatever they held.
void isoCodeListElement::posarValorsSenseIdiomes(qint16 ident, const QString &nom_en, const QString &definicio_en)
{
    id = ident;
    name = nom_en;
    definition = definicio_en;
}

void isoCodeListElement::posarValors(qint16 ident, const QString &nom_en, const QString &definicio_en,
    const QString &nom_ca, const QString &definicio_ca, const QString &nom_sp, const QString &definicio_sp)
{
    id = ident;
    name = nom_en;
    definition = definicio_en;
    name_ca = nom_ca;
    definition_ca = definicio_ca;
    name_sp = nom_sp;
    definition_sp = definicio_sp;
}

void isoCodeListElement::fillXMLElement(
    const platform::XmlElement &pare, const QString &tagName, const QString &tagCodelist) const
{
    if (name.isEmpty())
        return;
    platform::XmlElement property = xml::newElement(pare, tagName);
    platform::XmlElement value = xml::newElement(property, tagCodelist);
    xml::addAttribute(
        value, QStringLiteral("codeList"), QString::fromLatin1(CodeListRegistry) + QLatin1Char('?') + tagCodelist);
    xml::addAttribute(value, QStringLiteral("codeListValue"), name);
    xml::appendElement(property, value);
    xml::appendElement(pare, property);
}

void isoCodeListElement::fillXMLElementAsNodeText(
    const platform::XmlElement &pare, const QString &tagName, const QString &tagCodelist) const
{
    if (name.isEmpty())
        return;
    platform::XmlElement property = xml::newElement(pare, tagName);
    xml::addTextElement(property, tagCodelist, name);
    xml::appendElement(pare, property);
}

QString isoCodeListElement::getName(const isoCodeListElement &idioma) const
{
    switch (nameLanguageOf(idioma.definition)) {
    case NameLanguage::Spanish:
        return name_sp;
    case NameLanguage::English:
        return name;
    case NameLanguage::Catalan:
        break;
    }
    return name_ca;
}

QString isoCodeListElement::getDefinition(const isoCodeListElement &idioma) const
{
    // The separator is written even when the definition is empty: the name "Dataset" alone gives
    // "Dataset: ".
    const QString separator = QStringLiteral(": ");
    switch (nameLanguageOf(idioma.definition)) {
    case NameLanguage::Spanish:
        return name_sp + separator + definition_sp;
    case NameLanguage::English:
        return name + separator + definition;
    case NameLanguage::Catalan:
        break;
    }
    return name_ca + separator + definition_ca;
}

// The language is ignored: all three names become the same text, while the definitions stay.
void isoCodeListElement::setname(const isoCodeListElement &, const QString &nom)
{
    name = nom;
    name_ca = nom;
    name_sp = nom;
}

// Copies every field, the globals pointer included; the copy belongs to no list until it is added.
std::shared_ptr<isoCodeListElement> isoCodeListElement::Clone() const
{
    return std::make_shared<isoCodeListElement>(*this);
}

} // namespace kelmo
