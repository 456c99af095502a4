#pragma once

#include "model/ModelFixture.h"

#include <QLocale>
#include <QStringList>

namespace kelmo::test {

// The record tests check written identifications under this name.
using IdentificationSchema = GmdSchema;

// The model fixture with Catalan as metaset and export language.
class IdentificationTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        setLanguages("ca", "ca");
    }

    template<class T> std::shared_ptr<T> make() const
    {
        auto object = std::make_shared<T>();
        object->Inicialitzar(m_globals);
        return object;
    }

    // The failed rules reported since the last call, as "key@field constant"; the list is emptied.
    QStringList reported() const
    {
        QStringList found;
        const auto &nodes = *m_globals->TreeNodes;
        for (int i = 1; i <= nodes.Count(); ++i) {
            const QString key = keyOfText(nodes.Item(i).textError,
                {"IDENTIFICATION_1", "IDENTIFICATION_2", "IDENTIFICATION_6", "IDENTIFICATION_7", "IDENTIFICATION_10",
                    "IDENTIFICATION_11", "IDENTIFICATION_12", "EXTENT_1", "CONSTRAINTS_2", "CONSTRAINTS_3",
                    "MAINTENANCEINFORMATION_1"});
            found << key + QLatin1Char('@') + nodes.Item(i).campIndex;
        }
        m_globals->TreeNodes->RemoveAll();
        return found;
    }

    // A fresh element under the root to write into, so that each case starts empty.
    platform::XmlElement freshParent(const QString &name = QStringLiteral("parent"))
    {
        platform::XmlElement parent = m_root.createElement(name);
        m_root.appendChild(parent);
        return parent;
    }
};

// Makes a locale whose decimal sign is a comma the default for one scope.
class CommaDecimalLocale : public DefaultLocale {
public:
    CommaDecimalLocale()
        : DefaultLocale(QLocale(QLocale::Catalan, QLocale::Spain))
    {
    }
};

} // namespace kelmo::test
