#pragma once

#include "model/ModelFixture.h"

#include <QStringList>

namespace kelmo::test {

// The model fixture with Catalan as metaset and export language.
class ContentTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        setLanguages("ca", "ca");
    }

    // The elements written under the root, as name(children) or name[text], attributes left out.
    static QString outline(const platform::XmlElement &element)
    {
        QString text = element.name();
        const QList<platform::XmlElement> children = element.children();
        if (children.isEmpty()) {
            if (!element.text().isEmpty())
                text += QLatin1Char('[') + element.text() + QLatin1Char(']');
            return text;
        }
        QStringList parts;
        for (const platform::XmlElement &child : children)
            parts << outline(child);
        return text + QLatin1Char('(') + parts.join(QLatin1Char(' ')) + QLatin1Char(')');
    }

    QString written() const
    {
        QStringList parts;
        for (const platform::XmlElement &child : m_root.children())
            parts << outline(child);
        return parts.join(QLatin1Char(' '));
    }

    // Writes through the callable into a fresh root and answers the outline.
    template<class Write> QString writtenBy(Write write)
    {
        newDocument();
        write(m_root);
        return written();
    }

    QStringList validationNodes() const
    {
        QStringList nodes;
        for (int i = 1; i <= m_globals->TreeNodes->Count(); ++i)
            nodes << m_globals->TreeNodes->Item(i).campIndex + QLatin1Char(' ')
                    + m_globals->TreeNodes->Item(i).textError;
        return nodes;
    }
};

} // namespace kelmo::test
