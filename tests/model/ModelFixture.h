#pragma once

#include "core/GlobalsFixture.h"
#include "core/LanguageTexts.h"
#include "platform/XmlDocument.h"
#include "support/SchemaValidator.h"
#include "texts/CatalanCatalogue.h"
#include "texts/ProgramTexts.h"

#include <QByteArray>
#include <QLocale>
#include <QStringList>
#include <initializer_list>
#include <libxml/tree.h>

namespace kelmo::test {

// The ISO 19139 schema check of written elements. Schemas that cannot be found or compiled fail
// the test that asks, with the reason.
class GmdSchema {
public:
    static GmdSchema &instance()
    {
        static GmdSchema schema;
        return schema;
    }

    // The errors of the element's subtree checked as a document of its own; empty when valid.
    QStringList errors(const platform::XmlElement &element) const
    {
        if (!m_validator) {
            ADD_FAILURE() << m_reason.toStdString();
            return {m_reason};
        }
        xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
        xmlNodePtr copy = xmlDocCopyNode(element.node(), doc, 1);
        xmlDocSetRootElement(doc, copy);
        // The copy declares the namespaces that the original took from its ancestors.
        xmlReconciliateNs(doc, copy);
        xmlChar *text = nullptr;
        int size = 0;
        xmlDocDumpMemoryEnc(doc, &text, &size, "UTF-8");
        const QByteArray bytes(reinterpret_cast<const char *>(text), size);
        xmlFree(text);
        xmlFreeDoc(doc);
        return m_validator->validate(bytes);
    }

private:
    GmdSchema() { m_validator = SchemaValidator::instance(&m_reason); }

    const SchemaValidator *m_validator = nullptr;
    QString m_reason;
};

// The default locale of the program for the life of the object: the regional number format that
// users type and read.
class DefaultLocale {
public:
    explicit DefaultLocale(const QLocale &locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(m_previous); }
    DefaultLocale(const DefaultLocale &) = delete;
    DefaultLocale &operator=(const DefaultLocale &) = delete;

private:
    QLocale m_previous;
};

// The default database opened with its code lists, and an ISO 19139 document whose root declares
// every prefix the writers use.
class ModelTest : public GlobalsTest {
protected:
    void SetUp() override
    {
        GlobalsTest::SetUp();
        m_globals->Inicialitzar(100000);
        newDocument();
    }

    // Starts an empty document with the root MD_Metadata.
    void newDocument()
    {
        m_doc = platform::XmlDocument();
        m_root = m_doc.createRoot(QStringLiteral("MD_Metadata"),
            {{QString(), QStringLiteral("http://www.isotc211.org/2005/gmd")},
                {QStringLiteral("gco"), QStringLiteral("http://www.isotc211.org/2005/gco")},
                {QStringLiteral("gml"), QStringLiteral("http://www.opengis.net/gml/3.2")},
                {QStringLiteral("xlink"), QStringLiteral("http://www.w3.org/1999/xlink")},
                {QStringLiteral("gts"), QStringLiteral("http://www.isotc211.org/2005/gts")},
                {QStringLiteral("xsi"), QStringLiteral("http://www.w3.org/2001/XMLSchema-instance")}});
    }

    // The metadata language of that code, or an element of a language that is none.
    CodeElementPtr language(const char *code) const
    {
        for (const CodeElementPtr &e : m_globals->languageCode->items()) {
            if (e->definition == QLatin1String(code))
                return e;
        }
        auto other = std::make_shared<isoCodeListElement>();
        other->definition = QString::fromLatin1(code);
        return other;
    }
    void setMetasetLanguage(const char *code) { m_globals->idiomaDelMetaset = language(code); }
    void setExportLanguage(const char *code) { m_globals->idiomaExportacio = language(code); }
    void setLanguages(const char *metaset, const char *exportLanguage)
    {
        setMetasetLanguage(metaset);
        setExportLanguage(exportLanguage);
    }

    // Every interface text replaced by its own key, so that a reported rule names its key even
    // where several rules share one text.
    static void useKeysAsTexts()
    {
        textosIdioma().clear();
        for (int i = 0; i < texts::kCatalogueSize; ++i) {
            const QString key = QString::fromLatin1(texts::kCatalogue[i].key);
            textosIdioma().Add(key, key);
        }
        for (const texts::ProgramText &row : texts::programTexts())
            textosIdioma().Add(QString::fromLatin1(row.key), QString::fromLatin1(row.key));
    }

    // The first of the keys whose interface text is the text; the text itself when none is.
    static QString keyOfText(const QString &text, std::initializer_list<const char *> keys)
    {
        for (const char *key : keys) {
            if (textosIdioma().Item(QString::fromLatin1(key)) == text)
                return QString::fromLatin1(key);
        }
        return text;
    }

    QVariant value(const QString &sql, const QVariantList &params = {}) const
    {
        return m_globals->conn->scalar(sql, params);
    }
    qint64 count(const QString &sql, const QVariantList &params = {}) const { return value(sql, params).toLongLong(); }

    // What was written under the root, without the root's own tags.
    QString body() const
    {
        const QString all = QString::fromUtf8(m_doc.toBytes("UTF-8", false));
        const qsizetype start = all.indexOf(QLatin1Char('>'), all.indexOf(QLatin1String("<MD_Metadata"))) + 1;
        const qsizetype end = all.lastIndexOf(QLatin1String("</MD_Metadata>"));
        return end < 0 ? QString() : all.mid(start, end - start);
    }

    // The names of an element's child elements, in document order.
    static QStringList childNames(const platform::XmlElement &element)
    {
        QStringList names;
        for (const platform::XmlElement &child : element.children())
            names << child.name();
        return names;
    }

    // The element reached through the given child names, each the first of its name.
    static platform::XmlElement descendant(platform::XmlElement element, const QStringList &names)
    {
        for (const QString &name : names) {
            if (element.isNull())
                break;
            element = element.firstChild(name);
        }
        return element;
    }
    platform::XmlElement descendant(const QStringList &names) const { return descendant(m_root, names); }

    platform::XmlDocument m_doc;
    platform::XmlElement m_root;
};

} // namespace kelmo::test
