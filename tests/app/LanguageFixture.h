#pragma once

// Every window and dialog of the program, made as its callers make it, over the editor's fixture,
// in whichever interface language the test switches to.
#include "WindowTexts.h"
#include "app/HelpWindow.h"
#include "app/frmSplash.h"
#include "app/frmWait.h"
#include "app/frm_About.h"
#include "app/frm_Metaset_Filter.h"
#include "app/frm_Msgbox.h"
#include "app/frm_Xtra.h"
#include "core/LanguageTexts.h"
#include "core/TravellerObject.h"
#include "core/isoVariablesGlobals.h"
#include "dialogs/frm_CI_Citation.h"
#include "dialogs/frm_CI_Date.h"
#include "dialogs/frm_CI_OnlineResource.h"
#include "dialogs/frm_CI_ResponsibleParty.h"
#include "dialogs/frm_Edicio_Keyword.h"
#include "dialogs/frm_ImagePreview.h"
#include "dialogs/frm_LI_ProcessStep.h"
#include "dialogs/frm_MD_Dimension.h"
#include "dialogs/frm_MD_Keywords.h"
#include "dialogs/frm_MD_Medium.h"
#include "dialogs/frm_Mandatory_Fields.h"
#include "dialogs/frm_MultiIdioma.h"
#include "editor/EditorFixture.h"
#include "exchange/Funcions_Importacio_MetadadesXML_FGDC.h"
#include "exchange/frm_ExportacioXML.h"
#include "exchange/frm_Importacio_Metadades.h"
#include "exchange/frm_Upload_Publicacio.h"
#include "exchange/frm_XMLViewer.h"
#include "map/frm_Conversor_Coordenades.h"
#include "map/frm_map.h"
#include "model/citation/CI_Citation.h"
#include "model/citation/CI_DateCollection.h"
#include "model/citation/CI_OnlineResourceCollection.h"
#include "model/content/Feature_Attribute.h"
#include "model/content/Feature_Type.h"
#include "model/content/MD_ContentInformationC.h"
#include "model/identification/MD_Medium.h"
#include "model/quality/LI_ProcessStepCollection.h"
#include "model/quality/MD_DimensionCollection.h"
#include "model/record/EditContext.h"
#include "model/record/MD_Identification.h"
#include "model/record/MD_IdentificationCollection.h"
#include "texts/CatalanCatalogue.h"
#include "texts/ProgramTexts.h"
#include "thesaurus/frm_Manteniment_Languages.h"
#include "thesaurus/frm_Manteniment_Thesaurus.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTabWidget>
#include <QTreeWidget>
#include <deque>
#include <functional>
#include <memory>

