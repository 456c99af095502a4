// Every text a user reads follows the interface language: no window or dialog, and no text of the
// language files or of the program's own table, holds a word of another interface language; and
// every text of the editor's tabs and of the dialogs reads whole, at the design size and maximised.
#include "LanguageFixture.h"
#include "core/RvCustomizer.h"
#include "core/isoCodeList.h"
#include "platform/widgets/QtDialogs.h"
#include "support/ModalAnswer.h"

#include <QDateEdit>
#include <QGuiApplication>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTreeWidget>

using namespace kelmo;
using namespace kelmo::test;

namespace {

class InterfaceLanguageTest : public LanguageWindowsTest {
protected:
    // The values of the record that the windows show as they are stored, in the record's language
    // and not the window's: the names of the code lists' values in the metaset languages of the
    // windows open, and the titles of the stored metasets.
    QSet<QString> recordValues() const
    {
        QSet<QString> values;
        QList<GlobalsPtr> contexts {objecteArrel().globals};
        if (frm_MD_Metadata *editor = frm_MD_Metadata::current())
            contexts << editor->context().globals();
        for (const GlobalsPtr &globals : contexts) {
            if (!globals->idiomaDelMetaset)
                continue;
            const isoVariablesGlobals &g = *globals;
            for (const CodeListPtr &list : {g.scopeCode, g.characterSetCode, g.onlineFunctionCode,
                     g.presentationFormCode, g.rolecode, g.keywordTypeCode, g.maintenanceFrequencyCode,
                     g.MediumFormatCode, g.MediumNameCode, g.progressCode, g.dateTypeCode, g.cellGeometryCode,
                     g.classificationCode, g.coverageContentTypeCode, g.dimensionNameTypeCode,
                     g.geometricObjectTypeCode, g.imagingConditionCode, g.restrictionCode,
                     g.spatialRepresentationTypeCode, g.topicCategoryCode, g.topologyLevelCode, g.associationTypeCode,
                     g.initiativeTypeCode, g.languageCode, g.languageDataCode, g.tipusReportCode}) {
                if (!list)
                    continue;
                for (const CodeElementPtr &element : list->items())
                    values << element->getName(*globals->idiomaDelMetaset);
            }
        }
        platform::Cursor titles = db().query(QStringLiteral("SELECT TITLE FROM CI_CITATION"));
        while (titles.next())
            values << titles.value(0).toString();
        return values;
    }

    // The map's lists of projections, datums and ellipsoids name coordinate systems by their
    // catalogue names, as geodesy writes them whatever the reader's language.
    static bool isCoordinateSystemList(const QString &where)
    {
        for (const char *list : {"cb_Projeccions ", "cb_Datums ", "cb_Ellipsoides "}) {
            if (where.startsWith(QLatin1String(list)))
                return true;
        }
        return false;
    }

    // What a window shows of another language than language, one line each.
    QStringList foreignTexts(const QString &language, const QString &window, const QWidget &widget) const
    {
        const QSet<QString> foreign = foreignWords(language);
        const QSet<QString> exempt = recordValues();
        QStringList found;
        for (const Shown &s : textsOf(widget)) {
            if (exempt.contains(s.text.trimmed()) || isCoordinateSystemList(s.where))
                continue;
            const QStringList stray = strayWords(s.text, foreign);
            if (!stray.isEmpty())
                found << language + QLatin1Char(' ') + window + QStringLiteral(": ") + s.where + QStringLiteral(" \"")
                        + s.text.left(200) + QStringLiteral("\" holds ") + stray.join(QLatin1Char(' '));
        }
        return found;
    }

