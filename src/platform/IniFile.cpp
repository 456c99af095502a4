/*
 * Answers and edits ini text in two ways. The line-based way loads the whole file through iniText
 * on every call, splits it and looks for the first matching section and key; edits change that
 * list of lines and hand it to save, which replaces the file. The other way decodes the text once,
 * walks it with walkKeyLines and keeps views into it by section and key, so its answers stay those
 * of the moment of reading. Both have to recognise section lines, key lines and comments by the
 * same rules, and both finish a raw value with cleanValue.
 */
#include "IniFile.h"

#include "RuntimeError.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>
#include <bitset>
#include <optional>

namespace kelmo::platform {

namespace {

const QString kIniFileSource = QStringLiteral("Kelmo.IniFile");
constexpr long FileAccessError = 75;
constexpr long FileFormatError = 321;

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Strips spaces and tabs alone, so other whitespace at the ends stays part of the text. The result
// is a view into the caller's text, which has to outlive it; a text of blanks only gives an empty
// view.
QStringView blanksTrimmed(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

QString trimBlanks(QStringView text)
{
    return blanksTrimmed(text).toString();
}

// The section name of a "[name]" line, or nothing for any other line.
std::optional<QString> sectionOf(const QString &line)
{
    // Blanks go both around the brackets and inside them: " [ Main ] " gives "Main". "[]" gives an
    // empty name but is still a section line, while "[Main] ; note" is none, as it does not end in
    // a bracket.
    const QString trimmed = trimBlanks(line);
    if (trimmed.size() >= 2 && trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']')))
        return trimBlanks(QStringView(trimmed).mid(1, trimmed.size() - 2));
    return std::nullopt;
}

struct KeyLine {
    QString key;
    QString value;
};

// Splits at the first "=", so "path=a=b" gives the key "path" and the raw value "a=b". A line
// without "=", with only blanks before it, or with a key that starts with ";" is no key line. The
// value keeps its blanks and quotes for cleanValue.
std::optional<KeyLine> keyLineOf(const QString &line)
{
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals <= 0)
        return std::nullopt;
    const QString key = trimBlanks(QStringView(line).left(equals));
    if (key.isEmpty() || key.startsWith(QLatin1Char(';')))
        return std::nullopt;
    return KeyLine {key, QString(line.mid(equals + 1))};
}

QString cleanValue(const QString &raw)
{
    // Trimming comes first so that the quotes are looked for at the true ends; blanks inside a
    // matching pair are kept. A lone quote stays, as a pair needs two characters. The cut comes
    // last, so removed quotes do not count towards the length.
    QString value = trimBlanks(raw);
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            value = value.mid(1, value.size() - 2);
    }
    return value.left(IniFile::MaxValueLength);
}

bool sameName(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// The range of lines of one section: the index of its "[name]" line and one past its last line.
struct SectionRange {
    qsizetype header = -1;
    qsizetype end = -1;
};

// Only the first section of that name counts, and the next section line ends it, even one of the
// same name. When none matches, header stays -1, which callers test before they use the range; for
// the last section, end is the number of lines.
SectionRange findSection(const QStringList &lines, const QString &section)
{
    SectionRange range;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto name = sectionOf(lines[i]);
        if (!name)
            continue;
        if (range.header >= 0) {
            range.end = i;
            return range;
        }
        if (sameName(*name, section))
            range.header = i;
    }
    if (range.header >= 0)
        range.end = lines.size();
    return range;
}

// Reading splits at both characters, so a break inside a text would turn one written line into
// two.
void refuseLineBreaks(const QString &text, const QString &what)
{
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))
        throw RuntimeError(ErrorNumber::InvalidArgument, kIniFileSource,
            QStringLiteral("A line break cannot be written into an ini %1").arg(what));
}

} // namespace

IniFile::IniFile(QString path)
    : m_path(std::move(path))
{
}

bool IniFile::exists() const
{
    return QFileInfo(m_path).isFile();
}