namespace kelmo::test {

// Makes a dialog opened on a new, empty collection of the globals.
template<class Dialog, class Collection> std::function<std::unique_ptr<QWidget>()> onNewCollection(GlobalsPtr globals)
{
    return [globals] {
        auto dialog = std::make_unique<Dialog>();
        auto items = std::make_shared<Collection>();
        items->Inicialitzar(globals);
        dialog->Form_Inicialitza(items);
        return dialog;
    };
}

class LanguageWindowsTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // A contact of the directory with a long name, as a new metaset offers its creators.
        db().execute(QStringLiteral("INSERT INTO CI_RESPONSIBLEPARTY (ID, INDIVIDUALNAME, ORGANISATIONNAME) "
                                    "SELECT COALESCE(MAX(ID), 0) + 1, ?, ? FROM CI_RESPONSIBLEPARTY"),
            {QStringLiteral("Anna Puig"), QStringLiteral("Servei de Cartografia de Girona")});
        // The map's layers, as the set-up script puts them in the program folder.
        const QDir shapes(QStringLiteral(KELMO_BINARY_DIR "/resource/shapes"));
        QDir().mkpath(path(QStringLiteral("resource/shapes")));
        for (const QString &file : shapes.entryList(QDir::Files))
            QFile::copy(shapes.filePath(file), path(QStringLiteral("resource/shapes/")) + file);
    }

    // A metaset shaped as a library's records are, with process steps and sources and long contact
    // and distributor names, imported from its FGDC file (or from a variant of it) as the import
    // dialog stores it; gives its file identifier.
    qint64 importLibraryRecord(
        const QString &file = QStringLiteral(KELMO_SOURCE_DIR "/tests/data/fgdc/library-roads.xml"))
    {
        writeFile(QStringLiteral("resource/import.ini"), sourceFile(QStringLiteral("resource/import.ini")));
        EXPECT_TRUE(Funcions_Importacio_MetadadesXML_FGDC::CarregarFitxerImportacio());
        const QString result
            = Funcions_Importacio_MetadadesXML_FGDC::ImportarXML(objecteArrel().globals, file, nullptr, nullptr);
        EXPECT_EQ(result, QString());
        return db().scalar(QStringLiteral("SELECT MAX(FILEIDENTIFIER) FROM MD_METADATA")).toLongLong();
    }

    // The thesaurus the keyword picker of themes opens on: the first that holds themes.
    qint64 pickerThesaurus()
    {
        return db()
            .scalar(QStringLiteral("SELECT MIN(CITATION_ID) FROM KEYWORDLIST WHERE KEYTYPCD_ID = ?"), {kThemes + 1})
            .toLongLong();
    }

    // The library's record with long titles and names in every field of it that holds one or can:
    // the titles of each of its citations, the names of its parties, online resources, formats and
    // measures, each given where the file left it empty; theme keywords of long texts in the
    // thesaurus the keyword picker opens on, as the file names them; and a feature catalogue of
    // long-named feature types and attributes with long definitions, stored as the editor's save
    // stores them. Gives its identifier.
    qint64 importLongNamedRecord()
    {
        const struct {
            const char *table;
            const char *column;
            const char *given;
        } kNamed[] = {
            {"CI_CITATION", "TITLE", "Roads of Lakeland County"},
            {"CI_CITATION", "ALTERNATETITLE", "Lakeland County road centre lines"},
            {"CI_CITATION", "COLLECTIVETITLE", "Lakeland County base maps"},
            {"CI_SERIES", "NAME", "Lakeland County base map series"},
            {"CI_RESPONSIBLEPARTY", "INDIVIDUALNAME", "Ana Lee"},
            {"CI_RESPONSIBLEPARTY", "ORGANISATIONNAME", "Northfield University Library"},
            {"CI_RESPONSIBLEPARTY", "POSITIONNAME", "GIS Librarian"},
            {"CI_ONLINERESOURCE", "NAME", "Roads of Lakeland County"},
            {"MD_FORMAT", "NAME", "Shapefile"},
            {"DQ_ELEMENT", "NAMEOFMEASURE", "Positional accuracy"},
        };
        // The rows the import adds are the record's.
        QHash<QString, qint64> before;
        for (const auto &named : kNamed) {
            const QString table = QString::fromLatin1(named.table);
            before[table] = db().scalar(QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM %1").arg(table)).toLongLong();
        }
        // The file names the picker's thesaurus by its title, which the import finds it by.
        QString fgdc = QString::fromUtf8(sourceFile(QStringLiteral("tests/data/fgdc/library-roads.xml")));
        const QString thesaurus
            = db().scalar(QStringLiteral("SELECT TITLE FROM CI_CITATION WHERE ID = ?"), {pickerThesaurus()}).toString();
        QString themes = QStringLiteral("<keywords>\n      <theme>\n        <themekt>%1</themekt>\n")
                             .arg(thesaurus.toHtmlEscaped());
        for (const QString &keyword : kLongKeywords)
            themes += QStringLiteral("        <themekey>%1</themekey>\n").arg(keyword.toHtmlEscaped());
        themes += QStringLiteral("      </theme>");
        EXPECT_TRUE(fgdc.contains(QStringLiteral("<keywords>")));
        fgdc.replace(QStringLiteral("<keywords>"), themes);
        writeFile(QStringLiteral("long-roads.xml"), fgdc.toUtf8());
        const qint64 record = importLibraryRecord(path(QStringLiteral("long-roads.xml")));
        const QString longer = kLonger;
        for (const auto &named : kNamed) {
            const QString table = QString::fromLatin1(named.table);
            db().execute(QStringLiteral("UPDATE %1 SET %2 = COALESCE(NULLIF(%2, ''), ?) || ? WHERE ID > ?")
                             .arg(table, QString::fromLatin1(named.column)),
                {QString::fromLatin1(named.given), longer, before[table]});
        }
        storeFeatureCatalogue(record);
        return record;
    }

    // Theme keywords longer than the picker's lists are wide.
    inline static const QStringList kLongKeywords {
        QStringLiteral("Abandoned narrow-gauge logging railway grades and trestles of the northern county forests"),
        QStringLiteral("Seasonal load restrictions on gravel and chip-sealed county roads during the spring thaw"),
    };
    inline static const QString kLonger = QStringLiteral(
        ", as the library digitised it from the county highway maps of 1987 to 2011 and checked it against the "
        "state's aerial photographs");
    // The picker of themes, as the editor's fifth keyword button opens it.
    static constexpr int kThemes = 4;

    // Gives the stored record a feature catalogue of long-named types and attributes, nested too,
    // built as the content tab's tree builds it and stored by the editor's save.
    void storeFeatureCatalogue(qint64 record)
    {
        EditContext context(objecteArrel().globals);
        md_metadata &stored = context.Load(record);
        const GlobalsPtr &globals = context.globals();
        const auto attribute = [&](const QString &name, const QString &valueType) {
            auto made = std::make_shared<Feature_Attribute>();
            made->Inicialitzar(globals);
            made->setMemberName(name + kLonger);
            made->setValueType(valueType);
            made->setDefinition(QStringLiteral("The ") + name.toLower() + kLonger);
            made->setCardinalityLower(QStringLiteral("0"));
            made->setCardinalityUpper(QStringLiteral("1"));
            return made;
        };
        auto catalogue = std::make_shared<MD_FeatureCatalogueDescription>();
        catalogue->Inicialitzar(globals);
        for (const QString &name : {QStringLiteral("Road centre line"), QStringLiteral("County boundary")}) {
            auto type = std::make_shared<Feature_Type>();
            type->Inicialitzar(globals);
            type->setTypeName(name + kLonger);
            type->setDefinition(QStringLiteral("A ") + name.toLower() + kLonger);
            catalogue->featureTypes->Add(type);
            const FeatureAttributePtr surface
                = attribute(QStringLiteral("Surface"), QStringLiteral("CharacterString of the county's surface codes"));
            type->getFeatureAttributes()->Add(surface);
            surface->getCharacterizedby()->Add(
                attribute(QStringLiteral("Surface material"), QStringLiteral("CharacterString")));
            type->getFeatureAttributes()->Add(attribute(QStringLiteral("Route number"), QStringLiteral("Integer")));
        }
        stored.contentInfo->RemoveAll();
        auto content = std::make_shared<MD_ContentInformation>();
        stored.contentInfo->Add(content);
        content->subClasse = catalogue;
        objecteArrel().dataset = context.dataset;
        EXPECT_TRUE(objecteArrel().GravarMetaset(record));
        objecteArrel().dataset.reset();
    }

    // Closes the editor as its close box does, answering Yes where it asks whether to leave what
    // was edited, and checks that it is gone: each language opens an editor of its own.
    void closeEditor(frm_MD_Metadata *editor)
    {
        const QPointer<frm_MD_Metadata> open(editor);
        const qsizetype asked = m_dialogs->shown().size();
        editor->close();
        if (open && open->isVisible() && m_dialogs->shown().size() > asked) {
            m_dialogs->enqueue(platform::MessageAnswer::Yes);
            editor->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(!open || !open->isVisible()) << "the editor is still open";
        EXPECT_EQ(frm_MD_Metadata::current(), nullptr) << "an editor is still the open one";
    }

    // Whether a window covers the whole of its screen's room, as maximised.
    static bool isMaximised(const QWidget &window)
    {
        const QRect room = window.screen()->availableGeometry();
        return window.isMaximized() && window.frameGeometry().width() >= room.width() - 2
            && window.frameGeometry().height() >= room.height() - 2;
    }

    // Asks for a window maximised and waits until it is: a window manager maximises a window in its
    // own time, after the request.
    static void maximiseAndWait(QWidget &window)
    {
        window.showMaximized();
        waitFor([&] { return isMaximised(window); });
    }

    // Gives a window its normal state at a size, and waits for the window manager to do so.
    static void restoreAndWait(QWidget &window, const QSize &size)
    {
        window.showNormal();
        waitFor([&] { return !window.isMaximized(); });
        window.resize(size);
        waitFor([&] { return window.size() == size; });
    }

    static void waitFor(const std::function<bool()> &done)
    {
        QElapsedTimer waited;
        waited.start();
        QCoreApplication::processEvents();
        while (!done() && waited.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::processEvents();
    }

    // The main window at the design size, the record's editor opened in it; visit gets every page
    // of the editor ("design" or "max", then the page's name) at the design size, then with the main
    // window and the editor maximised. The editor is closed after.
    void visitEditor(qint64 record, const std::function<void(const QString &, const QString &, frm_MD_Metadata &)> &visit)
    {
        restoreAndWait(*MDI_Main::current(), QSize(1280, 860));
        frm_MD_Metadata *editor = show(record);
        ASSERT_TRUE(editor);
        for (bool maximised : {false, true}) {
            if (maximised) {
                maximiseAndWait(*MDI_Main::current());
                editor->showMaximized();
                QCoreApplication::processEvents();
            }
            const QString size = maximised ? QStringLiteral("max") : QStringLiteral("design");
            forEachEditorPage(*editor, [&](const QString &page) { visit(size, page, *editor); });
        }
        closeEditor(editor);
        restoreAndWait(*MDI_Main::current(), QSize(1280, 860));
    }

    void TearDown() override
    {
        // Qt's own texts back in English for the tests that follow.
        app::followInterfaceLanguage(QStringLiteral("EN"));
        EditorTest::TearDown();
    }

    // Loads a language as the main window's language menu does: the texts, then the menus and a
    // new metaset list.
    void switchTo(const QString &language)
    {
        useInterfaceLanguage(language, m_languageFolder);
        app::followInterfaceLanguage(language);
        frmSplash::loadNavigationTree(language);
        MDI_Main *main = MDI_Main::current() ? MDI_Main::current() : openMainWindow();
        main->CarregarTextosMenu();
        if (frm_Seleccio_Datasets *list = main->metasetList()) {
            list->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        main->mnu_Arxiu_Consulta_Metaset_Click();
    }

    // Every window and dialog of the program, made as its callers make it, each with its texts.
    QList<std::pair<QString, std::function<std::unique_ptr<QWidget>()>>> windows()
    {
        const GlobalsPtr globals = objecteArrel().globals;
        QList<std::pair<QString, std::function<std::unique_ptr<QWidget>()>>> made;
        const auto add = [&](const char *name, std::function<std::unique_ptr<QWidget>()> make) {
            made.append({QString::fromLatin1(name), std::move(make)});
        };
        add("about", [] { return std::make_unique<frm_About>(); });
        add("quotations", [] { return std::make_unique<frm_Xtra>(); });
        add("wait", [] { return std::make_unique<frmWait>(); });
        add("metaset filter", [globals] {
            auto dialog = std::make_unique<frm_Metaset_Filter>(nullptr, globals);
            auto traveller = std::make_shared<TravellerObject>();
            dialog->Form_Inicialitza(traveller);
            return dialog;
        });
        add("citation", [globals] {
            auto dialog = std::make_unique<frm_CI_Citation>();
            auto citation = std::make_shared<CI_Citation>();
            citation->Inicialitzar(globals);
            dialog->Form_Inicialitza(citation, true);
            return dialog;
        });
        add("date", onNewCollection<frm_CI_Date, CI_DateCollection>(globals));
        add("online resource", onNewCollection<frm_CI_OnlineResource, CI_OnlineResourceCollection>(globals));
        add("contact directory", [this, globals] {
            auto dialog = std::make_unique<frm_CI_ResponsibleParty>(nullptr, globals);
            TravellerObject &holder = m_holders.emplace_back();
            dialog->Form_Inicialitza(holder, true, true);
            return dialog;
        });
        add("thesaurus keyword", [this] {
            auto dialog = std::make_unique<frm_Edicio_Keyword>();
            TravellerObject &holder = m_holders.emplace_back();
            holder.setObject(std::make_shared<isoVersioIdiomatica>());
            dialog->Form_Inicialitza(&holder, true);
            return dialog;
        });
        add("image preview", [] { return std::make_unique<frm_ImagePreview>(); });
        add("process step", onNewCollection<frm_LI_ProcessStep, LI_ProcessStepCollection>(globals));
        add("dimension", onNewCollection<frm_MD_Dimension, MD_DimensionCollection>(globals));
        add("keyword picker", [globals] {
            // The picker lists a record's keywords beside the thesauri's: a new record is edited.
            EditContext context(globals);
            context.NouDataset();
            objecteArrel().dataset = context.dataset;
            context.dataset->identificationInfo->Add(std::make_shared<MD_Identification>());
            auto dialog = std::make_unique<frm_MD_Keywords>();
            dialog->Form_Inicialitza(4);
            return dialog;
        });
        add("medium", [this, globals] {
            auto dialog = std::make_unique<frm_MD_Medium>(nullptr, globals);
            auto medium = std::make_shared<MD_Medium>();
            medium->Inicialitzar(globals);
            TravellerObject &holder = m_holders.emplace_back();
            holder.setObject(medium);
            dialog->Form_Inicialitza(holder);
            return dialog;
        });
        add("new metaset", [globals] {
            EditContext context(globals);
            context.NouDataset();
            objecteArrel().dataset = context.dataset;
            objecteArrel().CarregarValorsPredefinits(textosIdioma().Item(QStringLiteral("LANGID")));
            context.dataset->identificationInfo->Add(std::make_shared<MD_Identification>());
            auto dialog = std::make_unique<frm_Mandatory_Fields>();
            dialog->CarregarValors(context.dataset);
            return dialog;
        });
        add("export", [] {
            auto dialog = std::make_unique<frm_ExportacioXML>();
            dialog->Form_Inicialitza({100001, 100002});
            return dialog;
        });
        add("import", [globals] { return std::make_unique<frm_Importacio_Metadades>(nullptr, globals); });
        add("publication", [] { return std::make_unique<frm_Upload_Publicacio>(nullptr, PublicationSettings {}); });
        add("xml viewer", [] {
            auto dialog = std::make_unique<frm_XMLViewer>();
            dialog->Form_Inicialitza(QString());
            return dialog;
        });
        add("coordinate converter", [] { return std::make_unique<map::frm_Conversor_Coordenades>(); });
        add("data languages", [] { return std::make_unique<frm_Manteniment_Languages>(); });
        add("thesaurus maintenance", [] { return std::make_unique<frm_Manteniment_Thesaurus>(); });
        add("language versions", [globals] {
            auto dialog = std::make_unique<frm_MultiIdioma>();
            auto texts = std::make_shared<isoVersioIdiomatica>();
            texts->Inicialitzar(globals);
            dialog->Form_Inicialitza(nullptr, texts);
            return dialog;
        });
        add("help", [] {
            // The help window keeps one instance of itself: the test takes it over.
            const QString folder = QFileInfo(frmSplash::helpFileFor(uiText("LANGID"))).fileName();
            app::HelpWindow *help = app::HelpWindow::showPage(
                QStringLiteral(KELMO_SOURCE_DIR "/resource/help/") + folder + QStringLiteral("/portada.htm"));
            help->setAttribute(Qt::WA_DeleteOnClose, false);
            return std::unique_ptr<QWidget>(help);
        });
        add("splash", [] {
            auto splash = std::make_unique<frmSplash>();
            // The progress line as the start-up writes it.
            if (auto *info = splash->findChild<QLabel *>(QStringLiteral("lblInfo")))
                info->setText(uiText("frmSplash.construintArbre"));
            return splash;
        });
        add("message pop-up", [] {
            auto popup = std::make_unique<frm_Msgbox>();
            popup->prepare(uiText("MB052"), 0, 2, false);
            return popup;
        });
        return made;
    }

    // Shows each page and sub-page of the editor's tabs in turn, every page made available, and
    // hands its name ("2", "1.3") to visit.
    static void forEachEditorPage(frm_MD_Metadata &editor, const std::function<void(const QString &)> &visit)
    {
        auto *tabs = editor.control<QTabWidget>(QStringLiteral("tabMD"));
        for (int page = 0; page < tabs->count(); ++page) {
            tabs->setEnabled(true);
            tabs->setTabEnabled(page, true);
            tabs->setCurrentIndex(page);
            bool inner = false;
            for (const char *name : {"tabMD_Metadata", "SSTab1"}) {
                auto *sub = editor.control<QTabWidget>(QLatin1String(name));
                if (!sub->isVisible())
                    continue;
                inner = true;
                for (int i = 0; i < sub->count(); ++i) {
                    sub->setCurrentIndex(i);
                    QCoreApplication::processEvents();
                    visit(QStringLiteral("%1.%2").arg(page).arg(i));
                }
            }
            if (!inner) {
                QCoreApplication::processEvents();
                visit(QString::number(page));
                visitFeaturePanels(editor, QString::number(page), visit);
            }
        }
    }

    // Where the page shows a feature tree with types: the panel of the first type and then that
    // of its first attribute, each shown by a press on its node as the user makes it ("5 type",
    // "5 attribute").
    static void visitFeaturePanels(
        frm_MD_Metadata &editor, const QString &page, const std::function<void(const QString &)> &visit)
    {
        auto *tree = editor.control<QTreeWidget>(QStringLiteral("treeFeatures"));
        if (!tree->isVisible() || tree->topLevelItemCount() == 0)
            return;
        QTreeWidgetItem *type = tree->topLevelItem(0);
        for (const auto &[node, panel] : {std::pair {type, "type"}, std::pair {type->child(0), "attribute"}}) {
            if (!node)
                continue;
            QWidget *viewport = tree->viewport();
            const QPoint at = tree->visualItemRect(node).center();
            QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &press);
            QCoreApplication::processEvents();
            visit(page + QLatin1Char(' ') + QLatin1String(panel));
        }
    }

    // The keyword picker of themes opened over the record's editor, as the editor's button opens
    // it; visit gets it shown. The editor is closed after.
    void visitKeywordPicker(qint64 record, const std::function<void(QWidget &)> &visit)
    {
        frm_MD_Metadata *editor = show(record);
        ASSERT_TRUE(editor);
        {
            frm_MD_Keywords picker(editor);
            picker.Form_Inicialitza(kThemes);
            picker.show();
            QCoreApplication::processEvents();
            visit(picker);
            picker.close();
        }
        closeEditor(editor);
    }

    // Where the Spanish and English texts are read from: a test may give a copy of its own.
    QString m_languageFolder = QStringLiteral(KELMO_SOURCE_DIR "/resource/");
    // What the dialogs above return their choice in; they outlive the dialogs.
    std::deque<TravellerObject> m_holders;
};

} // namespace kelmo::test
