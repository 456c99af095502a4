#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace kelmo {

// A ZIP archive of contents at hand or of files, compressed at a fast level, built in memory or
// written straight to a file. A file is found and opened only while the archive is written, when
// the library comes to read it, and closed before the next is opened: an archive of thousands of
// files holds one of them open and needs little memory. Each is read no further than the size the
// system gave when it was opened. The archive is written whole or not at all. Errors are
// RuntimeError 666 with source "oZip.MakeZipFile" and the library's or the system's text (why a
// file did not open, in the system's words).
class ZipPackage {
public:
    // Packs the content under entryName, a name without folders.
    void addBytes(const QByteArray &content, const QString &entryName);
    // Packs the file's content, as it is when the archive is written, under entryName. Throws when
    // there is no such file, or when it is a database file this program has open.
    void addFile(const QString &filePath, const QString &entryName);
    int count() const { return int(m_entries.size()); }
    // The archive of every entry added, in the order added.
    QByteArray bytes() const;
    // Writes the archive of every entry added, in the order added, as the file filePath; never in
    // the place of a database file this program has open.
    void write(const QString &filePath) const;

    static constexpr long ErrorZip = 666;
    static constexpr const char *ErrorSource = "oZip.MakeZipFile";

private:
    struct Entry {
        QString name;
        QByteArray content;
        QString file; // when not empty, the entry is this file's content
    };
    QList<Entry> m_entries;
};

} // namespace kelmo
