#pragma once

#include <QHash>
#include <QString>
#include <QTypeInfo>
#include <QtGlobal>

namespace kelmo {

// One row of the metaset list: title, kind, creation date and file identifier of a stored metaset,
// read without loading the record. A plain value, held in its list once: it holds no globals
// object, so that a list kept in the globals object never keeps that object alive.
class isoDatasetSummary {
public:
    qint64 fileIdentifier = 0;
    QString title; // the identification citation's title, in the metaset's own language
    QString data; // MD_METADATA.DATESTAMP as stored; empty when there is none
    QString scopeCode; // the hierarchy-level identifier as text; empty when there is none

    // The name of its hierarchy level among levelTexts (isoDatasetSummaryCollection::levelTexts);
    // empty when the level is not given or is no code there.
    QString levelText(const QHash<int, QString> &levelTexts) const;
    // "<file identifier> --- <title>".
    QString getSummary() const;
    qint64 getfileIdentifier() const { return fileIdentifier; }
};

} // namespace kelmo

// A list of a million summaries grows by moving its memory, not by copying every summary.
Q_DECLARE_TYPEINFO(kelmo::isoDatasetSummary, Q_RELOCATABLE_TYPE);
