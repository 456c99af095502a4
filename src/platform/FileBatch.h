#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace kelmo::platform {

// Files written together: each is written beside its final name, and commit flushes them all to
// disk and only then renames each into place, so that a crash at any moment leaves every file
// whole, old or new. The folders are flushed once for the batch, after the renames.
// Errors are RuntimeError 75 (file access) with the path and the system's reason.
class FileBatch {
public:
    FileBatch() = default;
    // Files not committed are removed; the files of those names stay as they were.
    ~FileBatch();
    FileBatch(const FileBatch &) = delete;
    FileBatch &operator=(const FileBatch &) = delete;

    // Writes the content beside path; the file of that name changes only at commit. Writing the
    // same path again replaces what the batch holds for it.
    void write(const QString &path, const QByteArray &content);
    // Flushes the files written, renames each into place and flushes their folders; the batch is
    // then empty. On a failure the files not yet renamed are dropped.
    void commit();
    // Drops the files not committed.
    void discard();
    bool isEmpty() const { return m_pending.isEmpty(); }
    // The final paths written since the last commit, in order.
    QStringList paths() const;

    // Removes from the folder the files that batches of this computer left there when their
    // process ended before it committed or dropped them (killed, crashed); answers how many.
    static int removeLeftovers(const QString &folder);

    static constexpr long ErrorFileAccess = 75;

private:
    struct Pending {
        QString target;
        QString temporary;
    };
    QList<Pending> m_pending;
};

} // namespace kelmo::platform