namespace {

// The text of the file with its line ends made "\n", without a byte-order mark; empty for a
// missing file.
QString iniText(const QString &path, bool sameLineEnds = true)
{
    QFile file(path);
    if (!file.exists())
        return {};
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        throw RuntimeError(FileAccessError, kIniFileSource, QStringLiteral("Cannot read the file '%1'").arg(path));
    const QByteArray bytes = file.readAll();
    // A NUL is valid UTF-8 and would pass the decoder below, so it is refused here on the bytes.
    if (bytes.contains('\0'))
        throw RuntimeError(FileFormatError, kIniFileSource, QStringLiteral("'%1' is not a text file").arg(path));
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw RuntimeError(FileFormatError, kIniFileSource, QStringLiteral("'%1' is not UTF-8 text").arg(path));
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // "\r\n" is replaced first: were the lone "\r" handled before it, each such line end would
    // become two and add an empty line. A caller that passes false gets the line ends as they
    // stand and has to find them itself, as walkKeyLines does.
    if (sameLineEnds && text.contains(QLatin1Char('\r'))) {
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    return text;
}

} // namespace

QStringList IniFile::lines() const
{
    const QString text = iniText(m_path);
    if (text.isNull())
        return {};
    QStringList result = text.split(QLatin1Char('\n'));
    // Text ending in "\n" splits into one string too many: "a=1\n" gives "a=1" and "". Only that
    // one is dropped, so blank lines at the end of the file survive an edit, as save ends each
    // line with "\n".
    if (!result.isEmpty() && result.back().isEmpty())
        result.removeLast();
    return result;
}

QString IniFile::read(const QString &section, const QString &key, const QString &defaultValue) const
{
    const QStringList all = lines();
    const SectionRange range = findSection(all, section);
    if (range.header < 0)
        return defaultValue;
    for (qsizetype i = range.header + 1; i < range.end; ++i) {
        const auto line = keyLineOf(all[i]);
        // A key with nothing after its "=" answers with an empty string, not with defaultValue.
        if (line && sameName(line->key, key))
            return cleanValue(line->value);
    }
    return defaultValue;
}

QStringList IniFile::sections() const
{
    QStringList names;
    // Names come in file order and as spelled there. A section met twice is listed twice, though
    // read and keys look only at the first.
    for (const QString &line : lines()) {
        if (const auto name = sectionOf(line))
            names.append(*name);
    }
    return names;
}

QStringList IniFile::keys(const QString &section) const
{
    const QStringList all = lines();
    const SectionRange range = findSection(all, section);
    QStringList names;
    for (qsizetype i = range.header + 1; range.header >= 0 && i < range.end; ++i) {
        if (const auto line = keyLineOf(all[i]))
            names.append(line->key);
    }
    return names;
}

void IniFile::write(const QString &section, const QString &key, const QString &value)
{
    refuseLineBreaks(section, QStringLiteral("section"));
    refuseLineBreaks(key, QStringLiteral("key"));
    refuseLineBreaks(value, QStringLiteral("value"));
    // A key holding "=" would be split too early, and one with outer blanks would no longer match
    // itself once trimmed. One starting with "[" could make a section line: the key "[a" with the
    // value "b]" gives "[a=b]".
    if (section.isEmpty() || section.contains(QLatin1Char(']')) || key.isEmpty() || key.contains(QLatin1Char('='))
        || trimBlanks(key).startsWith(QLatin1Char('[')) || trimBlanks(key) != key)
        throw RuntimeError(ErrorNumber::InvalidArgument, kIniFileSource,
            QStringLiteral("'%1' / '%2' cannot be written as an ini section and key").arg(section, key));

    QStringList all = lines();
    const QString keyLine = key + QLatin1Char('=') + value;
    const SectionRange range = findSection(all, section);
    if (range.header < 0) {
        all.append(QLatin1Char('[') + section + QLatin1Char(']'));
        all.append(keyLine);
        save(all);
        return;
    }
    qsizetype lastEntry = range.header;
    for (qsizetype i = range.header + 1; i < range.end; ++i) {
        const auto line = keyLineOf(all[i]);
        if (line && sameName(line->key, key)) {
            // The whole line is replaced, so the key takes the caller's spelling.
            all[i] = keyLine;
            save(all);
            return;
        }
        // Blank lines are passed over, so a new key goes below the section's last line with text
        // and above the gap before the next section. With the header at 0, "a=1" at 1, a blank
        // line at 2 and the next header at 3, lastEntry is 1 and the key is inserted at 2.
        if (!trimBlanks(all[i]).isEmpty())
            lastEntry = i;
    }
    all.insert(lastEntry + 1, keyLine);
    save(all);
}

void IniFile::removeKey(const QString &section, const QString &key)
{
    QStringList all = lines();
    const SectionRange range = findSection(all, section);
    for (qsizetype i = range.header + 1; range.header >= 0 && i < range.end; ++i) {
        const auto line = keyLineOf(all[i]);
        if (line && sameName(line->key, key)) {
            // Once a line is removed, range.end no longer fits the list, so the method leaves the
            // loop here. When no line matches, the file is not rewritten.
            all.removeAt(i);
            save(all);
            return;
        }
    }
}

void IniFile::removeSection(const QString &section)
{
    QStringList all = lines();
    const SectionRange range = findSection(all, section);
    if (range.header < 0)
        return;
    // Comments and blank lines up to the next header go with the section.
    all.erase(all.begin() + range.header, all.begin() + range.end);
    save(all);
}

void IniFile::create(const QStringList &lines)
{
    // The lines are checked before save starts, so a refused one leaves the existing file as it
    // was.
    for (const QString &line : lines)
        refuseLineBreaks(line, QStringLiteral("line"));
    save(lines);
}

void IniFile::save(const QStringList &all) const
{
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        throw RuntimeError(FileAccessError, kIniFileSource, QStringLiteral("Cannot write the file '%1'").arg(m_path));
    QByteArray bytes;
    for (const QString &line : all)
        bytes += line.toUtf8() + '\n';
    // QSaveFile puts the new content in place only in commit. A short write throws before that,
    // and the destructor then discards the unfinished copy, so the old file stays.
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw RuntimeError(FileAccessError, kIniFileSource, QStringLiteral("Cannot write the file '%1'").arg(m_path));
}

// Each letter is hashed with the result so far as the seed, so their order counts. Keys that
// differ only in letters outside ASCII share a hash and are told apart by operator==.
size_t qHash(IniContents::Key key, size_t seed) noexcept
{
    // Letters other than ASCII ones are left out, so that keys equal without regard to case hash
    // alike; the keys of the program's files are ASCII.
    size_t hash = seed;
    for (const QChar c : key.name) {
        const char16_t unit = c.unicode();
        if (unit < 128)
            hash = qHashMulti(hash, unit >= u'A' && unit <= u'Z' ? char16_t(unit + (u'a' - u'A')) : unit);
    }
    return hash;
}

namespace {

// Calls take(key, raw value) for each key line of text, in order, until take answers false; a
// section line ends the walk and is answered (its trimmed line), with where the text after it begins.
// Lines end at "\r\n", "\r" or "\n".
struct Walked {
    QStringView sectionLine;
    // Stays -1 when the text ran out or take stopped the walk; only a section line sets it.
    qsizetype after = -1;
};

template<class Take> Walked walkKeyLines(QStringView text, qsizetype begin, Take take)
{
    const qsizetype size = text.size();
    while (begin < size) {
        const qsizetype newline = text.indexOf(QLatin1Char('\n'), begin);
        const qsizetype lineFeed = newline < 0 ? size : newline;
        const qsizetype carriage = text.mid(begin, lineFeed - begin).indexOf(QLatin1Char('\r'));
        const qsizetype end = carriage < 0 ? lineFeed : begin + carriage;
        const QStringView line = text.mid(begin, end - begin);
        // "\r\n" has to be stepped over as one line end. In "a=1\r\nb=2" the "\r" is at 3 and the
        // "\n" at 4, so next is 5; in "a=1\rb=2\n" the "\n" is at 7, so the lone "\r" ends the
        // line and next is 4. After a last line without a line end, next is one past the size,
        // which ends the loop.
        const qsizetype next = carriage < 0 || end + 1 == lineFeed ? lineFeed + 1 : end + 1;

        const QStringView trimmed = blanksTrimmed(line);
        // Tested before the "=", so "[a=b]" is a section line here as it is for findSection.
        if (trimmed.size() >= 2 && trimmed.front() == QLatin1Char('[') && trimmed.back() == QLatin1Char(']'))
            return {trimmed, next};
        begin = next;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        const QStringView key = blanksTrimmed(line.left(equals));
        if (key.isEmpty() || key.startsWith(QLatin1Char(';')))
            continue;
        if (!take(key, line.mid(equals + 1)))
            break;
    }
    return {};
}

char16_t foldedAscii(QChar c)
{
    const char16_t unit = c.unicode();
    return unit >= u'A' && unit <= u'Z' ? char16_t(unit + (u'a' - u'A')) : unit;
}

// A cheap first sieve of the keys worth a look-up: by length and first and last letter.
size_t sieveSlot(QStringView key)
{
    // Needs a key that is not empty, as both ends are read. "Ab" and "aB" both give 2 * 131 + 97 *
    // 31 + 98 = 3367. Different keys can share a slot, so a set bit only means that the set of
    // wanted keys has to be asked.
    return (size_t(key.size()) * 131 + foldedAscii(key.front()) * 31 + foldedAscii(key.back())) % 4096;
}

} // namespace

// The text is loaded before index runs, because the index holds views into m_text, which must not
// change afterwards.
IniContents::IniContents(const QString &path)
    : m_text(iniText(path, false))
{
    index(nullptr);
}

IniContents::IniContents(const QString &path, const QStringList &indexedKeys)
    : m_text(iniText(path, false))
    , m_everyKey(false)
{
    // With m_everyKey false, a key missing from the index is not taken as absent: read goes on to
    // walk the section's text.
    index(&indexedKeys);
}

void IniContents::index(const QStringList *indexedKeys)
{
    // Read as IniFile::read reads: lines before the first section and the lines of a section met
    // again belong to no section; of a key met twice in a section, the first line counts.
    QSet<Key> wanted;
    std::bitset<4096> sieve;
    if (indexedKeys) {
        wanted.reserve(indexedKeys->size());
        for (const QString &name : *indexedKeys) {
            const QStringView key = blanksTrimmed(name);
            if (key.isEmpty())
                continue;
            // The set holds views of the caller's names, which is sound because it ends with this
            // call.
            wanted.insert(Key {key});
            sieve.set(sieveSlot(key));
        }
    }
    const QStringView text(m_text);
    Section *current = nullptr;
    const auto take = [&](QStringView key, QStringView value) {
        if (!current)
            return true;
        if (indexedKeys && (!sieve.test(sieveSlot(key)) || !wanted.contains(Key {key})))
            return true;
        if (!current->keys.contains(Key {key}))
            current->keys.insert(Key {key}, value);
        return true;
    };
    qsizetype begin = 0;
    while (begin >= 0 && begin < text.size()) {
        const Walked walked = walkKeyLines(text, begin, take);
        // The walk ends past the next header, so this text includes that header line, and a later
        // walk over it in read stops there.
        if (current)
            current->text = text.mid(begin, (walked.after < 0 ? text.size() : walked.after) - begin);
        if (walked.after < 0)
            break;
        const QStringView header = walked.sectionLine;
        const QString name = trimBlanks(header.mid(1, header.size() - 2)).toCaseFolded();
        // For a repeated section current is null, and take drops its lines. An insertion may move
        // the entries of the hash, so the pointer is taken anew at each header and an earlier one
        // is not used again.
        current = m_sections.contains(name) ? nullptr : &m_sections[name];
        begin = walked.after;
    }
    // A header at the very end of the text leaves the loop before its section's text is set; it
    // gets the empty rest.
    if (current && current->text.isNull())
        current->text = text.mid(begin);
}

QString IniContents::read(const QString &section, const QString &key, const QString &defaultValue) const
{
    const auto found = m_sections.constFind(section.toCaseFolded());
    if (found == m_sections.constEnd())
        return defaultValue;
    const auto value = found->keys.constFind(Key {key});
    if (value != found->keys.constEnd())
        return cleanValue(value->toString());
    if (m_everyKey)
        return defaultValue;
    // A key that was not indexed: its section's first line of it.
    std::optional<QStringView> raw;
    // Returning false ends the walk at the first match. When no line matches, raw stays unset,
    // which tells an absent key from one with an empty value.
    walkKeyLines(found->text, 0, [&](QStringView name, QStringView given) {
        if (!(Key {name} == Key {key}))
            return true;
        raw = given;
        return false;
    });
    return raw ? cleanValue(raw->toString()) : defaultValue;
}

} // namespace kelmo::platform
