#pragma once

#include "platform/XmlDocument.h"

#include <QList>
#include <QString>
#include <memory>

namespace kelmo::platform {
class Database;
}

namespace kelmo {

class isoVariablesGlobals;

// One plain text value with an optional row identifier: a voice number, a delivery point, a
// hierarchy-level name; inside a multilingual text, the text of one language (its `id` is then
// the language's position).
class isoString {
public:
    qint64 id = 0;
    QString str;

    void Inicialitzar(std::shared_ptr<isoVariablesGlobals> var_globals);
    const std::shared_ptr<isoVariablesGlobals> &globals() const { return m_globals; }

    // Reads columnData of the row tableID of table; nothing changes when there is no such row.
    void Load(const QString &table, qint64 tableID, const QString &columnData);
    // Inserts the value as a new row of tableData (ID = the next free identifier) and answers it.
    qint64 Gravar(const QString &tableData, const QString &columnData);
    void Borrar(const QString &tableData);
    bool setStr(const QString &strin);
    // The same id and text; the copy has no globals object.
    std::shared_ptr<isoString> Clone() const;

private:
    platform::Database &connection() const;

    std::shared_ptr<isoVariablesGlobals> m_globals;
};

using StringPtr = std::shared_ptr<isoString>;

// An ordered, 1-based list of plain texts, without keys.
class isoStringCollection {
public:
    // Hands the collection's globals object to the string and appends the string itself.
    void Add(const StringPtr &elem);
    // Throws RuntimeError 9 for a position outside the list.
    void Remove(int Index);
    int Count() const { return int(m_items.size()); }
    // Throws RuntimeError 9 for a position outside the list.
    StringPtr Item(int Index) const;
    const QList<StringPtr> &items() const { return m_items; }

    void Inicialitzar(std::shared_ptr<isoVariablesGlobals> var_globals);
    void RemoveAll();

    // Generic persistence through a relation table tableRel (columnOrig = the owner, columnDest =
    // the string's row of tableData).
    void Load(const QString &tableRel, const QString &columnOrig, const QString &columnDest, qint64 clauOrig,
        const QString &tableData, const QString &columnData);
    void Gravar(const QString &tableRel, const QString &columnOrig, const QString &columnDest, qint64 clauOrig,
        const QString &tableData, const QString &columnData);
    void Borrar(const QString &tableRel, const QString &column, qint64 column_id);
    void BorrarTOT(const QString &tableRel, const QString &columnRel, qint64 columnRel_id, const QString &tableData);

    // One element tagName with a gco:CharacterString per string that is not empty, in list order.
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;

    // A list of copies of the strings, with the same globals object.
    std::shared_ptr<isoStringCollection> Clone() const;

private:
    platform::Database &connection() const;

    std::shared_ptr<isoVariablesGlobals> m_globals;
    QList<StringPtr> m_items;
};

using StringCollectionPtr = std::shared_ptr<isoStringCollection>;

} // namespace kelmo
