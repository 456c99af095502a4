#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace kelmo {

// A ZIP archive built in memory from contents already at hand, compressed at a fast level; the
// caller writes the bytes wherever and however it stores files. Errors are RuntimeError 666 with
// source "oZip.MakeZipFile" and the library's or the system's text.
class ZipPackage {
public:
    // Packs the content under entryName, a name without folders.
    void addBytes(const QByteArray &content, const QString &entryName);
    // Packs the file's content as it is now under entryName.
    void addFile(const QString &filePath, const QString &entryName);
    int count() const { return int(m_entries.size()); }
    // The archive of every entry added, in the order added.
    QByteArray bytes() const;

    static constexpr long ErrorZip = 666;
    static constexpr const char *ErrorSource = "oZip.MakeZipFile";

private:
    QList<QPair<QString, QByteArray>> m_entries;
};

} // namespace kelmo
