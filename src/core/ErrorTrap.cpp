#include "ErrorTrap.h"

#include "MessageTexts.h"
#include "RvLog.h"
#include "platform/DatabaseFile.h"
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
            // Another program's or computer's lock is no fault of the program's: it is told in
            // words, the log keeping what the database said, unless the handler tells it itself.
            if (showBox != false && e.number() == platform::ErrorNumber::DatabaseBusy
                && tellDatabaseRefusal(where, e, "bdd.ocupada"))
                return e.description();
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
