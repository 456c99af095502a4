#include "MDI_Main.h"

#include "HelpWindow.h"
#include "NewMetaset.h"
#include "Pictures.h"
#include "Settings.h"
#include "Twips.h"
#include "Variables.h"
#include "core/ErrorTrap.h"
#include "core/Folders.h"
#include "core/LanguageTexts.h"
#include "core/RvCustomizer.h"
#include "core/RvLog.h"
#include "dialogs/LockWait.h"
#include "dialogs/WriteGuard.h"
#include "dialogs/frm_MD_Keywords.h"
#include "dialogs/frm_Mandatory_Fields.h"
#include "editor/NavigationTree.h"
#include "editor/binding/Identification.h"
#include "editor/fields/CheckList.h"
#include "editor/fields/Fillers.h"
#include "editor/frm_MD_Metadata.h"
#include "exchange/FgdcFileImporter.h"
#include "exchange/frm_Importacio_Metadades.h"
#include "exchange/frm_Upload_Publicacio.h"
#include "exchange/frm_XMLViewer.h"
#include "frmSplash.h"
#include "frmWait.h"
#include "frm_About.h"
#include "frm_Seleccio_Datasets.h"
#include "map/frm_map.h"
#include "model/citation/isoKeywordCollection.h"
#include "model/record/iso19115.h"
#include "model/record/md_metadata.h"
#include "platform/CommandUnderWay.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"
#include "platform/SourceReader.h"
#include "platform/UserSettings.h"
#include "texts/Inicialitzadors.h"
#include "thesaurus/DataLanguages.h"
#include "thesaurus/Funcions_Manteniment_Thesaurus.h"
#include "thesaurus/frm_Manteniment_Languages.h"
#include "thesaurus/frm_Manteniment_Thesaurus.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <functional>

namespace kelmo {

using app::px;
using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;

struct MDI_Main::InterfaceLanguage {
    const char *code; // the interface language stored for the next start
    const char *nameKey; // the text naming the language
    const char *file; // its language file in resource/; none for the built-in Catalan texts
    const char *command; // the menu command's name in the error log
};

namespace {

MDI_Main *g_current = nullptr;

// A caption without its access marks, as a label shows it: "&Català" reads "Català".
QString withoutAccessMarks(const QString &caption)
{
    QString plain;
    plain.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        plain.append(caption.at(i));
    }
    return plain;
}

// True when the record the open editor holds, saved or not, has something that `uses` finds.
bool editorRecordUses(const std::function<bool(md_metadata &)> &uses)
{
    frm_MD_Metadata *editor = frm_MD_Metadata::current();
    return editor && editor->context().dataset && uses(*editor->context().dataset);
}

// True when the open editor's check list shows the row of that key ticked, written back to the
// record or not yet.
bool editorShowsTicked(const char *list, qint64 key)
{
    frm_MD_Metadata *editor = frm_MD_Metadata::current();
    const auto *rows = editor ? editor->findChild<fields::CheckList *>(QString::fromLatin1(list)) : nullptr;
    return rows && Inicialitzadors::tickedKeys(*rows).contains(key);
}

} // namespace

MDI_Main::MDI_Main(QWidget *parent)
    : QMainWindow(parent)
    , m_area(new QMdiArea(this))
{
    g_current = this;
    setObjectName(QStringLiteral("MDI_Main"));
    if (QApplication::windowIcon().isNull())
        QApplication::setWindowIcon(QIcon(app::globePicture(32)));
    m_area->setObjectName(QStringLiteral("mdiArea"));
    m_area->setBackground(QApplication::palette().brush(QPalette::Dark));
    setCentralWidget(m_area);
    setMinimumSize(px(11900), px(9000));
    frm_MD_Metadata::setEditModeSink([this](bool on) { inEditMode = on; });
    setWaitWindowMaker([](QWidget *owner) { return std::make_unique<frmWait>(owner); });
    setLockWaitMaker([](QWidget *owner) { return frmWait::forLockWait(owner); });
    frmWait::showForSourceReadings(true);
    buildMenus();
    MDIForm_Load();
}

