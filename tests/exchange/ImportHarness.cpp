// Shows the import dialog's FGDC tab in one interface language, queues a good record, a record that
// does not validate and a file that is no XML, runs the import with the program's boxes and pop-up,
// and saves a picture of the screen at each step: for looking at under a display (Xvfb), not part
// of the test run.
//   import_harness CA|ES|EN <folder for the pictures>
#include "app/AppDialogs.h"
#include "app/Settings.h"
#include "core/RvCustomizer.h"
#include "exchange/FgdcFileImporter.h"
#include "exchange/frm_Importacio_Metadades.h"
#include "model/record/iso19115.h"
#include "platform/Database.h"
#include "texts/Inicialitzadors.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileSystemModel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QTreeView>

using namespace kelmo;

namespace {

QString g_pictures;
QString g_language;

void picture(const QString &name)
{
    // Lets views lay out and paint before the screen is read.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const QString file = QDir(g_pictures).filePath(g_language + QLatin1Char('-') + name + QStringLiteral(".png"));
    QGuiApplication::primaryScreen()->grabWindow(0).save(file);
}

// The program's boxes and pop-up, each pictured and closed a moment after it shows; a question is
// answered No, so that a record that does not validate is reported rather than edited.
class HarnessDialogs : public app::AppDialogs {
public:
    int shown = 0;

    platform::MessageAnswer message(const QString &text, platform::MessageIcon icon, platform::MessageButtons buttons,
        platform::MessageAnswer defaultAnswer, const QString &title) override
    {
        closeSoon(text);
        return QtDialogs::message(text, icon, buttons, defaultAnswer, title);
    }

    void popup(const QString &text, double seconds, int icon, bool hideContinue) override
    {
        closeSoon(text);
        AppDialogs::popup(text, seconds, icon, hideContinue);
    }

private:
    void closeSoon(const QString &text)
    {
        const QString name = QStringLiteral("fgdc-box-%1").arg(++shown);
        QTextStream(stdout) << name << ": " << text << Qt::endl;
        QTimer::singleShot(300, [name] {
            picture(name);
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *box = qobject_cast<QMessageBox *>(modal); box && box->button(QMessageBox::No))
                box->button(QMessageBox::No)->click();
            else if (modal)
                modal->close();
        });
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    QTemporaryDir home;
    qputenv("KELMO_HOME", home.path().toLocal8Bit());
    // The folder tree starts at the user's home: a home of its own shows only the harness's files.
    qputenv("HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelmo"));
    g_language = QString::fromLatin1(argv[1]).toUpper();
    g_pictures = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(g_pictures);
    platform::setDialogs(std::make_unique<HarnessDialogs>());

    const QDir folder(home.path());
    for (const char *sub : {"mdb", "resource", "Documents", "Documents/FGDC"})
        folder.mkpath(QString::fromLatin1(sub));
    QFile::copy(
        QStringLiteral(KELMO_BINARY_DIR "/mdb/Kelmo.template.mdb"), folder.filePath(QStringLiteral("mdb/Kelmo.mdb")));
    QFile::copy(QStringLiteral(KELMO_SOURCE_DIR "/resource/import.ini"),
        folder.filePath(QStringLiteral("resource/import.ini")));
    const QString records = folder.filePath(QStringLiteral("Documents/FGDC"));
    for (const char *name : {"complete.xml", "invalid.xml", "broken.xml"})
        QFile::copy(QStringLiteral(KELMO_SOURCE_DIR "/tests/data/fgdc/") + QString::fromLatin1(name),
            QDir(records).filePath(QString::fromLatin1(name)));

    configuracio().setPathFitxerIni(folder.filePath(QStringLiteral("Kelmo.ini")));
    configuracio().setClau(
        QStringLiteral("MDB"), QStringLiteral("PATH"), folder.filePath(QStringLiteral("mdb/Kelmo.mdb")));
    if (g_language == QLatin1String("CA")) {
        Inicialitzadors::LoadLangCAT();
    } else {
        RvCustomizer language;
        language.setPathFitxerIni(QStringLiteral(KELMO_SOURCE_DIR "/resource/")
            + (g_language == QLatin1String("ES") ? QStringLiteral("espanyol.ini") : QStringLiteral("english.ini")));
        Inicialitzadors::LoadLang(&language);
    }
    // Qt's own texts (the Yes and No of a question) in the same language, as the program does.
    app::followInterfaceLanguage(g_language);
    iso19115 &root = objecteArrel();
    root.identificadorRegistre = QStringLiteral("1");
    root.identificadorGUID = QStringLiteral("{0A1B2C3D-0000-4000-8000-00000000ABCD}");
    root.Inicialitzar();
    const GlobalsPtr &globals = root.globals;

    QWidget owner;
    owner.setWindowTitle(QStringLiteral("Kelmo"));
    owner.resize(1100, 800);
    owner.move(0, 0);
    owner.show();

    {
        auto importer = std::make_shared<FgdcFileImporter>(globals, nullptr);
        frm_Importacio_Metadades dialog(&owner, globals, importer);
        importer->setImportDialog(&dialog);
        dialog.show();
        dialog.findChild<QTabWidget *>(QStringLiteral("SSTab1"))->setCurrentIndex(1);

        // The user's way: the folder in the tree, every file of it, then the arrow to the queue.
        auto *tree = dialog.findChild<QTreeView *>(QStringLiteral("Dir1"));
        auto *folders = qobject_cast<QFileSystemModel *>(tree->model());
        tree->setCurrentIndex(folders->index(records));
        tree->scrollTo(tree->currentIndex());
        dialog.findChild<QListWidget *>(QStringLiteral("File1"))->selectAll();
        picture(QStringLiteral("fgdc-files"));
        dialog.findChild<QPushButton *>(QStringLiteral("cmd_Afegir"))->click();
        picture(QStringLiteral("fgdc-queue"));

        dialog.findChild<QPushButton *>(QStringLiteral("cmd_importar_xml"))->click();
        picture(QStringLiteral("fgdc-after"));
    }
    QTextStream(stdout) << "metasets: "
                        << globals->conn->scalar(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA")).toLongLong()
                        << Qt::endl;
    globals->conn->close();
    return 0;
}
