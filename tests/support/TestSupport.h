#pragma once

#include "platform/ScriptedDialogs.h"
#include "platform/SecretStore.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

// Failed expectations on texts print the text itself.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace kelmo::platform {
class Database;
}

namespace kelmo::test {

// A fresh program folder (KELMO_HOME) and per-user settings folder for one test, with the scripted
// dialogs service and an in-memory secret store installed, and the interface texts and the settings store emptied.
class ProgramFolderTest : public ::testing::Test {
public:
    QString path(const QString &relative) const;
    void writeFile(const QString &relative, const QByteArray &content) const;
    QByteArray readFile(const QString &relative) const;

protected:
    void SetUp() override;
    void TearDown() override;

    QTemporaryDir m_folder;
    platform::ScriptedDialogs *m_dialogs = nullptr;
    platform::MemorySecretStore *m_secrets = nullptr;
};

// The rows a query gives, each as its values joined by '|', each value prefixed by prefix.
QStringList rowsOf(platform::Database &db, const QString &sql, const QString &prefix = {});

// The default database built from db/ by the same code the program uses, at path.
void buildDefaultDatabase(const QString &path);

// The file of this version with the indexes of the identifiers dropped, as an earlier version made
// it, citations enough that the making of an index takes a while, and no free page: the names of
// the indexes dropped.
QStringList dropKeyIndexes(const QString &file);

// count more metasets as the tables that hold identifiers see them, in one transaction: a row for
// each in every table keyed by an identifier or holding one (SchemaHeldKeys.h), each column with
// identifiers of its own above those stored, file identifiers of another installation's range
// below those stored, short texts of their own (no citation a thesaurus), codes of the shipped
// lists, and texts in other languages for a tenth of the rows of each keyed table. For the work
// whose cost must not grow with the database.
void fillHeldIdentifiers(platform::Database &db, int count);

// count more metasets as fillHeldIdentifiers makes them, which then share what the metasets of one
// organisation share: each link of theirs to a party names, in turn, a party that the links stored
// before name, and comes before those links in the table, as the links of metasets stored earlier
// do; each of their sheets has its description in another language. For the reading of a metaset,
// whose cost must not grow with the metasets that share its parties and kinds of text.
void fillSharingMetasets(platform::Database &db, int count);

// Whether the program runs with the address sanitizer's runtime: asked of the running program, as a
// test's own source may be built without the sanitizers that the program's code has.
bool underAddressSanitizer();

} // namespace kelmo::test
