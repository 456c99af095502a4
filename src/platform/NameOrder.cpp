/*
 * Orders and hashes names through one collator kept for the whole process. It starts in English
 * and setNameOrderLanguage replaces it in place, so a reference from nameCollator follows later
 * changes. compareNames and nameHash have to stay in step: the first answers 0 only for texts
 * equal without regard to case, and the second folds case in the same way before hashing.
 */
#include "NameOrder.h"

#include <QHashFunctions>
#include <QLocale>
#include <QVarLengthArray>

namespace kelmo::platform {

namespace {

QCollator makeCollator(const QLocale &locale)
{
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Digits are compared one by one, so "10" comes before "2".
    collator.setNumericMode(false);
    collator.setIgnorePunctuation(false);
    return collator;
}

QCollator &nameOrderCurrent()
{
    static QCollator collator = makeCollator(QLocale(QLocale::English));
    return collator;
}

} // namespace

QLocale interfaceLocale(const QString &interfaceLanguage)
{
    // Outer blanks and letter case of the code do not matter: " es " is read as "ES".
    const QString code = interfaceLanguage.trimmed().toUpper();
    if (code == QLatin1String("CA"))
        return QLocale(QLocale::Catalan, QLocale::Spain);
    if (code == QLatin1String("ES") || code == QLatin1String("IT"))
        return QLocale(QLocale::Spanish, QLocale::Spain);
    return QLocale(QLocale::English, QLocale::UnitedKingdom);
}

void setNameOrderLanguage(const QString &interfaceLanguage)
{
    const QLocale locale = interfaceLocale(interfaceLanguage);
    if (nameOrderCurrent().locale() != locale)
        nameOrderCurrent() = makeCollator(locale);
}

const QCollator &nameCollator()
{
    return nameOrderCurrent();
}

int compareNames(QStringView a, QStringView b)
{
    const int byCollator = nameOrderCurrent().compare(a, b);
    if (byCollator != 0)
        return byCollator;
    return a.compare(b, Qt::CaseInsensitive);
}

size_t nameHash(QStringView text, size_t seed)
{
    // The code points folded one by one, a pair of surrogates as one, as QString's comparison
    // without regard to case folds them: no full folding, so "ß" stays one letter. ASCII, most of
    // what is stored, folds to its small letters.
    QVarLengthArray<char16_t, 128> folded;
    folded.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t point = text[i].unicode();
        if (point < 0x80) {
            folded.append(char16_t(point >= u'A' && point <= u'Z' ? point + (u'a' - u'A') : point));
            continue;
        }
        // A high surrogate is joined only with a low one right after it, and the extra step of i
        // keeps that second half from being folded again. A surrogate standing alone goes on as a
        // single unit.
        if (QChar::isHighSurrogate(point) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            point = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        point = QChar::toCaseFolded(point);
        if (QChar::requiresSurrogates(point)) {
            folded.append(QChar::highSurrogate(point));
            folded.append(QChar::lowSurrogate(point));
        } else {
            folded.append(char16_t(point));
        }
    }
    return qHash(QStringView(folded.constData(), folded.size()), seed);
}

} // namespace kelmo::platform
