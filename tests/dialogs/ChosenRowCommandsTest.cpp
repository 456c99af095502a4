#include "platform/widgets/ChosenRow.h"
#include "support/UserInput.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

using kelmo::platform::ChosenRowCommands;

namespace {

// A list of three rows and a Delete that follows its chosen row, in a window of their own.
struct Window {
    QWidget window;
    QListWidget *list = new QListWidget;
    QPushButton *remove = new QPushButton(QStringLiteral("Delete"));

    Window()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(list);
        layout->addWidget(remove);
        for (const char *text : {"Escaneig", "Georeferenciació", "Ortorectificació"})
            list->addItem(QString::fromUtf8(text));
        window.resize(320, 320);
        new ChosenRowCommands(*list, {remove});
        window.show();
        QCoreApplication::processEvents();
    }
};

// Delete is on exactly while the list is on and has a row chosen: a row chosen turns it on, no row
// turns it off, and code that turns it on with no row is overruled.
TEST(ChosenRowCommandsTest, ACommandIsOnExactlyWhileTheListHasARowChosen)
{
    const struct {
        const char *step;
        std::function<void(Window &)> act;
        bool on;
    } kSteps[] = {
        {"a list with no row chosen", [](Window &) {}, false},
        {"a row clicked", [](Window &w) { kelmo::test::clickRow(*w.list, 1); }, true},
        {"a click under the rows", [](Window &w) { ASSERT_TRUE(kelmo::test::clickUnderRows(*w.list)); }, false},
        {"code that turns it on with no row", [](Window &w) { w.remove->setEnabled(true); }, false},
        {"a row reached by a key", [](Window &w) { kelmo::test::pressKey(*w.list, Qt::Key_Down); }, true},
        {"a Ctrl+click on the chosen row",
            [](Window &w) { kelmo::test::clickRow(*w.list, w.list->currentRow(), Qt::ControlModifier); }, false},
        {"a row chosen by code", [](Window &w) { w.list->setCurrentRow(0); }, true},
        {"the list turned off", [](Window &w) { w.list->setEnabled(false); }, false},
        {"the list turned on again", [](Window &w) { w.list->setEnabled(true); }, true},
        {"the list cleared under the chosen row", [](Window &w) { w.list->clear(); }, false},
        {"rows added with none chosen",
            [](Window &w) {
                w.list->addItems({QStringLiteral("Escaneig"), QStringLiteral("Mosaic")});
            },
            false},
    };
    Window w;
    for (const auto &step : kSteps) {
        SCOPED_TRACE(step.step);
        step.act(w);
        EXPECT_EQ(w.remove->isEnabled(), step.on);
    }
}

} // namespace
