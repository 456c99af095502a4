#pragma once

#include "platform/XmlDocument.h"

#include <QString>
#include <memory>

namespace kelmo {

class isoVariablesGlobals;

// One coded value of an ISO code list, with its English, Catalan and Spanish name and definition.
// In the two language lists `definition` holds the lower-case language code.
class isoCodeListElement {
public:
    qint16 id = -1; // -1: not set
    QString name;
    QString definition;
    QString name_ca;
    QString definition_ca;
    QString name_sp;
    QString definition_sp;

    void Inicialitzar(isoVariablesGlobals *var_globals) { m_globals = var_globals; }
    void posarValorsSenseIdiomes(qint16 ident, const QString &nom_en, const QString &definicio_en);
    void posarValors(qint16 ident, const QString &nom_en, const QString &definicio_en, const QString &nom_ca,
        const QString &definicio_ca, const QString &nom_sp, const QString &definicio_sp);

    // <tagName><tagCodelist codeList="...?tagCodelist" codeListValue="name"/></tagName>
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName, const QString &tagCodelist) const;
    // <tagName><tagCodelist>name</tagCodelist></tagName>
    void fillXMLElementAsNodeText(
        const platform::XmlElement &pare, const QString &tagName, const QString &tagCodelist) const;

    // The name, or "name: definition", in the language of the given language element.
    QString getName(const isoCodeListElement &idioma) const;
    QString getDefinition(const isoCodeListElement &idioma) const;
    void setname(const isoCodeListElement &idioma, const QString &nom);
    std::shared_ptr<isoCodeListElement> Clone() const;

    // The address of the code-list registry written into every code-list element.
    static constexpr const char *CodeListRegistry = "http://www.isotc211.org/2005/resources/codelistRegistry";

private:
    isoVariablesGlobals *m_globals = nullptr;
};

using CodeElementPtr = std::shared_ptr<isoCodeListElement>;

// Which of the three names a language code selects: Spanish for "es" and "it", English for "en",
// Catalan for "ca" and any other code.
enum class NameLanguage { Catalan, Spanish, English };
NameLanguage nameLanguageOf(const QString &code);

// A language element of the interface language, to name code-list values in it where the
// window's own texts name them (not where they are a value of the record).
isoCodeListElement interfaceLanguageElement();

} // namespace kelmo