    // The texts of the box the program shows for a question, and of the one that asks for a text.
    QStringList foreignTextsOfMessageBoxes(const QString &language)
    {
        QStringList found;
        platform::QtDialogs boxes;
        for (int kind = 0; kind < 2; ++kind) {
            ModalAnswer answer([&](QWidget *modal) {
                found << foreignTexts(language, QStringLiteral("message box"), *modal);
                if (auto *dialog = qobject_cast<QDialog *>(modal))
                    dialog->reject();
            });
            if (kind == 0)
                boxes.message(uiText("MB052"), platform::MessageIcon::Question, platform::MessageButtons::YesNoCancel,
                    platform::MessageAnswer::No, QStringLiteral("Kelmo"));
            else
                boxes.input(uiText("MB052"), QStringLiteral("Kelmo"), QString());
            EXPECT_TRUE(answer.answered());
        }
        return found;
    }
};

TEST_F(InterfaceLanguageTest, NoWindowShowsAWordOfAnotherLanguage)
{
    for (const char *code : kLanguages) {
        const QString language = QString::fromLatin1(code);
        SCOPED_TRACE(code);
        switchTo(language);
        QStringList found = foreignTexts(language, QStringLiteral("main window and metaset list"), *MDI_Main::current());

        frm_MD_Metadata *editor = show(100001);
        ASSERT_TRUE(editor);
        found << foreignTexts(language, QStringLiteral("editor"), *editor);
        // The help pane explains the field that has the focus.
        editor->control<QTabWidget>(QStringLiteral("tabMD"))->setCurrentIndex(1);
        editor->control(QStringLiteral("txt_Id_Abstract"))->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        found << foreignTexts(language, QStringLiteral("editor, the abstract chosen"), *editor);
        editor->context().metasetModificat = false;
        editor->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        map::frm_map &map = map::frm_map::Form(nullptr);
        found << foreignTexts(language, QStringLiteral("map"), map);
        map.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        for (const auto &[name, make] : windows()) {
            const std::unique_ptr<QWidget> window = make();
            window->show();
            QCoreApplication::processEvents();
            found << foreignTexts(language, name, *window);
            window->close();
        }
        found << foreignTextsOfMessageBoxes(language);
        EXPECT_EQ(found, QStringList()) << found.join(QLatin1Char('\n')).toStdString();
    }
}

// One word of another language planted in a tree item, a combo row or a help pane is found.
TEST_F(InterfaceLanguageTest, AForeignWordInATreeComboOrHelpPaneIsFound)
{
    switchTo(QStringLiteral("EN"));
    frm_MD_Metadata *editor = show(100001);
    ASSERT_TRUE(editor);
    ASSERT_EQ(foreignTexts(QStringLiteral("EN"), QStringLiteral("editor"), *editor), QStringList());
    auto *tree = editor->control<QTreeWidget>(QStringLiteral("treeValidacio"));
    auto *combo = editor->control<QComboBox>(QStringLiteral("combo_HierarchyLevel"));
    auto *help = editor->control<QPlainTextEdit>(QStringLiteral("txtMicroHelp"));
    const QString treeText = tree->topLevelItem(0)->child(0)->text(0);
    const struct {
        const char *where;
        std::function<void()> plant;
        std::function<void()> undo;
    } kPlants[] = {
        {"tree item", [&] { tree->topLevelItem(0)->child(0)->setText(0, QStringLiteral("Metadada")); },
            [&] { tree->topLevelItem(0)->child(0)->setText(0, treeText); }},
        {"combo row", [&] { combo->addItem(QStringLiteral("Cercar")); },
            [&] { combo->removeItem(combo->count() - 1); }},
        {"help pane", [&] { help->setPlainText(QStringLiteral("Ajuda del camp")); },
            [&] { help->clear(); }},
    };
    for (const auto &plant : kPlants) {
        plant.plant();
        EXPECT_EQ(foreignTexts(QStringLiteral("EN"), QStringLiteral("editor"), *editor).size(), 1) << plant.where;
        plant.undo();
        EXPECT_EQ(foreignTexts(QStringLiteral("EN"), QStringLiteral("editor"), *editor), QStringList()) << plant.where;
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

// What a window shows cut, in rows to scroll or with controls over one another, one line each; the
// controls that show a value in part, with the whole value as their tip, are named in tipped.
QStringList notReadWhole(const QString &where, const QWidget &window, QStringList *tipped = nullptr)
{
    QCoreApplication::processEvents();
    QStringList found;
    for (const QString &cut : cutTexts(window, tipped))
        found << where + QStringLiteral(": cut ") + cut;
    for (const QString &row : cutRows(window, tipped))
        found << where + QStringLiteral(": to scroll ") + row;
    for (const QString &covered : coveredControls(window))
        found << where + QStringLiteral(": over one another ") + covered;
    return found;
}

// The texts of the editor's tabs, the map window and the dialogs read whole, the rows of their lists
// too, no control is cut off by what holds it and none lies over another, and every dialog lies
// within the screen, in each interface language, at the design size and maximised; the editor
// shows a record as real ones are, with process steps, sources, and long titles and names. Where
// the record's long values are shown in part (the feature tree and its panels, the keyword
// picker's lists), each gives its whole value as its tip: the record's long values reach them.
TEST_F(InterfaceLanguageTest, NoTextIsCutAndNoControlCoveredAtTheDesignSizeOrMaximised)
{
    // Maximised is maximised on a screen as users have, not on the offscreen platform's small one.
    const QSize screen = QGuiApplication::primaryScreen()->availableSize();
    ASSERT_GE(screen.width(), 1600);
    ASSERT_GE(screen.height(), 1000);
    const qint64 record = importLongNamedRecord();
    // The export window shows its folders, by default the program folder's, which this test keeps
    // under the machine's temporary folder: folders named at a user's usual length stand in for
    // them, so that what is shown does not depend on where the machine keeps temporary files.
    for (const auto &[key, folder] :
        {std::pair {"XMLPATH", "/home/usuari/Kelmo/xml/"}, std::pair {"ZIPPATH", "/home/usuari/Kelmo/Zip/"}})
        configuracio().setClau(QStringLiteral("XML"), QString::fromLatin1(key), QString::fromLatin1(folder));
    for (const char *code : kLanguages) {
        const QString language = QString::fromLatin1(code);
        SCOPED_TRACE(code);
        switchTo(language);
        QStringList found;
        QStringList tipped;
        const auto check = [&](const QString &name, const QWidget &window) {
            found << notReadWhole(language + QLatin1Char(' ') + name, window, &tipped);
            if (qobject_cast<const dialogs::DialogBase *>(&window) && !offScreen(window).isEmpty())
                found << language + QLatin1Char(' ') + name + QStringLiteral(": off the screen ") + offScreen(window);
        };
        restoreAndWait(*MDI_Main::current(), QSize(1280, 860));
        check(QStringLiteral("metaset list"), *MDI_Main::current());
        maximiseAndWait(*MDI_Main::current());
        check(QStringLiteral("metaset list, maximised"), *MDI_Main::current());
        visitEditor(record, [&](const QString &size, const QString &page, frm_MD_Metadata &editor) {
            check(QStringLiteral("editor page %1, %2").arg(page, size), editor);
        });
        visitKeywordPicker(record, [&](QWidget &picker) { check(QStringLiteral("keyword picker of themes"), picker); });

        map::frm_map &map = map::frm_map::Form(nullptr);
        map.show();
        check(QStringLiteral("map"), map);
        maximiseAndWait(map);
        check(QStringLiteral("map, maximised"), map);
        map.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        for (const auto &[name, make] : windows()) {
            const std::unique_ptr<QWidget> window = make();
            window->show();
            check(name, *window);
            if (window->maximumWidth() > window->minimumWidth()) {
                maximiseAndWait(*window);
                check(name + QStringLiteral(", maximised"), *window);
            }
            window->close();
        }
        EXPECT_EQ(found, QStringList()) << found.join(QLatin1Char('\n')).toStdString();
        tipped.removeDuplicates();
        for (const char *shown : {"treeFeatures", "txt_content_feas(0)", "txt_content_feas(10)", "lst_KeywordsGlobal",
                 "lst_KeywordsMetaset"})
            EXPECT_TRUE(tipped.contains(QLatin1String(shown)))
                << shown << " shows no long value of the record in part; shown so: "
                << tipped.join(QLatin1Char(' ')).toStdString();
    }
}

// Each language measures an editor of its own: a value cut only in the Spanish texts is found in
// the Spanish pass and one cut only in the English texts in the English pass, at the design size
// and maximised; a process step's text that cannot wrap is found on the quality tab.
TEST_F(InterfaceLanguageTest, ACutInTheSpanishOrEnglishEditorIsFoundInItsOwnPass)
{
    const QString planted = QStringLiteral("Triylaselecciónparacargarsinespacios");
    const QString plantedEn = QStringLiteral("Chooseonemetadatarecordtoloadnowwithoutspaces");
    QDir().mkpath(path(QStringLiteral("planted")));
    for (const auto &[file, text] : {std::pair {"espanyol.ini", planted}, std::pair {"english.ini", plantedEn}}) {
        QString ini = QString::fromUtf8(sourceFile(QStringLiteral("resource/") + QLatin1String(file)));
        const QRegularExpression prompt(QStringLiteral("(?m)^escullMetadadesCarregar=.*$"));
        ASSERT_TRUE(ini.contains(prompt)) << file;
        ini.replace(prompt, QStringLiteral("escullMetadadesCarregar=") + text.repeated(6));
        writeFile(QStringLiteral("planted/") + QLatin1String(file), ini.toUtf8());
    }
    m_languageFolder = path(QStringLiteral("planted/"));
    const qint64 record = importLibraryRecord();
    const QString step = QStringLiteral("Scannedthecountymapsanddigitisedthecentrelinesofeveryroadinthecounty").repeated(3);
    db().execute(QStringLiteral("UPDATE LI_PROCESSSTEP SET DESCRIPTION = ? WHERE DESCRIPTION LIKE 'Scanned%'"), {step});

    for (const char *code : kLanguages) {
        const QString language = QString::fromLatin1(code);
        SCOPED_TRACE(code);
        switchTo(language);
        QStringList prompts, steps;
        visitEditor(record, [&](const QString &size, const QString &page, frm_MD_Metadata &editor) {
            for (const QString &line : notReadWhole(size + QLatin1Char(' ') + page, editor)) {
                if (line.contains(planted) || line.contains(plantedEn))
                    prompts << size;
                if (line.contains(step))
                    steps << size;
            }
        });
        prompts.removeDuplicates();
        steps.removeDuplicates();
        EXPECT_EQ(prompts, language == QLatin1String("CA") ? QStringList() : QStringList({QStringLiteral("design"), QStringLiteral("max")}));
        EXPECT_EQ(steps, QStringList({QStringLiteral("design"), QStringLiteral("max")}));
    }
}

// A label, a button or a group title narrower than its text, a button without text or icon, two
// controls over one another and a label's text over a control are each found.
TEST_F(InterfaceLanguageTest, ACutTextOrACoveredControlIsFound)
{
    QWidget window;
    window.resize(400, 200);
    auto *label = new QLabel(QStringLiteral("A label longer than its width"), &window);
    label->setObjectName(QStringLiteral("label"));
    label->setGeometry(0, 0, 40, 20);
    auto *button = new QPushButton(QStringLiteral("A button longer than its width"), &window);
    button->setObjectName(QStringLiteral("button"));
    button->setGeometry(0, 30, 40, 24);
    auto *blank = new QPushButton(&window);
    blank->setObjectName(QStringLiteral("blank"));
    blank->setGeometry(0, 60, 40, 24);
    auto *box = new QLineEdit(&window);
    box->setObjectName(QStringLiteral("box"));
    box->setGeometry(100, 100, 200, 24);
    auto *over = new QPushButton(QStringLiteral("L"), &window);
    over->setObjectName(QStringLiteral("over"));
    over->setGeometry(280, 100, 30, 24);
    // A label as wide as its text reaching into the box beside it.
    auto *end = new QLabel(QStringLiteral("Fi"), &window);
    end->setObjectName(QStringLiteral("end"));
    end->setGeometry(94, 100, end->sizeHint().width(), 24);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(cutTexts(window),
        (QStringList {QStringLiteral("label \"A label longer than its width\""),
            QStringLiteral("button \"A button longer than its width\""),
            QStringLiteral("blank shows neither a text nor an icon")}));
    EXPECT_EQ(coveredControls(window), (QStringList {QStringLiteral("box and over"), QStringLiteral("end over box")}));

    label->resize(label->sizeHint());
    button->resize(button->sizeHint());
    blank->setText(QStringLiteral("OK"));
    blank->resize(blank->sizeHint());
    over->move(310, 100);
    end->move(100 - end->width() - 4, 100);
    EXPECT_EQ(cutTexts(window), QStringList());
    EXPECT_EQ(coveredControls(window), QStringList());
}

// A value cut in a date box (on the widest date of its year), a line's placeholder, a combo, a tree
// item, a table cell, tree cells beyond the tree's width, or a row of two lines given the height of
// one, and a control cut off by the widget that holds it, is found and named; the same controls
// wide (or high) enough read whole, and so does a cell that shows its start and its whole text as
// its tip.
TEST_F(InterfaceLanguageTest, ACutValueIsFoundWhereverItIsShown)
{
    QWidget window;
    window.resize(900, 500);
    auto *date = new QDateEdit(QDate(2026, 1, 1), &window);
    date->setObjectName(QStringLiteral("date"));
    date->setLocale(QLocale(QLocale::Catalan, QLocale::Spain));
    date->setDisplayFormat(QStringLiteral("d MMM yyyy"));
    date->setGeometry(0, 0, 200, 24);
    auto *line = new QLineEdit(&window);
    line->setObjectName(QStringLiteral("line"));
    line->setPlaceholderText(QStringLiteral("Choose a record to load"));
    line->setGeometry(0, 30, 200, 24);
    auto *combo = new QComboBox(&window);
    combo->setObjectName(QStringLiteral("combo"));
    combo->addItem(QStringLiteral("Anna Puig-[Servei de Cartografia de Girona]"));
    combo->setGeometry(0, 60, 400, 24);
    auto *tree = new QTreeWidget(&window);
    tree->setObjectName(QStringLiteral("tree"));
    tree->setColumnCount(2);
    tree->setColumnWidth(0, 200);
    tree->setColumnWidth(1, 200);
    auto *first = new QTreeWidgetItem(tree, {QStringLiteral("Conjunt de dades"), QStringLiteral("Sèrie")});
    auto *second = new QTreeWidgetItem(tree, {QStringLiteral("Servei"), QStringLiteral("Occità (aranès)")});
    tree->setGeometry(0, 90, 440, 120);
    auto *holder = new QWidget(&window);
    holder->setObjectName(QStringLiteral("holder"));
    holder->setGeometry(0, 220, 200, 30);
    auto *held = new QLineEdit(holder);
    held->setObjectName(QStringLiteral("held"));
    held->setGeometry(0, 0, 200, 24);
    auto *table = new QTableWidget(2, 2, &window);
    table->setObjectName(QStringLiteral("table"));
    table->setWordWrap(false);
    table->setItem(0, 0, new QTableWidgetItem(QStringLiteral("oc")));
    table->setItem(0, 1, new QTableWidgetItem(QStringLiteral("Occitano (aranés)")));
    table->setColumnWidth(1, 200);
    table->setGeometry(450, 0, 400, 200);
    window.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(cutTexts(window), QStringList());

    const struct {
        const char *where;
        std::function<void()> plant;
        std::function<void()> undo;
        QStringList found;
    } kPlants[] = {
        {"date box", [&] { date->resize(105, 24); }, [&] { date->resize(200, 24); },
            {QStringLiteral("date value \"%1\"")
                    .arg(QLocale(QLocale::Catalan).toString(QDate(2026, 3, 22), QStringLiteral("d MMM yyyy")))}},
        {"placeholder", [&] { line->resize(90, 24); }, [&] { line->resize(200, 24); },
            {QStringLiteral("line placeholder \"Choose a record to load\"")}},
        {"control cut off by what holds it", [&] { holder->resize(150, 30); }, [&] { holder->resize(200, 30); },
            {QStringLiteral("held reaches beyond holder")}},
        {"combo", [&] { combo->resize(200, 24); }, [&] { combo->resize(400, 24); },
            {QStringLiteral("combo value \"Anna Puig-[Servei de Cartografia de Girona]\"")}},
        {"tree item", [&] { tree->setColumnWidth(0, 90); }, [&] { tree->setColumnWidth(0, 200); },
            {QStringLiteral("tree row 0 column 0 \"Conjunt de dades\"")}},
        {"tree item with its text as its tip",
            [&] {
                tree->setColumnWidth(0, 90);
                first->setToolTip(0, first->text(0));
            },
            [&] {
                tree->setColumnWidth(0, 200);
                first->setToolTip(0, QString());
            },
            {}},
        {"table cell", [&] { table->setColumnWidth(1, 60); }, [&] { table->setColumnWidth(1, 200); },
            {QStringLiteral("table row 0 column 1 \"Occitano (aranés)\"")}},
        {"cells beyond the tree's width", [&] { tree->setColumnWidth(0, 420); }, [&] { tree->setColumnWidth(0, 200); },
            {QStringLiteral("tree row 0 column 1 \"Sèrie\""), QStringLiteral("tree row 1 column 1 \"Occità (aranès)\"")}},
        {"row of two lines",
            [&] {
                tree->setUniformRowHeights(true);
                second->setText(0, QStringLiteral("Servei\nde mapes"));
                tree->doItemsLayout();
            },
            [&] {
                tree->setUniformRowHeights(false);
                second->setText(0, QStringLiteral("Servei"));
            },
            {QStringLiteral("tree row 1 column 0 \"Servei\nde mapes\"")}},
    };
    for (const auto &plant : kPlants) {
        plant.plant();
        QCoreApplication::processEvents();
        EXPECT_EQ(cutTexts(window), plant.found) << plant.where;
        plant.undo();
        QCoreApplication::processEvents();
        EXPECT_EQ(cutTexts(window), QStringList()) << plant.where;
    }
}

// A row of a list that the user would scroll sideways to read, or whose word breaks within itself,
// is found; the same rows wrapped within the list's width read whole, names joined of words too.
TEST_F(InterfaceLanguageTest, ARowOfAListNotReadWholeIsFound)
{
    QWidget window;
    window.resize(400, 300);
    auto *list = new QListWidget(&window);
    list->setObjectName(QStringLiteral("list"));
    list->setGeometry(0, 0, 120, 200);
    const QString longRow = QStringLiteral("A row far longer than the list is wide");
    list->addItems({QStringLiteral("Short"), longRow});
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(cutRows(window), QStringList {QStringLiteral("list row \"") + longRow + QLatin1Char('"')});

    platform::wrapRows(list);
    QCoreApplication::processEvents();
    EXPECT_EQ(cutRows(window), QStringList());
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(list->visualItemRect(list->item(1)).height(), list->visualItemRect(list->item(0)).height());

    // A name joined of words breaks between them and reads whole; one word longer than the row does not.
    list->addItems({QStringLiteral("climatologyMeteorologyAtmosphere"), QStringLiteral("DQ_ThematicClassificationCorrectness")});
    QCoreApplication::processEvents();
    EXPECT_EQ(cutRows(window), QStringList());
    const QString oneWord = QStringLiteral("Supercalifragilisticexpialidocious");
    list->addItem(oneWord);
    QCoreApplication::processEvents();
    EXPECT_EQ(cutRows(window), QStringList {QStringLiteral("list row \"") + oneWord + QLatin1Char('"')});
}

} // namespace
