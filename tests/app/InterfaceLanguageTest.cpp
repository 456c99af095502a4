// Every text a user reads follows the interface language: no window or dialog, and no text of the
// language files or of the program's own table, holds a word of another interface language.
#include "app/frmWait.h"
#include "app/frm_About.h"
#include "app/frm_Metaset_Filter.h"
#include "app/frm_Xtra.h"
#include "core/LanguageTexts.h"
#include "core/TravellerObject.h"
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
#include "exchange/frm_ExportacioXML.h"
#include "exchange/frm_Importacio_Metadades.h"
#include "exchange/frm_Upload_Publicacio.h"
#include "exchange/frm_XMLViewer.h"
#include "map/frm_Conversor_Coordenades.h"
#include "map/frm_map.h"
#include "model/citation/CI_Citation.h"
#include "model/citation/CI_DateCollection.h"
#include "model/citation/CI_OnlineResourceCollection.h"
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

#include <QAbstractButton>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTextEdit>
#include <QTreeView>
#include <deque>
#include <functional>
#include <memory>

using namespace kelmo;
using namespace kelmo::test;

namespace {

// Words that belong to the interface languages named and to no other: a text of any other
// interface language that holds one of them was left untranslated. Compared without regard to
// case, as whole words; a hyphen joins words ("esborreu-los" is one).
const struct {
    const char *belongsTo;
    const char *words;
} kWordLists[] = {
    {"CA",
        "sortir desar tancar veure esborrar afegir cercar tots totes paraules fitxer fitxers arxiu arxius dades amb "
        "destí desti edició informació descripció títol nom tipus contacte contactes citació dimensió procés "
        "qualitat representació referència contingut distribució fulls sèrie coordenades límits graus versió ajuda "
        "carregant prèvia processador dels els les metadades metadada llista nou nova mètode escull gestió aquesta "
        "aquest sense també quan resultat anglès espanyol català cancel·lar acceptar següent sel.leccionar antiga"},
    {"ES",
        "salir cancelar borrar aceptar nuevo nueva todos todas ninguno sin fecha fechas archivo archivos título "
        "descripción información gestión versión versiones ayuda cargando palabras clave contacto contactos "
        "citación dimensión proceso calidad representación contenido distribución hojas hoja coordenadas grados "
        "los las con destino tesauro página metadatos lista elija seleccione tipo método datos inglés español "
        "catalán siguiente arriesgando antigua"},
    {"EN",
        "help preview loading edit cancel save delete close exit select all new show view contact contacts "
        "citation bounding box degrees page role processor keywords keyword title date name file folder language "
        "languages quality reference system content distribution sheets sheet the of and with for from search open "
        "yes cities gazetteer gazetter metadata converter list type method scale source target english spanish "
        "catalan next"},
    {"CA ES",
        "guardar editar eliminar mostrar seleccionar conversor idioma idiomas convertir escala origen mapa exportar "
        "importar validar"},
};

const char *const kLanguages[] = {"CA", "ES", "EN"};

QSet<QString> foreignWords(const QString &language)
{
    QSet<QString> words;
    for (const auto &list : kWordLists) {
        if (QString::fromLatin1(list.belongsTo).split(QLatin1Char(' ')).contains(language))
            continue;
        for (const QString &word : QString::fromUtf8(list.words).split(QLatin1Char(' ')))
            words.insert(word);
    }
    return words;
}

QStringList strayWords(const QString &text, const QSet<QString> &foreign)
{
    static const QRegularExpression word(QStringLiteral("[\\w·.-]*\\w"));
    QStringList stray;
    QString plain = text;
    plain.remove(QLatin1Char('&'));
    for (const QRegularExpressionMatch &m : word.globalMatch(plain.toLower())) {
        if (foreign.contains(m.captured()))
            stray << m.captured();
    }
    return stray;
}

struct Shown {
    QString where;
    QString text;
};

void addShown(QList<Shown> &shown, const QObject *owner, const char *what, const QString &text)
{
    if (!text.trimmed().isEmpty())
        shown.append({owner->objectName() + QLatin1Char(' ') + QLatin1String(what), text});
}

// The texts a user reads in a window: its title, and the labels, buttons, tabs, group titles,
// placeholders, column headers and menus of everything in it, shown or not yet shown.
QList<Shown> textsOf(const QWidget &window)
{
    QList<Shown> shown;
    addShown(shown, &window, "title", window.windowTitle());
    QList<QWidget *> widgets = window.findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (w->isWindow() && !qobject_cast<QMenu *>(w))
            addShown(shown, w, "title", w->windowTitle());
        if (auto *label = qobject_cast<QLabel *>(w))
            addShown(shown, w, "label", label->text());
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            addShown(shown, w, "button", button->text());
        if (auto *group = qobject_cast<QGroupBox *>(w))
            addShown(shown, w, "group", group->title());
        if (auto *tabs = qobject_cast<QTabBar *>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                addShown(shown, w, "tab", tabs->tabText(i));
        }
        if (auto *line = qobject_cast<QLineEdit *>(w))
            addShown(shown, w, "placeholder", line->placeholderText());
        if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
            addShown(shown, w, "placeholder", plain->placeholderText());
        if (auto *rich = qobject_cast<QTextEdit *>(w))
            addShown(shown, w, "placeholder", rich->placeholderText());
        if (auto *header = qobject_cast<QHeaderView *>(w); header && header->model()) {
            for (int i = 0; i < header->count(); ++i)
                addShown(shown, w->parent(), "header",
                    header->model()->headerData(i, header->orientation(), Qt::DisplayRole).toString());
        }
        if (auto *menu = qobject_cast<QMenu *>(w)) {
            addShown(shown, w, "menu", menu->title());
            for (const QAction *action : menu->actions())
                addShown(shown, w, "menu item", action->text());
        }
        if (auto *bar = qobject_cast<QMenuBar *>(w)) {
            for (const QAction *action : bar->actions())
                addShown(shown, w, "menu", action->text());
        }
    }
    return shown;
}

