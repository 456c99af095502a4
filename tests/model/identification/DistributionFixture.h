#pragma once

#include "core/GlobalsFixture.h"
#include "core/LanguageTexts.h"
#include "platform/XmlDocument.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStringList>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>

namespace kelmo::test {

// The ISO 19139 gmd schema, compiled once; unavailable, with the reason, when it is not found.
class DistributionSchema {
public:
    static DistributionSchema &instance()
    {
        static DistributionSchema schema;
        return schema;
    }

    bool available() const { return m_schema != nullptr; }
    const QString &unavailableReason() const { return m_reason; }

    // The errors of the element's subtree checked as a document of its own; empty when valid.
    QStringList errors(const platform::XmlElement &element) const
    {
        xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
        xmlNodePtr copy = xmlDocCopyNode(element.node(), doc, 1);
        xmlDocSetRootElement(doc, copy);
        xmlReconciliateNs(doc, copy);
        QStringList found;
        xmlSchemaValidCtxtPtr context = xmlSchemaNewValidCtxt(m_schema);
        xmlSchemaSetValidStructuredErrors(context, collect, &found);
        if (xmlSchemaValidateDoc(context, doc) != 0 && found.isEmpty())
            found << QStringLiteral("invalid");
        xmlSchemaFreeValidCtxt(context);
        xmlFreeDoc(doc);
        return found;
    }

private:
    DistributionSchema()
    {
        QString folder = qEnvironmentVariable("KELMO_SCHEMAS");
        if (folder.isEmpty())
            folder = QStringLiteral(KELMO_SOURCE_DIR "/../shared/schemas");
        // The canonical path, so that the schemas' own imports name the same files.
        const QString entry = QFileInfo(QDir(folder).filePath(QStringLiteral("ogc/iso/19139/20070417/gmd/gmd.xsd")))
                                  .canonicalFilePath();
        if (entry.isEmpty()) {
            m_reason = QStringLiteral("the ISO 19139 schemas are not at %1 (set KELMO_SCHEMAS)").arg(folder);
            return;
        }
        xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(entry.toUtf8().constData());
        m_schema = xmlSchemaParse(parser);
        xmlSchemaFreeParserCtxt(parser);
        if (!m_schema)
            m_reason = QStringLiteral("the schema %1 does not compile").arg(entry);
    }

    // The error type is const in newer libxml2 releases only.
    template<class Error> static void collect(void *list, Error error)
    {
        static_cast<QStringList *>(list)->append(QString::fromUtf8(error->message).trimmed());
    }

    xmlSchemaPtr m_schema = nullptr;
    QString m_reason;
};

// The default database opened with its code lists, Catalan as metaset and export language, and an
// ISO 19139 document whose root declares every prefix the writers use.
class DistributionTest : public GlobalsTest {
protected:
    void SetUp() override
    {
        GlobalsTest::SetUp();
        m_globals->Inicialitzar(100000);
        m_globals->idiomaDelMetaset = language("ca");
        m_globals->idiomaExportacio = language("ca");
        m_root = m_doc.createRoot(QStringLiteral("MD_Metadata"),
            {{QString(), QStringLiteral("http://www.isotc211.org/2005/gmd")},
                {QStringLiteral("gco"), QStringLiteral("http://www.isotc211.org/2005/gco")},
                {QStringLiteral("gml"), QStringLiteral("http://www.opengis.net/gml/3.2")},
                {QStringLiteral("xlink"), QStringLiteral("http://www.w3.org/1999/xlink")},
                {QStringLiteral("xsi"), QStringLiteral("http://www.w3.org/2001/XMLSchema-instance")}});
    }

    CodeElementPtr language(const char *code) const
    {
        for (const CodeElementPtr &e : m_globals->languageCode->items()) {
            if (e->definition == QLatin1String(code))
                return e;
        }
        return nullptr;
    }

    qint64 count(const QString &sql, const QVariantList &params = {}) const
    {
        return m_globals->conn->scalar(sql, params).toLongLong();
    }

    // The failed rules reported so far, as "field constant: key".
    QStringList reported() const
    {
        QStringList keys;
        const auto &nodes = *m_globals->TreeNodes;
        for (int i = 1; i <= nodes.Count(); ++i) {
            QString key = nodes.Item(i).textError;
            for (const char *candidate : {"DISTRIBUTION_2", "DISTRIBUTION_3", "DISTRIBUTION_4", "RESPONSIBLEPARTY_2"}) {
                if (textosIdioma().Item(QString::fromLatin1(candidate)) == key)
                    key = QString::fromLatin1(candidate);
            }
            keys << nodes.Item(i).campIndex + QStringLiteral(": ") + key;
        }
        return keys;
    }

    // The root's children as written, without the root's declarations.
    QString body() const
    {
        const QString text = QString::fromUtf8(m_doc.toBytes("UTF-8", false));
        const qsizetype start = text.indexOf(QLatin1Char('>'), text.indexOf(QLatin1String("<MD_Metadata"))) + 1;
        const qsizetype end = text.lastIndexOf(QLatin1String("</MD_Metadata>"));
        return end < 0 ? QString() : text.mid(start, end - start);
    }

    // The names of an element's child elements, in document order.
    static QStringList childNames(const platform::XmlElement &element)
    {
        QStringList names;
        for (const platform::XmlElement &child : element.children())
            names << child.name();
        return names;
    }

    // The element reached from the root through the given child names, each the first of its name.
    platform::XmlElement path(const QStringList &names) const
    {
        platform::XmlElement element = m_root;
        for (const QString &name : names) {
            if (element.isNull())
                break;
            element = element.firstChild(name);
        }
        return element;
    }

    platform::XmlDocument m_doc;
    platform::XmlElement m_root;
};

// Makes a locale whose decimal sign is a comma the default for one scope.
class CommaLocale {
public:
    CommaLocale()
        : m_saved(QLocale())
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    ~CommaLocale() { QLocale::setDefault(m_saved); }
    CommaLocale(const CommaLocale &) = delete;
    CommaLocale &operator=(const CommaLocale &) = delete;

private:
    QLocale m_saved;
};

} // namespace kelmo::test
