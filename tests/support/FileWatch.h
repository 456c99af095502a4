#pragma once

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QString>
#include <QStringList>
#include <sys/inotify.h>
#include <unistd.h>

namespace kelmo::test {

// Watches, through the kernel, every opening and closing of the files given, by whatever name they
// are reached, and, when a folder is given, every file made or opened under their names there.
class FileWatch {
public:
    FileWatch(const QString &folder, const QStringList &files)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (!folder.isEmpty())
            m_folder = inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_CREATE | IN_OPEN | IN_CLOSE);
        for (const QString &file : files) {
            m_names << QFileInfo(file).fileName();
            m_files[inotify_add_watch(m_fd, QFile::encodeName(file).constData(), IN_OPEN | IN_CLOSE)]
                = QFileInfo(file).fileName();
        }
    }
    explicit FileWatch(const QStringList &files)
        : FileWatch(QString(), files)
    {
    }
    ~FileWatch() { ::close(m_fd); }
    FileWatch(const FileWatch &) = delete;
    FileWatch &operator=(const FileWatch &) = delete;

    // What happened since the last call: "opened", "closed" or "made", and the file's name.
    QStringList events()
    {
        QStringList seen;
        alignas(inotify_event) char buffer[8192];
        for (ssize_t n; (n = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (char *at = buffer; at < buffer + n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(at);
                at += sizeof(inotify_event) + event->len;
                const QString name = event->wd == m_folder ? QFile::decodeName(event->name) : m_files.value(event->wd);
                if (event->wd == m_folder && !m_names.contains(name))
                    continue;
                const QString what = event->mask & IN_CREATE ? QStringLiteral("made")
                    : event->mask & IN_OPEN                  ? QStringLiteral("opened")
                                                             : QStringLiteral("closed");
                seen << what + QLatin1Char(' ') + name;
            }
        }
        return seen;
    }

private:
    int m_fd;
    int m_folder = -1;
    QStringList m_names;
    QHash<int, QString> m_files;
};

} // namespace kelmo::test
