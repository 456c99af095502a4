#pragma once

#include "model/record/EditContext.h"

#include <QHash>
#include <QList>
#include <QMdiSubWindow>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTreeView;

namespace kelmo {

class MetasetListModel;

// The metaset list: a child window of the main window showing every metaset of the summary list
// of the globals object (its field sum), one row per metaset with title, type, creation date and
// file identifier, sorted by the column whose header was clicked last. The list holds a model of
// texts, so that its cost does not grow with widgets per row.
class frm_Seleccio_Datasets : public QMdiSubWindow {
    Q_OBJECT

public:
    explicit frm_Seleccio_Datasets(QWidget *parent = nullptr);

    // The opening: captions, every metaset of the database into sum, the rows, and the commands a
    // secondary connection forbids. A failure is logged with its box shown; the window stays open
    // with what was done before it.
    void Form_Load();
    // Rebuilds the columns and the rows from sum, one row per metaset: a further summary of a
    // metaset already listed is left out and logged. Throws RuntimeError when the rows cannot be
    // built; the rows built before stay.
    void CarregarLlistaDatasets();
    qsizetype ComptaSeleccionats() const;
    // The file identifiers of the selected rows, in the order of the rows.
    QList<qint64> selectedFileIdentifiers() const;

    // Makes the column (0 title, 1 type, 2 date, 3 identifier) the sort column, ascending; a
    // click on the sort column reverses its order.
    void listViewDatasets_ColumnClick(int column);
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    // True while the list shows the result of a filter rather than every metaset.
    bool isFiltered() const { return m_filtered; }

    // Starts a new metaset (mandatory fields, then the editor), closing the list.
    void bNouDataset_Click();
    // Opens the selected metaset in the editor, closing the list; with no row or several selected it
    // says so and does nothing.
    void bMostrar_Click();
    // Replaces sum by every metaset of the database and refills the list.
    void bMostrarTots_Click();
    // Opens the filter dialog; a result replaces sum and the list shows only its metasets.
    void bFiltrar_Click();
    // Hands the identifiers of the selected rows, in the list's order, to the export dialog.
    void bExportarXML_Click();
    // Stores a copy of the one selected metaset (with its sheets when the user says so, and its own
    // image), then lists every metaset.
    void bDuplicar_Click();
    // Deletes the one selected metaset after asking, then lists every metaset.
    void bDropMetaSet_Click();
    void bCancelar_Click();

    MetasetListModel *model() const { return m_model; }
    // The list's own globals object, whose metaset language the filter sets.
    const GlobalsPtr &globals() const { return m_context.globals(); }

Q_SIGNALS:
    // Sent when the window closes, before it is deleted.
    void windowClosed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // The window stays where the main window puts it: dragging its title bar does not move it;
    // its borders resize it.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    // Esc and Shift+X, whichever control has the focus; true when the key was one of them.
    bool Form_KeyDown(int key, Qt::KeyboardModifiers modifiers);
    void makeListView(QWidget *content);
    void makeButtons(QWidget *content, const QFont &font);
    void layOut(QWidget *content);
    void CarregarTextos();
    void loadAllSummaries();
    // False, after telling the user and listing every metaset as stored now, when the metaset
    // chosen is no longer stored: another program deleted it.
    bool stillStored(qint64 fileIdentifier, const QString &title);
    // The same for the chosen rows and their metasets, asked in one statement, naming each
    // metaset that is gone; not asked at all while no other connection committed anything since
    // the list was read.
    bool selectionStillStored(const QList<int> &rows, const QList<qint64> &fileIdentifiers);
    // The rows chosen, in their order: every row the selection holds whole, as the list selects
    // rows.
    QList<int> chosenRows() const;
    // Every metaset of the database, as stored now; a filter in force is dropped.
    void showAsStored();
    void setColumnWidths();
    // How many metasets the list shows, and whether a filter chose them.
    void showCount();
    // The size the user gave the list last, or its designed size.
    static QSize rememberedSize();
    void rememberSize() const;
    void chooseFilterLanguage();
    // Runs a command, logging its failure under the literal.
    void run(const char *literal, const std::function<void()> &command);

    QLabel *Label1;
    QLabel *lblLoadStatus;
    QLabel *lblNombre;
    QTreeView *listViewDatasets = nullptr;
    QPushButton *bNouDataset;
    QPushButton *bDropMetaSet;
    QPushButton *bMostrar;
    QPushButton *bDuplicar;
    QPushButton *bExportarXML;
    QPushButton *bFiltrar;
    QPushButton *bMostrarTots;
    QPushButton *bCancelar;
    MetasetListModel *m_model;
    // The list's own languages: the filter's dialogs show texts in the interface language without
    // changing an open editor's.
    EditContext m_context;
    int m_sortColumn = 0;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    // The width of the widest type the list shows, its cell's margins included.
    int m_widestType = 0;
    bool m_filtered = false;
    // The connection the whole list was last read from, and its data version as the read began: a
    // commit of any other connection, another program's included, changes that version.
    std::weak_ptr<platform::Database> m_listReadFrom;
    qint64 m_listReadAt = 0;
    bool m_dragFromTitle = false;
    QSize m_normalSize;
};

} // namespace kelmo
