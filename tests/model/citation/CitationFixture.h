#pragma once

#include "DirectoryFixture.h"
#include "core/LanguageTexts.h"

#include <QStringList>

namespace kelmo::test {

// The directory fixture with what the citation and keyword tests share: the keys of the rules
// reported, and data identifications to hang keywords on.
class CitationTest : public DirectoryTest {
protected:
    // The rule keys of the nodes collected so far, which are handed over and so cleared.
    QStringList reportedRules() const
    {
        QStringList keys;
        const TreeNodesPtr nodes = m_globals->Errors->getTreeNodes();
        for (int i = 1; i <= nodes->Count(); ++i) {
            const QString &text = nodes->Item(i).textError;
            keys << keyOfText(text, {"CITATION_1", "CITATION_2", "CITATION_3", "CITATION_4", "CITATION_5"})
                    + QLatin1Char('@') + nodes->Item(i).campIndex;
        }
        return keys;
    }

    CodeElementPtr dateType(qint64 id) const { return m_globals->dateTypeCode->getbyId(id); }

    // A stored data identification, which the keyword export joins.
    void addDataIdentification(qint64 id) const
    {
        m_globals->conn->execute(QStringLiteral("INSERT INTO MD_DATAIDENTIFICATION (ID) VALUES (?)"), {id});
    }
};

} // namespace kelmo::test
