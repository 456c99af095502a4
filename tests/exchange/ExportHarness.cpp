// Shows the export dialog and the XML viewer on a database of a few metasets and a series, in one
// interface language, and saves a picture of the screen at each step: for looking at under a
// display (Xvfb), not part of the test run.
//   export_harness CA|ES|EN <folder for the pictures>
#include "core/RvCustomizer.h"
#include "exchange/frm_ExportacioXML.h"
#include "exchange/frm_XMLViewer.h"
#include "model/identification/MD_BrowseGraphicCollection.h"
#include "model/record/MD_Full.h"
#include "model/record/MD_FullCollection.h"
#include "model/record/MD_Identification.h"
#include "model/record/MD_IdentificationCollection.h"
#include "model/record/iso19115.h"
#include "model/record/md_metadata.h"
#include "platform/Database.h"
#include "platform/widgets/QtDialogs.h"
#include "texts/Inicialitzadors.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

using namespace kelmo;

namespace {

// Both globals are set once in main, before the first picture, and picture() builds each file name
// from them.
QString g_pictures;
QString g_language;

// Grabs the whole primary screen, so a modal box lying over its dialog is pictured with it. With
// CA and "viewer" the file is CA-viewer.png. The wait runs the event loop, so timers and clicks
// can be handled inside this call.
void picture(const char *name)
{
    // Lets views lay out and paint before the screen is read.
    QElapsedTimer waited;
    waited.start();
    // Each pass handles events for at most 50 ms and returns sooner when none are left, so the
    // loop keeps turning until 200 ms have passed.
    while (waited.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const QString file = QDir(g_pictures).filePath(g_language + QLatin1Char('-') + QString::fromLatin1(name) + ".png");
    QGuiApplication::primaryScreen()->grabWindow(0).save(file);
}

// The program's boxes, with the file pickers answered by the harness and every modal box
// pictured and closed a moment after it shows.
class HarnessDialogs : public platform::QtDialogs {
public:
    // Read at each openFile call, so it has to be set before the viewer asks for a file.
    QString nextFile;
    // Names the picture of the next box. message() copies the pointer when it is called, so a
    // change made while a box is open counts for the following one.
    const char *boxPicture = "box";

    platform::MessageAnswer message(const QString &text, platform::MessageIcon icon, platform::MessageButtons buttons,
        platform::MessageAnswer defaultAnswer, const QString &title) override
    {
        // Armed before the base call, which returns only with the box's answer; the timer fires
        // while the box waits. A box with a Yes button is answered Yes, which is how a question
        // gets confirmed, and any other modal window is closed.
        QTimer::singleShot(300, [name = boxPicture] {
            picture(name);
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *box = qobject_cast<QMessageBox *>(modal); box && box->button(QMessageBox::Yes))
                box->button(QMessageBox::Yes)->click();
            else if (modal)
                modal->close();
        });
        return QtDialogs::message(text, icon, buttons, defaultAnswer, title);
    }
    QString openFile(const QString &, const QString &, const QString &) override { return nextFile; }
};

// Hooks into the export's own progress calls to take a picture in the middle of a run, which main
// cannot do while bExport_Click() has control.
class PicturedExport : public frm_ExportacioXML {
public:
    int pictureAtSheet = 0;
    void setValue(int value, const QString &label) override
    {
        // The base goes first, so that the picture shows the progress just reported.
        frm_ExportacioXML::setValue(value, label);
        if (value == pictureAtSheet)
            picture("export-running");
    }
};

// Gives the list's own element, not a copy, and compares the code exactly, case included. An
// unknown code gives nullptr, which store() does not expect: it clones the result at once.
CodeElementPtr language(const GlobalsPtr &globals, const char *code)
{
    for (const CodeElementPtr &element : globals->languageCode->items()) {
        if (element->definition == QLatin1String(code))
            return element;
    }
    return nullptr;
}

// Builds a metaset in Catalan with a Spanish title and stores it. A sheet count above 0 makes it a
// series with that many sheets, 0 a dataset without sheets.
qint64 store(const GlobalsPtr &globals, const QString &title, const QString &titleEs, int sheets)
{
    globals->idiomaDelMetaset = language(globals, "ca")->Clone();
    md_metadata record;
    record.Inicialitzar(globals);
    record.language = language(globals, "ca");
    record.hierarchyLevel
        = globals->scopeCode->getbyId(sheets > 0 ? md_metadata::SeriesLevel : md_metadata::DatasetLevel);
    auto identification = std::make_shared<MD_Identification>();
    record.identificationInfo->Add(identification);
    identification->citation->title->setTXT(title);
    identification->citation->title->setTXT(titleEs, QStringLiteral("es"));
    identification->Abstract->setTXT(QStringLiteral("Cartografia de referència de Catalunya."));
    // Counts from 1: sheet 1 is "Full 1 - Vic" with identifier 251-1, and sheet 6 is "Full 6 -
    // Tremp" with 256-2. Place names come round every six sheets, while the number before the dash
    // stays unique.
    for (int i = 1; i <= sheets; ++i) {
        auto sheet = std::make_shared<MD_Full>();
        record.FULLS->Add(sheet);
        sheet->titol = QStringLiteral("Full %1 - %2")
                           .arg(i)
                           .arg(QStringList {"Tremp", "Vic", "Olot", "Reus", "Berga", "Solsona"}.at(i % 6));
        sheet->identificadorFull = QStringLiteral("%1-%2").arg(250 + i).arg(i % 4);
    }
    globals->connBeginTrans();
    record.Gravar(0, false, true);
    globals->connCommitTrans();
    // Read after the save. The record itself ends here, and callers go on with the identifier
    // alone.
    return record.fileIdentifier;
}

// Matches elements by namespace URI, not by prefix. Where a path finds several nodes, as // may,
// XSLT 1.0 prints the first in document order.
const char *kStylesheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:gmd="http://www.isotc211.org/2005/gmd" xmlns:gco="http://www.isotc211.org/2005/gco">
  <xsl:output method="html" encoding="UTF-8"/>
  <xsl:template match="/gmd:MD_Metadata">
    <html><body>
      <h2><xsl:value-of select="gmd:identificationInfo//gmd:citation//gmd:title/gco:CharacterString"/></h2>
      <table border="1" cellpadding="4">
        <tr><th align="left">Identificador</th><td><xsl:value-of select="gmd:fileIdentifier/gco:CharacterString"/></td></tr>
        <tr><th align="left">Idioma</th><td><xsl:value-of select="gmd:language/gco:CharacterString"/></td></tr>
        <tr><th align="left">Resum</th><td><xsl:value-of select="gmd:identificationInfo//gmd:abstract/gco:CharacterString"/></td></tr>
        <tr><th align="left">Estàndard</th><td><xsl:value-of select="gmd:metadataStandardName/gco:CharacterString"/></td></tr>
      </table>
    </body></html>
  </xsl:template>
</xsl:stylesheet>
)";

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    // Declared first, so it is destroyed last: the folder outlives the application, the windows
    // and the dialogs that use its files.
    QTemporaryDir home;
    qputenv("KELMO_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelmo"));
    g_language = QString::fromLatin1(argv[1]).toUpper();
    g_pictures = QString::fromLocal8Bit(argv[2]);
    auto dialogs = std::make_unique<HarnessDialogs>();
    // Moving the pointer leaves the object where it is, so this reference still reaches the
    // installed dialogs.
    HarnessDialogs &boxes = *dialogs;
    platform::setDialogs(std::move(dialogs));

    const QDir folder(home.path());
    folder.mkpath(QStringLiteral("mdb"));
    folder.mkpath(QStringLiteral("xml"));
    folder.mkpath(QStringLiteral("zip"));
    QFile::copy(
        QStringLiteral(KELMO_BINARY_DIR "/mdb/Kelmo.template.mdb"), folder.filePath(QStringLiteral("mdb/Kelmo.mdb")));
    // The ini path comes before the keys, so that they belong to the settings of the temporary
    // folder.
    configuracio().setPathFitxerIni(folder.filePath(QStringLiteral("Kelmo.ini")));
    configuracio().setClau(
        QStringLiteral("MDB"), QStringLiteral("PATH"), folder.filePath(QStringLiteral("mdb/Kelmo.mdb")));
    configuracio().setClau(QStringLiteral("XML"), QStringLiteral("XMLPATH"), folder.filePath(QStringLiteral("xml")));
    configuracio().setClau(QStringLiteral("XML"), QStringLiteral("ZIPPATH"), folder.filePath(QStringLiteral("zip")));
    // Any argument other than CA or ES gets the English texts, though its pictures still carry the
    // argument as given.
    if (g_language == QLatin1String("CA")) {
        Inicialitzadors::LoadLangCAT();
    } else {
        RvCustomizer language;
        language.setPathFitxerIni(QStringLiteral(KELMO_SOURCE_DIR "/resource/")
            + (g_language == QLatin1String("ES") ? QStringLiteral("espanyol.ini") : QStringLiteral("english.ini")));
        Inicialitzadors::LoadLang(&language);
    }
    iso19115 &root = objecteArrel();
    root.identificadorRegistre = QStringLiteral("1");
    root.identificadorGUID = QStringLiteral("{0A1B2C3D-0000-4000-8000-00000000ABCD}");
    root.Inicialitzar();
    const GlobalsPtr &globals = root.globals;
    const qint64 series
        = store(globals, QStringLiteral("Mapa topogràfic 1:5.000"), QStringLiteral("Mapa topográfico 1:5.000"), 40);
    store(globals, QStringLiteral("Ortofoto de Catalunya"), QStringLiteral("Ortofoto de Cataluña"), 0);

    QWidget owner;
    owner.setWindowTitle(QStringLiteral("Kelmo"));
    owner.resize(1100, 800);
    owner.move(0, 0);
    owner.show();

    {
        PicturedExport dialog;
        // Passing the window flags keeps the dialog a window of its own; setParent() with the
        // parent alone would embed it in the owner. It also hides the widget, so show() comes
        // after.
        dialog.setParent(&owner, dialog.windowFlags());
        dialog.Form_Inicialitza({series});
        dialog.show();
        picture("export-idle");
        // click() runs the button's handlers as a user's click does.
        dialog.findChild<QRadioButton *>(QStringLiteral("Option2"))->click();
        auto *sheets = dialog.findChild<QTreeWidget *>(QStringLiteral("listViewFulls"));
        for (int row : {1, 2, 5})
            sheets->topLevelItem(row)->setCheckState(0, Qt::Checked);
        picture("export-sheets");
        dialog.findChild<QRadioButton *>(QStringLiteral("Option1"))->click();
        // Lies within the series' 40 sheets, so the picture falls in the middle of the run.
        dialog.pictureAtSheet = 17;
        boxes.boxPicture = "export-done";
        dialog.bExport_Click();
        picture("export-after");
    }
    {
        // A cancelled run and its report.
        PicturedExport dialog;
        dialog.setParent(&owner, dialog.windowFlags());
        dialog.Form_Inicialitza({series});
        dialog.show();
        int asked = 0;
        dialog.pictureAtSheet = -1;
        boxes.boxPicture = "export-cancel-question";
        QTimer cancel;
        cancel.setInterval(1);
        // Ticks before the run starts find running() false and leave the counter alone. The first
        // tick during the run stops the timer before clicking, so that no second click comes while
        // the question is open.
        QObject::connect(&cancel, &QTimer::timeout, [&] {
            if (dialog.running() && !asked++) {
                cancel.stop();
                dialog.findChild<QPushButton *>(QStringLiteral("bCancel"))->click();
                // Set once click() has returned, so the question keeps its own picture name and
                // the report gets this one.
                boxes.boxPicture = "export-cancel-report";
            }
        });
        cancel.start();
        dialog.CancelButtonClicked = false;
        dialog.bExport_Click();
    }
    {
        const QString stylesheet = folder.filePath(QStringLiteral("fitxa.xsl"));
        QFile xsl(stylesheet);
        xsl.open(QIODevice::WriteOnly);
        xsl.write(kStylesheet);
        // Closing writes out what is buffered, so the export below finds the whole stylesheet on
        // disk.
        xsl.close();
        const qint64 fid = store(globals, QStringLiteral("Xarxa hidrogràfica"), QStringLiteral("Red hidrográfica"), 0);
        QString xmlFolder = folder.filePath(QStringLiteral("xml/"));
        QString zipFolder = folder.filePath(QStringLiteral("zip/"));
        root.ExportarXML(fid, xmlFolder, stylesheet, zipFolder);
        // Repeats the exported file's name: with identifier 3 it is the GUID followed by
        // _3_ca.xml.
        boxes.nextFile = folder.filePath(QStringLiteral("xml/%1_%2_ca.xml").arg(root.identificadorGUID).arg(fid));
        frm_XMLViewer viewer(&owner);
        viewer.Form_Inicialitza(xmlFolder);
        viewer.show();
        // The wait below ends at once if preparing() is false, so the viewer first gets two rounds
        // of events in which to begin.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        // The page chosen is shown once it is prepared.
        for (QDeadlineTimer deadline(30000); viewer.preparing() && !deadline.hasExpired();)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Taken after 30 seconds at the latest, even if the page is still being prepared.
        picture("viewer");
    }
    // The database is closed while its folder still exists; the folder goes when main returns.
    globals->conn->close();
    return 0;
}
