#include "ComparisonKeys.h"

#include <QList>

namespace kelmo::comparisonkeys {

QString orEmpty(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

qint64 characterCount(const QString &text)
{
    return text.toUcs4().size();
}

QString caseFolded(const QString &text)
{
    // Put back one character at a time: QString::fromUcs4 would take a leading U+FEFF for a
    // byte-order mark and drop it, and a name that begins with one is another name.
    QString folded;
    folded.reserve(text.size());
    for (const uint c : text.toUcs4())
        folded += QChar::fromUcs4(QChar::toCaseFolded(c));
    return folded;
}

QString codeText(const QString &text)
{
    QString code = text.trimmed();
    while (code.startsWith(QChar(0xFEFF)))
        code = code.mid(1).trimmed();
    return code;
}

} // namespace kelmo::comparisonkeys
