/*
 * Keeps the interface texts in a hash, folding keys to upper case both when storing and when
 * looking up, so "OKFOLDER.CREAR" finds "okFolder.crear".
 */
#include "LanguageTexts.h"

#include "platform/RuntimeError.h"

namespace kelmo {

using platform::RuntimeError;
using platform::ErrorNumber::DuplicateKey;
using platform::ErrorNumber::InvalidArgument;

void LanguageTexts::Add(const QString &key, const QString &text)
{
    const QString folded = key.toUpper();
    // Tested first because QHash::insert would replace the text already held without a sign.
    if (m_texts.contains(folded))
        throw RuntimeError(DuplicateKey, QStringLiteral("Kelmo"),
            QStringLiteral("The interface text '%1' is already loaded").arg(key));
    m_texts.insert(folded, text);
}

QString LanguageTexts::Item(const QString &key) const
{
    const auto it = m_texts.constFind(key.toUpper());
    if (it == m_texts.constEnd())
        throw RuntimeError(
            InvalidArgument, QStringLiteral("Kelmo"), QStringLiteral("No interface text with the key '%1'").arg(key));
    return *it;
}

bool LanguageTexts::contains(const QString &key) const
{
    return m_texts.contains(key.toUpper());
}

void LanguageTexts::clear()
{
    m_texts.clear();
}

LanguageTexts &textosIdioma()
{
    // Made on the first call and shared by later ones, so texts loaded through one reference are
    // seen through the others.
    static LanguageTexts texts;
    return texts;
}

QString uiText(const char *key)
{
    return textosIdioma().Item(QString::fromLatin1(key));
}

} // namespace kelmo
