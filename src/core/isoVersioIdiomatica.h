#pragma once

#include "isoCodeListElement.h"
#include "isoString.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>

namespace kelmo::platform {
class Database;
}

namespace kelmo {

class isoVariablesGlobals;

// A 1-based list of strings keyed by a text compared without regard to case: the texts of a
// multilingual value keyed by language code.
class isoStringKeyedCollection {
public:
    // Throws RuntimeError 457 when the key is already held.
    void Add(const StringPtr &elem, const QString &key);
    int Count() const { return int(m_items.size()); }
    // Throws RuntimeError 9 for a position outside the list.
    StringPtr Item(int Index) const;
    // Throws RuntimeError 5 when the key is not held.
    StringPtr Item(const QString &key) const;
    bool Exists(const QString &key) const;
    // The key under which the string at a position is held.
    QString Key(int Index) const;
    void RemoveAll();

    void reserve(int count) { m_items.reserve(count); }

private:
    // The position of a key, compared without regard to case; -1 when it is not held. The keys
    // are the few metadata languages' codes: a scan costs less than hashing them.
    qsizetype find(const QString &key) const;

    QList<QPair<QString, StringPtr>> m_items;
};

// A free text in several metadata languages. The metaset-language text is stored by the owner in
// a column of its own row; the other languages' texts are rows of TEXTIDIOMES keyed by the
// owner's table, column and row identifier.
class isoVersioIdiomatica {
public:
    std::shared_ptr<isoVariablesGlobals> globals;
    isoStringKeyedCollection campIdiomatic;

    // Keeps var_globals; the first time, makes one empty text per metadata language.
    void Inicialitzar(std::shared_ptr<isoVariablesGlobals> var_globals);
    // Reads the owner field's rows of TEXTIDIOMES and records each language met as in use. A row
    // whose language is no metadata language is kept aside (written back by the next save),
    // skipped and logged.
    void LoadTXTIdiomes(const QString &table, qint64 tablePK, const QString &column);
    // Records as in use each language whose text is held, as a load of these texts would.
    void noteLanguagesInUse() const;
    // Replaces the owner field's rows of TEXTIDIOMES by one row per language, other than the
    // metaset language, whose text is not empty.
    void GravarTXTIdiomes(const QString &table, qint64 tablePK, const QString &column);

    // Owners shared by every metaset (a directory contact) keep one fixed language in their column,
    // whichever metaset is open: columnLanguage, or the first metadata language when it is none.
    // The three below are the reading and writing of such a text.
    //
    // Reads the field's rows and takes columnText as the text of the column's language.
    void LoadTXTIdiomes(const QString &table, qint64 tablePK, const QString &column, const QString &columnText,
        const QString &columnLanguage);
    // The same from rows (language code, text) the caller has read. A row of the column's language
    // is never written here: one was written by an earlier version of the program, which kept in
    // the column the text of whichever metaset was open. That row's text stays the column
    // language's, and the column's text goes to the first language, in list order, of which no
    // row was read (the language that had been open, or the nearest guess when several had none).
    void takeStoredTexts(const QString &table, qint64 tablePK, const QString &column, const QString &columnText,
        const QString &columnLanguage, const QList<QPair<QString, QString>> &rows);
    // Replaces the field's rows by one row per language other than the column's whose text is
    // not empty.
    void GravarTXTIdiomes(const QString &table, qint64 tablePK, const QString &column, const QString &columnLanguage);
    // The text of the column's language, the one the owner stores in its column.
    QString columnText(const QString &columnLanguage) const;
    // The text in the metaset language of its globals object.
    QString getTXT() const;
    // Sets the text of codiIdioma, or of this object's metaset language when it is empty. Throws
    // RuntimeError 5 for a language that has no text here.
    void setTXT(const QString &value, const QString &codiIdioma = {});
    // The export language's text, else the metaset language's, else the first that is not empty.
    QString getTXTforXML() const;
    // True when the text of at least one language is given.
    bool anyText() const;
    // Deletes the owner field's rows of TEXTIDIOMES; the texts held stay.
    void Borrar(const QString &taula, qint64 taulaID, const QString &columna);
    // An independent copy with the same globals object.
    std::shared_ptr<isoVersioIdiomatica> Clone() const;

    // The texts of languages that are not metadata languages, as loaded: (code, text).
    const QList<QPair<QString, QString>> &textsOfOtherLanguages() const { return m_otherLanguages; }

    // Takes one TEXTIDIOMES row of the owner field as LoadTXTIdiomes takes it (a caller that reads
    // the rows of many owners at once hands each its own).
    void takeStoredText(
        const QString &table, qint64 tablePK, const QString &column, const QString &codi, const QString &txt);

    static constexpr const char *Table = "TEXTIDIOMES";

private:
    CodeElementPtr getElementIdioma(const QString &codi) const;
    // The key of that language, or of the first metadata language when it has no text here.
    QString heldCode(const QString &codi) const;
    void writeRows(const QString &table, qint64 tablePK, const QString &column, const QString &storedInColumn);
    bool esIdiomaUtilitzat(const QString &codi) const;
    platform::Database &connection() const;

    QList<QPair<QString, QString>> m_otherLanguages;
};

using VersioIdiomaticaPtr = std::shared_ptr<isoVersioIdiomatica>;

} // namespace kelmo
