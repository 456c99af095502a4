/*
 * Gives dialog tests a known language setting, a root object that sees the test's globals, and
 * helpers to fill and query the database. SetUp shares the globals with the root object and
 * TearDown takes them back. In between, a test saves parties, presses buttons found by object
 * name, and compares row counts and shown texts with what it expects.
 */
#pragma once

#include "core/TravellerObject.h"
#include "model/ModelFixture.h"
#include "model/citation/CI_ResponsibleParty.h"
#include "model/record/iso19115.h"
#include "support/ModalAnswer.h"

#include <QAbstractButton>
#include <QApplication>

namespace kelmo::test {

// The default database with Catalan as metaset language, the root object on its globals object,
// and a small contact directory: parties added by the tests through the model.
class DialogDatabaseTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        setLanguages("ca", "ca");
        objecteArrel().globals = m_globals;
    }

    void TearDown() override
    {
        // The root object lets go before the base class tears down; otherwise its shared pointer
        // would keep the globals alive after the test.
        objecteArrel().globals.reset();
        ModelTest::TearDown();
    }

    struct Party {
        QString individual, organisation;
        QStringList voice = {}, email = {};
        QString linkage = {};
    };

    ResponsiblePartyPtr addParty(const Party &p) const
    {
        auto party = std::make_shared<CI_ResponsibleParty>();
        party->Inicialitzar(m_globals);
        party->individualName = p.individual;
        party->organisationName = p.organisation;
        for (const QString &n : p.voice) {
            auto s = std::make_shared<isoString>();
            s->str = n;
            party->contactInfo->phone->VOICE->Add(s);
        }
        for (const QString &n : p.email) {
            auto s = std::make_shared<isoString>();
            s->str = n;
            party->contactInfo->address->electronicMailAddress->Add(s);
        }
        party->contactInfo->onlineResource->LINKAGE = p.linkage;
        // Saved last, so that the numbers, addresses and link set above are already in the party.
        // An empty voice or email list simply adds nothing.
        party->Gravar();
        return party;
    }

    qint64 count(const char *table) const
    {
        // The table name is put into the SQL text because a bound value cannot stand for an
        // identifier.
        return m_globals->conn->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)))
            .toLongLong();
    }

    // The texts of the pop-ups and boxes shown, in order.
    QStringList shown() const
    {
        QStringList texts;
        for (const auto &s : m_dialogs->shown())
            texts << s.text;
        return texts;
    }

    template<class T> T *child(QWidget *dialog, const QString &name) const
    {
        T *w = dialog->findChild<T *>(name);
        // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value.
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    void click(QWidget *dialog, const char *button) const
    {
        child<QAbstractButton>(dialog, QString::fromLatin1(button))->click();
    }
};

} // namespace kelmo::test
