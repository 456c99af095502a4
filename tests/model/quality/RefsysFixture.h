#pragma once

#include "core/GlobalsFixture.h"
#include "core/LanguageTexts.h"
#include "platform/Database.h"
#include "platform/XmlDocument.h"

#include <QLocale>
#include <QStringList>

namespace kelmo::test {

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

inline QLocale commaLocale()
{
    return QLocale(QLocale::Catalan, QLocale::Spain);
}

inline QLocale pointLocale()
{
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

// The default database opened with its code lists, and a document whose root declares the
// prefixes of ISO 19139, for the writers.
class RefsysTest : public GlobalsTest {
protected:
    void SetUp() override
    {
        GlobalsTest::SetUp();
        m_globals->Inicialitzar(100000);
        newDocument();
    }

    // Starts an empty document, its XML ids from ID0001.
    void newDocument()
    {
        m_doc = platform::XmlDocument();
        m_globals->resetXMLId();
        m_root = m_doc.createRoot(QStringLiteral("MD_Metadata"),
            {{QString(), QStringLiteral("http://www.isotc211.org/2005/gmd")},
                {QStringLiteral("gco"), QStringLiteral("http://www.isotc211.org/2005/gco")},
                {QStringLiteral("gml"), QStringLiteral("http://www.opengis.net/gml/3.2")},
                {QStringLiteral("xlink"), QStringLiteral("http://www.w3.org/1999/xlink")},
                {QStringLiteral("xsi"), QStringLiteral("http://www.w3.org/2001/XMLSchema-instance")}});
    }

    platform::Database &db() { return *m_globals->conn; }

    qint64 count(const QString &sql, const QVariantList &params = {}) { return db().scalar(sql, params).toLongLong(); }

    // What was written into the root, without the root's own tags.
    QString body() const
    {
        const QString text = QString::fromUtf8(m_doc.toBytes("UTF-8", false));
        const qsizetype start = text.indexOf(QLatin1Char('>'), text.indexOf(QLatin1String("<MD_Metadata"))) + 1;
        const qsizetype end = text.lastIndexOf(QLatin1String("</MD_Metadata>"));
        return end < 0 ? QString() : text.mid(start, end - start);
    }

    // The failed rules reported into the validation list, as "field key".
    QStringList reported() const
    {
        QStringList nodes;
        for (int i = 1; i <= m_globals->TreeNodes->Count(); ++i) {
            const isoTreeNode &node = m_globals->TreeNodes->Item(i);
            nodes << node.campIndex + QLatin1Char(' ') + keyOf(node.textError);
        }
        return nodes;
    }

    // The validation keys whose texts were shown as pop-ups.
    QStringList poppedUp() const
    {
        QStringList keys;
        for (const QString &text : shownTexts())
            keys << keyOf(text);
        return keys;
    }

    platform::XmlDocument m_doc;
    platform::XmlElement m_root;

private:
    static QString keyOf(const QString &text)
    {
        static const char *const keys[] = {"REFERENCESYSTEM_1", "REFERENCESYSTEM_2", "SPATIALREPRESENTATION_1",
            "SPATIALREPRESENTATION_2", "SPATIALREPRESENTATION_3", "SPATIALREPRESENTATION_4", "SPATIALREPRESENTATION_5"};
        for (const char *key : keys) {
            if (textosIdioma().Item(QString::fromLatin1(key)) == text)
                return QString::fromLatin1(key);
        }
        return text;
    }
};

} // namespace kelmo::test
