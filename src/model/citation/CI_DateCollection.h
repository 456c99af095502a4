#pragma once

#include "CI_Date.h"
#include "core/OwnedList.h"
#include "platform/XmlDocument.h"

#include <QList>
#include <memory>

namespace kelmo {

// The dates of one citation, in order, positions 1 to Count. Each date row carries the citation's
// ID itself; the citation deletes its dates.
class CI_DateCollection : public OwnedList<CI_Date> {
public:
    // CITATION_2 for an empty list; else the rules of the dates in order, up to the first date
    // that fails.
    bool Validar(bool isMsgBox, const QString &const_del_camp = {}) const;
    void Gravar(qint64 ID_FK);
    // Appends the stored dates of the citation.
    void Load(qint64 CITATION_ID);
    // One tagName/CI_Date per date; for an empty list one placeholder of unknown date with the
    // date type of identifier 1, which leaves the list as it is.
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;
    std::shared_ptr<CI_DateCollection> Clone() const;

private:
    static void writeDate(const platform::XmlElement &pare, const QString &tagName, const QDate &date,
        const isoCodeListElement &dateType);
};

using DateCollectionPtr = std::shared_ptr<CI_DateCollection>;

} // namespace kelmo
