#pragma once

#include <QHash>
#include <QString>

namespace kelmo {

// The interface texts by key (every caption, message and validation text). Keys compare
// without regard to case; each key is held once.
class LanguageTexts {
public:
    // Throws RuntimeError 457 when the key is already held.
    void Add(const QString &key, const QString &text);
    // Throws RuntimeError 5 when the key is not held.
    QString Item(const QString &key) const;
    bool contains(const QString &key) const;
    void clear();

private:
    QHash<QString, QString> m_texts; // by upper-case key
};

// The program's one collection of interface texts, empty until a language is loaded.
LanguageTexts &textosIdioma();

// The text of a key written in the code, from that collection. Throws as Item does.
QString uiText(const char *key);

} // namespace kelmo
