#pragma once

#include "core/isoVariablesGlobals.h"

#include <QDate>
#include <QString>
#include <QVariant>

namespace kelmo {
class isoVersioIdiomatica;
}

// What the data-quality classes share in reading their rows and the texts users type.
namespace kelmo::qualityRows {

// The globals object's connection; throws RuntimeError when the object was not initialised.
platform::Database &connection(const GlobalsPtr &globals, const QString &source);

// An identifier read from a row; NULL (or anything that is not a number) reads as 0.
qint64 idOrZero(const QVariant &value);
// An identifier that a row must hold: throws RuntimeError 13 for NULL or a value that is not a
// whole number.
qint64 requiredId(const QVariant &value, const QString &source);
// A text column; NULL reads as the empty text.
QString text(const QVariant &value);
// A date column ("yyyy-mm-dd"); NULL or any other text reads as no date.
QDate date(const QVariant &value);

// A date typed as "yyyy-mm-dd" or in the system's short format (with a four-digit year), the
// whole text or nothing; the empty text is no date. Answers false, leaving value unchanged,
// otherwise.
bool readDate(const QString &text, QDate &value);
// A whole number within [minimum, maximum], the whole text (blanks around it aside) or nothing.
bool readWholeNumber(const QString &text, qint64 minimum, qint64 maximum, qint64 &value);
// Sets the metaset-language text; false when the text has no metaset language to go to.
bool setMetasetText(isoVersioIdiomatica &field, const QString &text);

} // namespace kelmo::qualityRows
