#pragma once

#include "core/isoVariablesGlobals.h"
#include "dialogs/DialogBase.h"

#include <memory>
#include <optional>

class QFileSystemModel;
class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;

namespace kelmo {

// What the FGDC tab's import runs on: the mapping file, one file's import, and the request to edit
// an imported metaset that did not validate.
class FgdcImporter {
public:
    virtual ~FgdcImporter() = default;
    // Reads the mapping file; false (after telling the user why) when it cannot be used.
    virtual bool CarregarImportINI() = 0;
    // Imports one file: the empty text when it was imported, else why not. Throws RuntimeError
    // ErrorEditorRequested when the user chose to edit the imported metaset in the editor.
    virtual QString ImportarXML(const QString &path) = 0;

    static constexpr long ErrorEditorRequested = 6969; // source "UnloadImportForm"
};

// The import of metasets into the open database, from another database file of this program (tab
// 0: its metasets, checked one by one) or from FGDC XML files (tab 1: a tree of every folder from
// the root of the file system, open at the folder shown last, the folder's XML files and the queue
// of files to import). The dialog writes nothing itself: the imports do.
class frm_Importacio_Metadades : public dialogs::DialogBase {
    Q_OBJECT
public:
    // fgdc null: the FGDC tab's import stays disabled.
    frm_Importacio_Metadades(QWidget *owner, GlobalsPtr globals, std::shared_ptr<FgdcImporter> fgdc = nullptr);
    ~frm_Importacio_Metadades() override;

    // True once an FGDC import asked to edit a metaset: the caller closes the metaset list.
    bool editorRequested() const { return m_editorRequested; }
    // True once a metaset was imported, by either import.
    bool importedAny() const { return m_importedAny; }

    // Lists the metasets of the database file, as choosing it does.
    void escollirBDD(const QString &path);
    // Queues files, skipping those already queued.
    void afegirFitxers(const QStringList &paths);
    // The folder whose XML files the file list shows; the next import dialog starts there.
    void mostrarCarpeta(const QString &folder);
    // Chooses the folder in the folder tree, which opens down to it and shows its files.
    void obrirCarpeta(const QString &folder);
    // The folder the tree starts at: the one shown last, or the nearest above it that is still
    // there; the home folder at first.
    static QString carpetaInicial();
    // The folder whose files the list shows.
    const QString &carpeta() const { return m_folder; }

Q_SIGNALS:
    void helpRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void folderLoaded(const QString &loaded);
    void cmd_Escollir_BDD_Click();
    void cmd_selectAll_mdb_Click();
    void listViewDatasets_DblClick(QTreeWidgetItem *item);
    void cmd_importar_mdb_Click();
    void cmd_Afegir_Click();
    void cmd_Treure_Click();
    void cmd_importar_xml_Click();

    QWidget *buildDatabaseTab();
    QWidget *buildFgdcTab();
    void prepareDatasetColumns();
    std::optional<bool> askReplace(qint64 fileIdentifier);

    GlobalsPtr m_globals;
    std::shared_ptr<FgdcImporter> m_fgdc;
    bool enImportacio = false;
    bool seleccioTots = false;
    bool m_editorRequested = false;
    bool m_importedAny = false;

    QTabWidget *SSTab1;
    QPushButton *cmd_Escollir_BDD;
    QLabel *lbl_metadades_disponibles;
    QTreeWidget *listViewDatasets;
    QPushButton *cmd_Ajuda_mdb;
    QPushButton *cmd_selectAll_mdb;
    QPushButton *cmd_importar_mdb;
    QPushButton *cmd_sortir_mdb;
    QFileSystemModel *m_folders;
    QLabel *lbl_unitat;
    QTreeView *Dir1;
    QLabel *lbl_arxius;
    QListWidget *File1;
    QPushButton *cmd_Afegir;
    QPushButton *cmd_Treure;
    QLabel *lbl_a_importar;
    QTreeWidget *listview_selectedFiles;
    QPushButton *cmd_ajuda_xml;
    QPushButton *cmd_importar_xml;
    QPushButton *cmd_sortir_xml;
    QString m_folder;
    // The tree follows the folder chosen at its opening while its folders are read, until the
    // user scrolls or clicks in it.
    bool m_keepChosenInSight = false;
};

} // namespace kelmo
