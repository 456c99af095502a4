#pragma once

#include "core/GlobalsFixture.h"
#include "core/isoVersioIdiomatica.h"
#include "platform/RuntimeError.h"
#include "platform/XmlDocument.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>

namespace kelmo::test {

// The ISO 19139 gmd schema, compiled once; null with the reason when it cannot be found.
class GmdSchema {
public:
    static GmdSchema &instance()
    {
        static GmdSchema schema;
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
        xmlSchemaSetValidStructuredErrors(
            context,
            [](void *list, auto *error) { // const in newer libxml2 only
                static_cast<QStringList *>(list)->append(QString::fromUtf8(error->message).trimmed());
            },
            &found);
        if (xmlSchemaValidateDoc(context, doc) != 0 && found.isEmpty())
            found << QStringLiteral("invalid");
        xmlSchemaFreeValidCtxt(context);
        xmlFreeDoc(doc);
        return found;
    }

private:
    GmdSchema()
    {
        QString folder = qEnvironmentVariable("KELMO_SCHEMAS");
        if (folder.isEmpty())
            folder = QStringLiteral(KELMO_SOURCE_DIR "/../shared/schemas");
        const QString entry = QDir(folder).filePath(QStringLiteral("ogc/iso/19139/20070417/gmd/gmd.xsd"));
        if (!QFileInfo::exists(entry)) {
            m_reason = QStringLiteral("the ISO 19139 schemas are not at %1 (set KELMO_SCHEMAS)").arg(folder);
            return;
        }
        xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(entry.toUtf8().constData());
        m_schema = xmlSchemaParse(parser);
        xmlSchemaFreeParserCtxt(parser);
        if (!m_schema)
            m_reason = QStringLiteral("the schema %1 does not compile").arg(entry);
    }

    xmlSchemaPtr m_schema = nullptr;
    QString m_reason;
};

// A program folder with the default database, the globals object started on it, Catalan as the
// metaset and export language, and an ISO 19139 document to write into.
class DirectoryTest : public GlobalsTest {
protected:
    void SetUp() override
    {
        GlobalsTest::SetUp();
        m_globals->Inicialitzar(100000);
        setMetasetLanguage("ca");
        setExportLanguage("ca");
        m_root = m_doc.createRoot(QStringLiteral("MD_Metadata"),
            {{QString(), QStringLiteral("http://www.isotc211.org/2005/gmd")},
                {QStringLiteral("gco"), QStringLiteral("http://www.isotc211.org/2005/gco")},
                {QStringLiteral("gml"), QStringLiteral("http://www.opengis.net/gml/3.2")},
                {QStringLiteral("xlink"), QStringLiteral("http://www.w3.org/1999/xlink")},
                {QStringLiteral("xsi"), QStringLiteral("http://www.w3.org/2001/XMLSchema-instance")}});
    }

    void setMetasetLanguage(const char *code) { m_globals->idiomaDelMetaset = language(code); }
    void setExportLanguage(const char *code) { m_globals->idiomaExportacio = language(code); }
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

    qint64 count(const QString &sql, const QVariantList &params = {}) const
    {
        return m_globals->conn->scalar(sql, params).toLongLong();
    }
    QVariant value(const QString &sql, const QVariantList &params = {}) const
    {
        return m_globals->conn->scalar(sql, params);
    }

    // What was written under the root, without the root's own tags.
    QString body() const
    {
        const QString all = QString::fromUtf8(m_doc.toBytes("UTF-8", false));
        const qsizetype start = all.indexOf(QLatin1Char('>'), all.indexOf(QLatin1String("<MD_Metadata"))) + 1;
        const qsizetype end = all.lastIndexOf(QLatin1String("</MD_Metadata>"));
        return end < 0 ? QString() : all.mid(start, end - start);
    }

    // The schema errors of the first grandchild of the root written under tagName (the ISO object
    // inside its property element).
    QStringList schemaErrorsOfWritten(const QString &tagName) const
    {
        const platform::XmlElement property = m_root.firstChild(tagName);
        if (property.isNull())
            return {QStringLiteral("nothing was written as ") + tagName};
        return GmdSchema::instance().errors(property.children().value(0));
    }

    platform::XmlDocument m_doc;
    platform::XmlElement m_root;
};

// Texts that a user, a file or another database may hand over.
inline const QStringList &hostileTexts()
{
    static const QStringList texts {QStringLiteral("L'Hospitalet de Llobregat"),
        QStringLiteral("x'); DROP TABLE CI_RESPONSIBLEPARTY; --"), QStringLiteral("\"cometes\" i 'apòstrofs''"),
        QStringLiteral("línia 1\nlínia 2\r\nlínia 3"), QStringLiteral("Ελληνικά 中文 русский עברית"),
        QStringLiteral("<b>&amp;</b> 100% _x_ \\")};
    return texts;
}

} // namespace kelmo::test
