#pragma once

#include "ControlRegistry.h"
#include "fields/Numbers.h"
#include "model/record/EditContext.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>

class QComboBox;
class QMdiArea;
class QPushButton;
class QTabBar;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace kelmo::platform {
class ProportionalLayout;
}

namespace kelmo {

class isoTreeNodeCollection;
namespace Inicialitzadors {
class FocusHelp;
}

// The metaset editor: a child window of the main window holding one open metaset in its own edit
// context, with its eight tab pages, the navigation tree, the help and error panes and the
// metaset selector. Every control is made from the window's design and named by its objectName.
class frm_MD_Metadata : public QMdiSubWindow {
    Q_OBJECT

public:
    // Tab states: a tab is filled from the record when first shown, and again after a change of
    // the metadata language has made it stale.
    enum TabState : quint8 { NotLoaded = 0, Loaded = 1, Stale = 2 };

    // The one way into the editor, for every opener: the context holds the metaset to edit (loaded,
    // or preset for a new one). Closes an open editor, makes the window, runs its opening, captions
    // it and shows it in the area. Answers the editor, or null when its opening failed (logged, the
    // window gone, edit mode off).
    static frm_MD_Metadata *ObrirMetasetEditor(
        QMdiArea *area, std::unique_ptr<EditContext> context, const QString &caption);
    // The editor window that is open, or null.
    static frm_MD_Metadata *current();
    // Asks the open editor to close, as its Close does: true when no editor is open afterwards. A
    // command that replaces the open metaset asks this before it changes anything, so that an
    // editor that stays keeps its record the program's and everything else as it was.
    static bool closeCurrent();
    // Told true when an editor opens and false when it has gone: the main window's edit mode.
    static void setEditModeSink(std::function<void(bool)> sink);

    ~frm_MD_Metadata() override;

    EditContext &context() { return *m_context; }
    std::array<quint8, 8> estatTabs {};
    // What the user typed into number boxes that the record could not take; Validar reports them.
    fields::TypedRefusals typedRefusals;

    // The control of that objectName ("name(index)" for an element of an array), or null.
    QWidget *control(const QString &name) const;
    template<class W> W *control(const QString &name) const { return qobject_cast<W *>(control(name)); }

    // Runs on every resize: above the minimum size the controls take their shares of the change,
    // then the error list's columns their shares of its width.
    void Form_Resize();
    // Widens the navigation tree by 3000 twips, or narrows it back, in a short animation.
    void b_Met_ExpandCollapseTree_Click();

    // Repaints the navigation tree's marks and rebuilds the error list from a validation's
    // entries (null when the metaset is valid).
    void showValidation(const isoTreeNodeCollection *entries);
    // Goes to the field, option or page of the tree's selected node: opens the pages and selects
    // the options on the way, shows the field's error text, gives it the focus. Disabled pages and
    // controls are passed over silently.
    void treeValidacio_DblClick();
    void b_Tree_Locate_Click() { treeValidacio_DblClick(); }
    // Selects the row's node in the tree and goes to it.
    void ListView_Errors_ItemClick(QTreeWidgetItem *row);
    // Shows the help pane for tab 0 of the strip, the error list for tab 1.
    void TabStrip_Ajuda_Errors_Click();

