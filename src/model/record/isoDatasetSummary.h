#pragma once

#include "core/isoVariablesGlobals.h"

#include <QString>
#include <memory>

namespace kelmo {

// One row of the metaset list: title, kind, creation date and file identifier of a stored metaset,
// read without loading the record.
class isoDatasetSummary {
public:
    qint64 fileIdentifier = 0;
    QString Abstract; // not read from the database
    QString title; // the identification citation's title, in the metaset's own language
    QString data; // MD_METADATA.DATESTAMP as stored; empty when there is none
    QString scopeCode; // the hierarchy-level identifier as text; empty when there is none

    void Inicialitzar(const GlobalsPtr &var_globals) { m_globals = var_globals; }
    // "<file identifier> --- <title>".
    QString getSummary() const;
    qint64 getfileIdentifier() const { return fileIdentifier; }

private:
    GlobalsPtr m_globals;
};

using DatasetSummaryPtr = std::shared_ptr<isoDatasetSummary>;

} // namespace kelmo