MDI_Main::~MDI_Main()
{
    if (g_current == this) {
        g_current = nullptr;
        frm_MD_Metadata::setEditModeSink(nullptr);
        DataLanguages::setHeldByEditor(nullptr);
        DataLanguages::setListsReloaded(nullptr);
        Funcions_Manteniment_Thesaurus::setKeywordHeldByEditor(nullptr);
        CI_ResponsibleParty::setHeldByEditor(nullptr);
        setWaitWindowMaker(nullptr);
        setLockWaitMaker(nullptr);
        frmWait::showForSourceReadings(false);
    }
}

MDI_Main *MDI_Main::current()
{
    return g_current;
}

QAction *MDI_Main::addItem(QMenu *menu, const char *name, void (MDI_Main::*handler)())
{
    QAction *item = menu->addAction(QString());
    item->setObjectName(QString::fromLatin1(name));
    // A command that waits or asks keeps the window, and the menu that started it, until it
    // returned, however the window is closed meanwhile.
    if (handler)
        connect(item, &QAction::triggered, this, platform::asCommand(this, handler));
    return item;
}

void MDI_Main::buildMenus()
{
    QMenuBar *bar = menuBar();
    mnu_Archivo = bar->addMenu(QString());
    mnu_Archivo->setObjectName(QStringLiteral("mnu_Archivo"));
    mnu_Arxiu_Nou_Metaset = addItem(mnu_Archivo, "mnu_Arxiu_Nou_Metaset", &MDI_Main::mnu_Arxiu_Nou_Metaset_Click);
    mnu_Arxiu_Consulta_Metaset
        = addItem(mnu_Archivo, "mnu_Arxiu_Consulta_Metaset", &MDI_Main::mnu_Arxiu_Consulta_Metaset_Click);
    mnu_Archivo->addSeparator();
    mnu_Arxiu_Escull_BDD = addItem(mnu_Archivo, "mnu_Arxiu_Escull_BDD", &MDI_Main::mnu_Arxiu_Escull_BDD_Click);
    mnu_Archivo->addSeparator();
    mnu_Archivo_Salir = addItem(mnu_Archivo, "mnu_Archivo_Salir", &MDI_Main::mnu_Archivo_Salir_Click);
    connect(mnu_Archivo, &QMenu::aboutToShow, this, &MDI_Main::mnu_Archivo_Click);

    mnu_Idioma = bar->addMenu(QString());
    mnu_Idioma->setObjectName(QStringLiteral("mnu_Idioma"));
    mnu_A_Catala = addItem(mnu_Idioma, "mnu_A_Catala", &MDI_Main::mnu_A_Catala_Click);
    mnu_A_Espanyol = addItem(mnu_Idioma, "mnu_A_Espanyol", &MDI_Main::mnu_A_Espanyol_Click);
    mnu_A_Angles = addItem(mnu_Idioma, "mnu_A_Angles", &MDI_Main::mnu_A_Angles_Click);
    connect(mnu_Idioma, &QMenu::aboutToShow, this, &MDI_Main::mnu_Idioma_Click);

    mnu_Utilitats = bar->addMenu(QString());
    mnu_Utilitats->setObjectName(QStringLiteral("mnu_Utilitats"));
    mnu_XMLViewer = addItem(mnu_Utilitats, "mnu_XMLViewer", &MDI_Main::mnu_XMLViewer_Click);
    mnu_Utilitats->addSeparator();
    mnu_Importacio_Metadades
        = addItem(mnu_Utilitats, "mnu_Importacio_Metadades", &MDI_Main::mnu_Importacio_Metadades_Click);
    mnu_Publicacio = addItem(mnu_Utilitats, "mnu_Publicacio", &MDI_Main::mnu_Publicacio_Click);
    mnu_Utilitats->addSeparator();
    mnu_Manteniment_Thesaurus
        = addItem(mnu_Utilitats, "mnu_Manteniment_Thesaurus", &MDI_Main::mnu_Manteniment_Thesaurus_Click);
    mnu_EdicioIdiomes = addItem(mnu_Utilitats, "mnu_EdicioIdiomes", &MDI_Main::mnu_EdicioIdiomes_Click);
    connect(mnu_Utilitats, &QMenu::aboutToShow, this, &MDI_Main::mnu_Utilitats_Click);

    mnu_AJuda = bar->addMenu(QString());
    mnu_AJuda->setObjectName(QStringLiteral("mnu_AJuda"));
    mnu_Ajut_loadHelp = addItem(mnu_AJuda, "mnu_Ajut_loadHelp", &MDI_Main::mnu_Ajut_loadHelp_Click);
    mnu_AJuda->addSeparator();
    mnu_Ajut_aPropositDeKelmo
        = addItem(mnu_AJuda, "mnu_Ajut_aPropositDeKelmo", &MDI_Main::mnu_Ajut_aPropositDeKelmo_Click);
}

