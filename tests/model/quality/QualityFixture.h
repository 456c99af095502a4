#pragma once

#include "model/ModelFixture.h"
#include "model/citation/CI_Citation.h"
#include "model/citation/CI_ResponsibleParty.h"

#include <QStringList>

namespace kelmo::test {

// The model fixture with Catalan as metaset and export language, and every interface text
// replaced by its own key, so that a reported rule reads as "field constant: key" even where
// several rules share one text.
class QualityTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        setLanguages("ca", "ca");
        useKeysAsTexts();
    }

    CodeElementPtr scope(qint64 id) const { return m_globals->scopeCode->getbyId(id); }
    CodeElementPtr reportKind(qint64 id) const { return m_globals->tipusReportCode->getbyId(id); }
    CodeElementPtr role(qint64 id) const { return m_globals->rolecode->getbyId(id); }

    // The rules reported into the validation tree so far, which are then forgotten.
    QStringList reported() const
    {
        QStringList rules;
        const TreeNodesPtr nodes = m_globals->Errors->getTreeNodes();
        for (int i = 1; i <= nodes->Count(); ++i)
            rules << nodes->Item(i).campIndex + QStringLiteral(": ") + nodes->Item(i).textError;
        return rules;
    }

    // The rules shown as pop-ups so far, which are then forgotten.
    QStringList poppedUp() const
    {
        const QStringList texts = shownTexts();
        m_dialogs->clear();
        return texts;
    }

    // The schema errors of an element written under the root.
    QStringList schemaErrors(const platform::XmlElement &element) const
    {
        return GmdSchema::instance().errors(element);
    }

    // A party stored in the contact directory.
    ResponsiblePartyPtr storedParty(const QString &name) const
    {
        auto party = std::make_shared<CI_ResponsibleParty>();
        party->Inicialitzar(m_globals);
        party->individualName = name;
        party->Gravar();
        return party;
    }

    // A citation with a title in the metaset language, a creation date and an edition.
    void fillCitation(CI_Citation &citation, const QString &title) const
    {
        citation.Inicialitzar(m_globals);
        citation.title->setTXT(title);
        auto date = std::make_shared<CI_Date>();
        date->var_date = QDate(2004, 6, 1);
        date->dateType = m_globals->dateTypeCode->getbyId(1);
        citation.var_date->Add(date);
        citation.edition = QStringLiteral("2a");
    }
};

} // namespace kelmo::test
