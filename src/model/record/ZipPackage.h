#pragma once

#include <QString>

typedef struct zip zip_t;

namespace kelmo {

// A ZIP file made in one go: files are named into it, then written together by `commit`, which
// builds the archive beside its final name and renames it into place, so that an older file of
// that name stays whole until the new one is complete. Errors are RuntimeError 666 with source
// "oZip.MakeZipFile" and the library's text.
class ZipPackage {
public:
    explicit ZipPackage(const QString &path);
    // An archive never committed is dropped, leaving any older file as it was.
    ~ZipPackage();
    ZipPackage(const ZipPackage &) = delete;
    ZipPackage &operator=(const ZipPackage &) = delete;

    // Packs the file under entryName, a name without folders.
    void addFile(const QString &filePath, const QString &entryName);
    int count() const { return m_count; }
    void commit();

    static constexpr long ErrorZip = 666;
    static constexpr const char *ErrorSource = "oZip.MakeZipFile";

private:
    [[noreturn]] void fail(const QString &description);

    zip_t *m_zip = nullptr;
    int m_count = 0;
};

} // namespace kelmo