// The texts shown cut in a window as it stands: labels, buttons and group titles narrower than
// their text, or word-wrapped labels lower than their lines.
QStringList cutTexts(const QWidget &window)
{
    QStringList cut;
    const auto plain = [](QString text) { return text.remove(QLatin1Char('&')); };
    for (const QWidget *w : window.findChildren<QWidget *>()) {
        if (!w->isVisible() || w->width() <= 1)
            continue;
        const QFontMetrics metrics = w->fontMetrics();
        QString text;
        bool isCut = false;
        if (const auto *label = qobject_cast<const QLabel *>(w); label && label->pixmap().isNull()) {
            text = label->text();
            if (text.isEmpty() || label->textFormat() == Qt::RichText || Qt::mightBeRichText(text))
                continue;
            isCut = label->wordWrap() ? label->heightForWidth(label->contentsRect().width()) > label->height() + 2
                                      : label->sizeHint().width() > label->width() + 1;
        } else if (const auto *button = qobject_cast<const QAbstractButton *>(w)) {
            text = button->text();
            if (text.isEmpty())
                continue;
            isCut = metrics.horizontalAdvance(plain(text)) + (qobject_cast<const QPushButton *>(w) ? 6 : 20)
                > button->width();
        } else if (const auto *group = qobject_cast<const QGroupBox *>(w)) {
            text = group->title();
            isCut = !text.isEmpty() && metrics.horizontalAdvance(plain(text)) + 12 > group->width();
        }
        if (isCut)
            cut << w->objectName() + QStringLiteral(" \"") + text + QLatin1Char('"');
    }
    return cut;
}

class InterfaceLanguageTest : public EditorTest {
protected:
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
        useLanguage(language);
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
        add("date", [globals] {
            auto dialog = std::make_unique<frm_CI_Date>();
            auto dates = std::make_shared<CI_DateCollection>();
            dates->Inicialitzar(globals);
            dialog->Form_Inicialitza(dates);
            return dialog;
        });
        add("online resource", [globals] {
            auto dialog = std::make_unique<frm_CI_OnlineResource>();
            auto resources = std::make_shared<CI_OnlineResourceCollection>();
            resources->Inicialitzar(globals);
            dialog->Form_Inicialitza(resources);
            return dialog;
        });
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
        add("process step", [globals] {
            auto dialog = std::make_unique<frm_LI_ProcessStep>();
            auto steps = std::make_shared<LI_ProcessStepCollection>();
            steps->Inicialitzar(globals);
            dialog->Form_Inicialitza(steps);
            return dialog;
        });
        add("dimension", [globals] {
            auto dialog = std::make_unique<frm_MD_Dimension>();
            auto dimensions = std::make_shared<MD_DimensionCollection>();
            dimensions->Inicialitzar(globals);
            dialog->Form_Inicialitza(dimensions);
            return dialog;
        });
        add("keyword picker", [] {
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
        return made;
    }

    // What the dialogs above return their choice in; they outlive the dialogs.
    std::deque<TravellerObject> m_holders;
};

TEST_F(InterfaceLanguageTest, NoWindowShowsAWordOfAnotherLanguage)
{
    for (const char *code : kLanguages) {
        const QString language = QString::fromLatin1(code);
        SCOPED_TRACE(code);
        switchTo(language);
        const QSet<QString> foreign = foreignWords(language);
        const auto check = [&](const QString &window, const QWidget &widget) {
            for (const Shown &s : textsOf(widget)) {
                const QStringList stray = strayWords(s.text, foreign);
                EXPECT_TRUE(stray.isEmpty())
                    << code << " " << window.toStdString() << ": " << s.where.toStdString() << " \""
                    << s.text.toStdString() << "\" holds " << stray.join(QLatin1Char(' ')).toStdString();
            }
        };
        check(QStringLiteral("main window and metaset list"), *MDI_Main::current());

        frm_MD_Metadata *editor = show(100001);
        ASSERT_TRUE(editor);
        check(QStringLiteral("editor"), *editor);
        editor->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        map::frm_map &map = map::frm_map::Form(nullptr);
        check(QStringLiteral("map"), map);
        map.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        for (const auto &[name, make] : windows()) {
            const std::unique_ptr<QWidget> window = make();
            window->show();
            QCoreApplication::processEvents();
            check(name, *window);
            window->close();
        }
    }
}

// The loaded texts themselves: each catalogue key and each text of the program's own.
TEST_F(InterfaceLanguageTest, NoTextOfALanguageHoldsAWordOfAnother)
{
    for (const char *code : kLanguages) {
        const QString language = QString::fromLatin1(code);
        useLanguage(language);
        const QSet<QString> foreign = foreignWords(language);
        QStringList keys;
        for (int i = 0; i < texts::kCatalogueSize; ++i)
            keys << QString::fromLatin1(texts::kCatalogue[i].key);
        for (const texts::ProgramText &row : texts::programTexts())
            keys << QString::fromLatin1(row.key);
        for (const QString &key : keys) {
            const QString text = textosIdioma().Item(key);
            const QStringList stray = strayWords(text, foreign);
            EXPECT_TRUE(stray.isEmpty()) << code << " " << key.toStdString() << " \"" << text.toStdString()
                                         << "\" holds " << stray.join(QLatin1Char(' ')).toStdString();
        }
    }
}

} // namespace

