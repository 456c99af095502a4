#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QPointer>

class QAction;
class QMdiArea;
class QMenu;

namespace kelmo {

class frm_Seleccio_Datasets;
class frm_XMLViewer;

// The main window: a multiple-document window holding the metaset list and the editor, with the
// menus that reach every other function. Made once when the start-up succeeds; closing it, after
// its question, ends the program.
class MDI_Main : public QMainWindow {
    Q_OBJECT

public:
    // Builds the window and runs its loading: status text, languages offered, size, captions, the
    // secondary-connection rule; then shows itself and the metaset list.
    explicit MDI_Main(QWidget *parent = nullptr);
    ~MDI_Main() override;

    // The main window of the run; null before it is made and after it is gone.
    static MDI_Main *current();

    // True while the editor window is open; the editor sets and clears it.
    bool inEditMode = false;
    // The metaset list has been opened at least once in this run.
    bool formConsultaCarregat = false;

    // The window title and every menu caption, from the interface texts in force.
    void CarregarTextosMenu();

    // The open metaset list, or null.
    frm_Seleccio_Datasets *metasetList() const;
    // The open XML viewer, or null.
    frm_XMLViewer *xmlViewer() const;
    QMdiArea *mdiArea() const { return m_area; }

    // Each menu's handler when it drops down: the items the editor must not meet are disabled
    // while it is open.
    void mnu_Archivo_Click();
    void mnu_Idioma_Click();
    void mnu_Utilitats_Click();

    // A new metaset: the mandatory-fields dialog, then the editor on the new record.
    void mnu_Arxiu_Nou_Metaset_Click();
    void mnu_Arxiu_Consulta_Metaset_Click();
    void mnu_Arxiu_Escull_BDD_Click();
    void mnu_Archivo_Salir_Click();
    void mnu_XMLViewer_Click();
    void mnu_A_Catala_Click();
    void mnu_A_Espanyol_Click();
    void mnu_A_Angles_Click();
    void mnu_Ajut_loadHelp_Click();
    void mnu_Importacio_Metadades_Click();
    void mnu_Manteniment_Thesaurus_Click();
    void mnu_EdicioIdiomes_Click();
    void mnu_Publicacio_Click();
    void mnu_Ajut_aPropositDeKelmo_Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct InterfaceLanguage;

    void buildMenus();
    QAction *addItem(QMenu *menu, const char *name, void (MDI_Main::*handler)());
    void MDIForm_Load();
    void enableOutsideEditMode(std::initializer_list<QAction *> items);
    void showMetasetList();
    void closeMetasetList();
    // Centres the list horizontally and a little above the middle, by the main window's outer size.
    void placeMetasetList();
    void switchLanguage(const InterfaceLanguage &language);

    QMdiArea *m_area;
    QLabel *m_statusComment = nullptr;
    QPointer<frm_Seleccio_Datasets> m_list;
    QPointer<frm_XMLViewer> m_xmlViewer;

    QMenu *mnu_Archivo;
    QAction *mnu_Arxiu_Nou_Metaset;
    QAction *mnu_Arxiu_Consulta_Metaset;
    QAction *mnu_Arxiu_Escull_BDD;
    QAction *mnu_Archivo_Salir;
    QMenu *mnu_Idioma;
    QAction *mnu_A_Catala;
    QAction *mnu_A_Espanyol;
    QAction *mnu_A_Angles;
    QMenu *mnu_Utilitats;
    QAction *mnu_XMLViewer;
    QAction *mnu_Importacio_Metadades;
    QAction *mnu_Publicacio;
    QAction *mnu_Manteniment_Thesaurus;
    QAction *mnu_EdicioIdiomes;
    QMenu *mnu_AJuda;
    QAction *mnu_Ajut_loadHelp;
    QAction *mnu_Ajut_aPropositDeKelmo;
};

} // namespace kelmo