    // Each time the window becomes active: tab 0 filled (again), then a silent validation.
    void Form_Activate();
    // A tab not yet filled, or stale, is filled when it is shown.
    void tabMD_Click();
    // Brings the stale tabs up to date, writes the visited tabs into the record, validates it and
    // repaints the tree and the error list; true when the record passes.
    bool Validar();
    void cbValidar_Click();
    // Validates, then stores the metaset; one save at a time.
    void cbGravar_Click();
    // The metadata-language switch: writes the visited tabs back in the language still in force,
    // takes the record's and the metaset's language from the combo, leaves the visited tabs stale
    // and fills tab 0 in the new language. Runs for every choice of the user, the current language
    // included, and for a selection by code, but not for the tab-0 filler's own selection.
    void cb_Met_Language_Click();
    bool canviantIdioma = false;
    // Enables the series-sheets tab exactly for the hierarchy level "series".
    void combo_HierarchyLevel_Click();
    // Opens the editor on the metaset chosen in the selector, after the save question.
    void imgComboSelector_Click(int row);
    bool isSaving() const { return m_saving; }
    // While the series' sheets are being read, saving, validating, switching metaset and closing
    // wait: their commands are disabled, and a close asked for meanwhile cancels the reading and
    // closes the window once it has ended.
    void setSheetLoadRunning(bool running);
    bool isSheetLoadRunning() const { return m_loadingSheets; }
    // A detail panel of a tab (a quality report, a reference system, a sheet, a feature-catalogue
    // element) entering its edit mode names the button that ends the edit without keeping it;
    // leaving it, null. Meanwhile the metaset's Save, Validate and Exit are off, the edit counts as
    // a change, so that every way out of the editor asks, and Esc ends the edit first, asking
    // whether to drop it unless the cancel asks that itself.
    void setPanelEdit(QPushButton *cancel, bool cancelAsks = false);
    bool isPanelEditing() const { return !m_panelCancel.isNull(); }
    // The button that ends the panel's edit without keeping it, while a panel is in its edit mode.
    QPushButton *panelCancel() const;

Q_SIGNALS:
    // Sent when the window closes, before it is deleted.
    void windowClosed();
    // Sent after the metaset has been stored and the record has dropped what the save deleted.
    void metasetSaved();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    explicit frm_MD_Metadata(std::unique_ptr<EditContext> context, QWidget *parent = nullptr);

    // The opening, steps in order; throws what fails.
    void Form_Load();
    void makeControls();
    void setDesignSize();
    static QSize clientDesignSize();
    void registerLayout();
    void setEditMode(bool on);
    void CarregarCaptions();
    void captionKeywordButtons();
    void setDefaultDates();
    void applySecondaryConnection();
    void prepareSheetList();
    void fillSelector();
    // The selector shows the editor's own record, or nothing when it does not list it.
    void showOwnRecordInSelector();
    void buildNavigationTree();
    void navigateToSelected();
    void setCaption(const QString &controlName, const QString &text);

    std::unique_ptr<EditContext> m_context;
    QWidget *m_content;
    std::unique_ptr<platform::ProportionalLayout> m_layout;
    QHash<QString, QWidget *> m_controls;
    bool m_editMode = false;
    bool m_saving = false;
    // The input held back during a save is being delivered: a click then made on Save or Close,
    // greyed while the save ran, is no second save and no close.
    bool m_deliveringHeldInput = false;
    bool m_activating = false;
    bool m_loadingSheets = false;
    bool m_closeWhenLoaded = false;
    QPointer<QPushButton> m_panelCancel;
    bool m_panelCancelAsks = false;
    // Esc during a panel's edit: asks, and Yes ends the edit as its Cancel does.
    void endPanelEdit();
    void fillTab(int tab);
    void showRefusedTexts(int tab);
    // Brings the stale tabs up to date, then writes every visited tab into the record as it shows.
    void writeBackVisited(bool takeLanguage);
    bool m_languageSwitchRan = false;
    Inicialitzadors::FocusHelp *m_focusHelp = nullptr;
    void setCommandsEnabled(bool enabled);
    // The tabs written back into the record; the series sheets' tab is not.
    static constexpr int kWrittenTabs = 7;
    // The record's stored form as the fill or the last save left it.
    QByteArray m_storedForm;
    void takeStoredForm();
    // After a save: the tabs shown show the record as it was stored.
    void showStoredRecord();
    // The record's stored form now (md_metadata::storedForm); empty when it cannot be taken.
    QByteArray storedForm() const;
    bool m_discardChanges = false;
    // The window title of a metaset once stored.
    QString savedCaption() const;

public:
    // Whether closing would lose a change: a panel in its edit mode, a record never stored, one a
    // command marked changed, or one whose save would store other values than the fill or the last
    // save left, the fields shown being written back first. Showing, re-wording and undoing are no
    // change.
    bool isModified();
};

} // namespace kelmo
