#pragma once

#include "core/isoVersioIdiomatica.h"
#include "model/ModelFixture.h"
#include "platform/RuntimeError.h"

#include <QStringList>

namespace kelmo::test {

// The model fixture with Catalan as metaset and export language.
class DirectoryTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        setLanguages("ca", "ca");
    }

    // The schema errors of the first grandchild of the root written under tagName (the ISO object
    // inside its property element).
    QStringList schemaErrorsOfWritten(const QString &tagName) const
    {
        const platform::XmlElement property = m_root.firstChild(tagName);
        if (property.isNull())
            return {QStringLiteral("nothing was written as ") + tagName};
        return GmdSchema::instance().errors(property.children().value(0));
    }
};

// Texts that a user, a file or another database may hand over.
inline const QStringList &hostileTexts()
{
    static const QStringList texts {QStringLiteral("L'Hospitalet de Llobregat"),
        QStringLiteral("x'); DROP TABLE CI_RESPONSIBLEPARTY; --"), QStringLiteral("\"cometes\" i 'apòstrofs''"),
        QStringLiteral("línia 1\nlínia 2\r\nlínia 3"), QStringLiteral("Ελληνικά 中文 русский עברית"),
        QStringLiteral("<b>&amp;</b> 100% _x_ \\")};
    return texts;
}

} // namespace kelmo::test
