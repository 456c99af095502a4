/*
 * Builds legal and security constraints, and the constraint that wraps either of them, from a few
 * plain arguments, so that tests deriving from this fixture need not fill each object by hand.
 */
#pragma once

#include "IdentificationFixture.h"
#include "model/identification/MD_ConstraintsCollection.h"

namespace kelmo::test {

// Constraints built the way the editor fills them.
class ConstraintsTest : public IdentificationTest {
protected:
    std::shared_ptr<MD_LegalConstraints> legal(
        std::initializer_list<int> access, std::initializer_list<int> use, const char *other = "") const
    {
        auto l = make<MD_LegalConstraints>();
        // Codes are ids looked up in the lists of m_globals, so those lists must be filled before
        // this helper is called.
        for (int code : access)
            l->accessConstraints->Add(m_globals->restrictionCode->getbyId(code));
        for (int code : use)
            l->useConstraints->Add(m_globals->restrictionCode->getbyId(code));
        l->otherConstraints->setTXT(QString::fromUtf8(other));
        return l;
    }

    std::shared_ptr<MD_SecurityConstraints> security(int classification, const char *handling = "") const
    {
        auto s = make<MD_SecurityConstraints>();
        // -1 stands for no classification given and leaves the field as it was made.
        if (classification != -1)
            s->classification = m_globals->classificationCode->getbyId(classification);
        s->handlingDescription = QString::fromUtf8(handling);
        return s;
    }

    ConstraintsPtr constraint(const ConstraintSubClassPtr &kind, const char *useLimitation = "") const
    {
        auto c = make<MD_Constraints>();
        c->setsubClasse(kind);
        c->useLimitation->setTXT(QString::fromUtf8(useLimitation));
        return c;
    }

    qint64 rows(const char *table) const
    {
        // A table name cannot be a bound SQL parameter, so it is put into the text.
        return count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
    }
};

} // namespace kelmo::test
