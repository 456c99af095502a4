#pragma once

#include "model/record/ExportFixture.h"
#include "platform/ScriptedDialogs.h"

#include <QFileInfo>

namespace kelmo::test {

// The export fixture with its globals as the program's root object's, and the XML and ZIP
// folders stored in the settings, as the export dialog and the viewer find them.
class ExchangeTest : public ExportTest {
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        objecteArrel().globals = m_globals;
        configuracio().setClau(QStringLiteral("XML"), QStringLiteral("XMLPATH"), m_xmlFolder);
        configuracio().setClau(QStringLiteral("XML"), QStringLiteral("ZIPPATH"), m_zipFolder);
    }

    void TearDown() override
    {
        objecteArrel().globals = std::make_shared<isoVariablesGlobals>();
        ExportTest::TearDown();
    }

    QString setting(const char *key) const
    {
        return configuracio().getClau(QStringLiteral("XML"), QString::fromLatin1(key));
    }

    QStringList shownOf(platform::ScriptedDialogs::Kind kind) const
    {
        QStringList texts;
        for (const auto &shown : m_dialogs->shown()) {
            if (shown.kind == kind)
                texts << shown.text;
        }
        return texts;
    }

    QStringList messages() const { return shownOf(platform::ScriptedDialogs::Kind::Message); }

    QStringList xmlFilesIn(const QString &folder) const
    {
        return QDir(folder).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    }
};

} // namespace kelmo::test
