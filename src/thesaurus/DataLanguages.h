#pragma once

#include "core/isoVariablesGlobals.h"

#include <QList>
#include <QString>
#include <functional>

// The data languages: the rows of [LANGUAGE] with ONLYFORDATA = 1, which a dataset's languages may
// use beside the metadata languages (ONLYFORDATA = 0), which are never changed here. Everything
// works on the connection of the root object's globals object, also on a secondary connection.
namespace kelmo::DataLanguages {

struct Language {
    qint64 id = 0;
    QString code; // DEF
    QString ca; // NAME_CA
    QString es; // NAME_SP
    QString en; // NAME
};

// In the order of their ID.
QList<Language> list();
// True when a metadata language has this code (compared exactly).
bool isMetadataLanguageCode(const QString &code);
// True when a dataset uses the language: a stored one, or the record an open editor holds.
bool inUse(qint64 id);
// Tells whether the record an open editor holds, saved or not, uses the language; null for none.
void setHeldByEditor(std::function<bool(qint64)> held);
// True when the record an open editor holds uses the language.
bool heldByEditor(qint64 id);
// True when a row other than exceptId has this Catalan name, letter case ignored: the language
// lists are keyed by it, and two equal names would keep the database from opening.
bool catalanNameTaken(const QString &ca, qint64 exceptId);
// Stores the language in one transaction: the row id rewritten, or a new row (id 0) under the
// next free ID, which it answers. Throws after the rollback.
qint64 save(qint64 id, const QString &code, const QString &ca, const QString &es, const QString &en);
// Deletes the row in one transaction; throws after the rollback.
void remove(qint64 id);

// Reads the shared language lists of the globals object again, so that every edit context sees
// the languages as stored; then tells the open editor, if one is set, which shows them again. A
// read that fails (another program holding the database) throws and leaves both lists as they were.
void reloadLanguageLists(const GlobalsPtr &globals);
// What follows each reload of the language lists; null for nothing.
void setListsReloaded(std::function<void()> reloaded);

} // namespace kelmo::DataLanguages
