#pragma once

#include "CI_ResponsibleParty.h"

#include <QList>

namespace kelmo {

// The directory parties cited by one owner with one role (the points of contact of an
// identification, the cited parties of a citation), linked through ROLEREL rows. The owners
// delete their ROLEREL rows themselves; the parties are never saved or deleted through the list.
class CI_ResponsiblePartyCollection {
public:
    // Initialises the party with the collection's globals object and appends the party itself.
    void Add(const ResponsiblePartyPtr &elem);
    // Throws RuntimeError 9 for a position outside the list.
    void Remove(int Index);
    int Count() const { return int(m_items.size()); }
    // Throws RuntimeError 9 for a position outside the list.
    ResponsiblePartyPtr Item(int Index) const;
    const QList<ResponsiblePartyPtr> &items() const { return m_items; }

    void Inicialitzar(GlobalsPtr var_globals);
    // One ROLEREL row (nomCamp = nomCamp_id, the party, rolecode_id) per party stored in the
    // directory, in list order.
    void Gravar(const QString &nomCamp, qint64 nomCamp_id, qint64 rolecode_id);
    // Appends the owner's parties, each loaded from the directory with the role of its row.
    void Load(const QString &nomCamp, qint64 nomCamp_id);
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;

    // A list of copies of the parties, with the same globals object.
    std::shared_ptr<CI_ResponsiblePartyCollection> Clone() const;

private:
    CodeElementPtr roleOf(const QVariant &rolecode_id) const;

    GlobalsPtr m_globals;
    QList<ResponsiblePartyPtr> m_items;
};

using ResponsiblePartyCollectionPtr = std::shared_ptr<CI_ResponsiblePartyCollection>;

} // namespace kelmo
