/*
 * Screens typed text: a refused control character gives nothing, after an attempt to show the
 * error; other text comes back with its lone surrogates replaced.
 */
#include "TypedText.h"

#include "RootGlobals.h"
#include "isoVariablesGlobals.h"
#include "platform/RuntimeError.h"
#include "platform/Text.h"

namespace kelmo {

std::optional<QString> typedText(const QString &text)
{
    if (!platform::hasRefusedControl(text))
        return platform::withoutLoneSurrogates(text);
    const std::shared_ptr<isoVariablesGlobals> globals = objecteArrelGlobals();
    // Without globals or an error reporter the text is refused silently.
    if (globals && globals->Errors) {
        try {
            globals->Errors->generarErrorValidacio(QStringLiteral("TEXTS_1"), QString(), true);
        } catch (const platform::RuntimeError &) {
            // Without the interface texts the refusal still stands.
        }
    }
    return std::nullopt;
}

} // namespace kelmo
