#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace kelmo::platform {
class IniContents;
}

namespace kelmo {

// One entry of the settings cache.
class RvINIValue {
public:
    const QString &getGrup() const { return m_grup; }
    void setGrup(const QString &grp) { m_grup = grp; }
    const QString &getClau() const { return m_clau; }
    void setClau(const QString &cl) { m_clau = cl; }
    const QString &getValor() const { return m_valor; }
    void setValor(const QString &vlr) { m_valor = vlr; }

private:
    QString m_grup;
    QString m_clau;
    QString m_valor;
};

// One ini file, in two roles: the settings store (every setting loaded into a cache at start-up,
// then read from the cache and written to cache and file at once) and the reader of language
// and mapping files (each key read from the file itself, "_" read as a blank).
class RvCustomizer {
public:
    RvCustomizer();

    void nomFitxerIni(const QString &nom, bool crear);
    void setPathFitxerIni(const QString &path) { m_path = path; }
    const QString &pathFitxerIni() const { return m_path; }

    bool Existeix();
    // Reads every setting the file holds into the cache, in place of what it held: a setting the
    // program stored at an earlier start is found again, whether or not the start checks it. A file
    // that cannot be read leaves the cache empty; the checks that follow report it.
    void loadFile();
    void setClau(const QString &INIGroup, const QString &INIKey, const QString &INIValue);
    QString getClau(const QString &INIGroup, const QString &INIKey);
    // Removes the key from the cache and the file; a failed write is logged.
    void borraClau(const QString &group, const QString &key);
    // Throws RuntimeError when the key is missing or the file cannot be read.
    QString getClauFromDisk(const QString &INIGroup, const QString &INIKey);
    // Reads the file once for the getClauFromDisk calls that follow, until releaseFile: a reader
    // of a thousand keys reads, decodes and splits the file once rather than once per key. A file
    // that cannot be read is not held; each read then fails as without holding. Given the keys the
    // reader will ask for, only those are indexed (any other is still found, by a search).
    void holdFile(const QStringList &keys = {});
    void releaseFile();
    void crea(const QString &comentariInicial);
    int Count();
    bool checkClau(const QString &grup, const QString &Clau);
    bool checkOK() const { return m_checkOK; }
    void setCheck2OK() { m_checkOK = true; }

    // The web address in the attribution line of a new settings file.
    static constexpr const char *HolderAddress = "https://www.vosk.example";

private:
    // Nothing when the file could not be read; the failure is logged.
    std::optional<QString> getValue(const QString &group, const QString &key, const QString &defaultValue);
    void borraGrupComplet(const QString &group);
    QString llistaGrups();
    QString llistaClaus(const QString &group);

    QString m_path;
    bool m_checkOK = true;
    QList<RvINIValue> m_cache;
    std::shared_ptr<const platform::IniContents> m_held;
};

// A second, simpler reader and writer of one group of an ini file.
class RvINIhandling {
public:
    bool Carregar(const QString &NomINI, const QString &NomPart);
    QString LlegirClau(const QString &Clau, const QString &ValorDefecte);
    bool EscriureClau(const QString &Clau, const QString &valor);

private:
    QString m_path;
    QString m_part;
};

// The program's settings store, pointed at Kelmo.ini at start-up.
RvCustomizer &configuracio();

} // namespace kelmo
