#pragma once

#include "core/isoVariablesGlobals.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <libxml/tree.h>
#include <memory>

namespace kelmo {
class CI_ResponsibleParty;
class isoKeyword;
class md_metadata;
class SharedEntryRule;
} // namespace kelmo

// What the FGDC import shares between its driver and its mapping: reading the document through
// XPath, and finding in the database, or adding to it, the contacts, thesauri and keywords a record
// refers to. Every text from the file reaches SQL as a bound parameter; names and keywords are
// compared without regard to case, and a missing text equals an empty one.
namespace kelmo::Funcions_Importacio_MetadadesXML_shared {

// The text of the first node the expression selects from node (the node and all its descendants),
// without leading and trailing white space, so that a pretty-printed file reads like a compact
// one; the empty text when it selects nothing. Throws RuntimeError for an expression that is not
// XPath.
QString getNodeText(xmlNodePtr node, const QString &xpath);
// True when the expression selects at least one node from node.
bool existeixNode(xmlNodePtr node, const QString &xpath);
// The texts of every node the expression selects, in document order, read as getNodeText reads one.
QStringList getNodeTexts(xmlNodePtr node, const QString &xpath);
// The nodes the expression selects, in document order.
QList<xmlNodePtr> getNodes(xmlNodePtr node, const QString &xpath);

// Every party of the record the mapping made (the metadata contact, cited parties, points of
// contact, processors and distributors' contacts), each through ResoldreContacte, so that none is
// dropped when the record is saved. With bringNew, for a record opened in the editor unsaved, an
// entry the directory lacks is brought by the record (reuseOrBringParty) instead of added.
void ResoldreContactes(md_metadata &record, bool bringNew = false);
// The party becomes the directory entry of its names to which it adds nothing, or a new entry
// (reuseOrAddParty: the rule of both imports). A party that gives nothing stays out (id 0).
void ResoldreContacte(CI_ResponsibleParty &party);
// The first thesaurus (a citation of the thesaurus store, never a metaset's own citation) with that
// title other than except; 0 for an empty title, -1 for none. Only the thesauri of the title's
// length are compared, through their index, however many citations the database holds.
qint64 BuscarCitacio(const GlobalsPtr &globals, const QString &title, qint64 except = 0);
// A new thesaurus whose three names are the title; answers its ID.
qint64 CrearThesaurus(const QString &title);
// The thesaurus named as the file names it: the one with that title (BuscarCitacio) that is not
// the topic-category thesaurus (topicThesaurusNamed), created when there is none (CrearThesaurus);
// while a KeywordsBrought exists, one the database lacks is brought by its record instead. Only the
// topic categories go to the topic-category thesaurus, through topicThesaurusNamed.
qint64 ResoldreThesaurus(const GlobalsPtr &globals, const QString &title);
// The stored topic-category thesaurus when the title names it: a name of it (isTopicThesaurus), or
// the title of a thesaurus that bears one among its three names; -1 otherwise, or when the database
// holds none (the file's topic categories then go to the thesaurus it names, as any keyword).
qint64 topicThesaurusNamed(const GlobalsPtr &globals, const QString &title);
// The topic-category thesaurus, as records name it: in any letter case, with any blanks between its
// words or none, singular or plural, with or without the standard's number, part and year ("ISO
// 19115 Topic Category", "ISO Topic Categories", "ISO19115:2003 topic category"), led by a U+FEFF
// or not, as a code value is read.
bool isTopicThesaurus(const QString &title);

// While one exists, the keyword mapping writes nothing: a thesaurus or keyword the database lacks is
// brought by the record (md_metadata::bringThesaurus, bringKeyword) under a provisional id, the
// same one for the same title or texts, for the record's save to store by the rule of an import
// (importRule). Made for a record opened in the editor unsaved, so that a record left unsaved
// leaves the thesauri as they were.
class KeywordsBrought {
public:
    explicit KeywordsBrought(md_metadata &record);
    ~KeywordsBrought();
    KeywordsBrought(const KeywordsBrought &) = delete;
    KeywordsBrought &operator=(const KeywordsBrought &) = delete;

