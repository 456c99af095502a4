#pragma once

#include "dialogs/DialogBase.h"
#include "model/record/ExportProgress.h"

#include <QList>
#include <QPair>
#include <QString>
#include <memory>

class QColor;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QToolButton;
class QTreeWidget;

namespace kelmo {

namespace platform {
class FileBatch;
}

// The export of metasets as ISO 19139 documents with their ZIP packages: the folders and the
// stylesheet, for a single series the choice between all its sheets and some, and a run with a
// status line, a progress bar and a Cancel command. The writer (MetasetExport) reports each
// metaset's outcome through the ExportProgress this dialog implements; every metaset that was
// not exported whole gets a line of the report, and only a run in which every metaset was
// exported stores the folders and says it went well.
class frm_ExportacioXML : public dialogs::DialogBase, public ExportProgress {
    Q_OBJECT

public:
    explicit frm_ExportacioXML(QWidget *owner = nullptr);
    ~frm_ExportacioXML() override;

    // Sets the window up for the metasets to export, in the order given: the series options for
    // a single series, the folders from the settings.
    void Form_Inicialitza(const QList<qint64> &fileIdentifiers);

    // Exports every listed metaset, every sheet of a series.
    void ExportacioNormal();
    // Exports the single listed series, limited to the sheets given, in that order.
    void ExportacioSeleccioFulls(const QList<qint64> &idsFulls);
    // The bar at i of count and the percentage, rounded half to even ("33 %", "67 %", "100 %").
    void PosarValorsProgressVar(qsizetype i, qsizetype count);

    void bCanviDirDesti_Click();
    void bCanviDirZIP_Click();
    void bCanviXSL_Click();
    void Option1_Click();
    void Option2_Click();
    void bExport_Click();
    void bCancel_Click();
    void bSortir_Click();

    const QList<qint64> &fileIdentifiers() const { return m_fileIdentifiers; }
    // Whether a run found a metaset no longer stored: another program deleted it.
    bool foundGone() const { return m_foundGone; }
    // True from the start of a run to its end.
    bool running() const { return m_running; }
    // Set by a confirmed cancel, cleared when a run starts.
    bool CancelButtonClicked = false;

    // The outer heights of the window, in pixels: without and with the sheet list.
    int compactHeight() const { return m_compactHeight; }
    int expandedHeight() const;
    // How far the window moves up when the sheet list shows.
    static int sheetListMove();

    // What the writer reads and sets during a series.
    void setMaximum(int maximum) override;
    void setValue(int value, const QString &label) override;
    void processEvents() override;
    bool cancelRequested() const override { return CancelButtonClicked; }

protected:
    // A run is never left half-way by closing the window.
    void closeBoxClicked() override;

private:
    void makeControls();
    void layOut();
    void Form_Load();
    void CarregarLlistaFulls(qint64 fileIdentifier);
    // The folder chooser for a folder field; a choice replaces the field's text.
    void chooseFolder(const char *literal, const char *titleKey, QLineEdit *edit);
    // The folder of a field: its text, or the program folder (written back into the field) when
    // it is blank, always ending in "/".
    QString folderOf(QLineEdit *field) const;
    // The folders and the stylesheet of a run, with their checks; false when the run ends there.
    bool prepareFolders();
    // The status line emptied, the bar emptied for a run of maximum steps (at least 1), the folders
    // checked and the report emptied; false when the run ends at the folders, the status line then
    // saying that none of the attempted metasets was exported.
    bool beginRun(qsizetype maximum, qsizetype attempted);
    // Puts the run's files in place; each metaset whose files could not be put in place gets a
    // report line and no longer counts as exported. Answers how many lost their files.
    qsizetype commitRun();
    // Exports one metaset and adds a report line unless it was exported whole.
    void exportOne(qint64 fileIdentifier, const QList<qint64> &sheets);
    void addReportLine(qint64 fileIdentifier, const QString &problem, const char *closing = "]");
    // The status line counting what was exported of what was attempted, then the report box after
    // a run with problems, else the stored folders, the bar filled when asked, and the success box;
    // false after problems.
    bool finishRun(qsizetype exported, qsizetype attempted, bool fillBar);
    void setStatusColour(const QColor &colour);
    // The status line's text and colour, the window grown to show every line of it.
    void showStatus(const QString &line, const QColor &colour);
    void setRunning(bool running);
    void setCompact(bool compact);
    QString text(const char *key) const;

    QLabel *Label1;
    QLineEdit *txt_XML_Directory;
    QToolButton *bCanviDirDesti;
    QLabel *Label3;
    QLineEdit *txt_ZIP_Directory;
    QToolButton *bCanviDirZIP;
    QLabel *Label2;
    QLineEdit *txt_XSL_Template;
    QToolButton *bCanviXSL;
    QGroupBox *frameProgress;
    QLabel *lblStatus;
    QLabel *lblPercent;
    QProgressBar *progBarExport;
    QGroupBox *FrameExportacioSeries;
    QRadioButton *Option1;
    QRadioButton *Option2;
    QPushButton *bExport;
    QPushButton *bCancel;
    QPushButton *bSortir;
    QGroupBox *FrameEscullFulls;
    QTreeWidget *listViewFulls;

    QList<qint64> m_fileIdentifiers;
    QString m_pathXML;
    QString m_pathZIP;
    QString m_pathXSL;
    QString m_report;
    std::unique_ptr<platform::FileBatch> m_files; // the files of the run, while it runs
    QList<QPair<qint64, int>> m_exported; // the metasets exported whole, with the batch generation of their files
    bool m_running = false;
    bool m_foundGone = false;
    // With a single metaset the writer's sheets drive the bar; with several, the metasets do.
    bool m_writerDrivesBar = false;
    int m_compactHeight = 0;
};

} // namespace kelmo
