/*
 * Keeps the settings of an ini file in memory as group, key and value entries, and reads and
 * writes the file itself. The path has to be set before loadFile fills the cache, because getClau
 * looks only there; setClau and borraClau change both cache and file. getClauFromDisk and
 * checkClau go through getValue, which reads the held contents if there are any and otherwise the
 * file. Many file errors are logged and swallowed here, while getClauFromDisk throws.
 * RvINIhandling works apart from all this, on the one group that Carregar selects.
 */
#include "RvCustomizer.h"

#include "RvLog.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "platform/RuntimeError.h"

#include <QDate>
#include <algorithm>

namespace kelmo {

using platform::IniFile;
using platform::RuntimeError;

namespace {

// Both marks are passed as the default of a read, so that a missing key can be told from one with
// an empty value. kMissing must hold no "_", since getClauFromDisk compares it after turning each
// "_" into a blank.
const QString kNotExists = QStringLiteral("#errNotExists#");
const QString kMissing = QStringLiteral("##-##");

// A RuntimeError is logged with its own source and number, any other exception under "Kelmo" with
// number 0. RvLog::append is noexcept, so nothing new is thrown out of the catch blocks that call
// this.
void logTrapped(const char *procedure, const std::exception &error)
{
    if (const auto *e = dynamic_cast<const RuntimeError *>(&error))
        logErrors().append(QString::fromLatin1(procedure), e->source(), QString::number(e->number()), e->description(),
            mostrarErrors());
    else
        logErrors().append(QString::fromLatin1(procedure), QStringLiteral("Kelmo"), QStringLiteral("0"),
            QString::fromLocal8Bit(error.what()), mostrarErrors());
}

} // namespace

RvCustomizer::RvCustomizer()
    : m_path(platform::programPath(QStringLiteral("rv.ini")))
{
}

// Changes only the path. The cache and any held contents stay those of the earlier file until
// loadFile, holdFile or releaseFile is called.
void RvCustomizer::nomFitxerIni(const QString &nom, bool)
{
    m_path = platform::programPath(nom);
}

// False means either that there is no file or that the check failed; only the failure is logged.
bool RvCustomizer::Existeix()
{
    try {
        return IniFile(m_path).exists();
    } catch (const std::exception &e) {
        logTrapped("RvCustomizer.existeix()", e);
        return false;
    }
}

void RvCustomizer::loadFile()
{
    m_cache.clear();
    try {
        const IniFile file(m_path);
        const platform::IniContents contents(m_path);
        for (const QString &group : file.sections()) {
            for (const QString &key : file.keys(group)) {
                const QString value = contents.read(group, key, QString());
                // Names are kept in upper case because getClau, setClau and borraClau upper-case
                // theirs before comparing, which makes the lookup ignore case.
                const QString upperGroup = group.toUpper();
                const QString upperKey = key.toUpper();
                // A section or key written twice is read as its first, as every reader of the file does.
                const bool known = std::any_of(m_cache.cbegin(), m_cache.cend(), [&](const RvINIValue &entry) {
                    return entry.getGrup() == upperGroup && entry.getClau() == upperKey;
                });
                if (known)
                    continue;
                RvINIValue entry;
                entry.setGrup(upperGroup);
                entry.setClau(upperKey);
                entry.setValor(value);
                m_cache.append(entry);
            }
        }
    } catch (const std::exception &) {
        // Drops what was read before the failure, so the cache is never left half filled.
        m_cache.clear();
    }
}

// The cache is changed before the file is written: if the write fails, the failure is logged and
// the new value still holds for this run.
void RvCustomizer::setClau(const QString &INIGroup, const QString &INIKey, const QString &INIValue)
{
    try {
        const QString group = INIGroup.toUpper();
        const QString key = INIKey.toUpper();
        bool found = false;
        for (RvINIValue &entry : m_cache) {
            if (entry.getClau() == key && entry.getGrup() == group) {
                entry.setValor(INIValue);
                found = true;
            }
        }
        if (!found) {
            RvINIValue entry;
            entry.setGrup(group);
            entry.setClau(key);
            entry.setValor(INIValue);
            m_cache.append(entry);
        }
        IniFile(m_path).write(group, key, INIValue);
    } catch (const std::exception &e) {
        logTrapped("RvCustomizer.setClau()", e);
    }
}

// Never touches the file. An unknown key gives an empty text, just like a key stored without a
// value.
QString RvCustomizer::getClau(const QString &INIGroup, const QString &INIKey)
{
    const QString group = INIGroup.toUpper();
    const QString key = INIKey.toUpper();
    QString value;
    for (const RvINIValue &entry : std::as_const(m_cache)) {
        if (entry.getClau() == key && entry.getGrup() == group)
            value = entry.getValor();
    }
    return value;
}

QString RvCustomizer::getClauFromDisk(const QString &INIGroup, const QString &INIKey)
{
    const std::optional<QString> read = getValue(INIGroup, INIKey, kMissing);
    // No value means that the read itself failed, which getValue has already logged; a missing key
    // comes back as kMissing and is handled below.
    if (!read)
        throw RuntimeError(platform::ErrorNumber::InvalidArgument, QStringLiteral("Kelmo.RvCustomizer"),
            QStringLiteral("Cannot read the file lang.ini!"));
    QString value = *read;
    value.replace(QLatin1Char('_'), QLatin1Char(' '));
    if (value != kMissing)
        return value;
    // A missing key is logged with its group and name, because the exception that follows carries
    // neither.
    logErrors().append(QStringLiteral("RvCustomizer.getClauFromDisk()"), QStringLiteral("Kelmo"), QStringLiteral("0"),
        QStringLiteral("Clau no trobada al fitxer ini idiomatic: [%1]:[%2]").arg(INIGroup, INIKey), mostrarErrors());
    throw RuntimeError(platform::ErrorNumber::InvalidArgument, QStringLiteral("Kelmo.RvCustomizer"),
        QStringLiteral("Keyword not found in file lang.ini!"));
}

void RvCustomizer::crea(const QString &comentariInicial)
{
    try {
        QStringList lines;
        // A blank comment is replaced by a default line with the current year and the web address,
        // followed by an empty line.
        if (!comentariInicial.trimmed().isEmpty())
            lines << QStringLiteral("' ") + comentariInicial;
        else
            lines << QStringLiteral("' %1 Vosk - %2")
                         .arg(QDate::currentDate().toString(QStringLiteral("yyyy")), QString::fromLatin1(HolderAddress))
                  << QString();
        IniFile(m_path).create(lines);
        // Reached only when the file was created. checkOK then answers false until setCheck2OK is
        // called.
        m_checkOK = false;
    } catch (const std::exception &e) {
        logTrapped("RvCustomizer.crea()", e);
    }
}

int RvCustomizer::Count()
{
    return int(m_cache.size());
}

// Copies one setting from the file into the cache, replacing a cached value. The names are
// compared and stored as given, so they must come in upper case for getClau to find the entry.
bool RvCustomizer::checkClau(const QString &grup, const QString &Clau)
{
    const std::optional<QString> value = getValue(grup, Clau, kNotExists);
    // A file that cannot be read holds no setting: the defaults are used and the file is kept.
    if (!value || *value == kNotExists) {
        // A later check that succeeds does not set this back, so after a series of checks checkOK
        // tells whether any of them failed.
        m_checkOK = false;
        return false;
    }
    bool found = false;
    for (RvINIValue &entry : m_cache) {
        if (entry.getClau() == Clau && entry.getGrup() == grup) {
            entry.setValor(*value);
            found = true;
        }
    }
    if (!found) {
        RvINIValue entry;
        entry.setGrup(grup);
        entry.setClau(Clau);
        entry.setValor(*value);
        m_cache.append(entry);
    }
    return true;
}

// setClau and borraClau leave the held contents alone, so reads go on from the file as it was when
// held. Calling this again replaces them.
void RvCustomizer::holdFile(const QStringList &keys)
{
    try {
        m_held = keys.isEmpty() ? std::make_shared<const platform::IniContents>(m_path)
                                : std::make_shared<const platform::IniContents>(m_path, keys);
    } catch (const std::exception &) {
        m_held.reset();
    }
}

void RvCustomizer::releaseFile()
{
    m_held.reset();
}

// The default comes back when the key is missing, and nothing only when the read threw; callers
// rely on that difference.
std::optional<QString> RvCustomizer::getValue(const QString &group, const QString &key, const QString &defaultValue)
{
    try {
        if (m_held)
            return m_held->read(group, key, defaultValue);
        return IniFile(m_path).read(group, key, defaultValue);
    } catch (const std::exception &e) {
        logTrapped("RvCustomizer.getValue()", e);
        return std::nullopt;
    }
}

void RvCustomizer::borraGrupComplet(const QString &group)
{
    try {
        IniFile(m_path).removeSection(group);
    } catch (const std::exception &e) {
        logTrapped("RvCustomizer.borraGrupComplet()", e);
    }
}

void RvCustomizer::borraClau(const QString &group, const QString &key)
{
    const QString upperGroup = group.toUpper();
    const QString upperKey = key.toUpper();
    // The entry leaves the cache first, so the key is gone for this run even if the file cannot be
    // changed.
    m_cache.removeIf(
        [&](const RvINIValue &entry) { return entry.getGrup() == upperGroup && entry.getClau() == upperKey; });
    try {
        IniFile(m_path).removeKey(group, key);
    } catch (const std::exception &e) {
        logTrapped("RvCustomizer.borraClau()", e);
    }
}

// The names are joined by NUL characters, with none after the last. Unlike in the methods above,
// an exception reaches the caller.
QString RvCustomizer::llistaGrups()
{
    return IniFile(m_path).sections().join(QChar(0));
}

QString RvCustomizer::llistaClaus(const QString &group)
{
    return IniFile(m_path).keys(group).join(QChar(0));
}

// True only if the file exists and the group has at least one key. If the group has none, m_path
// already points to the file and m_part is "0", so later reads and writes would use a group of
// that name.
bool RvINIhandling::Carregar(const QString &NomINI, const QString &NomPart)
{
    const QString path = NomINI.trimmed();
    try {
        const IniFile file(path);
        if (!file.exists()) {
            // Clears the path of an earlier call, so that later reads do not go on with the old
            // file.
            m_path.clear();
            return false;
        }
        m_path = path;
        if (file.keys(NomPart).isEmpty()) {
            m_part = QStringLiteral("0");
            return false;
        }
        m_part = NomPart;
        return true;
    } catch (const RuntimeError &) {
        m_part = QStringLiteral("0");
        return false;
    }
}

QString RvINIhandling::LlegirClau(const QString &Clau, const QString &ValorDefecte)
{
    // The cut to 199 characters applies to the default as well as to a value from the file.
    return IniFile(m_path).read(m_part, Clau, ValorDefecte).left(199);
}

bool RvINIhandling::EscriureClau(const QString &Clau, const QString &valor)
{
    try {
        IniFile(m_path).write(m_part, Clau, valor);
        return true;
    } catch (const RuntimeError &) {
        return false;
    }
}

// The store is built at the first call, and every caller shares its path, cache and held contents.
RvCustomizer &configuracio()
{
    static RvCustomizer store;
    return store;
}

} // namespace kelmo
