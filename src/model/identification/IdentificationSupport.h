#pragma once

#include "core/isoVariablesGlobals.h"
#include "platform/Database.h"
#include "platform/RuntimeError.h"
#include "platform/XmlDocument.h"

#include <QDate>
#include <QList>
#include <QVariant>
#include <memory>
#include <optional>

// What the classes of the identification detail share: their 1-based lists, the connection of
// their globals object, and the reading and writing of values that may be not given.
namespace kelmo::identification {

inline constexpr long SubscriptOutOfRange = 9;
inline constexpr long TypeMismatch = 13;

// The connection of the globals object; a RuntimeError when the object was not initialised.
inline platform::Database &connectionOf(const GlobalsPtr &globals, const char *source)
{
    if (!globals || !globals->conn)
        throw platform::RuntimeError(platform::ErrorNumber::DatabaseFailure, QString::fromLatin1(source),
            QStringLiteral("No database connection: the object was not initialised"));
    return *globals->conn;
}

// A number that may be not given, as the insert builder takes it: a null value when not given.
template<class T> QVariant valueOf(const std::optional<T> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

// A stored real: NULL (or a column that cannot be read) is not given; any other value that is not
// a number is an error.
std::optional<double> storedReal(const QVariant &value);
// A stored integer: NULL is not given; any other value that is not an integer is an error.
std::optional<qint64> storedInteger(const QVariant &value);
// A stored identifier of another row, with NULL read as 0 (none).
qint64 storedId(const QVariant &value);
// A stored date ("yyyy-mm-dd"): NULL or the empty text is an invalid date.
QDate storedDate(const QVariant &value);

// The code id of an element that may be missing: -1 (not set) for none.
inline qint16 codeIdOf(const CodeElementPtr &element)
{
    return element ? element->id : qint16(-1);
}

// tagName with gco:nilReason "missing": the ISO 19139 form of a mandatory value not given.
void addMissing(const platform::XmlElement &parent, const QString &tagName);

// The 1-based list of owned model objects behind the collections of the identification detail:
// `Add` hands the list's globals object to the item before appending it.
template<class T> class OwnedList {
public:
    using ItemPtr = std::shared_ptr<T>;

    void Add(const ItemPtr &elem)
    {
        elem->Inicialitzar(m_globals);
        m_items.append(elem);
    }
    // Throws RuntimeError 9 for a position outside the list.
    void Remove(int Index)
    {
        check(Index);
        m_items.removeAt(Index - 1);
    }
    int Count() const { return int(m_items.size()); }
    // Throws RuntimeError 9 for a position outside the list.
    ItemPtr Item(int Index) const
    {
        check(Index);
        return m_items[Index - 1];
    }
    const QList<ItemPtr> &items() const { return m_items; }
    void Inicialitzar(const GlobalsPtr &var_globals) { m_globals = var_globals; }
    const GlobalsPtr &globals() const { return m_globals; }

protected:
    // A new item read from the database, initialised with the list's globals object.
    ItemPtr newItem() const
    {
        auto item = std::make_shared<T>();
        item->Inicialitzar(m_globals);
        return item;
    }
    platform::Database &connection() const { return connectionOf(m_globals, "Kelmo.OwnedList"); }

    GlobalsPtr m_globals;
    QList<ItemPtr> m_items;

private:
    void check(int Index) const
    {
        if (Index < 1 || Index > m_items.size())
            throw platform::RuntimeError(SubscriptOutOfRange, QStringLiteral("Kelmo.OwnedList"),
                QStringLiteral("No item at position %1").arg(Index));
    }
};

} // namespace kelmo::identification