// Pictures of every window in each interface language, at its first size and maximised, with the
// texts found cut, to look at: KELMO_SCREENS=<folder> QT_QPA_PLATFORM=xcb app_tests
// --gtest_filter=InterfaceLanguageTest.Pictures under a display.
TEST_F(InterfaceLanguageTest, Pictures)
{
    const QString folder = qEnvironmentVariable("KELMO_SCREENS");
    if (folder.isEmpty())
        GTEST_SKIP() << "KELMO_SCREENS names no folder";
    QDir().mkpath(folder);
    QStringList report;
    const auto picture = [&](const QString &name, QWidget &window) {
        QCoreApplication::processEvents();
        window.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
        for (const QString &cut : cutTexts(window))
            report << name + QStringLiteral(": ") + cut;
    };
    for (const char *code : kLanguages) {
        const QString language = QString::fromLatin1(code);
        switchTo(language);
        MDI_Main::current()->resize(1280, 860);
        frm_MD_Metadata *editor = show(100001);
        ASSERT_TRUE(editor);
        for (bool maximised : {false, true}) {
            if (maximised)
                editor->showMaximized();
            auto *tabs = editor->control<QTabWidget>(QStringLiteral("tabMD"));
            for (int page = 0; page < tabs->count(); ++page) {
                tabs->setEnabled(true);
                tabs->setTabEnabled(page, true);
                tabs->setCurrentIndex(page);
                for (const char *inner : {"tabMD_Metadata", "SSTab1"}) {
                    auto *sub = editor->control<QTabWidget>(QLatin1String(inner));
                    if (!sub->isVisible())
                        continue;
                    for (int i = 0; i < sub->count(); ++i) {
                        sub->setCurrentIndex(i);
                        picture(QStringLiteral("%1-editor-%2-%3.%4")
                                    .arg(language, maximised ? QStringLiteral("max") : QStringLiteral("design"))
                                    .arg(page)
                                    .arg(i),
                            *MDI_Main::current());
                    }
                }
                picture(QStringLiteral("%1-editor-%2-%3")
                            .arg(language, maximised ? QStringLiteral("max") : QStringLiteral("design"))
                            .arg(page),
                    *MDI_Main::current());
            }
        }
        editor->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        picture(language + QStringLiteral("-main"), *MDI_Main::current());

        map::frm_map &map = map::frm_map::Form(nullptr);
        map.show();
        picture(language + QStringLiteral("-map"), map);
        map.showMaximized();
        picture(language + QStringLiteral("-map-max"), map);
        map.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        for (const auto &[name, make] : windows()) {
            const std::unique_ptr<QWidget> window = make();
            window->show();
            const QString file
                = QString(language + QLatin1Char('-') + name).replace(QLatin1Char(' '), QLatin1Char('-'));
            picture(file, *window);
            if (window->maximumWidth() > window->minimumWidth()) {
                window->showMaximized();
                picture(file + QStringLiteral("-max"), *window);
            }
            window->close();
        }
    }
    QFile list(QDir(folder).filePath(QStringLiteral("cut.txt")));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(report.join(QLatin1Char('\n')).toUtf8());
}
