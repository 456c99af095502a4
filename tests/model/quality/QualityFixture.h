#pragma once

#include "core/GlobalsFixture.h"
#include "core/LanguageTexts.h"
#include "model/citation/CI_Citation.h"
#include "model/citation/CI_ResponsibleParty.h"
#include "platform/XmlDocument.h"
#include "texts/CatalanCatalogue.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <libxml/xmlschemas.h>

namespace kelmo::test {

// The ISO 19139 gmd schema, compiled once for the whole test run.
class QualitySchema {
public:
    static QualitySchema &instance()
    {
        static QualitySchema schema;
        return schema;
    }

    // Empty when the schema is there; else why it is not.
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
            [](void *list, auto *error) { // the error is const only in newer libxml2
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
    QualitySchema()
    {
        QString folder = qEnvironmentVariable("KELMO_SCHEMAS");
        if (folder.isEmpty())
            folder = QStringLiteral(KELMO_SOURCE_DIR "/../shared/schemas");
        // The schemas import one another by canonical paths; the same path avoids loading them twice.
        const QString entry = QDir(QFileInfo(folder).canonicalFilePath())
                                  .filePath(QStringLiteral("ogc/iso/19139/20070417/gmd/gmd.xsd"));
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

// The default database opened with its code lists, Catalan as metaset and export language, an ISO
// 19139 document whose root declares every prefix the writers use, and every interface text
// replaced by its own key, so that a reported rule reads as "field constant: key" even where
// several rules share one text.
class QualityTest : public GlobalsTest {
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
        textosIdioma().clear();
        for (int i = 0; i < texts::kCatalogueSize; ++i) {
            const QString key = QString::fromLatin1(texts::kCatalogue[i].key);
            textosIdioma().Add(key, key);
        }
    }

    CodeElementPtr language(const char *code) const
    {
        for (const CodeElementPtr &e : m_globals->languageCode->items()) {
            if (e->definition == QLatin1String(code))
                return e;
        }
        return nullptr;
    }
    CodeElementPtr scope(qint64 id) const { return m_globals->scopeCode->getbyId(id); }
    CodeElementPtr reportKind(qint64 id) const { return m_globals->tipusReportCode->getbyId(id); }
    CodeElementPtr role(qint64 id) const { return m_globals->rolecode->getbyId(id); }

    qint64 count(const QString &sql, const QVariantList &params = {}) const
    {
        return m_globals->conn->scalar(sql, params).toLongLong();
    }
    QVariant value(const QString &sql, const QVariantList &params = {}) const
    {
        return m_globals->conn->scalar(sql, params);
    }

    // The rules reported into the validation tree so far, which are then forgotten.
    QStringList reported() const
    {
        QStringList rules;
        const TreeNodesPtr nodes = m_globals->Errors->getTreeNodes();
        for (int i = 1; i <= nodes->Count(); ++i)
            rules << nodes->Item(i).campIndex + QStringLiteral(": ") + nodes->Item(i).textError;
        return rules;
    }

    // The rules shown as pop-ups so far, which are then forgotten.
    QStringList poppedUp() const
    {
        const QStringList texts = shownTexts();
        m_dialogs->clear();
        return texts;
    }

    // What was written under the root, without the root's own tags.
    QString body() const
    {
        const QString all = QString::fromUtf8(m_doc.toBytes("UTF-8", false));
        const qsizetype start = all.indexOf(QLatin1Char('>'), all.indexOf(QLatin1String("<MD_Metadata"))) + 1;
        const qsizetype end = all.lastIndexOf(QLatin1String("</MD_Metadata>"));
        return end < 0 ? QString() : all.mid(start, end - start);
    }

    // The schema errors of an element written under the root; skips the test without the schemas.
    QStringList schemaErrors(const platform::XmlElement &element) const
    {
        return QualitySchema::instance().errors(element);
    }

    // A party stored in the contact directory.
    ResponsiblePartyPtr storedParty(const QString &name) const
    {
        auto party = std::make_shared<CI_ResponsibleParty>();
        party->Inicialitzar(m_globals);
        party->individualName = name;
        party->Gravar();
        return party;
    }

    // A citation with a title in the metaset language, a creation date and an edition.
    void fillCitation(CI_Citation &citation, const QString &title) const
    {
        citation.Inicialitzar(m_globals);
        citation.title->setTXT(title);
        auto date = std::make_shared<CI_Date>();
        date->var_date = QDate(2004, 6, 1);
        date->dateType = m_globals->dateTypeCode->getbyId(1);
        citation.var_date->Add(date);
        citation.edition = QStringLiteral("2a");
    }

    platform::XmlDocument m_doc;
    platform::XmlElement m_root;
};

// Skips the rest of a test when the ISO 19139 schemas are not available.
#define KELMO_REQUIRE_SCHEMAS()                                                                                        \
    if (!kelmo::test::QualitySchema::instance().unavailableReason().isEmpty())                                         \
    GTEST_SKIP() << kelmo::test::QualitySchema::instance().unavailableReason().toStdString()

} // namespace kelmo::test