void MDI_Main::MDIForm_Load()
{
    trapErrors("MDI_Main.MDIForm_Load()", [&] {
        m_statusComment = new QLabel(this);
        m_statusComment->setObjectName(QStringLiteral("statusComment"));
        m_statusComment->setTextFormat(Qt::PlainText);
        statusBar()->addWidget(m_statusComment, 1);

        mnu_A_Angles->setVisible(variables().idiomaENEnabled);
        mnu_A_Catala->setVisible(variables().idiomaCAEnabled);
        mnu_A_Espanyol->setVisible(variables().idiomaESEnabled);

        const bool maximised
            = configuracio().getClau(QStringLiteral("PANTALLA"), QStringLiteral("MAXIMITZAT")) == QLatin1String("1");
        resize(px(12075), px(9000));
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());

        CarregarTextosMenu();

        // The thesaurus window is also opened by the keyword picker, and shows help pages.
        frm_Manteniment_Thesaurus::setEnvironment({variables().idiomaCAEnabled,
            [](const QString &topic) { app::HelpWindow::showPage(QDir(variables().helpFile).filePath(topic)); }});
        // The data-language window neither deletes nor changes a language the open editor's record
        // uses or its identification tab shows ticked, and neither the thesaurus window nor the directory deletes a
        // keyword or a party it uses: the editor's save would store a link to a row gone.
        DataLanguages::setHeldByEditor([](qint64 id) {
            return editorRecordUses([id](md_metadata &record) {
                for (const auto &identification : record.identificationInfo->items()) {
                    for (const CodeElementPtr &language : identification->dataid->language->items()) {
                        if (language && language->id == id)
                            return true;
                    }
                }
                return false;
            }) || editorShowsTicked("lst_Id_Language", id);
        });
        // The open editor offers the data languages as the data-language window left them.
        DataLanguages::setListsReloaded([] {
            if (frm_MD_Metadata *editor = frm_MD_Metadata::current())
                Funcions_Identification::followDataLanguages(*editor);
        });
        Funcions_Manteniment_Thesaurus::setKeywordHeldByEditor([](qint64 id) {
            return editorRecordUses([id](md_metadata &record) {
                bool found = false;
                forEachKeywordList(record, [&](isoKeywordCollection &list) {
                    for (const KeywordPtr &keyword : list.items())
                        found = found || keyword->id == id;
                });
                return found;
            });
        });
        CI_ResponsibleParty::setHeldByEditor([](qint64 id) {
            return editorRecordUses([id](md_metadata &record) {
                bool found = false;
                forEachParty(record, [&](CI_ResponsibleParty &party) { found = found || party.id == id; });
                return found;
            });
        });
        // The picker keeps the window's failures out of its own words: a window refused its first
        // read says why here.
        frm_MD_Keywords::setThesaurusMaintenance([](QWidget *owner) {
            trapErrors("frm_MD_Keywords.bMantenimentThesaurus_Click()", [owner] {
                frm_Manteniment_Thesaurus window(owner);
                window.exec();
            });
        });
        frm_Mandatory_Fields::setMapWindow(
            [](QWidget *owner, QLineEdit *north, QLineEdit *south, QLineEdit *east, QLineEdit *west) {
                map::frm_map &window = map::frm_map::Form(owner);
                window.Form_Inicialitza(north, south, east, west);
                window.exec();
            });

        // A secondary connection stores no metaset, so it offers no new one.
        const GlobalsPtr &globals = objecteArrel().globals;
        mnu_Arxiu_Nou_Metaset->setVisible(!(globals && globals->connexioSecundaria));

        if (maximised)
            showMaximized();
        else
            show();
        showMetasetList();
    });
}

