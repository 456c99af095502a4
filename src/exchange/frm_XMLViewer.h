#pragma once

#include "PreparedPage.h"
#include "dialogs/DialogBase.h"

#include <QSize>
#include <QString>
#include <memory>

class QHideEvent;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QTextBrowser;
class QToolButton;

namespace kelmo {

namespace platform {
class PageWidth;
}

// Shows an XML file, as a rule an exported document, through the stylesheet it names (or the
// document itself, indented), and prints it. Opening the window blanks the page and, the first
// time, asks for a file at once. The window can be resized and maximised, and opens again at the
// size (and maximised state) the user last left it in. A page that took long to lay out keeps its
// width at a resize and scrolls, and is laid out for print by the program that prepared it, while
// the window answers.
class frm_XMLViewer : public dialogs::DialogBase {
    Q_OBJECT

public:
    explicit frm_XMLViewer(QWidget *owner = nullptr);
    ~frm_XMLViewer() override;

    // The folder the file dialog starts in; empty means the program folder.
    void Form_Inicialitza(const QString &directori);
    const QString &directoriInicial() const { return m_directoriInicial; }

    void bFileChooser_Click();
    void bPrint_Click();
    void bSortir_Click();

    // Shows the file as the file command does after a choice: its page is prepared apart, while the
    // window goes on answering, and shown when it is ready.
    void mostrar(const QString &path);
    // True while a document is shown (not the blank page).
    bool hasDocument() const { return !m_shown.isEmpty(); }
    // True while a chosen document's page is being prepared.
    bool preparing() const;
    // True while the page shown is being laid out for print.
    bool printing() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Shows the print preview of the page; false when it could not open.
    virtual bool obrirVistaPrevia(QPrinter &printer);

private:
    void blank();
    void Form_Load();
    void restoreSize();
    void rememberSize() const;
    void tellLeftOut();
    void showPrepared(PreparedPage page);
    void stopPrinting();
    void printSheets(PrintedPages sheets);
    void playSheets(QPrinter &printer) const;

    QLabel *Label1;
    QLineEdit *txtXMLFile;
    QToolButton *bFileChooser;
    QTextBrowser *XMLViewer;
    // One line under the page, shown when the page leaves out what passes its budget.
    QLabel *leftOutLine;
    QPushButton *bPrint;
    QPushButton *bSortir;

    QString m_directoriInicial;
    QString m_shown;
    // The document whose page is being prepared.
    QString m_chosen;
    PagePreparer *m_preparer;
    platform::PageWidth *m_width;
    // The page shown as it was given to the window, which a print lays out again on sheets.
    PreparedPage m_printable;
    PagePreparer *m_printPreparer;
    // The printer a print being laid out goes to, and the sheets laid out for it.
    std::unique_ptr<QPrinter> m_printer;
    PrintedPages m_sheets;
    // What the page shown left out or met, if anything: the stylesheet stopped at the viewer's budget,
    // or the bound the page's preparation met.
    QString m_transformLeftOut;
    bool m_primeraActivacio = true;
    // The size of the window when it was last neither maximised nor minimised.
    QSize m_normalSize;
};

} // namespace kelmo
