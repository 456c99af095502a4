#pragma once

#include "core/LanguageTexts.h"
#include "core/RootGlobals.h"
#include "core/RvCustomizer.h"
#include "core/isoVariablesGlobals.h"
#include "platform/Database.h"
#include "support/TestSupport.h"
#include "texts/CatalanCatalogue.h"
#include "texts/ProgramTexts.h"

#include <QDir>

namespace kelmo::test {

// The built-in Catalan texts, as the program has them before a language file is read.
inline void loadCatalanTexts()
{
    for (int i = 0; i < texts::kCatalogueSize; ++i)
        textosIdioma().Add(
            QString::fromLatin1(texts::kCatalogue[i].key), QString::fromUtf8(texts::kCatalogue[i].catalan));
    texts::addProgramTexts(textosIdioma(), QStringLiteral("CA"));
}

// A program folder holding the default database built from db/, Kelmo.ini naming it, the Catalan
// interface texts, and a fresh globals object as the root object's.
class GlobalsTest : public ProgramFolderTest {
public:
    QString defaultDatabase() const { return path(QStringLiteral("mdb/Kelmo.mdb")); }

    // A copy of the default database changed by the statements, configured as MDB/PATH.
    QString configureVariant(const QString &name, const QString &script)
    {
        const QString file = path(name);
        QFile::copy(defaultDatabase(), file);
        platform::Database db(file);
        db.executeScript(script);
        configuracio().setClau(QStringLiteral("MDB"), QStringLiteral("PATH"), file);
        return file;
    }

protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        loadCatalanTexts();
        QDir(m_folder.path()).mkpath(QStringLiteral("mdb"));
        buildDefaultDatabase(defaultDatabase());
        configuracio().setPathFitxerIni(path(QStringLiteral("Kelmo.ini")));
        configuracio().setClau(QStringLiteral("MDB"), QStringLiteral("PATH"), defaultDatabase());
        m_globals = std::make_shared<isoVariablesGlobals>();
        setObjecteArrelGlobals(m_globals);
    }

    void TearDown() override
    {
        setObjecteArrelGlobals(nullptr);
        m_globals.reset();
        ProgramFolderTest::TearDown();
    }

    QStringList shownTexts() const
    {
        QStringList texts;
        for (const auto &shown : m_dialogs->shown())
            texts << shown.text;
        return texts;
    }

    GlobalsPtr m_globals;
};

} // namespace kelmo::test