void MDI_Main::CarregarTextosMenu()
{
    // The title names the database file open, so that a fallback to another file shows.
    const GlobalsPtr &openGlobals = objecteArrel().globals;
    const QString database
        = openGlobals && openGlobals->conn ? QFileInfo(openGlobals->conn->path()).fileName() : QString();
    setWindowTitle(database.isEmpty() ? QStringLiteral("Kelmo") : QStringLiteral("Kelmo - ") + database);
    // The installation's own comment, or the organisation's name in the interface language while
    // the comment is the one the program wrote.
    if (m_statusComment)
        m_statusComment->setText(variables().comentariXML == app::kDefaultComentariXML ? uiText("MDIMain.statusbar")
                                                                                       : variables().comentariXML);
    mnu_Archivo->setTitle(uiText("mdiMain.mnu_Archivo"));
    mnu_Arxiu_Nou_Metaset->setText(uiText("mdiMain.mnu_Arxiu_Nou_Metaset"));
    mnu_Arxiu_Consulta_Metaset->setText(uiText("mdiMain.mnu_Arxiu_Consulta_Metaset"));
    mnu_Archivo_Salir->setText(uiText("mdiMain.mnu_Archivo_Salir"));
    mnu_Utilitats->setTitle(uiText("mdiMain.mnu_Utilitats"));
    mnu_XMLViewer->setText(uiText("mdiMain.mnu_XMLViewer"));
    mnu_Importacio_Metadades->setText(QLatin1Char('&') + uiText("frm_ImportacioMD.mnu_ImportacioMD"));
    mnu_AJuda->setTitle(uiText("mdiMain.mnu_AJuda"));
    mnu_Ajut_aPropositDeKelmo->setText(uiText("mdiMain.mnu_Ajut_aPropositDeKelmo"));
    mnu_Arxiu_Escull_BDD->setText(uiText("mdiMain.mnu_Arxiu_Escull_BDD"));
    mnu_Manteniment_Thesaurus->setText(uiText("mdiMain.mnu_manteniment_Kw"));
    mnu_EdicioIdiomes->setText(uiText("mdiMain.mnu_EdicioIdiomes"));
    mnu_Publicacio->setText(uiText("mdiMain.mnu_Publicacio"));
    mnu_Idioma->setTitle(uiText("mdiMain.mnu_Idioma"));
    mnu_A_Catala->setText(uiText("mdiMain.mnu_cat"));
    mnu_A_Espanyol->setText(uiText("mdiMain.mnu_esp"));
    mnu_A_Angles->setText(uiText("mdiMain.mnu_eng"));
    mnu_Ajut_loadHelp->setText(uiText("mdiMain.mnu_Ajut_loadHelp"));
}

void MDI_Main::enableOutsideEditMode(std::initializer_list<QAction *> items)
{
    for (QAction *item : items)
        item->setEnabled(!inEditMode);
}

void MDI_Main::mnu_Archivo_Click()
{
    enableOutsideEditMode({mnu_Arxiu_Nou_Metaset, mnu_Arxiu_Consulta_Metaset, mnu_Arxiu_Escull_BDD});
}

