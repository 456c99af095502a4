#include "ErrorTrap.h"

#include "RvLog.h"
#include "platform/RuntimeError.h"

#include <exception>

namespace kelmo {

QString logTrappedError(const QString &where, std::optional<bool> showBox) noexcept
{
    try {
        QString source = QStringLiteral("Kelmo");
        QString number = QStringLiteral("0");
        QString description;
        try {
            throw;
        } catch (const platform::RuntimeError &e) {
            source = e.source();
            number = QString::number(e.number());
            description = e.description();
        } catch (const std::exception &e) {
            description = QString::fromLocal8Bit(e.what());
        } catch (...) {
            description = QStringLiteral("An error of unknown kind");
        }
        logErrors().append(where, source, number, description, showBox.value_or(mostrarErrors()));
        return description;
    } catch (...) {
        // Out of memory while logging: nothing is left to report it to.
        return {};
    }
}

} // namespace kelmo
