/*
 * Exercises the wrapper that runs a handler, catches what it throws and turns the failure into a
 * false result, a record in events.log and, depending on a setting or an argument, a message box.
 * The fixture supplies a program folder and recorded dialogs, so each test reads back the log file
 * and the list of messages. The last test does the same for a wrapped slot called through a
 * signal.
 */
#include "core/ErrorTrap.h"

#include "core/RvLog.h"
#include "platform/RuntimeError.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QObject>
#include <functional>
#include <new>
#include <stdexcept>

using namespace kelmo;

namespace {

class ErrorTrapTest : public test::ProgramFolderTest {
protected:
    QString log() const { return QString::fromUtf8(readFile(QStringLiteral("events.log"))); }
};

struct Thrown {
    const char *what;
    std::function<void()> raise;
    const char *record; // the record's end: " - source - number - where - description"
};

TEST_F(ErrorTrapTest, WhateverAHandlerThrowsIsLoggedAndShownAndTheCallerGoesOn)
{
    const Thrown cases[] = {
        {"a numbered error",
            [] { throw platform::RuntimeError(75, QStringLiteral("Kelmo.Database"), QStringLiteral("disk full")); },
            " - Kelmo.Database - 75 - w.cmd_Click() - disk full\""},
        {"a standard exception", [] { throw std::out_of_range("index 7 out of range"); },
            " - Kelmo - 0 - w.cmd_Click() - index 7 out of range\""},
        {"out of memory", [] { throw std::bad_alloc(); }, " - Kelmo - 0 - w.cmd_Click() - std::bad_alloc\""},
        {"something that is no exception", [] { throw 42; },
            " - Kelmo - 0 - w.cmd_Click() - An error of unknown kind\""},
    };
    mostrarErrors() = true;
    for (const Thrown &c : cases) {
        SCOPED_TRACE(c.what);
        // Log and dialogs are emptied for each case, because the counts of one below would
        // otherwise include earlier cases.
        QFile::remove(path(QStringLiteral("events.log")));
        m_dialogs->clear();
        bool after = false;
        EXPECT_FALSE(trapErrors("w.cmd_Click()", [&] {
            c.raise();
            after = true;
        }));
        EXPECT_FALSE(after) << "the handler ends at the failure";
        // Only the end of the record is compared. For the first case it is the source
        // Kelmo.Database, number 75, the handler's name and "disk full"; exceptions without a
        // number of their own are logged as Kelmo with 0.
        EXPECT_TRUE(log().endsWith(QLatin1String(c.record) + QStringLiteral("\r\n"))) << log().toStdString();
        EXPECT_EQ(log().count(QLatin1Char('\n')), 1);
        // This must be an ASSERT: the next line reads element 0, which does not exist if no box
        // was shown.
        ASSERT_EQ(m_dialogs->messages().size(), 1);
        EXPECT_EQ(m_dialogs->messages()[0].icon, platform::MessageIcon::Warning);
    }
}

TEST_F(ErrorTrapTest, TheBoxFollowsTheShowErrorsSettingUnlessTheHandlerChooses)
{
    const auto fail = [] { throw std::runtime_error("no"); };
    mostrarErrors() = false;
    EXPECT_FALSE(trapErrors("w.a()", fail));
    EXPECT_TRUE(m_dialogs->messages().isEmpty());
    // The third argument overrides the setting: true shows the box although mostrarErrors() is
    // false.
    EXPECT_FALSE(trapErrors("w.b()", fail, true));
    EXPECT_EQ(m_dialogs->messages().size(), 1);

    // The setting is read when the failure happens: a handler may change it before it fails.
    m_dialogs->clear();
    QString description;
    EXPECT_FALSE(trapErrors(
        "w.c()",
        [] {
            mostrarErrors() = true;
            throw std::runtime_error("late");
        },
        std::nullopt, &description));
    EXPECT_EQ(m_dialogs->messages().size(), 1);
    EXPECT_EQ(description, QStringLiteral("late"));
    // One record each for w.a, w.b and w.c: the failure of w.a was logged even though it showed no
    // box.
    EXPECT_EQ(log().count(QLatin1Char('\n')), 3);

    EXPECT_TRUE(trapErrors("w.d()", [] {}));
    EXPECT_EQ(log().count(QLatin1Char('\n')), 3) << "a handler that ends well logs nothing";
}

TEST_F(ErrorTrapTest, ATrappedSlotLogsWhatItThrowsAndTheSignalsSenderGoesOn)
{
    QObject sender;
    int runs = 0;
    QObject::connect(&sender, &QObject::objectNameChanged, trapped("w.slot()", [&runs] {
        ++runs;
        throw std::logic_error("slot failed");
    }));
    // Qt emits objectNameChanged only when the name really changes, so two different names give
    // two runs. The second run shows that the connection survives the first throw.
    sender.setObjectName(QStringLiteral("a"));
    sender.setObjectName(QStringLiteral("b"));
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(log().count(QStringLiteral("w.slot() - slot failed")), 2) << log().toStdString();
}

} // namespace
