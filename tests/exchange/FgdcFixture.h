#pragma once

#include "core/RootGlobals.h"
#include "exchange/Funcions_Importacio_MetadadesXML_FGDC.h"
#include "model/record/FullRecordFixture.h"
#include "model/record/iso19115.h"
#include "platform/XmlDocument.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <gtest/gtest.h>

namespace kelmo::test {

inline const QString kFixtures = QStringLiteral(KELMO_SOURCE_DIR "/tests/data/fgdc/");
inline const QString kShippedMapping = QStringLiteral(KELMO_SOURCE_DIR "/resource/import.ini");

inline platform::XmlDocument fixture(const QString &name)
{
    QFile file(kFixtures + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return platform::XmlDocument::parse(file.readAll());
}

inline xmlNodePtr documentNode(const platform::XmlDocument &document)
{
    return reinterpret_cast<xmlNodePtr>(document.doc());
}

// A program folder with the shipped mapping file, or a variant of it.
class FgdcTest : public FullRecordTest {
protected:
    void SetUp() override
    {
        FullRecordTest::SetUp();
        QDir(m_folder.path()).mkpath(QStringLiteral("resource"));
        writeMapping(shippedMapping());
    }

    static QString shippedMapping()
    {
        QFile file(kShippedMapping);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QString::fromUtf8(file.readAll());
    }

    void writeMapping(const QString &content)
    {
        QFile file(path(QStringLiteral("resource/import.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content.toUtf8());
    }

    qint64 count(const QString &sql, const QVariantList &params = {}) const
    {
        return m_globals->conn->scalar(sql, params).toLongLong();
    }
};

// The same with the mapping loaded and the root object working on the test's globals, as an import
// finds them.
class FgdcLoadedTest : public FgdcTest {
protected:
    void SetUp() override
    {
        FgdcTest::SetUp();
        // The root object's first use would make its own globals the root globals: it comes first.
        objecteArrel();
        setObjecteArrelGlobals(m_globals);
        ASSERT_TRUE(Funcions_Importacio_MetadadesXML_FGDC::CarregarFitxerImportacio());
    }
};

// The rows of every table, to show that an import that fails stores nothing at all.
inline QMap<QString, qint64> rowCounts(platform::Database &db)
{
    QMap<QString, qint64> counts;
    for (const QString &table : db.tables())
        counts.insert(table,
            db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(platform::Database::quotedName(table)))
                .toLongLong());
    return counts;
}

} // namespace kelmo::test