void MDI_Main::mnu_Idioma_Click()
{
    enableOutsideEditMode({mnu_A_Catala, mnu_A_Espanyol, mnu_A_Angles});
}

void MDI_Main::mnu_Utilitats_Click()
{
    enableOutsideEditMode({mnu_Manteniment_Thesaurus, mnu_Importacio_Metadades});
}

frm_Seleccio_Datasets *MDI_Main::metasetList() const
{
    return m_list;
}

void MDI_Main::showMetasetList()
{
    if (!m_list) {
        m_list = new frm_Seleccio_Datasets();
        m_list->setAttribute(Qt::WA_DeleteOnClose);
        // A closed list is gone at once for the main window, although Qt deletes it later.
        connect(m_list, &frm_Seleccio_Datasets::windowClosed, this, [this, closing = m_list.data()] {
            if (m_list == closing)
                m_list = nullptr;
        });
        m_area->addSubWindow(m_list);
        placeMetasetList();
        m_list->Form_Load();
    } else {
        placeMetasetList();
    }
    m_list->show();
    m_area->setActiveSubWindow(m_list);
}

void MDI_Main::closeMetasetList()
{
    if (m_list)
        m_list->close();
}

void MDI_Main::placeMetasetList()
{
    if (!m_list || m_list->isMaximized())
        return;
    // The list is placed in the area the main window really has for its child windows, which is
    // not the screen when the window system does not maximise windows (a plain X server): there a
    // list placed by the screen's size would stand out of sight.
    const QSize area = m_area->viewport()->size();
    const QSize outer = frameGeometry().size();
    // A list larger than the area gets the area's size, so that it can be seen whole.
    if (area.width() > 0 && area.height() > 0 && (m_list->width() > area.width() || m_list->height() > area.height()))
        m_list->resize(m_list->size().boundedTo(area).expandedTo(m_list->minimumSize()));
    const int left = (outer.width() - m_list->width()) / 2;
    const int top = (outer.height() - m_list->height()) / 2 - px(500);
    m_list->move(qBound(0, left, qMax(0, area.width() - m_list->width())),
        qBound(0, top, qMax(0, area.height() - m_list->height())));
}

void MDI_Main::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (windowState() & Qt::WindowMinimized)
        return;
    if (formConsultaCarregat && !inEditMode)
        placeMetasetList();
}

void MDI_Main::closeEvent(QCloseEvent *event)
{
    const bool finished = trapErrors("MDI_Main.MDIForm_QueryUnload()", [&] {
        if (platform::dialogs().message(
                uiText("MB018"), MessageIcon::Question, MessageButtons::YesNo, MessageAnswer::No)
            != MessageAnswer::Yes) {
            event->ignore();
            return;
        }
        // The editor is asked before anything else goes: one that keeps its change keeps the
        // program open with every window as it was.
        if (!frm_MD_Metadata::closeCurrent()) {
            event->ignore();
            return;
        }
        const bool maximised = !(windowState() & Qt::WindowMinimized) && isMaximized();
        if (!app::writeSetting(QStringLiteral("PANTALLA"), QStringLiteral("MAXIMITZAT"),
                maximised ? QStringLiteral("1") : QStringLiteral("0"))) {
            logErrors().append(QStringLiteral("MDI_Main.MDIForm_QueryUnload()"), QStringLiteral("Kelmo"),
                QStringLiteral("75"),
                QStringLiteral("The window state could not be stored in '%1'").arg(configuracio().pathFitxerIni()),
                false);
        }
        // The other child windows close after the main window's question; one that refuses keeps
        // the program open.
        m_area->closeAllSubWindows();
        for (const QMdiSubWindow *child : m_area->subWindowList()) {
            if (child->isVisible()) {
                event->ignore();
                return;
            }
        }
        app::HelpWindow::closeAll();
        event->accept();
    });
    if (!finished)
        event->ignore();
}

void MDI_Main::mnu_Arxiu_Nou_Metaset_Click()
{
    trapErrors("MDI_Main.mnu_Arxiu_Nou_Metaset_Click()", [&] { app::NouMetaset(this, m_area, metasetList()); });
}

