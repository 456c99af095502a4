#pragma once

#include "editor/NavigationTree.h"

#include <QFrame>

class QLabel;
class QTimer;

namespace kelmo {

// The window the program starts with. Loading it reads the per-user values and refuses a second
// instance; 1500 ms after it is shown its timer runs the whole start-up (settings file, interface
// language, installation identity, navigation tree, database, help pages) and hands over to the
// main window. When the start-up fails the splash closes and, no window being left, the program
// ends.
class frmSplash : public QFrame {
    Q_OBJECT

public:
    explicit frmSplash(QWidget *parent = nullptr);

    // Loads and shows the splash with its timer armed; false when it closed at once instead
    // (another instance runs, or the load failed), so that the start-up never runs.
    bool Form_Load();
    // The start-up; the timer runs it once.
    void timerStart_Timer();

    // "Ver.", " Beta " for a major version 0 (else a blank), then major.minor.revision.
    static QString versionText(int major, int minor, int revision);
    // The tree language of an interface language code; nothing for a code without its own tree.
    static std::optional<TreeLanguage> treeLanguageFor(const QString &langid);
    // The help pages of an interface language code.
    static QString helpFileFor(const QString &langid);
    // 1 January 1900 as day, month and year, joined by the system's date separator.
    static QString emptyDateText();
    // Parses the tree of the interface language into arbreXML(); a code without its own tree is
    // told and gets the Catalan tree.
    static void loadNavigationTree(const QString &langid);
    // Parses a tree text into arbreXML(); a text that does not parse is reported with the parser's
    // reason, line and source text, and the document stays empty.
    static void parseNavigationTreeText(const QString &text);

private:
    void runStartup();
    void showProgress(const QString &text);
    void failStartup(const QString &description);
    void openMainWindow();

    QLabel *img_banner;
    QLabel *Label1;
    QLabel *lblSplash;
    QLabel *lblSplashVersion;
    QLabel *lblInfo;
    QTimer *timerStart;
};

} // namespace kelmo
