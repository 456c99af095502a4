#pragma once

#include "model/ModelFixture.h"

#include <QLocale>
#include <QStringList>

namespace kelmo::test {

// The model fixture with Catalan as metaset and export language.
class DistributionTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        setLanguages("ca", "ca");
    }

    // The failed rules reported so far, as "field constant: key".
    QStringList reported() const
    {
        QStringList keys;
        const auto &nodes = *m_globals->TreeNodes;
        for (int i = 1; i <= nodes.Count(); ++i)
            keys << nodes.Item(i).campIndex + QStringLiteral(": ")
                    + keyOfText(nodes.Item(i).textError,
                        {"DISTRIBUTION_2", "DISTRIBUTION_3", "DISTRIBUTION_4", "RESPONSIBLEPARTY_2"});
        return keys;
    }
};

// Makes a locale whose decimal sign is a comma the default for one scope.
class CommaLocale : public DefaultLocale {
public:
    CommaLocale()
        : DefaultLocale(QLocale(QLocale::German, QLocale::Germany))
    {
    }
};

} // namespace kelmo::test
