#pragma once

#include "core/isoVariablesGlobals.h"

#include <QString>
#include <QVariant>

namespace kelmo {
class isoVersioIdiomatica;
}

// What the data-quality classes share in reading their rows and the texts users type.
namespace kelmo::qualityRows {

// The globals object's connection; throws RuntimeError when the object was not initialised.
platform::Database &connection(const GlobalsPtr &globals, const QString &source);

// An identifier that a row must hold: throws RuntimeError 13 for NULL or a value that is not a
// whole number.
qint64 requiredId(const QVariant &value, const QString &source);
// Sets the metaset-language text; false when the text has no metaset language to go to.
bool setMetasetText(isoVersioIdiomatica &field, const QString &text);

} // namespace kelmo::qualityRows
