#pragma once

#include "core/GlobalsFixture.h"
#include "platform/XmlDocument.h"

#include <QStringList>

namespace kelmo::test {

// The default database opened with the code lists loaded, Catalan as metaset and export language,
// and a document whose root declares every prefix an ISO 19139 document uses.
class ContentTest : public GlobalsTest {
protected:
    void SetUp() override
    {
        GlobalsTest::SetUp();
        m_globals->Inicialitzar(100000);
        setLanguages("ca", "ca");
        newDocument();
    }

    void newDocument()
    {
        m_doc = platform::XmlDocument();
        m_root = m_doc.createRoot(QStringLiteral("MD_Metadata"),
            {{QString(), QStringLiteral("http://www.isotc211.org/2005/gmd")},
                {QStringLiteral("gco"), QStringLiteral("http://www.isotc211.org/2005/gco")},
                {QStringLiteral("gml"), QStringLiteral("http://www.opengis.net/gml/3.2")},
                {QStringLiteral("xlink"), QStringLiteral("http://www.w3.org/1999/xlink")},
                {QStringLiteral("xsi"), QStringLiteral("http://www.w3.org/2001/XMLSchema-instance")}});
    }

    // A language of the language list by its code, or a new element with that code.
    CodeElementPtr language(const char *code) const
    {
        for (const CodeElementPtr &element : m_globals->languageCode->items()) {
            if (element->definition == QLatin1String(code))
                return element;
        }
        auto other = std::make_shared<isoCodeListElement>();
        other->definition = QString::fromLatin1(code);
        return other;
    }

    void setLanguages(const char *metaset, const char *exportLanguage)
    {
        m_globals->idiomaDelMetaset = language(metaset);
        m_globals->idiomaExportacio = language(exportLanguage);
    }

    // The elements written under the root, as name(children) or name[text], attributes left out.
    static QString outline(const platform::XmlElement &element)
    {
        QString text = element.name();
        const QList<platform::XmlElement> children = element.children();
        if (children.isEmpty()) {
            if (!element.text().isEmpty())
                text += QLatin1Char('[') + element.text() + QLatin1Char(']');
            return text;
        }
        QStringList parts;
        for (const platform::XmlElement &child : children)
            parts << outline(child);
        return text + QLatin1Char('(') + parts.join(QLatin1Char(' ')) + QLatin1Char(')');
    }

    QString written() const
    {
        QStringList parts;
        for (const platform::XmlElement &child : m_root.children())
            parts << outline(child);
        return parts.join(QLatin1Char(' '));
    }

    // Writes through the callable into a fresh root and answers the outline.
    template<class Write> QString writtenBy(Write write)
    {
        newDocument();
        write(m_root);
        return written();
    }

    qint64 number(const QString &sql, const QVariantList &params = {}) const
    {
        return m_globals->conn->scalar(sql, params).toLongLong();
    }

    QStringList validationNodes() const
    {
        QStringList nodes;
        for (int i = 1; i <= m_globals->TreeNodes->Count(); ++i)
            nodes << m_globals->TreeNodes->Item(i).campIndex + QLatin1Char(' ')
                    + m_globals->TreeNodes->Item(i).textError;
        return nodes;
    }

    platform::XmlDocument m_doc;
    platform::XmlElement m_root;
};

} // namespace kelmo::test
