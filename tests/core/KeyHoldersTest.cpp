#include "core/KeyHolders.h"

#include "platform/Database.h"
#include "support/SchemaHeldKeys.h"
#include "support/TestSupport.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

namespace kelmo::test {
namespace {

QString named(const char *table, const char *column)
{
    return QString::fromLatin1(table) + QLatin1Char('.') + QString::fromLatin1(column);
}

QString named(const char *keyedTable, const char *keyedColumn, const char *table, const char *column)
{
    return named(table, column) + QStringLiteral(" of ") + named(keyedTable, keyedColumn);
}

// The list the program chooses new identifiers by holds, for each keyed column, exactly the
// columns of the schema that hold its identifiers; every column of the built schema that may hold
// an identifier is either such a holder or a code of a code list.
using KeyHoldersTest = ProgramFolderTest;

TEST_F(KeyHoldersTest, TheListHoldsEveryColumnOfTheSchemaThatHoldsAnIdentifier)
{
    const QString file = path(QStringLiteral("Kelmo.mdb"));
    buildDefaultDatabase(file);
    platform::Database db(file);

    QSet<QString> listed;
    for (const KeyedColumn &keyed : keyedColumns()) {
        for (const KeyHolder &holder : keyed.holders)
            listed << named(keyed.table, keyed.column, holder.table, holder.column);
        EXPECT_EQ(
            keyHolders(QString::fromLatin1(keyed.table).toLower(), QString::fromLatin1(keyed.column).toLower()).size(),
            keyed.holders.size())
            << "found by its names in any case: " << keyed.table;
    }
    QSet<QString> inSchema;
    QSet<QString> holding;
    for (const HeldKey &held : kSchemaHeldKeys) {
        inSchema << named(held.keyedTable, held.keyedColumn, held.table, held.column);
        holding << named(held.table, held.column);
    }
    EXPECT_EQ(listed - inSchema, QSet<QString>()) << "listed, but no holder in the schema";
    EXPECT_EQ(inSchema - listed, QSet<QString>()) << "holders of the schema missing from the list";

    QSet<QString> unkeyed;
    for (const UnkeyedColumn &column : kSchemaUnkeyedColumns)
        unkeyed << named(column.table, column.column);
    // Every column of the built schema named as a holder, so that a column added to it is weighed here.
    static const QRegularExpression holderName(QStringLiteral("(_ID|^METADATA_FILEIDENTIFIER)$"));
    QSet<QString> unaccounted;
    for (const QString &table : db.tables()) {
        for (const QString &column : db.columns(table)) {
            const QString name = table + QLatin1Char('.') + column;
            if (holderName.match(column).hasMatch() && !holding.contains(name) && !unkeyed.contains(name))
                unaccounted << name;
        }
    }
    EXPECT_EQ(unaccounted, QSet<QString>()) << "columns of the schema neither holders nor codes";
    for (const QString &name : holding + unkeyed) {
        const QStringList parts = name.split(QLatin1Char('.'));
        EXPECT_TRUE(db.columns(parts[0]).contains(parts[1])) << "no such column in the schema: " << name.toStdString();
    }
}

} // namespace
} // namespace kelmo::test
