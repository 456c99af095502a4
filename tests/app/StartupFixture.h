#pragma once

#include "app/InstanceLock.h"
#include "app/MDI_Main.h"
#include "app/Variables.h"
#include "core/LanguageTexts.h"
#include "model/record/iso19115.h"
#include "platform/Database.h"
#include "platform/UserSettings.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>

namespace kelmo::test {

// A program folder like the build folder's: the language files, the default database at
// mdb/Kelmo.mdb when a test builds it, and no settings file yet; the per-user settings are empty.
class StartupTest : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        variables() = Variables {};
        for (const char *name : {"english.ini", "espanyol.ini"}) {
            writeFile(QStringLiteral("resource/") + QLatin1String(name),
                sourceFile(QStringLiteral("resource/") + QLatin1String(name)));
        }
    }

    void buildDatabase() const
    {
        QDir(m_folder.path()).mkpath(QStringLiteral("mdb"));
        buildDefaultDatabase(defaultDatabase());
    }

    void TearDown() override
    {
        // Deleting the main window deletes its menus, which are windows too: look again each time.
        while (MDI_Main *main = mainWindow())
            delete main;
        if (objecteArrel().globals->conn)
            objecteArrel().globals->conn->close();
        objecteArrel().globals->conn.reset();
        app::releaseInstanceLock();
        ProgramFolderTest::TearDown();
    }

    static QByteArray sourceFile(const QString &relative)
    {
        QFile file(QStringLiteral(KELMO_SOURCE_DIR "/") + relative);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString defaultDatabase() const { return path(QStringLiteral("mdb/Kelmo.mdb")); }

    static MDI_Main *mainWindow()
    {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (auto *main = qobject_cast<MDI_Main *>(window))
                return main;
        }
        return nullptr;
    }

    QStringList shownTexts() const
    {
        QStringList texts;
        for (const auto &shown : m_dialogs->shown())
            texts << shown.text;
        return texts;
    }

    // The texts of the pop-ups shown, in order.
    QStringList popups() const
    {
        QStringList texts;
        for (const auto &shown : m_dialogs->shown()) {
            if (shown.kind == platform::ScriptedDialogs::Kind::Popup)
                texts << shown.text;
        }
        return texts;
    }

    static void setUserValue(const QString &section, const QString &key, const QString &value)
    {
        platform::UserSettings::set(section, key, value);
    }
    static QString userValue(const QString &section, const QString &key)
    {
        return platform::UserSettings::get(section, key, QStringLiteral("<absent>"));
    }
};

} // namespace kelmo::test
