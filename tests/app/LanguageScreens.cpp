// Pictures of every window in each interface language, at its first size and maximised, with a
// list of the texts found cut and the controls found over one another, to look at:
//   KELMO_SCREENS=<folder> language_screens
// (offscreen, or QT_QPA_PLATFORM=xcb under a display for the window system's own fonts).
#include "LanguageFixture.h"

#include <QDir>
#include <QFile>

using namespace kelmo;
using namespace kelmo::test;

namespace {

// Empty on purpose: it gives the picture run a suite name of its own to select it by, while the
// set-up is inherited.
class LanguageScreens : public LanguageWindowsTest { };

TEST_F(LanguageScreens, EveryWindow)
{
    const QString folder = qEnvironmentVariable("KELMO_SCREENS");
    ASSERT_FALSE(folder.isEmpty()) << "KELMO_SCREENS names no folder to write the pictures to";
    QDir().mkpath(folder);
    QStringList report;
    // Grabs one window and adds what is found in it to the report. Findings are only reported,
    // they fail no test.
    const auto picture = [&](const QString &name, QWidget &window) {
        QCoreApplication::processEvents();
        settle(window);
        window.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
        for (const QString &cut : cutTexts(window))
            report << name + QStringLiteral(": cut ") + cut;
        for (const QString &row : cutRows(window))
            report << name + QStringLiteral(": to scroll ") + row;
        for (const QString &covered : coveredControls(window))
            report << name + QStringLiteral(": over one another ") + covered;
    };
    // A window the program asked to maximise that the window system left otherwise is reported.
    const auto pictureMaximised = [&](const QString &name, QWidget &window) {
        // Noted before the grab, which is made all the same, so the picture shows what size the
        // window did get.
        if (!isMaximised(window))
            report << name + QStringLiteral(": not maximised");
        picture(name, window);
    };
    // Imported once, ahead of the loop: the same record then fills the editor and the keyword
    // picker in each language.
    const qint64 record = importLongNamedRecord();
    for (const char *code : kLanguages) {
        const QString language = QString::fromLatin1(code);
        switchTo(language);
        MDI_Main &main = *MDI_Main::current();
        // The round before maximised this window, so it is brought back to a fixed size before its
        // first picture.
        restoreAndWait(main, QSize(1280, 860));
        picture(language + QStringLiteral("-list"), main);
        maximiseAndWait(main);
        pictureMaximised(language + QStringLiteral("-list-max"), main);
        // The pictures are of the main window with the editor in it, which is why the form handed
        // to the callback stays unnamed.
        visitEditor(record, [&](const QString &size, const QString &page, frm_MD_Metadata &) {
            const QString name = QStringLiteral("%1-editor-%2-%3").arg(language, size, page);
            if (size == QLatin1String("max"))
                pictureMaximised(name, main);
            else
                picture(name, main);
        });
        picture(language + QStringLiteral("-main"), main);
        visitKeywordPicker(
            record, [&](QWidget &picker) { picture(language + QStringLiteral("-keyword-picker-themes"), picker); });

        map::frm_map &map = map::frm_map::Form(nullptr);
        map.show();
        picture(language + QStringLiteral("-map"), map);
        maximiseAndWait(map);
        pictureMaximised(language + QStringLiteral("-map-max"), map);
        map.close();
        // processEvents() does not deliver deferred deletes here, so they are sent by hand; the
        // reference map must not be used from here on.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        for (const auto &[name, make] : windows()) {
            const std::unique_ptr<QWidget> window = make();
            window->show();
            // Spaces become hyphens in the file name: a window listed as "a b" gives "-a-b" after
            // the language code.
            const QString file
                = QString(language + QLatin1Char('-') + name).replace(QLatin1Char(' '), QLatin1Char('-'));
            picture(file, *window);
            // A window of fixed width has equal minimum and maximum widths and cannot be
            // maximised, so it gets one picture only.
            if (window->maximumWidth() > window->minimumWidth()) {
                maximiseAndWait(*window);
                pictureMaximised(file + QStringLiteral("-max"), *window);
            }
            window->close();
        }
    }
    // Written once at the end, so a run stopped by a failed assertion leaves no new list. With
    // nothing found the file is empty.
    QFile list(QDir(folder).filePath(QStringLiteral("cut.txt")));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(report.join(QLatin1Char('\n')).toUtf8());
}

} // namespace
