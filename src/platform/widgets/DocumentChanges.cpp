#include "DocumentChanges.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextDocument>
#include <algorithm>
#include <utility>

namespace kelmo::platform {

namespace {

// The one receiver of a document's changes, its child: it calls every part that watches the document
// in the parts' turns.
class ChangeWatch : public QObject {
public:
    explicit ChangeWatch(QTextDocument &document)
        : QObject(&document)
    {
        setObjectName(QStringLiteral("kelmoChangeWatch"));
        connect(&document, &QTextDocument::contentsChange, this,
            [this](int position, int removed, int added) { changed(position, removed, added); });
    }

    void watch(QObject &watcher, ChangeTurn turn, std::function<void(int, int, int)> call)
    {
        unwatch(watcher);
        const auto after = std::find_if(
            m_parts.begin(), m_parts.end(), [turn](const Part &part) { return part.turn > turn; });
        m_parts.insert(after, Part {&watcher, turn, std::move(call), ++m_made});
    }

    void unwatch(const QObject &watcher)
    {
        m_parts.removeIf([&watcher](const Part &part) { return !part.watcher || part.watcher == &watcher; });
    }

    // Every part in its turn. A part may change the document while it is told (the limit taking an
    // edit back) and tell that change here: it is told to every part at once, after which the parts
    // whose turn was still to come are told the first.
    void changed(int position, int removed, int added)
    {
        const QList<Part> parts = m_parts;
        for (const Part &part : parts) {
            if (!part.watcher || !watching(part.id))
                continue;
            part.changed(position, removed, added);
        }
    }

private:
    struct Part {
        QPointer<QObject> watcher;
        ChangeTurn turn;
        std::function<void(int, int, int)> changed;
        // Tells a part apart from one that replaced it while a change was being told.
        quint64 id;
    };

    bool watching(quint64 id) const
    {
        return std::any_of(m_parts.cbegin(), m_parts.cend(), [id](const Part &part) { return part.id == id && part.watcher; });
    }

    QList<Part> m_parts;
    quint64 m_made = 0;
};

ChangeWatch *watchOf(const QTextDocument &document)
{
    return document.findChild<ChangeWatch *>(QStringLiteral("kelmoChangeWatch"), Qt::FindDirectChildrenOnly);
}

} // namespace

void watchChanges(QTextDocument &document, QObject &watcher, ChangeTurn turn, std::function<void(int, int, int)> changed)
{
    ChangeWatch *watch = watchOf(document);
    if (!watch)
        watch = new ChangeWatch(document);
    watch->watch(watcher, turn, std::move(changed));
}

void unwatchChanges(QTextDocument &document, const QObject &watcher)
{
    if (ChangeWatch *watch = watchOf(document))
        watch->unwatch(watcher);
}

void tellChange(QTextDocument &document, int position, int removed, int added)
{
    if (ChangeWatch *watch = watchOf(document))
        watch->changed(position, removed, added);
}

} // namespace kelmo::platform
