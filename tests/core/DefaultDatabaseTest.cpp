/*
 * Checks the contents of the default database that the build produces, not the code that reads it.
 * One fixture opens that single file for each test, and the tests only run SELECT statements,
 * either through the fixture's one-value lookup or by walking a result row by row. Between them
 * they pin down that code lists are filled, that particular IDs keep their meaning, and that
 * quality report kinds have the form of element names.
 */
#include "platform/Database.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using kelmo::platform::Database;

namespace {

// These strings are pasted into SQL unchanged, so each must be spelled exactly as the table is
// named. LANGUAGE carries its own double quotes for that reason.
const char *const kCodeTables[] = {"MD_ScopeCode", "MD_CharacterSetCode", "CI_OnlineFunctionCode",
    "CI_PresentationFormCode", "CI_RoleCode", "MD_KeywordTypeCode", "MD_MaintenanceFrequencyCode",
    "MD_MediumFormatCode", "MD_MediumNameCode", "MD_ProgressCode", "CI_DateTypeCode", "MD_CellGeometryCode",
    "MD_ClassificationCode", "MD_CoverageContentTypeCode", "MD_DimensionNameTypeCode", "MD_GeometricObjectTypeCode",
    "MD_ImagingConditionCode", "MD_RestrictionCode", "MD_SpatialRepresentationTypeCo", "MD_TopicCategoryCode",
    "MD_TopologyLevelCode", "DS_ASSOCIATIONTYPECODE", "DS_INITIATIVETYPECODE", "\"LANGUAGE\"", "DQ_SUBCLASSES"};

class DefaultDatabaseTest : public ::testing::Test {
protected:
    // The empty default database the build makes from db/.
    Database m_db {QStringLiteral(KELMO_BINARY_DIR "/mdb/Kelmo.template.mdb")};

    // Table and column go into the statement as text, since SQL cannot bind identifiers; only the
    // ID is bound. Pass constants from this file, with any quoting already in them.
    QString name(const char *table, int id, const char *column = "NAME")
    {
        return m_db
            .scalar(
                QStringLiteral("SELECT %1 FROM %2 WHERE ID = ?").arg(QLatin1String(column), QLatin1String(table)), {id})
            .toString();
    }
};

TEST_F(DefaultDatabaseTest, EveryCodeTableHasRowsWithUniqueCatalanNames)
{
    for (const char *table : kCodeTables) {
        QSet<QString> names;
        auto rows = m_db.query(QStringLiteral("SELECT NAME_CA FROM %1").arg(QLatin1String(table)));
        int count = 0;
        while (rows.next()) {
            ++count;
            // Names are compared case-folded, so two rows differing only in capitals count as
            // duplicates.
            const QString key = rows.value(0).toString().toCaseFolded();
            EXPECT_FALSE(names.contains(key)) << table << ": " << key.toStdString();
            names.insert(key);
        }
        // An empty table would pass the loop above without a single check, so the row count is
        // asserted too.
        EXPECT_GT(count, 0) << table;
    }
}

TEST_F(DefaultDatabaseTest, CodesTheProgramReliesOn)
{
    const struct {
        const char *table;
        int id;
        const char *name;
    } cases[] = {
        {"MD_ScopeCode", 5, "dataset"},
        {"MD_ScopeCode", 6, "series"},
        {"CI_DateTypeCode", 1, "creation"},
        {"MD_RestrictionCode", 8, "otherRestrictions"},
        {"MD_KeywordTypeCode", 1, "discipline"},
        {"MD_KeywordTypeCode", 2, "place"},
        {"MD_KeywordTypeCode", 3, "stratum"},
        {"MD_KeywordTypeCode", 4, "temporal"},
        {"MD_KeywordTypeCode", 5, "theme"},
        {"MD_CharacterSetCode", 6, "8859part1"},
        {"MD_GeometricObjectTypeCode", 1, "complex"},
        {"MD_GeometricObjectTypeCode", 2, "composite"},
        {"MD_GeometricObjectTypeCode", 3, "curve"},
        {"MD_GeometricObjectTypeCode", 4, "point"},
        {"MD_GeometricObjectTypeCode", 5, "solid"},
        {"MD_GeometricObjectTypeCode", 6, "surface"},
        {"CI_RoleCode", 7, "pointOfContact"},
        {"CI_RoleCode", 5, "distributor"},
        {"CI_RoleCode", 9, "processor"},
        {"CI_OnlineFunctionCode", 1, "download"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(name(c.table, c.id), QLatin1String(c.name)) << c.table << " " << c.id;

    const struct {
        int id;
        const char *code;
        int onlyForData;
    } languages[] = {{1, "ca", 0}, {2, "es", 0}, {3, "en", 0}};
    for (const auto &l : languages) {
        EXPECT_EQ(name("\"LANGUAGE\"", l.id, "DEF"), QLatin1String(l.code));
        EXPECT_EQ(name("\"LANGUAGE\"", l.id, "ONLYFORDATA").toInt(), l.onlyForData);
    }
    // With the three rows checked above, a count of 3 means no other language has ONLYFORDATA = 0.
    EXPECT_EQ(m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"LANGUAGE\" WHERE ONLYFORDATA = 0")).toInt(), 3);
}

TEST_F(DefaultDatabaseTest, QualityReportKindsAreXmlElementNames)
{
    const QRegularExpression xmlName(QStringLiteral("^DQ_[A-Za-z]+$"));
    auto rows = m_db.query(QStringLiteral("SELECT NAME FROM DQ_SUBCLASSES ORDER BY ID"));
    int count = 0;
    while (rows.next()) {
        ++count;
        EXPECT_TRUE(xmlName.match(rows.value(0).toString()).hasMatch()) << rows.value(0).toString().toStdString();
    }
    // The exact count catches a lost or added row, which the pattern check alone would let
    // through.
    EXPECT_EQ(count, 15);
}

} // namespace
