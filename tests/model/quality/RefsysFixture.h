#pragma once

#include "model/ModelFixture.h"
#include "platform/Database.h"

#include <QLocale>
#include <QStringList>

namespace kelmo::test {

inline QLocale commaLocale()
{
    return QLocale(QLocale::Catalan, QLocale::Spain);
}

inline QLocale pointLocale()
{
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

// The model fixture, its XML ids from ID0001.
class RefsysTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        m_globals->resetXMLId();
    }

    // Starts an empty document, its XML ids from ID0001.
    void newDocument()
    {
        ModelTest::newDocument();
        m_globals->resetXMLId();
    }

    platform::Database &db() { return *m_globals->conn; }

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

private:
    static QString keyOf(const QString &text)
    {
        return keyOfText(text,
            {"REFERENCESYSTEM_1", "REFERENCESYSTEM_2", "SPATIALREPRESENTATION_1", "SPATIALREPRESENTATION_2",
                "SPATIALREPRESENTATION_3", "SPATIALREPRESENTATION_4", "SPATIALREPRESENTATION_5",
                "SPATIALREPRESENTATION_6"});
    }
};

} // namespace kelmo::test
