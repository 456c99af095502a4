#pragma once

#include "core/RvLog.h"
#include "platform/RuntimeError.h"

#include <QList>
#include <QString>
#include <memory>

namespace kelmo::content {

// The items of a feature-type or feature-attribute collection: positions 1 to count(), each item
// with the key (node key) it had when it was added, or none. A key that no item was added under
// finds the first item whose current node key equals it, so a node key finds an item also when
// the item received it after it was added. A failed lookup or removal is logged with the warning
// box shown and reaches nothing.
template<class T> class FeatureKeyedList {
public:
    using Ptr = std::shared_ptr<T>;

    explicit FeatureKeyedList(QString owner)
        : m_owner(std::move(owner))
    {
    }

    // Throws RuntimeError 457 when an item was already added under the key.
    void add(const Ptr &item, const QString &key)
    {
        if (!key.isEmpty() && keyedPosition(key) >= 0)
            throw platform::RuntimeError(platform::ErrorNumber::DuplicateKey, source(),
                QStringLiteral("The key '%1' is already in the list").arg(key));
        m_entries.append({key, item});
    }

    int count() const { return int(m_entries.size()); }
    // The item at a 0-based index, for walking the list.
    const Ptr &at(qsizetype index) const { return m_entries[index].item; }

    Ptr item(int position) const
    {
        if (position >= 1 && position <= count())
            return at(position - 1);
        logFailure(QStringLiteral("Item()"), 9, QStringLiteral("No item at position %1").arg(position));
        return nullptr;
    }

    Ptr item(const QString &key) const
    {
        const qsizetype index = find(key);
        if (index >= 0)
            return at(index);
        logFailure(QStringLiteral("Item()"), platform::ErrorNumber::InvalidArgument,
            QStringLiteral("No item with the key '%1'").arg(key));
        return nullptr;
    }

    void remove(int position)
    {
        if (position >= 1 && position <= count()) {
            m_entries.removeAt(position - 1);
            return;
        }
        logFailure(QStringLiteral("Remove()"), 9, QStringLiteral("No item at position %1").arg(position));
    }

    void remove(const QString &key)
    {
        const qsizetype index = find(key);
        if (index >= 0) {
            m_entries.removeAt(index);
            return;
        }
        logFailure(QStringLiteral("Remove()"), platform::ErrorNumber::InvalidArgument,
            QStringLiteral("No item with the key '%1'").arg(key));
    }

    // Drops the items past the first n.
    void truncate(int n) { m_entries.resize(qMin<qsizetype>(n, m_entries.size())); }

private:
    struct Entry {
        QString key;
        Ptr item;
    };

    QString source() const { return QStringLiteral("Kelmo.") + m_owner; }

    qsizetype keyedPosition(const QString &key) const
    {
        for (qsizetype i = 0; i < m_entries.size(); ++i) {
            if (!m_entries[i].key.isEmpty() && QString::compare(m_entries[i].key, key, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }

    qsizetype find(const QString &key) const
    {
        const qsizetype keyed = keyedPosition(key);
        if (keyed >= 0)
            return keyed;
        for (qsizetype i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].item->getNodeKey() == key)
                return i;
        }
        return -1;
    }

    void logFailure(const QString &operation, long number, const QString &description) const
    {
        logErrors().append(
            m_owner + QLatin1Char('.') + operation, source(), QString::number(number), description, true);
    }

    QString m_owner;
    QList<Entry> m_entries;
};

} // namespace kelmo::content