    // The last one made that still exists, or none.
    static KeywordsBrought *current();

    qint64 thesaurus(const GlobalsPtr &globals, const QString &title);
    // As ResoldreKeyword, a keyword its thesaurus lacks brought instead of added.
    void keyword(const GlobalsPtr &globals, isoKeyword &keyword);

private:
    md_metadata &m_record;
    QHash<QString, qint64> m_thesauri; // by title, case-folded
    QHash<QString, qint64> m_keywords; // by thesaurus and texts, case-folded
    KeywordsBrought *m_previous = nullptr;
};
// While one exists, ResoldreKeyword looks keywords up in memory once a file seeks many of the
// same length: the entries of a thesaurus whose keyword has as many characters as the one sought
// (equal texts have as many) are read once, at the lookupsBeforeReading+1-th lookup of that length,
// and the entries the import adds are added to what was read. A file of n keywords then costs at
// most n lookups in memory and one read of each group of entries it seeks often, where a query for
// each keyword compares every entry of its length, the file's own new ones included, and grows
// with the thesaurus; a file of a few keywords still costs a few queries. Made for one file or for a
// whole run of files, so that files that share a thesaurus do not compare their keywords with it
// again in each file: an entry found in memory is read again before it is used, so that one another
// computer changed between two files, or one added by a file whose transaction was rolled back, is
// never given (the thesaurus is then read afresh).
class KeywordMatches {
public:
    explicit KeywordMatches(int lookupsBeforeReading = 16);
    ~KeywordMatches();
    KeywordMatches(const KeywordMatches &) = delete;
    KeywordMatches &operator=(const KeywordMatches &) = delete;

    // The last one made that still exists, or none.
    static KeywordMatches *current();

    // As BuscarKeyword answers.
    qint64 find(const GlobalsPtr &globals, qint64 thesaurus, const QString &text, const QString &spanish,
        const QString &english);
    // An entry just added to the thesaurus, inside the running transaction.
    void added(qint64 id, qint64 thesaurus, const QString &text, const QString &spanish, const QString &english);

private:
    struct Thesaurus {
        QHash<qint64, int> lookupsOfLength; // lengths not read yet
        QSet<qint64> lengthsRead;
        QHash<QString, qint64> ids; // by the three texts case-folded
    };
    void readLength(const GlobalsPtr &globals, qint64 thesaurus, Thesaurus &entries, qint64 length);
    static bool stillStored(const GlobalsPtr &globals, qint64 id, qint64 thesaurus, const QString &key);

    QHash<qint64, Thesaurus> m_thesauri;
    int m_lookupsBeforeReading;
    KeywordMatches *m_previous = nullptr;
};

// The keyword takes the three texts of the first entry of the thesaurus whose English text is its
// own, in any letter case: a multilingual thesaurus then gives its entry rather than a new one. False,
// leaving the keyword as it was, when there is none.
bool adoptEntryTexts(const GlobalsPtr &globals, qint64 thesaurus, isoKeyword &keyword);
// The keyword becomes the entry of its thesaurus with its three texts (whatever its type), added
// under its type when there is none (brought while a KeywordsBrought exists). False, keeping the
// keyword as it was, when it cannot be added.
bool ResoldreKeyword(const GlobalsPtr &globals, isoKeyword &keyword);
// The rule of an import, by which a record's save stores what the record brings: the directory
// reuse rule (reuseOrAddParty), ResoldreThesaurus and ResoldreKeyword.
std::shared_ptr<SharedEntryRule> importRule();
// The entry of the thesaurus with the three texts; -1 for none.
qint64 BuscarKeyword(
    const GlobalsPtr &globals, qint64 thesaurus, const QString &text, const QString &spanish, const QString &english);
// Adds a keyword (types 1 to 5) or, for type 0, a feature entry to the thesaurus in a transaction of
// its own; its ID, or -1, logged, after a rollback.
qint64 bddInsert(const GlobalsPtr &globals, qint64 thesaurus, const QString &text, const QString &spanish,
    const QString &english, qint16 type);

} // namespace kelmo::Funcions_Importacio_MetadadesXML_shared