void MDI_Main::mnu_Arxiu_Consulta_Metaset_Click()
{
    trapErrors("MDI_Main.mnu_Arxiu_Consulta_Metaset_Click()", [&] { showMetasetList(); });
}

void MDI_Main::mnu_Arxiu_Escull_BDD_Click()
{
    // A cancelled choice ends the command without a word; the version check tells itself an old
    // database, another program's, and every file it does not read, as the imports tell them.
    try {
        const QString chosen = platform::dialogs().openFile(withoutAccessMarks(uiText("mdiMain.mnu_Arxiu_Escull_BDD")),
            platform::programPath(QStringLiteral("mdb")),
            uiText("mdiMain.filtreBDD") + QStringLiteral(";;") + uiText("mdiMain.filtreTotsElsFitxers"));
        if (chosen.isEmpty())
            return;
        const GlobalsPtr &globals = objecteArrel().globals;
        bool taken = false;
        {
            // The wait for the database checked is the main window's own: closing the window cancels
            // the check before the window goes.
            const platform::SourceReadingAsker asker(this);
            taken = globals && globals->ComprovacioBDD_versio3(chosen);
        }
        if (taken) {
            if (app::writeSetting(QStringLiteral("MDB"), QStringLiteral("PATH"), chosen)) {
                platform::dialogs().message(uiText("mdi_main.hasdeReiniciar"), MessageIcon::Warning);
            } else {
                logErrors().append(QStringLiteral("MDI_Main.mnu_Arxiu_Escull_BDD_Click()"), QStringLiteral("Kelmo"),
                    QStringLiteral("75"),
                    QStringLiteral("The database '%1' could not be stored as the next start's database in '%2'")
                        .arg(chosen, configuracio().pathFitxerIni()),
                    true);
            }
        }
        QCoreApplication::processEvents();
    } catch (...) {
        // Nothing was stored; the choice ends as a cancelled one does.
    }
}

void MDI_Main::mnu_XMLViewer_Click()
{
    trapErrors("MDI_Main.mnu_XMLViewer_Click()", [&] {
        // A viewer of long documents is read beside the other windows: it does not hold the main
        // window, and the command brings the open one forward rather than opening a second.
        if (m_xmlViewer) {
            m_xmlViewer->raise();
            m_xmlViewer->activateWindow();
            return;
        }
        m_xmlViewer = new frm_XMLViewer(this);
        m_xmlViewer->setAttribute(Qt::WA_DeleteOnClose);
        // The viewer starts where the export writes its documents.
        m_xmlViewer->Form_Inicialitza(exportFolder(QStringLiteral("XMLPATH")));
        m_xmlViewer->show();
    });
}

frm_XMLViewer *MDI_Main::xmlViewer() const
{
    return m_xmlViewer;
}

void MDI_Main::mnu_Archivo_Salir_Click()
{
    close();
}

void MDI_Main::mnu_A_Catala_Click()
{
    static const InterfaceLanguage catalan {"CA", "mdiMain.mnu_cat", nullptr, "MDI_Main.mnu_A_Catala_Click()"};
    switchLanguage(catalan);
}

void MDI_Main::mnu_A_Espanyol_Click()
{
    static const InterfaceLanguage spanish {"ES", "mdiMain.mnu_esp", "espanyol.ini", "MDI_Main.mnu_A_Espanyol_Click()"};
    switchLanguage(spanish);
}

void MDI_Main::mnu_A_Angles_Click()
{
    static const InterfaceLanguage english {"EN", "mdiMain.mnu_eng", "english.ini", "MDI_Main.mnu_A_Angles_Click()"};
    switchLanguage(english);
}

