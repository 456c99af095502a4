/*
 * Drops or replaces unwanted characters in UTF-16 text, and decodes UTF-8 without losing a leading
 * byte order mark. Text that needs no change is returned as it came. A count of removed units is
 * added to what the caller's variable holds, so one variable can total several texts.
 */
#include "Text.h"

#include <QStringDecoder>
#include <algorithm>

namespace kelmo::platform {

bool hasRefusedControl(const QString &text)
{
    for (const QChar c : text) {
        if (isRefusedControl(c.unicode()))
            return true;
    }
    return false;
}

QString withoutRefusedControls(const QString &text, qsizetype *removed)
{
    if (!hasRefusedControl(text))
        return text;
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        if (!isRefusedControl(c.unicode()))
            kept.append(c);
    }
    if (removed)
        *removed += text.size() - kept.size();
    return kept;
}

QString xmlText(const QString &text, qsizetype *removed)
{
    // Done first and one unit for one, so the count below covers only what is dropped, not what is
    // replaced.
    const QString mended = withoutLoneSurrogates(text);
    const auto refused = [](QChar c) { return isNonXmlCharacter(c.unicode()); };
    if (std::none_of(mended.cbegin(), mended.cend(), refused))
        return mended;
    QString kept = mended;
    kept.removeIf(refused);
    if (removed)
        *removed += mended.size() - kept.size();
    return kept;
}

QString withoutLoneSurrogates(const QString &text)
{
    QString mended;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (!c.isSurrogate())
            continue;
        // A low half reached here is alone, since a pair's second unit is skipped below; a high
        // half at the very end is alone too.
        const bool paired = c.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate();
        if (paired) {
            ++i;
            continue;
        }
        if (mended.isNull())
            mended = text;
        mended[i] = QChar(QChar::ReplacementCharacter);
    }
    return mended.isNull() ? text : mended;
}

QString wholeFromUtf8(QByteArrayView utf8)
{
    // Only a text that begins with the mark needs the slower decoder.
    if (!utf8.startsWith(QByteArrayView("\xEF\xBB\xBF")))
        return QString::fromUtf8(utf8);
    // fromUtf8 would drop the mark; ConvertInitialBom keeps it as U+FEFF.
    QStringDecoder decoder(
        QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(utf8);
}

} // namespace kelmo::platform
