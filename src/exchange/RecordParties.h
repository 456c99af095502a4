#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace kelmo {

class CI_ResponsibleParty;
class md_metadata;

// True when the party gives anything at all: a name, a position or a contact detail.
bool givesContact(const CI_ResponsibleParty &party);
// True when the party gives contact details (a phone, an address, an e-mail, ...) but neither an
// individual nor an organisation name nor a position: nobody could tell whom they reach.
bool hasDetailsButNoName(const CI_ResponsibleParty &party);
// True when the party gives something the directory entry lacks or holds otherwise: a position,
// number, address, e-mail, hours, instructions or link.
bool addsToEntry(const CI_ResponsibleParty &party, const CI_ResponsibleParty &entry);

// The one rule by which both imports link a party to the contact directory: the party becomes the
// entry with its individual and organisation names (each without blanks at either end, compared
// without regard to case, a missing name equal to an empty one) to which it adds nothing, the first
// such in identifier order; when there is none, it is added as a new entry, so that nothing it
// gives is lost and no stored entry changes. A party that gives nothing at all stays out of the
// directory (id 0), and a party without a name is never taken for an entry: it gets its own.
void reuseOrAddParty(CI_ResponsibleParty &party);
// The same rule for a record that is not saved yet (opened in the editor): where a new entry would
// be added, the record brings it (md_metadata::bringEntry), to be stored with the record's save;
// a later party of the record to which such an entry stands as a stored one would is given it.
void reuseOrBringParty(md_metadata &record, CI_ResponsibleParty &party);

// The statements by which the reuse rule finds directory entries by their names, trimmed: the
// entries of two names, and the names of every entry whose names have two lengths. Both compare the
// lengths through the directory's index of trimmed name lengths.
struct DirectoryLookups {
    QString entriesNamed; // binds the two lengths, then the two names
    QString namesOfLengths; // binds the two lengths
};
const DirectoryLookups &directoryLookups();

// While one exists, reuseOrAddParty reads the directory entries of each pair of names once and
// keeps them indexed by their details, with the entries the import adds, so that a collection whose
// files share a contact (one organisation with varying details) costs one lookup in memory for each
// party instead of reading every stored entry of those names each time. The names themselves are
// read once for each pair of name lengths, so that finding the entries of new names does not compare
// them with every stored name of the same lengths again and again. The entry chosen is read again
// before it is used (another computer may have changed it since). What it keeps is bounded: past a
// number of names it lets go of what it read and reads again what it needs, so that a long run of
// files that bring names of their own does not grow with them. Made for one import run; its
// additions follow the import's transactions through DirectoryAdditions.
class DirectoryMatches {
public:
    // What it keeps: the entries of groupsKept pairs of names, the names of namesKept entries.
    explicit DirectoryMatches(qsizetype groupsKept = 256, qsizetype namesKept = 10000);
    ~DirectoryMatches();
    DirectoryMatches(const DirectoryMatches &) = delete;
    DirectoryMatches &operator=(const DirectoryMatches &) = delete;

    // The last one made that still exists, or none.
    static DirectoryMatches *current();

    // The entry that stands for the party; -1 for none.
    qint64 find(const CI_ResponsibleParty &party);
    // An entry just added, inside the running transaction.
    void added(const CI_ResponsibleParty &party);
    // The additions since the last commit are stored, or were rolled back.
    void committed();
    void rolledBack();

private:
    struct Entry {
        qint64 id = 0;
        std::shared_ptr<CI_ResponsibleParty> party;
    };
    struct Group {
        std::vector<Entry> entries; // in identifier order
        QHash<QString, QList<int>> byDetail; // detail -> positions in entries
        bool soughtAgain = false; // since it was read, or since the index last let go of names
    };
    using Lengths = QPair<qint64, qint64>; // of the two names, in characters
    struct Added {
        QString key; // of the names
        Lengths lengths;
        qint64 id = 0;
    };
    Group &group(const CI_ResponsibleParty &party);
    QList<qint64> entriesNamed(const CI_ResponsibleParty &party);
    static void index(Group &group, int position);
    void forget(const Added &added);

    QHash<QString, Group> m_groups; // by the two names, trimmed and case-folded
    QHash<Lengths, QHash<QString, QList<qint64>>> m_named; // entries by their names, trimmed and case-folded
    qsizetype m_namesHeld = 0; // in m_named
    qsizetype m_groupsKept;
    qsizetype m_namesKept;
    QList<Added> m_pending; // added since the last commit
    DirectoryMatches *m_previous = nullptr;
};

// The directory additions of one transaction of an import: kept by commit(), forgotten when it
// ends without (the transaction was rolled back).
class DirectoryAdditions {
public:
    DirectoryAdditions() = default;
    ~DirectoryAdditions();
    DirectoryAdditions(const DirectoryAdditions &) = delete;
    DirectoryAdditions &operator=(const DirectoryAdditions &) = delete;
    void commit();

private:
    bool m_committed = false;
};

} // namespace kelmo
