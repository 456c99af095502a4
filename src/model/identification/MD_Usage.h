#pragma once

#include "core/isoVariablesGlobals.h"
#include "model/citation/CI_ResponsiblePartyCollection.h"

#include <QString>
#include <memory>

namespace kelmo {

// A resource usage held in memory only: a specific usage, its date and time as the user wrote
// it, user-determined limitations and the users' contacts.
class MD_Usage {
public:
    qint64 id = 0;
    QString specificUsage;
    QString usageDateTime;
    QString userDeterminedLimitations;
    ResponsiblePartyCollectionPtr userContactInfo = std::make_shared<CI_ResponsiblePartyCollection>();

    void Inicialitzar(const GlobalsPtr &var_globals) { m_globals = var_globals; }
    bool setspecificUsage(const QString &str);
    // Any text, also one that is not a date.
    bool setusageDateTime(const QString &str);
    bool setuserDeterminedLimitations(const QString &str);

private:
    GlobalsPtr m_globals;
};

using UsagePtr = std::shared_ptr<MD_Usage>;

} // namespace kelmo
