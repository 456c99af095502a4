#pragma once

#include <QString>
#include <span>

namespace kelmo {

// A column of another table that holds the identifiers of a keyed column: a child or link row
// points to its owner by it.
struct KeyHolder {
    const char *table;
    const char *column;
};

// A keyed column (its table's identifier) and the columns that hold its identifiers.
struct KeyedColumn {
    const char *table;
    const char *column;
    std::span<const KeyHolder> holders;
};

// Every keyed column the schema links, each once.
std::span<const KeyedColumn> keyedColumns();

// The columns that hold the identifiers of table.column (names compared without regard to case),
// as the schema links them; none for a column nothing points to. The texts of a row in other
// languages are held too, in TEXTIDIOMES under the row's table (kTranslationsTable).
std::span<const KeyHolder> keyHolders(const QString &table, const QString &column);

// The table of the texts in other languages: TAULA names the owner's table, TAULA_PK its row.
inline constexpr const char *kTranslationsTable = "TEXTIDIOMES";

} // namespace kelmo
