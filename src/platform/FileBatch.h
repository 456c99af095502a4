#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

namespace kelmo::platform {

// Files written together: each is written beside its final name, and commit flushes them all to
// disk and only then renames each into place, so that a crash at any moment leaves every file
// whole, old or new. The folders are flushed once for the batch, after the renames.
// A batch may serve many exports: its owner commits it when it holds enough files, and each
// commit opens a new generation, so that a writer can tell later whether its files got in place.
// Errors are RuntimeError 75 (file access) with the path and the system's reason. A path that names
// a database file this program has open is refused: it is never replaced.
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
    // For a library that writes a file itself: the path at which to write the content of path,
    // which joins the batch as if written there. What was held for path is dropped.
    QString reserve(const QString &path);
    // Drops what the batch holds for path, if anything; the file of that name stays as it was.
    void drop(const QString &path);
    // Where the content held for path is now: its temporary until the commit, else path itself.
    QString location(const QString &path) const;
    // Flushes the files written, renames each into place and flushes their folders; the batch is
    // then empty. On a failure the files not yet renamed are dropped.
    void commit();
    // Drops the files not committed.
    void discard();
    bool isEmpty() const { return m_pending.isEmpty(); }
    qsizetype size() const { return m_pending.size(); }
    // The final paths written since the last commit, in order.
    QStringList paths() const;

    // The generation of the files written now; each commit, whatever its outcome, opens the next.
    int generation() const { return m_generation; }
    // True when a generation's commit put every file of it in place.
    bool committed(int generation) const { return generation < m_generation && !m_failed.contains(generation); }

    // Removes from the folder the files that batches of this computer left there when their
    // process ended before it committed or dropped them (killed, crashed), the temporary files of
    // a library writing a reserved file among them; answers how many.
    static int removeLeftovers(const QString &folder);

    static constexpr long ErrorFileAccess = 75;

    // What a commit asks of the file system, in order: the flush of a file system written (the
    // path of a folder on it), each rename (the final path) and each folder's flush (the folder).
    enum class Step { FlushFiles, Rename, FlushFolder };
    // Called after each such step of every batch, for tests of their order; none by default, an
    // empty function removes it.
    static void setStepObserver(std::function<void(Step step, const QString &path)> observer);

private:
    // Keeps a descriptor of the file system of a folder written into, opened before the first
    // file written there, so that its flush reports every write error since.
    void watchFolder(const QString &folder);
    void closeFolders();

    QStringList m_pending; // the final paths, in the order first written
    QHash<QString, QString> m_temporaries; // final path -> temporary
    QHash<QString, int> m_folders; // folder -> descriptor
    int m_generation = 0;
    QSet<int> m_failed;
};

} // namespace kelmo::platform
