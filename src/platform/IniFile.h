#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace kelmo::platform {

// An ini file of [sections] and key=value lines, UTF-8. Sections and keys match without regard
// to case; lines before the first section are ignored; values are trimmed of blanks and of one
// pair of enclosing quotes and cut to MaxValueLength characters. Writes keep the rest of the
// file and replace it atomically.
class IniFile {
public:
    explicit IniFile(QString path);

    static constexpr int MaxValueLength = 511;

    const QString &path() const { return m_path; }
    bool exists() const;

    // A missing file, section or key reads as defaultValue. A file that cannot be read or is not
    // text throws RuntimeError.
    QString read(const QString &section, const QString &key, const QString &defaultValue) const;
    QStringList sections() const;
    QStringList keys(const QString &section) const;

    // Creates the file, the section and the key as needed. Refuses line breaks (and names that
    // would read back as another line) with RuntimeError; a failed write throws too.
    void write(const QString &section, const QString &key, const QString &value);
    void removeKey(const QString &section, const QString &key);
    void removeSection(const QString &section);

    // Replaces the whole file with the given lines (comments, as a rule).
    void create(const QStringList &lines);

private:
    QStringList lines() const;
    void save(const QStringList &lines) const;

    QString m_path;
};

// The whole of an ini file read, decoded and split once, for a reader of many keys: each answer
// is the one IniFile::read gives for the file as it was read.
class IniContents {
public:
    // Reads the file; a missing file holds nothing. Throws RuntimeError as IniFile::read does.
    // Every key is indexed.
    explicit IniContents(const QString &path);
    // The same, indexing only the keys named (in whichever section, without regard to case): a
    // reader of a few hundred keys of a large file. Any other key is sought in its section's text
    // when it is asked for, with the same answer.
    IniContents(const QString &path, const QStringList &indexedKeys);
    IniContents(const IniContents &) = delete;
    IniContents &operator=(const IniContents &) = delete;

    QString read(const QString &section, const QString &key, const QString &defaultValue) const;

    // A key as it stands in the text, matched without regard to case.
    struct Key {
        QStringView name;
        friend bool operator==(Key a, Key b) noexcept { return a.name.compare(b.name, Qt::CaseInsensitive) == 0; }
        friend size_t qHash(Key key, size_t seed) noexcept;
    };

private:
    void index(const QStringList *indexedKeys);

    struct Section {
        QStringView text; // its lines, up to the next section
        // By key, the raw value of the key's first line, part of the text.
        QHash<Key, QStringView> keys;
    };
    QString m_text;
    bool m_everyKey = true;
    // By case-folded section name, the first section of that name.
    QHash<QString, Section> m_sections;
};

} // namespace kelmo::platform
