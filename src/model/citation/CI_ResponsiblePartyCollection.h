#pragma once

#include "CI_ResponsibleParty.h"
#include "core/OwnedList.h"

#include <QList>

namespace kelmo {

// The directory parties cited by one owner with one role (the points of contact of an
// identification, the cited parties of a citation), linked through ROLEREL rows. The owners
// delete their ROLEREL rows themselves; the parties are never saved or deleted through the list.
class CI_ResponsiblePartyCollection : public OwnedList<CI_ResponsibleParty> {
public:
    // One ROLEREL row (nomCamp = nomCamp_id, the party, rolecode_id) per party stored in the
    // directory, in list order.
    void Gravar(const QString &nomCamp, qint64 nomCamp_id, qint64 rolecode_id);
    // Appends the owner's parties, each loaded from the directory with the role of its row.
    void Load(const QString &nomCamp, qint64 nomCamp_id);
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;

    // The party chosen in the directory for the first place: the first party chosen again is no
    // change (false); another takes its place and the others stay after it, the chosen one not
    // twice. A party is the same entry as another when it is that object or has its stored id.
    bool chooseFirst(const ResponsiblePartyPtr &chosen);

    // A list of copies of the parties, with the same globals object.
    std::shared_ptr<CI_ResponsiblePartyCollection> Clone() const;

private:
    CodeElementPtr roleOf(const QVariant &rolecode_id) const;
};

using ResponsiblePartyCollectionPtr = std::shared_ptr<CI_ResponsiblePartyCollection>;

} // namespace kelmo
