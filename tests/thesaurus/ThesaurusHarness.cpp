// Opens the thesaurus maintenance window (its keyword tab or its import tab, filled) or the
// data-language window on a copy of the default database, in one interface language, and saves a
// picture of it: thesaurus_harness CA|ES|EN keywords|import|import-new|languages picture.png
// (import-new: the import into a new thesaurus chosen, its names to be typed).
#include "core/RootGlobals.h"
#include "core/RvCustomizer.h"
#include "core/isoVariablesGlobals.h"
#include "platform/Database.h"
#include "platform/widgets/QtDialogs.h"
#include "support/InterfaceLanguage.h"
#include "texts/Inicialitzadors.h"
#include "thesaurus/Funcions_Manteniment_Thesaurus.h"
#include "thesaurus/frm_Manteniment_Languages.h"
#include "thesaurus/frm_Manteniment_Thesaurus.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>
#include <cstdlib>

using namespace kelmo;

// Builds a throwaway home, configuration and database first, then the window, then fills it by
// driving its widgets as a user would. The picture is taken from a timer once the event loop runs.
// Missing arguments fall back to CA, keywords and thesaurus.png, and a second argument that is
// neither "languages" nor begins with "import" shows the keyword tab.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    platform::setDialogs(std::make_unique<platform::QtDialogs>());
    const QString language = argc > 1 ? QString::fromLatin1(argv[1]).toUpper() : QStringLiteral("CA");
    const QString which = argc > 2 ? QString::fromLatin1(argv[2]) : QStringLiteral("keywords");
    const QString picture = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("thesaurus.png");

    test::useInterfaceLanguage(language);

    QTemporaryDir folder;
    // The home folder, the ini path and the database path are all set before the globals are
    // initialised, so that the run works on the copy in the temporary folder.
    qputenv("KELMO_HOME", folder.path().toUtf8());
    const QString database = folder.filePath(QStringLiteral("Kelmo.mdb"));
    QFile::copy(QStringLiteral(KELMO_BINARY_DIR "/mdb/Kelmo.template.mdb"), database);
    configuracio().setPathFitxerIni(folder.filePath(QStringLiteral("Kelmo.ini")));
    configuracio().setClau(QStringLiteral("MDB"), QStringLiteral("PATH"), database);
    auto globals = std::make_shared<isoVariablesGlobals>();
    setObjecteArrelGlobals(globals);
    globals->Inicialitzar(100000);

    QWidget owner;
    owner.resize(900, 700);
    owner.show();
    std::unique_ptr<QDialog> dialog;
    if (which == QStringLiteral("languages")) {
        dialog = std::make_unique<frm_Manteniment_Languages>(&owner);
        dialog->show();
        auto *list = dialog->findChild<QTreeWidget *>(QStringLiteral("listView_languages"));
        list->setCurrentItem(list->topLevelItem(1));
        list->topLevelItem(1)->setSelected(true);
        // Selecting a row from code is no mouse click, so the click handler is called by hand,
        // after the selection is in place.
        static_cast<frm_Manteniment_Languages *>(dialog.get())->listView_languages_Click();
    } else {
        auto *window = new frm_Manteniment_Thesaurus(&owner);
        // The smart pointer owns the window from here on; the raw pointer is kept because the
        // calls below need the derived type.
        dialog.reset(window);
        window->show();
        if (which.startsWith(QStringLiteral("import"))) {
            const QString source = folder.filePath(QStringLiteral("paraules.sqlite"));
            {
                // The inner block ends this connection, opened to create the file, before the same
                // file is opened as the import source.
                platform::Database db(source, platform::Database::OpenMode::Create);
                db.executeScript(
                    QStringLiteral("CREATE TABLE rius (CA TEXT, ES TEXT, EN TEXT, TYPE INTEGER);"
                                   "INSERT INTO rius VALUES ('Ter', 'Ter', 'Ter', 2), ('Segre', 'Segre', 'Segre', 2);"
                                   "CREATE TABLE notes (TEXT TEXT);"));
            }
            Funcions_Manteniment_Thesaurus::ConnectarBDDThesaurus(source);
            auto *tables = window->findChild<QTreeWidget *>(QStringLiteral("listView_Taules"));
            // The list is filled from the connected source, so this comes after the connection and
            // before a row is picked.
            Funcions_Manteniment_Thesaurus::CarregarTaules(*tables);
            tables->topLevelItem(1)->setSelected(true);
            auto *destination = window->findChild<QComboBox *>(QStringLiteral("cmb_Thesaurus"));
            // The entry is found by its data, not its position. If no entry held "1K", findData
            // would give -1 and the box would be left with no selection.
            destination->setCurrentIndex(destination->findData(QStringLiteral("1K")));
            window->cmb_Thesaurus_Click();
            window->findChild<QTabWidget *>(QStringLiteral("tabThesaurus"))->setCurrentIndex(0);
            // Unlike the index changes above, click() emits the button's clicked signal, so
            // whatever is connected to it runs without a direct call.
            if (which == QStringLiteral("import-new"))
                window->findChild<QRadioButton *>(QStringLiteral("op2_Crear_Nou"))->click();
        } else {
            auto *thesauri = window->findChild<QComboBox *>(QStringLiteral("cmb_Manteniment_KW_Thesaurus"));
            thesauri->setCurrentIndex(thesauri->findData(1));
            auto *types = window->findChild<QComboBox *>(QStringLiteral("cmb_Manteniment_KW_Tipus"));
            types->setCurrentIndex(types->findData(5));
            // The list is refreshed only after both the thesaurus and the type are chosen; the row
            // selected next is the third, so that choice must yield at least three keywords.
            window->cmd_Actualitzar_Llistat_KW_Click();
            auto *list = window->findChild<QTreeWidget *>(QStringLiteral("listView_Keywords"));
            list->topLevelItem(2)->setSelected(true);
            window->listView_Keywords_Click();
        }
    }
    // The delay gives the event loop time to lay out and paint the window before it is grabbed.
    // The lambda holds main's locals by reference, which stay alive while exec() runs.
    QTimer::singleShot(700, &app, [&] {
        const bool saved = dialog->grab().save(picture);
        // The picture is all this program is for: it leaves without tearing the run down.
        std::fflush(nullptr);
        // The exit code tells the caller whether the picture was written: 0 if saved, 1 if not.
        // _Exit runs no destructors and need not flush streams, hence the flush before it.
        std::_Exit(saved ? 0 : 1);
    });
    return app.exec();
}