void MDI_Main::switchLanguage(const InterfaceLanguage &language)
{
    const QString code = QString::fromLatin1(language.code);
    trapErrors(language.command, [&] {
        RvCustomizer languageFile;
        if (language.file)
            languageFile.setPathFitxerIni(
                platform::programPath(QStringLiteral("resource/") + QLatin1String(language.file)));
        closeMetasetList();

        // The change is announced in the language being left.
        platform::dialogs().popup(uiText("mdiMain.mnu_changeto") + QLatin1Char(' ')
                + withoutAccessMarks(uiText(language.nameKey)) + QStringLiteral("..."),
            2, 6, true);

        if (language.file)
            Inicialitzadors::LoadLang(&languageFile);
        else
            Inicialitzadors::LoadLangCAT();
        app::followInterfaceLanguage(uiText("LANGID"));

        TreeLanguage tree = TreeLanguage::Catalan;
        if (code == QLatin1String("ES"))
            tree = uiText("LANGID") == QLatin1String("IT") ? TreeLanguage::Italian : TreeLanguage::Spanish;
        else if (code == QLatin1String("EN"))
            tree = TreeLanguage::English;
        frmSplash::parseNavigationTreeText(navigationTreeText(tree));

        variables().helpFile = frmSplash::helpFileFor(code);
        CarregarTextosMenu();
        platform::UserSettings::set(QStringLiteral("Distribucio"), QStringLiteral("ultimIdiomaCarregat"), code);
        showMetasetList();
    });
}

void MDI_Main::mnu_Ajut_loadHelp_Click()
{
    trapErrors("MDI_Main.mnu_Ajut_loadHelp_Click()",
        [&] { app::HelpWindow::showPage(QDir(variables().helpFile).filePath(QStringLiteral("portada.htm"))); });
}

void MDI_Main::mnu_Importacio_Metadades_Click()
{
    trapErrors("MDI_Main.mnu_Importacio_Metadades_Click()", [&] {
        auto fgdc = std::make_shared<FgdcFileImporter>(objecteArrel().globals, m_area);
        frm_Importacio_Metadades dialog(this, objecteArrel().globals, fgdc);
        fgdc->setImportDialog(&dialog);
        connect(&dialog, &frm_Importacio_Metadades::helpRequested, this, [] {
            trapErrors("frm_Importacio_Metadades.cmd_Ajuda_Click()", [] {
                app::HelpWindow::showPage(QDir(variables().helpFile).filePath(QStringLiteral("html/importacio.htm")));
            });
        });
        dialog.exec();
        if (dialog.editorRequested())
            closeMetasetList();
        else if (m_list && dialog.importedAny())
            m_list->bMostrarTots_Click(); // read again, a filter dropped, so that the metasets imported show
    });
}

void MDI_Main::mnu_Manteniment_Thesaurus_Click()
{
    trapErrors("MDI_Main.mnu_Manteniment_Thesaurus_Click()", [&] {
        frm_Manteniment_Thesaurus window(this);
        window.exec();
    });
}

void MDI_Main::mnu_EdicioIdiomes_Click()
{
    trapErrors("MDI_Main.mnu_EdicioIdiomes_Click()", [&] {
        frm_Manteniment_Languages window(this);
        window.exec();
    });
}

void MDI_Main::mnu_Publicacio_Click()
{
    trapErrors("MDI_Main.mnu_Publicacio_Click()", [&] {
        PublicationSettings settings;
        settings.defaultAddress = variables().URLPublicacio;
        settings.settingsAddress = configuracio().getClau(QStringLiteral("DEVOVEZOD"), QStringLiteral("URLPUBLICACIO"));
        settings.zipFolder = exportFolder(QStringLiteral("ZIPPATH"));
        settings.identifier = objecteArrel().identificadorRegistre;
        frm_Upload_Publicacio publication(this, settings);
        publication.exec();
    });
}

void MDI_Main::mnu_Ajut_aPropositDeKelmo_Click()
{
    trapErrors("MDI_Main.mnu_Ajut_aPropositDeKelmo_Click()", [&] {
        frm_About about(this);
        about.exec();
    });
}

} // namespace kelmo
