#include "EditorFixture.h"
#include "core/GraphicOverviewFile.h"
#include "core/MessageTexts.h"
#include "core/TravellerObject.h"
#include "dialogs/DialogBase.h"
#include "dialogs/LanguageButton.h"
#include "dialogs/frm_CI_ResponsibleParty.h"
#include "editor/binding/Sheets.h"
#include "editor/fields/CheckList.h"
#include "editor/fields/Fillers.h"
#include "exchange/Funcions_Importacio_MetadadesXML_FGDC.h"
#include "model/citation/isoKeyword.h"
#include "model/citation/isoKeywordCollection.h"
#include "model/quality/MD_ReferenceSystem.h"
#include "model/record/EditContext.h"
#include "model/record/FullRecordFixture.h"
#include "model/record/iso19115.h"
#include "platform/HeldFiles.h"
#include "platform/ProgramFolder.h"
#include "platform/widgets/PlainTextKept.h"
#include "platform/widgets/TypingLimit.h"
#include "support/InterfaceLanguage.h"
#include "support/LimitedBoxEdits.h"
#include "support/LongTexts.h"
#include "support/ModalAnswer.h"
#include "thesaurus/DataLanguages.h"
#include "thesaurus/Funcions_Manteniment_Thesaurus.h"
#include "thesaurus/frm_Manteniment_Languages.h"
#include "thesaurus/frm_Manteniment_Thesaurus.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QTabWidget>
#include <QTest>
#include <QTextCursor>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <iostream>
#include <sqlite3.h>
#include <utility>
#include <vector>

using namespace kelmo;
using namespace kelmo::test;

namespace {

// The editor on a metaset stored with every field set, opened as the selector opens one.
class ChangedMetasetTest : public FullRecordStoredTest {
protected:
    // Closes the editor, answering Yes to a question; answers whether one was asked.
    bool closeAsks(frm_MD_Metadata *editor)
    {
        m_dialogs->clear();
        m_dialogs->enqueue(platform::MessageAnswer::Yes);
        editor->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(frm_MD_Metadata::current());
        return shownTexts().contains(textosIdioma().Item(QStringLiteral("MB057")));
    }

    static void showTab(frm_MD_Metadata &editor, int tab)
    {
        editor.control<QTabWidget>(QStringLiteral("tabMD"))->setCurrentIndex(tab);
    }

    static void click(QWidget &window, const char *button)
    {
        auto *found = window.findChild<QAbstractButton *>(QString::fromLatin1(button));
        ASSERT_TRUE(found) << button;
        found->click();
    }

    static void type(QWidget &window, const char *box, const QString &text)
    {
        auto *found = window.findChild<QLineEdit *>(QString::fromLatin1(box));
        ASSERT_TRUE(found) << box;
        found->setText(text);
    }

    // A row of the editor's list double-clicked, as the user opens its detail.
    static void openRow(frm_MD_Metadata &editor, const char *list)
    {
        auto *rows = editor.control<QListWidget>(QString::fromLatin1(list));
        ASSERT_TRUE(rows && rows->count() > 0) << list;
        rows->setCurrentRow(0);
        QListWidgetItem *first = rows->item(0);
        const QPointF at = rows->visualItemRect(first).center();
        QMouseEvent twice(QEvent::MouseButtonDblClick, at, rows->viewport()->mapToGlobal(at), Qt::LeftButton,
            Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(rows->viewport(), &twice);
    }

    // Stores the metaset with its first point of contact alone, which the directory chooses again.
    void keepOnePointOfContact()
    {
        EditContext context(objecteArrel().globals);
        CI_ResponsiblePartyCollection &contacts = *context.Load(m_stored).identificationInfo->Item(1)->pointOfContact;
        const ResponsiblePartyPtr first = contacts.Item(1);
        contacts.RemoveAll();
        contacts.Add(first);
        objecteArrel().dataset = context.dataset;
        ASSERT_TRUE(objecteArrel().GravarMetaset(m_stored));
        objecteArrel().dataset.reset();
    }

    // Opens the stored metaset and, one at a time, every dialog reached from every tab: each button
    // pressed and the first row of each list opened. `answer` leaves each dialog and says whether it
    // handed the record back; `handedBack` then looks at the editor. A window that is no dialog is
    // closed. What a control changed by itself (a row removed, say) is left behind with the editor.
    void walkDialogs(
        const std::function<bool(QDialog &)> &answer, const std::function<void(frm_MD_Metadata &)> &handedBack)
    {
        frm_MD_Metadata *editor = open();
        ASSERT_TRUE(editor);
        auto *tabs = editor->control<QTabWidget>(QStringLiteral("tabMD"));
        QSet<QString> tried;
        for (int tab = 0; tab < tabs->count(); ++tab) {
            if (!tabs->isTabEnabled(tab))
                continue;
            for (;;) {
                showTab(*editor, tab);
                // The next control of the page not tried yet, found again after each one: a control
                // may show others (a report being edited shows its specification's button).
                QWidget *next = nullptr;
                QString key;
                QWidget *page = tabs->widget(tab);
                for (QWidget *control : page->findChildren<QWidget *>()) {
                    auto *list = qobject_cast<QListWidget *>(control);
                    key = QString::number(tab) + QLatin1Char('/') + control->objectName();
                    if (!(qobject_cast<QAbstractButton *>(control) || (list && list->count() > 0))
                        || control->objectName().isEmpty() || tried.contains(key))
                        continue;
                    // A control on a page of a tab within the tab: that page first.
                    for (QWidget *on = control; on && on != page; on = on->parentWidget()) {
                        QWidget *stack = on->parentWidget();
                        auto *within = qobject_cast<QTabWidget *>(stack ? stack->parentWidget() : nullptr);
                        if (within && within->indexOf(on) >= 0)
                            within->setCurrentWidget(on);
                    }
                    if (control->isVisible() && control->isEnabled()) {
                        next = control;
                        break;
                    }
                }
                if (!next)
                    break;
                tried.insert(key);
                SCOPED_TRACE(key.toStdString());
                bool handed = false;
                {
                    ModalAnswer modal([&](QWidget *window) {
                        auto *dialog = qobject_cast<QDialog *>(window);
                        if (!dialog) {
                            window->close();
                            return;
                        }
                        handed = answer(*dialog);
                    });
                    if (auto *list = qobject_cast<QListWidget *>(next)) {
                        list->setCurrentRow(0);
                        const QPointF at = list->visualItemRect(list->item(0)).center();
                        QMouseEvent twice(QEvent::MouseButtonDblClick, at, list->viewport()->mapToGlobal(at),
                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                        QCoreApplication::sendEvent(list->viewport(), &twice);
                    } else {
                        static_cast<QAbstractButton *>(next)->click();
                    }
                }
                while (frm_MD_Metadata::current() == editor && editor->isSheetLoadRunning())
                    QCoreApplication::processEvents();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                if (frm_MD_Metadata::current() != editor) {
                    editor = frm_MD_Metadata::current() ? frm_MD_Metadata::current() : open();
                    ASSERT_TRUE(editor);
                    tabs = editor->control<QTabWidget>(QStringLiteral("tabMD"));
                    continue;
                }
                if (handed)
                    handedBack(*editor);
                if (editor->isModified()) {
                    closeAsks(editor);
                    editor = open();
                    ASSERT_TRUE(editor);
                    tabs = editor->control<QTabWidget>(QStringLiteral("tabMD"));
                }
            }
        }
        closeAsks(editor);
    }

    // Shows every enabled tab of the editor and every page within it: none of it is a change.
    void showEveryPage(frm_MD_Metadata *editor)
    {
        auto *tabs = editor->control<QTabWidget>(QStringLiteral("tabMD"));
        for (int tab = 0; tab < tabs->count(); ++tab) {
            if (!tabs->isTabEnabled(tab))
                continue;
            tabs->setCurrentIndex(tab);
            for (QTabWidget *pages : tabs->widget(tab)->findChildren<QTabWidget *>()) {
                for (int page = pages->count() - 1; page >= 0; --page)
                    pages->setCurrentIndex(page);
            }
            while (editor->isSheetLoadRunning())
                QCoreApplication::processEvents();
            EXPECT_FALSE(editor->isModified()) << "tab " << tab;
        }
    }
};

enum class Leave { Ok, Cancel, Esc };

struct DetailCommand {
    const char *name;
    int tab;
    std::function<void(frm_MD_Metadata &)> open; // opens the dialog, which runs modal
    std::function<void(QWidget &)> change; // changes what the dialog edits; may write into its copy
    const char *ok; // the button that hands the change back
    bool cancellable = true; // a window whose only way out keeps what was done has no Cancel
    std::function<void(frm_MD_Metadata &)> after = {}; // what the editor needs to take the result
};

TEST_F(ChangedMetasetTest, EveryDetailDialogCountsItsAcceptedChangeAndItsCancelLeavesTheRecordAsStored)
{
    const auto citationTitle = [this](QWidget &dialog) {
        type(dialog, "txtTitle", QStringLiteral("Un altre títol"));
        m_dialogs->clear();
        click(dialog, "bValidar");
    };
    const auto dropFirstDate = [](QWidget &dialog) {
        dialog.findChild<QListWidget *>(QStringLiteral("lst_CI_Dates"))->setCurrentRow(0);
        click(dialog, "bDropDate");
    };
    const auto onlineName = [](QWidget &dialog) { type(dialog, "txt_Name", QStringLiteral("Un altre nom")); };
    // The report that holds a conformance result is edited, its specification opened from there.
    const auto editConformanceReport = [](frm_MD_Metadata &editor) {
        const dq_dataquality &section = *editor.context().dataset->dataQualityInfo->Item(1);
        const isoCodeList &types = *editor.context().globals()->tipusReportCode;
        auto *list = editor.control<fields::CheckList>(QStringLiteral("checkedList_DQ_ReportTypes"));
        for (int row = 0; row < list->rowCount(); ++row) {
            const ElementPtr report = section.Report->getReportElement(*types.Item(row + 1));
            if (report && report->result->Count() > 0) {
                list->setHighlighted(row);
                break;
            }
        }
        click(editor, "b_DQ_EditReport");
        click(editor, "b_DQ_Specification");
    };

    const DetailCommand kCommands[] = {
        {"the identification citation: title typed, then Validate", 1,
            [](frm_MD_Metadata &e) { click(e, "b_Id_CitationDetail"); }, citationTitle, "bGravar"},
        {"the identification citation: a date removed", 1, [](frm_MD_Metadata &e) { click(e, "b_Id_CitationDetail"); },
            dropFirstDate, "bGravar"},
        {"the lineage source citation: its edition", 2,
            [](frm_MD_Metadata &e) { click(e, "cmd_Quality_SourceCitation"); },
            [](QWidget &d) { type(d, "txtEdition", QStringLiteral("3a")); }, "bGravar"},
        {"a process step: its processor removed", 2, [](frm_MD_Metadata &e) { openRow(e, "lst_DQ_ProcessSteps"); },
            [this](QWidget &d) {
                m_dialogs->enqueue(platform::MessageAnswer::Yes);
                click(d, "cmdEliminarProcessador");
            },
            "bGravar"},
        {"the specification citation of a report", 2, editConformanceReport,
            [](QWidget &d) { type(d, "txtEdition", QStringLiteral("3a")); }, "bGravar", true,
            [](frm_MD_Metadata &e) { click(e, "b_DQ_GravarReport"); }},
        {"the extension's online resource", 0, [](frm_MD_Metadata &e) { click(e, "bt_Met_Extension(0)"); }, onlineName,
            "bGravar"},
        {"a distribution online resource", 6,
            [](frm_MD_Metadata &e) {
                auto *rows = e.control<QListWidget>(QStringLiteral("lst_D_OnLine"));
                rows->setCurrentRow(0);
                Q_EMIT rows->itemDoubleClicked(rows->item(0));
            },
            onlineName, "bGravar"},
        {"the offline medium", 6, [](frm_MD_Metadata &e) { click(e, "b_D_OffLineDetail"); },
            [](QWidget &d) { type(d, "txt_Medium_Name", QStringLiteral("Un altre suport")); }, "bGravar"},
        {"a grid dimension", 3,
            [](frm_MD_Metadata &e) {
                auto *rows = e.control<QListWidget>(QStringLiteral("lst_SR_DimensionProperties"));
                rows->setCurrentRow(0);
                Q_EMIT rows->itemDoubleClicked(rows->item(0));
            },
            [](QWidget &d) { type(d, "txtDimensionSize", QStringLiteral("77")); }, "bGravar"},
        {"the language versions of the abstract", 1, [](frm_MD_Metadata &e) { click(e, "bLang_Id_Abstract"); },
            [](QWidget &d) {
                d.findChild<QPlainTextEdit *>(QStringLiteral("txt_Idioma_1"))->setPlainText(QStringLiteral("Altre"));
            },
            "bGravar"},
        {"the keyword picker: a keyword removed", 1, [](frm_MD_Metadata &e) { click(e, "bt_Keywords(4)"); },
            [](QWidget &d) {
                d.findChild<QListWidget *>(QStringLiteral("lst_KeywordsMetaset"))->item(0)->setSelected(true);
                click(d, "bRemoveKeyword");
            },
            "bFinalitzar", false},
    };
    for (const DetailCommand &command : kCommands) {
        for (const Leave leave : {Leave::Ok, Leave::Cancel, Leave::Esc}) {
            if (leave != Leave::Ok && !command.cancellable)
                continue;
            const char *how = leave == Leave::Ok ? "OK" : leave == Leave::Cancel ? "Cancel" : "Esc";
            SCOPED_TRACE(std::string(command.name) + ", " + how);
            frm_MD_Metadata *editor = open();
            ASSERT_TRUE(editor);
            showTab(*editor, command.tab);
            const QByteArray shown = editor->context().dataset->storedForm();
            {
                ModalAnswer answer([&](QWidget *window) {
                    auto *dialog = qobject_cast<QDialog *>(window);
                    ASSERT_TRUE(dialog);
                    command.change(*dialog);
                    // Leaving a typed change asks first; the user gives it up.
                    if (auto *held = qobject_cast<dialogs::DialogBase *>(dialog);
                        leave != Leave::Ok && held && held->editUnderWay()) {
                        m_dialogs->dropAnswers();
                        m_dialogs->enqueue(platform::MessageAnswer::No);
                    }
                    if (leave == Leave::Ok) {
                        click(*dialog, command.ok);
                    } else if (leave == Leave::Cancel) {
                        click(*dialog, "bSortir");
                    } else {
                        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                        QCoreApplication::sendEvent(dialog, &esc);
                    }
                });
                command.open(*editor);
                ASSERT_TRUE(answer.answered());
            }
            if (command.after)
                command.after(*editor);
            if (leave == Leave::Ok) {
                EXPECT_TRUE(closeAsks(editor));
                continue;
            }
            EXPECT_FALSE(editor->isModified());
            EXPECT_EQ(editor->context().dataset->storedForm(), shown);
            EXPECT_FALSE(closeAsks(editor));
        }
    }
}

// Whether a dialog shows a text that ends a line: one of the record's texts in the walk below.
bool showsALineEnd(const QWidget &dialog)
{
    for (const QLineEdit *line : dialog.findChildren<QLineEdit *>()) {
        if (line->text().contains(QLatin1Char('\n')))
            return true;
    }
    for (const QPlainTextEdit *box : dialog.findChildren<QPlainTextEdit *>()) {
        if (box->toPlainText().contains(QLatin1Char('\n')))
            return true;
    }
    return false;
}

// Whether a dialog shows a text in a box: one of the record's, where a dialog that adds shows none
// (a date or a number it proposes aside).
bool showsAText(const QWidget &dialog)
{
    for (const QLineEdit *line : dialog.findChildren<QLineEdit *>()) {
        if (platform::typingLimit(*line) > 0 && !line->text().isEmpty())
            return true;
    }
    for (const QPlainTextEdit *box : dialog.findChildren<QPlainTextEdit *>()) {
        if (!box->toPlainText().isEmpty())
            return true;
    }
    return false;
}

// The button that hands a dialog's copy back: its default button, or where Enter ends a line in a
// text, its save or its finish.
QPushButton *okOf(const QWidget &dialog)
{
    const auto usable = [](const QPushButton *button) { return button && button->isVisible() && button->isEnabled(); };
    for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
        if (button->isDefault() && usable(button))
            return button;
    }
    for (const char *name : {"bGravar", "bFinalitzar"}) {
        if (auto *button = dialog.findChild<QPushButton *>(QString::fromLatin1(name)); usable(button))
            return button;
    }
    return nullptr;
}

// Every dialog that shows texts of the record, found by pressing every button and opening the first
// row of every list of every tab, each opened over a record whose texts end their lines with CR LF:
// OK hands back what it was given, and the record counts as unchanged.
TEST_F(ChangedMetasetTest, EveryDialogGivesBackTheTextsItWasGivenAsTheyWere)
{
    // Every multilingual text of the record, in its owner's column and in its other languages.
    QList<QPair<QString, QString>> columns;
    {
        platform::Cursor rows = db().query(QStringLiteral("SELECT DISTINCT TAULA, COLUMNA FROM TEXTIDIOMES"));
        while (rows.next())
            columns.append({rows.value(0).toString(), rows.value(1).toString()});
    }
    ASSERT_FALSE(columns.isEmpty());
    const QString ended = QStringLiteral(" || char(13, 10) || ?");
    const QString second = QStringLiteral("segona línia");
    const QStringList tables = db().tables();
    for (const auto &[table, column] : std::as_const(columns)) {
        // Some owners are named apart from their table and column; their other languages still count.
        if (!tables.contains(table, Qt::CaseInsensitive))
            continue;
        bool found = false;
        platform::Cursor names
            = db().query(QStringLiteral("PRAGMA table_info(%1)").arg(platform::Database::quotedName(table)));
        while (names.next())
            found = found || names.value(1).toString().compare(column, Qt::CaseInsensitive) == 0;
        if (!found)
            continue;
        const QString name = platform::Database::quotedName(column);
        db().execute(QStringLiteral("UPDATE %1 SET %2 = %2%3 WHERE %2 <> ''")
                         .arg(platform::Database::quotedName(table), name, ended),
            {second});
    }
    db().execute(QStringLiteral("UPDATE TEXTIDIOMES SET TXT = TXT%1 WHERE TXT <> ''").arg(ended), {second});

    QStringList handedBack;
    walkDialogs(
        [&](QDialog &dialog) {
            const bool showsTexts = qobject_cast<dialogs::DialogBase *>(&dialog) && showsALineEnd(dialog);
            QPushButton *ok = showsTexts ? okOf(dialog) : nullptr;
            if (!ok) {
                if (showsTexts)
                    ADD_FAILURE() << dialog.objectName().toStdString() << " shows texts and has no OK";
                dialog.reject();
                return false;
            }
            handedBack << dialog.objectName();
            ok->click();
            return true;
        },
        [](frm_MD_Metadata &editor) { EXPECT_FALSE(editor.isModified()); });
    // The walk found the dialogs that show the record's texts.
    EXPECT_TRUE(handedBack.contains(QStringLiteral("frm_CI_Citation"))) << handedBack.join(u' ').toStdString();
    EXPECT_TRUE(handedBack.contains(QStringLiteral("frm_LI_ProcessStep"))) << handedBack.join(u' ').toStdString();
}

// The one-line boxes that limit what the user types, and what they show.
QList<QLineEdit *> limitedBoxes(const QWidget &window)
{
    QList<QLineEdit *> boxes;
    for (QLineEdit *box : window.findChildren<QLineEdit *>()) {
        if (platform::typingLimit(*box) > 0)
            boxes << box;
    }
    return boxes;
}

// Every value of the record that a one-line box of a dialog shows, stored longer than the box takes
// typed: OK with nothing touched hands each back whole and changes nothing; another value edited
// and saved leaves them whole; a long value shortened in its box is stored shortened.
TEST_F(ChangedMetasetTest, EveryOneLineBoxGivesBackAStoredValueLongerThanItTakesTyped)
{
    keepOnePointOfContact();
    static const QRegularExpression number(QStringLiteral("^[-+0-9.,eE ]*$"));
    QStringList shown;
    walkDialogs(
        [&](QDialog &dialog) {
            for (const QLineEdit *box : limitedBoxes(dialog)) {
                if (!box->text().isEmpty() && !number.match(box->text()).hasMatch())
                    shown << box->text();
            }
            dialog.reject();
            return false;
        },
        {});
    const QHash<QString, QString> lengthened = lengthenStored(db(), shown);
    ASSERT_GE(lengthened.size(), 10) << shown.join(u'|').toStdString();
    const auto storedWhole = [&](const QSet<QString> &shortened) {
        for (const QString &whole : lengthened) {
            EXPECT_EQ(storedCount(db(), whole.left(dialogs::kLineFieldLimit)), 0) << whole.toStdString();
            if (!shortened.contains(whole)) {
                EXPECT_GT(storedCount(db(), whole), 0) << whole.toStdString();
            }
        }
    };

    QSet<QString> shownWhole;
    QSet<QString> dialogsShowing;
    walkDialogs(
        [&](QDialog &dialog) {
            for (const QLineEdit *box : limitedBoxes(dialog)) {
                if (box->text().size() > dialogs::kLineFieldLimit) {
                    shownWhole << box->text();
                    dialogsShowing << dialog.objectName();
                }
            }
            QPushButton *ok = showsAText(dialog) ? okOf(dialog) : nullptr;
            if (!ok) {
                dialog.reject();
                return false;
            }
            ok->click();
            return true;
        },
        [](frm_MD_Metadata &editor) { EXPECT_FALSE(editor.isModified()); });
    for (const QString &whole : lengthened)
        EXPECT_TRUE(shownWhole.contains(whole)) << whole.toStdString();
    for (const char *name : {"frm_CI_Citation", "frm_CI_OnlineResource", "frm_MD_Medium", "frm_CI_ResponsibleParty"})
        EXPECT_TRUE(dialogsShowing.contains(QLatin1String(name))) << name;

    {
        frm_MD_Metadata *editor = open();
        ASSERT_TRUE(editor);
        showTab(*editor, 1);
        editor->control<QPlainTextEdit>(QStringLiteral("txt_Id_credit"))->setPlainText(QStringLiteral("Desat"));
        click(*editor, "cbGravar");
        EXPECT_FALSE(closeAsks(editor));
    }
    storedWhole({});

    // In each dialog the first long value the user may edit shortened within, its others left.
    QSet<QString> shortened;
    QStringList shortenedTo;
    walkDialogs(
        [&](QDialog &dialog) {
            QPushButton *ok = okOf(dialog);
            for (QLineEdit *box : limitedBoxes(dialog)) {
                if (!ok || !box->isVisible() || !box->isEnabled() || box->isReadOnly()
                    || !lengthened.values().contains(box->text()) || shortened.contains(box->text()))
                    continue;
                shortened << box->text();
                box->setFocus();
                box->setCursorPosition(int(box->text().size()) - 5);
                QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
                QCoreApplication::sendEvent(box, &back);
                shortenedTo << box->text();
                ok->click();
                return true;
            }
            dialog.reject();
            return false;
        },
        [this](frm_MD_Metadata &editor) {
            EXPECT_TRUE(editor.isModified());
            click(editor, "cbGravar");
            EXPECT_FALSE(editor.isModified());
        });
    EXPECT_GE(shortened.size(), 4);
    for (const QString &text : std::as_const(shortenedTo)) {
        EXPECT_GT(text.size(), dialogs::kLineFieldLimit);
        EXPECT_GT(storedCount(db(), text), 0) << text.toStdString();
    }
    storedWhole(shortened);
}

// Every limited box of every dialog the editor opens, found by the walk, takes what the user makes of
// a long value up to its length.
TEST_F(ChangedMetasetTest, EveryLimitedBoxTakesEditsUpToTheLengthItWasGiven)
{
    QStringList dialogsWalked;
    int boxes = 0;
    walkDialogs(
        [&](QDialog &dialog) {
            // A dialog whose boxes are edited after a command (the contact directory's) has it given.
            auto *start = dialog.findChild<QPushButton *>(QStringLiteral("bStartEditing"));
            if (start && start->isVisible() && start->isEnabled())
                start->click();
            const int edited = test::editEveryLimitedBox(dialog);
            boxes += edited;
            if (edited > 0)
                dialogsWalked << dialog.objectName();
            dialog.reject();
            return false;
        },
        {});
    dialogsWalked.removeDuplicates();
    EXPECT_GE(boxes, 20) << dialogsWalked.join(u' ').toStdString();
    for (const char *name : {"frm_CI_Citation", "frm_CI_OnlineResource", "frm_MD_Medium", "frm_CI_ResponsibleParty"})
        EXPECT_TRUE(dialogsWalked.contains(QLatin1String(name))) << name;
}

// Every limited box of every dialog the editor opens, and of the language-versions window each of
// those opens on a field, found by the walk: after each edit of the table, on each text given, what
// the box hands back is what it shows. Each box then shows a last text and is refused a key and a
// paste: OK and Save store what it shows.
TEST_F(ChangedMetasetTest, EveryLimitedBoxHandsBackWhatItShowsAfterEveryEditAndOkAndSaveStoreIt)
{
    QStringList walked;
    int boxes = 0;
    int mark = 70000;
    // What each box showed when OK was pressed, to be found stored after the save.
    QStringList shownAtOk;
    QStringList storedAtOk;
    // The table of edits on each limited box of the window, then a last text given when one is, and a
    // key and a paste refused.
    const auto editEach = [&](QWidget &window, const std::function<QString(const test::LimitedBox &)> &last) {
        for (const test::LimitedBox &box : test::LimitedBox::of(window)) {
            if (!box.editable())
                continue;
            ++boxes;
            walked << window.objectName();
            const QString where = window.objectName() + QLatin1Char('.') + box.widget().objectName();
            const QString before = box.shown();
            EXPECT_EQ(test::handsBackWhatItShows(box), QString()) << where.toStdString();
            const QString given = last(box).isNull() ? before : last(box);
            box.give(given);
            box.place(box.length());
            if (box.length() >= box.limit())
                test::press(box.widget(), Qt::Key_8, Qt::NoModifier, QStringLiteral("8"));
            QApplication::clipboard()->setText(QString(box.limit() + 1, u'3'));
            test::press(box.widget(), Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(box.shown(), given) << where.toStdString();
            EXPECT_EQ(box.handedBack(), given) << where.toStdString();
        }
    };
    walkDialogs(
        [&](QDialog &dialog) {
            auto *start = dialog.findChild<QPushButton *>(QStringLiteral("bStartEditing"));
            if (start && start->isVisible() && start->isEnabled())
                start->click();
            // The dialog's own boxes end showing what they showed, which its OK takes as it was (but
            // where a versions window gave the box its first row).
            std::vector<std::pair<test::LimitedBox, QString>> stored;
            for (const test::LimitedBox &box : test::LimitedBox::of(dialog)) {
                if (box.editable() && !box.shown().isEmpty() && storedCount(db(), box.shown()) > 0)
                    stored.emplace_back(box, box.shown());
            }
            editEach(dialog, [](const test::LimitedBox &) { return QString(); });
            // The versions of each field with a language button: every row given a text of its own
            // longer than the box takes, and a language.
            QStringList rows;
            for (dialogs::LanguageButton *language : dialog.findChildren<dialogs::LanguageButton *>()) {
                if (!language->isVisible() || !language->isEnabled())
                    continue;
                ModalAnswer versions([&](QWidget *window) {
                    auto *versionsWindow = qobject_cast<QDialog *>(window);
                    if (!versionsWindow) {
                        window->close();
                        return;
                    }
                    editEach(*versionsWindow, [&](const test::LimitedBox &) { return test::digitText(300, mark); });
                    ++mark;
                    bool edited = false;
                    for (int row = 0;; ++row) {
                        auto *text
                            = versionsWindow->findChild<QPlainTextEdit *>(QStringLiteral("txt_Idioma_%1").arg(row));
                        auto *code = versionsWindow->findChild<QComboBox *>(QStringLiteral("cb_Idioma_%1").arg(row));
                        if (!text || !code)
                            break;
                        if (code->isEnabled() && code->currentIndex() <= 0 && code->count() > 1)
                            code->setCurrentIndex(1);
                        if (platform::typingLimit(*text) > 0 && code->currentIndex() > 0) {
                            rows << text->toPlainText();
                            edited = true;
                        }
                    }
                    auto *ok = versionsWindow->findChild<QPushButton *>(QStringLiteral("bGravar"));
                    if (edited && ok && ok->isEnabled())
                        ok->click();
                    else
                        versionsWindow->reject();
                    if (versionsWindow->isVisible())
                        versionsWindow->reject();
                });
                language->click();
            }
            QPushButton *ok = okOf(dialog);
            for (const auto &[box, before] : stored) {
                if (box.shown() == before)
                    storedAtOk << before;
            }
            if (ok)
                ok->click();
            if (!ok || dialog.isVisible()) {
                dialog.reject();
                storedAtOk.clear();
                EXPECT_TRUE(rows.isEmpty()) << dialog.objectName().toStdString() << " refused its OK";
                return false;
            }
            shownAtOk = rows;
            return true;
        },
        [&](frm_MD_Metadata &editor) {
            click(editor, "cbGravar");
            for (const QString &text : std::as_const(shownAtOk))
                EXPECT_GT(storedCount(db(), text), 0)
                    << "a version stored otherwise than shown: " << text.toStdString();
            for (const QString &text : std::as_const(storedAtOk))
                EXPECT_GT(storedCount(db(), text), 0) << "a value stored otherwise than shown: " << text.toStdString();
            shownAtOk.clear();
            storedAtOk.clear();
        });
    walked.removeDuplicates();
    EXPECT_GE(boxes, 30) << walked.join(u' ').toStdString();
    for (const char *name :
        {"frm_CI_Citation", "frm_CI_OnlineResource", "frm_MD_Medium", "frm_CI_ResponsibleParty", "frm_MultiIdioma"})
        EXPECT_TRUE(walked.contains(QLatin1String(name))) << name;
    EXPECT_GE(mark, 70003) << "language-versions windows walked";
}

// Every FGDC sample, and one with a source title and a link longer than their boxes take typed,
// imported, each dialog of each record handed back untouched and saved: the editor counts no change
// and the record is stored as imported.
// The samples imported again reuse every thesaurus and keyword.
TEST_F(ChangedMetasetTest, ImportedRecordsComeBackAsImportedThroughEveryDialogAndSave)
{
    const QDir samples(QStringLiteral(KELMO_SOURCE_DIR "/tests/data/fgdc"));
    QStringList files;
    for (const QString &name : samples.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name))
        files << samples.filePath(name);
    ASSERT_EQ(files.size(), 13);
    QFile complete(samples.filePath(QStringLiteral("complete.xml")));
    ASSERT_TRUE(complete.open(QIODevice::ReadOnly));
    QString longer = QString::fromUtf8(complete.readAll());
    QString title = QStringLiteral("Aerial photographs 2003");
    while (title.size() < 753)
        title += QStringLiteral(", flight %1 of the valley survey").arg(title.size());
    title.truncate(753);
    QString link = QStringLiteral("https://maps.example.org/wms?SERVICE=WMS&REQUEST=GetMap&LAYERS=rivers");
    for (int n = 1; link.size() < 320; ++n)
        link += QStringLiteral("&P%1=%1").arg(n);
    link.truncate(320);
    ASSERT_TRUE(longer.contains(QStringLiteral("<title>Aerial photographs 2003</title>")));
    longer.replace(QStringLiteral("<title>Aerial photographs 2003</title>"),
        QStringLiteral("<title>%1</title>").arg(title.toHtmlEscaped()));
    longer.replace(QStringLiteral("<onlink>https://example.org/data/rivers</onlink>"),
        QStringLiteral("<onlink>%1</onlink>").arg(link.toHtmlEscaped()));
    writeFile(QStringLiteral("long-source.xml"), longer.toUtf8());
    files << path(QStringLiteral("long-source.xml"));
    writeFile(QStringLiteral("resource/import.ini"), [] {
        QFile mapping(QStringLiteral(KELMO_SOURCE_DIR "/resource/import.ini"));
        EXPECT_TRUE(mapping.open(QIODevice::ReadOnly));
        return mapping.readAll();
    }());
    ASSERT_TRUE(Funcions_Importacio_MetadadesXML_FGDC::CarregarFitxerImportacio());

    const auto counts = [this] {
        return QStringLiteral("%1 records, %2 keywords, %3 thesauri")
            .arg(db().scalar(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA")).toLongLong())
            .arg(db().scalar(QStringLiteral("SELECT COUNT(*) FROM KEYWORDLIST")).toLongLong())
            .arg(db().scalar(QStringLiteral("SELECT COUNT(*) FROM CI_CITATION WHERE ORIGEN <> ''")).toLongLong());
    };
    const auto importAll = [&] {
        QList<qint64> imported;
        for (const QString &file : std::as_const(files)) {
            QString refused;
            try {
                refused = Funcions_Importacio_MetadadesXML_FGDC::ImportarXML(
                    objecteArrel().globals, file, nullptr, nullptr);
            } catch (const platform::RuntimeError &) {
                // A record that fails validation, taken into an editor unsaved: not stored.
                delete frm_MD_Metadata::current();
                refused = QStringLiteral("left unsaved");
            }
            if (refused.isEmpty())
                imported << db().scalar(QStringLiteral("SELECT MAX(FILEIDENTIFIER) FROM MD_METADATA")).toLongLong();
        }
        return imported;
    };
    const QString before = counts();
    const QList<qint64> imported = importAll();
    // The others are no FGDC records, or fail validation and are not stored.
    EXPECT_EQ(imported.size(), 7);
    const QString once = counts();
    const qint64 titles = storedCount(db(), title);
    const qint64 links = storedCount(db(), link);
    EXPECT_GT(titles, 0);
    EXPECT_GT(links, 0);

    bool sourceTitleShown = false;
    for (const qint64 record : imported) {
        SCOPED_TRACE(record);
        m_stored = record;
        const QByteArray stored = EditContext(objecteArrel().globals).Load(record).storedForm();
        int handed = 0;
        walkDialogs(
            [&](QDialog &dialog) {
                for (const QLineEdit *box : limitedBoxes(dialog))
                    sourceTitleShown = sourceTitleShown || box->text() == title;
                // The directory hands back a choice, which adds a party where the record has none.
                QPushButton *ok
                    = showsAText(dialog) && !dialog.inherits("kelmo::frm_CI_ResponsibleParty") ? okOf(dialog) : nullptr;
                if (!ok) {
                    dialog.reject();
                    return false;
                }
                ok->click();
                return true;
            },
            [&](frm_MD_Metadata &editor) {
                ++handed;
                // Nothing was touched: Close would ask nothing.
                EXPECT_FALSE(editor.isModified());
                click(editor, "cbGravar");
            });
        EXPECT_GT(handed, 0);
        EXPECT_EQ(EditContext(objecteArrel().globals).Load(record).storedForm(), stored);
    }
    EXPECT_TRUE(sourceTitleShown);
    EXPECT_EQ(storedCount(db(), title), titles);
    EXPECT_EQ(storedCount(db(), link), links);

    const QList<qint64> again = importAll();
    EXPECT_EQ(again.size(), imported.size());
    const QString twice = counts();
    std::cout << "Before: " << before.toStdString() << "; imported once: " << once.toStdString()
              << "; imported again: " << twice.toStdString() << std::endl;
    EXPECT_EQ(twice.section(u',', 1), once.section(u',', 1));
}

// Showing, re-wording and undoing store nothing new: the editor closes without a question.
TEST_F(ChangedMetasetTest, WalkingEveryPageSwitchingTheLanguageAndUndoingAskNothing)
{
    frm_MD_Metadata *editor = open();
    ASSERT_TRUE(editor);
    showEveryPage(editor);
    auto *tabs = editor->control<QTabWidget>(QStringLiteral("tabMD"));
    // Every tab shown and written back: the record holds what was stored, nothing lost on the way.
    {
        EditContext stored(objecteArrel().globals);
        EXPECT_EQ(editor->context().dataset->storedForm(), stored.Load(m_stored).storedForm());
    }

    for (void (MDI_Main::*language)() : {&MDI_Main::mnu_A_Angles_Click, &MDI_Main::mnu_A_Espanyol_Click}) {
        (MDI_Main::current()->*language)();
        for (int tab = 0; tab < tabs->count(); ++tab) {
            if (tabs->isTabEnabled(tab))
                tabs->setCurrentIndex(tab);
        }
        EXPECT_FALSE(editor->isModified());
    }

    // Ticked and unticked, typed and typed back.
    showTab(*editor, 4);
    auto *systems = editor->control<fields::CheckList>(QStringLiteral("lst_RS_ReferenceSystems"));
    ASSERT_TRUE(systems && systems->rowCount() > 0);
    const int last = systems->rowCount() - 1;
    systems->setRowSelected(last, !systems->isRowSelected(last));
    EXPECT_TRUE(editor->isModified());
    systems->setRowSelected(last, !systems->isRowSelected(last));
    showTab(*editor, 1);
    auto *credit = editor->control<QPlainTextEdit>(QStringLiteral("txt_Id_credit"));
    const QString before = credit->toPlainText();
    credit->setPlainText(before + QStringLiteral("!"));
    EXPECT_TRUE(editor->isModified());
    credit->setPlainText(before);

    EXPECT_FALSE(closeAsks(editor));
}

// Tables another tool adds to the file, one without rowid and one sorted by a collation only that
// tool has, are no part of what "changed" compares: every tab shown, the editor closes asking nothing.
TEST_F(ChangedMetasetTest, TablesOtherToolsAddToTheFileChangeNothingOfWhatChangedAnswers)
{
    sqlite3 *handle = nullptr;
    for (const QString &name : QSqlDatabase::connectionNames()) {
        const QSqlDatabase connection = QSqlDatabase::database(name, false);
        if (!connection.isOpen())
            continue;
        // The connection is known by the file SQLite opened, whatever name it was given.
        sqlite3 *const opened = *static_cast<sqlite3 *const *>(connection.driver()->handle().constData());
        if (platform::isSameFile(QString::fromUtf8(sqlite3_db_filename(opened, "main")), db().path()))
            handle = opened;
    }
    ASSERT_TRUE(handle);
    const auto reversed = [](void *, int left, const void *a, int right, const void *b) {
        return -QByteArrayView(static_cast<const char *>(a), left)
                    .compare(QByteArrayView(static_cast<const char *>(b), right));
    };
    ASSERT_EQ(sqlite3_create_collation(handle, "OTHER_TOOL", SQLITE_UTF8, nullptr, reversed), SQLITE_OK);
    db().executeScript(QStringLiteral("CREATE TABLE OTHER_TOOL_KEYS (K TEXT PRIMARY KEY, V INTEGER) WITHOUT ROWID;"
                                      "INSERT INTO OTHER_TOOL_KEYS VALUES ('a', 1);"
                                      "CREATE TABLE OTHER_TOOL_NAMES (NAME TEXT COLLATE OTHER_TOOL);"
                                      "CREATE INDEX OTHER_TOOL_NAMES_NAME ON OTHER_TOOL_NAMES (NAME);"
                                      "INSERT INTO OTHER_TOOL_NAMES VALUES ('b');"));
    // The tool is gone: the program's connection knows its collation no more.
    ASSERT_EQ(sqlite3_create_collation(handle, "OTHER_TOOL", SQLITE_UTF8, nullptr, nullptr), SQLITE_OK);
    objecteArrel().globals->formDatabase() = {};

    frm_MD_Metadata *editor = open();
    ASSERT_TRUE(editor);
    showEveryPage(editor);
    EXPECT_FALSE(closeAsks(editor));
    EXPECT_FALSE(log().contains(QStringLiteral("storedForm"))) << log().toStdString();
}

// The list beside the editor does not delete the metaset the editor holds: it says why, asks
// nothing, and the editor's save then stores the edit.
TEST_F(ChangedMetasetTest, TheListRefusesToDeleteTheMetasetTheEditorHoldsAndItsEditIsSaved)
{
    frm_MD_Metadata *editor = open();
    ASSERT_TRUE(editor);
    showTab(*editor, 1);
    editor->control<QPlainTextEdit>(QStringLiteral("txt_Id_credit"))->setPlainText(QStringLiteral("Desat"));
    frm_Seleccio_Datasets *list = selectInList(m_stored);
    ASSERT_TRUE(list && list->isVisible());
    const QString title = list->findChild<QTreeView *>(QStringLiteral("listViewDatasets"))
                              ->selectionModel()
                              ->selectedRows()
                              .value(0)
                              .data()
                              .toString();
    ASSERT_FALSE(title.isEmpty());

    m_dialogs->clear();
    m_dialogs->enqueue(platform::MessageAnswer::Yes);
    click(*list, "bDropMetaSet");
    EXPECT_EQ(shownTexts(), QStringList {messageText("llista.obertAlEditor").arg(title)});
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA WHERE FILEIDENTIFIER = ?"), {m_stored}).toInt(),
        1);
    EXPECT_EQ(frm_MD_Metadata::current(), editor);

    m_dialogs->clear();
    click(*editor, "cbGravar");
    EXPECT_FALSE(closeAsks(editor)) << shownTexts().join(QLatin1Char('\n')).toStdString();
    EditContext stored(objecteArrel().globals);
    EXPECT_EQ(stored.Load(m_stored).identificationInfo->Item(1)->credit->getTXT(), QStringLiteral("Desat"));
}

// Deleting another metaset from the list leaves its image where the editor's record, not yet
// saved, shows it.
TEST_F(ChangedMetasetTest, TheListKeepsAnImageTheEditorsRecordShows)
{
    QDir().mkpath(GraphicOverviewFile::carpetaImatges());
    const QString image = QDir(GraphicOverviewFile::carpetaImatges()).filePath(QStringLiteral("100002.jpg"));
    writeFile(QDir(platform::programFolder()).relativeFilePath(image), "JPEG");
    frm_MD_Metadata *editor = open();
    ASSERT_TRUE(editor);
    const auto &overviews = editor->context().dataset->identificationInfo->Item(1)->graphicOverview;
    ASSERT_GT(overviews->Count(), 0);
    overviews->Item(1)->FileName = image;

    frm_Seleccio_Datasets *list = selectInList(100002);
    m_dialogs->enqueue(platform::MessageAnswer::Yes);
    click(*list, "bDropMetaSet");
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA WHERE FILEIDENTIFIER = 100002")).toInt(), 0);
    EXPECT_TRUE(QFile::exists(image));
}

// A data language the editor's record uses, saved or not, is one the data-language window neither
// deletes nor changes.
TEST_F(ChangedMetasetTest, TheDataLanguageWindowKeepsALanguageTheEditorsRecordUses)
{
    frm_MD_Metadata *editor = open();
    ASSERT_TRUE(editor);
    CodeElementPtr german;
    for (const CodeElementPtr &language : objecteArrel().globals->languageDataCode->items()) {
        if (language->definition == QLatin1String("de"))
            german = language;
    }
    ASSERT_TRUE(german);
    ASSERT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM LANGUAGE_MD_DATAIDENTIFICATION WHERE LANGUAGE_ID = ?"),
                      {german->id})
                  .toInt(),
        0);
    editor->context().dataset->identificationInfo->Item(1)->dataid->language->Add(german);

    frm_Manteniment_Languages window;
    window.show();
    auto *list = window.findChild<QTreeWidget *>(QStringLiteral("listView_languages"));
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        if (list->topLevelItem(row)->text(0) == QLatin1String("de"))
            list->setCurrentItem(list->topLevelItem(row));
    }
    ASSERT_EQ(window.idIdioma(), QString::number(german->id));
    m_dialogs->clear();
    m_dialogs->enqueue(platform::MessageAnswer::Yes); // Yes to a question, should one come first
    click(window, "cmd_eliminar");
    type(window, "txt_en", QStringLiteral("German (Germany)"));
    click(window, "cmd_ok");
    EXPECT_EQ(shownTexts(),
        QStringList({messageText("llista.usatAlEditor").arg(QStringLiteral("Alemany")),
            messageText("llista.canviUsatAlEditor").arg(QStringLiteral("Alemany"))}));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT NAME FROM \"LANGUAGE\" WHERE ID = ?"), {german->id}).toString(),
        QStringLiteral("German"));
    window.close();
}

// Makes the row of the list whose column shows text the current and only chosen one.
void chooseRow(QWidget &window, const char *list, int column, const QString &text)
{
    auto *rows = window.findChild<QTreeWidget *>(QString::fromLatin1(list));
    ASSERT_TRUE(rows) << list;
    for (int row = 0; row < rows->topLevelItemCount(); ++row) {
        if (rows->topLevelItem(row)->text(column) == text) {
            rows->setCurrentItem(rows->topLevelItem(row));
            rows->clearSelection();
            rows->topLevelItem(row)->setSelected(true);
            return;
        }
    }
    FAIL() << text.toStdString();
}

// The thesaurus window shown on the keywords of one thesaurus and type.
void showKeywordsOf(frm_Manteniment_Thesaurus &window, qint64 thesaurus, int type)
{
    window.show();
    auto *thesauri = window.findChild<QComboBox *>(QStringLiteral("cmb_Manteniment_KW_Thesaurus"));
    auto *types = window.findChild<QComboBox *>(QStringLiteral("cmb_Manteniment_KW_Tipus"));
    thesauri->setCurrentIndex(thesauri->findData(thesaurus));
    types->setCurrentIndex(types->findData(type));
    window.cmb_Manteniment_KW_Click();
    window.cmd_Actualitzar_Llistat_KW_Click();
}

// A keyword, a directory entry and a data language that only the editor's unsaved record uses: each
// window refuses to delete it and says that the open editor uses it; the editor's save then stores it.
TEST_F(ChangedMetasetTest, WhatOnlyTheEditorsUnsavedRecordUsesIsNotDeleted)
{
    struct Used {
        qint64 id = 0;
        QString name; // as its window lists it
        QStringList named; // as the refusal names it in Catalan, Spanish and English
    };
    const struct {
        const char *what;
        std::function<Used(frm_MD_Metadata &)> use;
        std::function<void(frm_MD_Metadata &, const Used &)> deleteInItsWindow;
        const char *row; // the row itself
        const char *stored; // the saved record's links to it
    } kCases[] = {
        {"keyword",
            [this](frm_MD_Metadata &editor) {
                platform::Cursor free = db().query(QStringLiteral(
                    "SELECT ID, CITATION_ID, KEYWORD, KEYWORD_SP, KEYWORD_EN FROM KEYWORDLIST WHERE KEYTYPCD_ID = 5 "
                    "AND ID NOT IN (SELECT KEYWORDLIS_ID FROM KEYWORDS) AND KEYWORD_SP <> KEYWORD "
                    "AND KEYWORD_EN NOT IN (KEYWORD, KEYWORD_SP) ORDER BY ID"));
                EXPECT_TRUE(free.next());
                auto keyword = std::make_shared<isoKeyword>();
                keyword->id = free.value(0).toLongLong();
                keyword->CITATION_ID = free.value(1).toLongLong();
                keyword->type_id = 5;
                keyword->keyword = free.value(2).toString();
                keyword->keyword_sp = free.value(3).toString();
                keyword->keyword_en = free.value(4).toString();
                editor.context().dataset->identificationInfo->Item(1)->descriptiveKeywords->keyword_theme->Add(keyword);
                EXPECT_NE(keyword->keyword_sp, keyword->keyword);
                return Used {
                    keyword->id, keyword->keyword, {keyword->keyword, keyword->keyword_sp, keyword->keyword_en}};
            },
            [this](frm_MD_Metadata &editor, const Used &used) {
                frm_Manteniment_Thesaurus window(&editor);
                showKeywordsOf(window,
                    db().scalar(QStringLiteral("SELECT CITATION_ID FROM KEYWORDLIST WHERE ID = ?"), {used.id})
                        .toLongLong(),
                    5);
                chooseRow(window, "listView_Keywords", 0, used.name);
                click(window, "cmd_Borrar");
            },
            "SELECT COUNT(*) FROM KEYWORDLIST WHERE ID = ?", "SELECT COUNT(*) FROM KEYWORDS WHERE KEYWORDLIS_ID = ?"},
        {"directory entry",
            [](frm_MD_Metadata &editor) {
                auto party = std::make_shared<CI_ResponsibleParty>();
                party->Inicialitzar(editor.context().globals());
                party->individualName = QStringLiteral("Laia Ferrer");
                EXPECT_GT(party->Gravar(), 0);
                editor.context().dataset->contact = party;
                const QString name = party->getDescription();
                return Used {party->id, name, {name, name, name}};
            },
            [](frm_MD_Metadata &editor, const Used &used) {
                TravellerObject nothing;
                frm_CI_ResponsibleParty window(&editor, editor.context().globals());
                ASSERT_TRUE(window.Form_Inicialitza(nothing, true, true));
                window.show();
                auto *names = window.findChild<QListWidget *>(QStringLiteral("lst_NomContactes"));
                const QList<QListWidgetItem *> rows = names->findItems(used.name, Qt::MatchExactly);
                ASSERT_EQ(rows.size(), 1);
                names->setCurrentItem(rows.first());
                click(window, "bEliminarContacte");
            },
            "SELECT COUNT(*) FROM CI_RESPONSIBLEPARTY WHERE ID = ?",
            "SELECT COUNT(*) FROM MD_METADATA WHERE RESPARTY_ID = ?"},
        {"data language",
            [](frm_MD_Metadata &editor) {
                for (const CodeElementPtr &language : objecteArrel().globals->languageDataCode->items()) {
                    if (language->definition == QLatin1String("de")) {
                        editor.context().dataset->identificationInfo->Item(1)->dataid->language->Add(language);
                        return Used {language->id, QStringLiteral("Alemany"),
                            {QStringLiteral("Alemany"), QStringLiteral("Alemán"), QStringLiteral("German")}};
                    }
                }
                ADD_FAILURE();
                return Used {};
            },
            [](frm_MD_Metadata &, const Used &) {
                frm_Manteniment_Languages window;
                window.show();
                chooseRow(window, "listView_languages", 0, QStringLiteral("de"));
                click(window, "cmd_eliminar");
            },
            "SELECT COUNT(*) FROM \"LANGUAGE\" WHERE ID = ?",
            "SELECT COUNT(*) FROM LANGUAGE_MD_DATAIDENTIFICATION WHERE LANGUAGE_ID = ?"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.what);
        frm_MD_Metadata *editor = open();
        ASSERT_TRUE(editor);
        const Used used = c.use(*editor);
        ASSERT_NE(used.id, 0);
        ASSERT_EQ(db().scalar(QString::fromLatin1(c.stored), {used.id}).toInt(), 0);

        // Refused without a question, in each interface language, naming the row in it.
        const char *const kInterfaces[] = {"CA", "ES", "EN"};
        for (int language = 0; language < 3; ++language) {
            const QString langid = QString::fromLatin1(kInterfaces[language]);
            useInterfaceLanguage(langid);
            m_dialogs->clear();
            m_dialogs->enqueue(platform::MessageAnswer::Yes); // Yes to a question, should one come first
            c.deleteInItsWindow(*editor, used);
            EXPECT_EQ(shownTexts(), QStringList({messageText("llista.usatAlEditor", langid).arg(used.named[language])}))
                << kInterfaces[language];
            EXPECT_EQ(db().scalar(QString::fromLatin1(c.row), {used.id}).toInt(), 1);
        }
        useInterfaceLanguage(QStringLiteral("CA"));

        m_dialogs->clear();
        click(*editor, "cbGravar");
        EXPECT_GE(db().scalar(QString::fromLatin1(c.stored), {used.id}).toInt(), 1);
        EXPECT_FALSE(closeAsks(editor));
    }
}

// While the editor is open, the data-language window deletes one language and renames another: the
// editor no longer offers the deleted one, shows the new name, and its save stores exactly the
// languages it shows ticked.
TEST_F(ChangedMetasetTest, TheEditorsDataLanguagesFollowWhatTheirWindowDeletedAndRenamed)
{
    frm_MD_Metadata *editor = open();
    ASSERT_TRUE(editor);
    showTab(*editor, 1);
    auto &shown = *editor->control<fields::CheckList>(QStringLiteral("lst_Id_Language"));
    const auto rowOf = [&shown](qint64 id) {
        for (int row = 0; row < shown.rowCount(); ++row) {
            if (shown.rowKey(row) == id)
                return row;
        }
        return -1;
    };
    QList<DataLanguages::Language> free;
    for (const DataLanguages::Language &language : DataLanguages::list()) {
        if (!DataLanguages::inUse(language.id))
            free << language;
    }
    ASSERT_GE(free.size(), 2);
    const DataLanguages::Language gone = free.at(0);
    const DataLanguages::Language renamed = free.at(1);
    ASSERT_GE(rowOf(gone.id), 0);
    const QList<qint64> tickedBefore = Inicialitzadors::tickedKeys(shown);

    {
        frm_Manteniment_Languages window;
        window.show();
        auto *rows = window.findChild<QTreeWidget *>(QStringLiteral("listView_languages"));
        const auto highlight = [rows](const QString &code) {
            for (int row = 0; row < rows->topLevelItemCount(); ++row) {
                if (rows->topLevelItem(row)->text(0) == code)
                    rows->setCurrentItem(rows->topLevelItem(row));
            }
        };
        highlight(gone.code);
        m_dialogs->enqueue(platform::MessageAnswer::Yes);
        click(window, "cmd_eliminar");
        highlight(renamed.code);
        for (const char *name : {"txt_ca", "txt_es", "txt_en"})
            type(window, name, QStringLiteral("Renomenada"));
        click(window, "cmd_ok");
        click(window, "cmd_Sortir");
    }
    ASSERT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM \"LANGUAGE\" WHERE ID = ?"), {gone.id}).toInt(), 0);

    EXPECT_EQ(rowOf(gone.id), -1) << "a deleted language is no longer offered";
    ASSERT_GE(rowOf(renamed.id), 0);
    EXPECT_EQ(shown.rowText(rowOf(renamed.id)), QStringLiteral("Renomenada"));
    EXPECT_EQ(Inicialitzadors::tickedKeys(shown), tickedBefore) << "what was ticked stays ticked";

    shown.setRowSelected(rowOf(renamed.id), true);
    m_dialogs->clear();
    click(*editor, "cbGravar");
    QList<qint64> stored;
    platform::Cursor rows = db().query(
        QStringLiteral("SELECT LANGUAGE_ID FROM LANGUAGE_MD_DATAIDENTIFICATION WHERE DATAIDENT_ID IN (SELECT ID FROM "
                       "MD_DATAIDENTIFICATION WHERE METADATA_FILEIDENTIFIER = ?) ORDER BY LANGUAGE_ID"),
        {m_stored});
    while (rows.next())
        stored << rows.value(0).toLongLong();
    QList<qint64> ticked = Inicialitzadors::tickedKeys(shown);
    std::sort(ticked.begin(), ticked.end());
    EXPECT_EQ(stored, ticked);
    EXPECT_TRUE(stored.contains(renamed.id));
    EXPECT_FALSE(closeAsks(editor));
}

// A keyword, a thesaurus, a directory entry, a data language and a reference system that another
// stored metaset uses, and the editor's record does not: each window refuses to delete it before
// any question, naming it in the interface language, and it stays.
TEST_F(ChangedMetasetTest, WhatStoredMetasetsUseIsRefusedBeforeAnyQuestion)
{
    const qint64 otherIdentification
        = db().scalar(QStringLiteral("SELECT ID FROM MD_DATAIDENTIFICATION WHERE METADATA_FILEIDENTIFIER = 100002"))
              .toLongLong();
    ASSERT_GT(otherIdentification, 0);
    // The thesaurus window on the keywords of one thesaurus and type.
    // A keyword of type 5 whose three names differ and that no metaset uses.
    const auto freeKeyword = [this] {
        platform::Cursor free = db().query(QStringLiteral(
            "SELECT ID FROM KEYWORDLIST WHERE KEYTYPCD_ID = 5 AND ID NOT IN (SELECT KEYWORDLIS_ID FROM KEYWORDS) AND "
            "KEYWORD_SP <> KEYWORD AND KEYWORD_EN NOT IN (KEYWORD, KEYWORD_SP) ORDER BY ID"));
        EXPECT_TRUE(free.next());
        return free.value(0).toLongLong();
    };
    struct Used {
        qint64 id = 0;
        QStringList named; // as the refusal names it in Catalan, Spanish and English
    };
    const struct {
        const char *what;
        std::function<Used()> useElsewhere;
        std::function<void(frm_MD_Metadata &, const Used &, QString &)> deleteInItsWindow; // sets what it shows
        const char *row;
    } kCases[] = {
        {"keyword",
            [&] {
                const qint64 keyword = freeKeyword();
                db().execute(QStringLiteral("INSERT INTO KEYWORDS (DATAIDENT_ID, KEYWORDLIS_ID) VALUES (?, ?)"),
                    {otherIdentification, keyword});
                platform::Cursor names = db().query(
                    QStringLiteral("SELECT KEYWORD, KEYWORD_SP, KEYWORD_EN FROM KEYWORDLIST WHERE ID = ?"), {keyword});
                EXPECT_TRUE(names.next());
                return Used {
                    keyword, {names.value(0).toString(), names.value(1).toString(), names.value(2).toString()}};
            },
            [&](frm_MD_Metadata &editor, const Used &used, QString &) {
                frm_Manteniment_Thesaurus window(&editor);
                showKeywordsOf(window,
                    db().scalar(QStringLiteral("SELECT CITATION_ID FROM KEYWORDLIST WHERE ID = ?"), {used.id})
                        .toLongLong(),
                    5);
                chooseRow(window, "listView_Keywords", 0,
                    db().scalar(QStringLiteral("SELECT KEYWORD FROM KEYWORDLIST WHERE ID = ?"), {used.id}).toString());
                click(window, "cmd_Borrar");
            },
            "SELECT COUNT(*) FROM KEYWORDLIST WHERE ID = ?"},
        {"thesaurus",
            [&] {
                // A thesaurus of its own, one keyword of which the other metaset uses.
                const qint64 thesaurus = Funcions_Manteniment_Thesaurus::CrearCitacioThesaurus(
                    QStringLiteral("Rius"), QStringLiteral("Ríos"), QStringLiteral("Rivers"));
                EXPECT_TRUE(Funcions_Manteniment_Thesaurus::bddInsert(
                    thesaurus, QStringLiteral("Ter"), QStringLiteral("Ter"), QStringLiteral("Ter"), 5));
                db().execute(QStringLiteral("INSERT INTO KEYWORDS (DATAIDENT_ID, KEYWORDLIS_ID) SELECT ?, ID FROM "
                                            "KEYWORDLIST WHERE CITATION_ID = ?"),
                    {otherIdentification, thesaurus});
                return Used {thesaurus, {}};
            },
            [&](frm_MD_Metadata &editor, const Used &used, QString &shown) {
                frm_Manteniment_Thesaurus window(&editor);
                showKeywordsOf(window, used.id, 5);
                shown = window.findChild<QComboBox *>(QStringLiteral("cmb_Manteniment_KW_Thesaurus"))->currentText();
                click(window, "cmd_BorrarTesurus");
            },
            "SELECT COUNT(*) FROM CI_CITATION WHERE ID = ?"},
        {"directory entry",
            [&] {
                auto party = std::make_shared<CI_ResponsibleParty>();
                party->Inicialitzar(objecteArrel().globals);
                party->individualName = QStringLiteral("Pau Riera");
                EXPECT_GT(party->Gravar(), 0);
                db().execute(QStringLiteral("UPDATE MD_METADATA SET RESPARTY_ID = ? WHERE FILEIDENTIFIER = 100002"),
                    {party->id});
                const QString name = party->getDescription();
                return Used {party->id, {name, name, name}};
            },
            [](frm_MD_Metadata &editor, const Used &used, QString &) {
                TravellerObject nothing;
                frm_CI_ResponsibleParty window(&editor, editor.context().globals());
                ASSERT_TRUE(window.Form_Inicialitza(nothing, true, true));
                window.show();
                auto *names = window.findChild<QListWidget *>(QStringLiteral("lst_NomContactes"));
                const QList<QListWidgetItem *> rows = names->findItems(used.named.first(), Qt::MatchExactly);
                ASSERT_EQ(rows.size(), 1);
                names->setCurrentItem(rows.first());
                click(window, "bEliminarContacte");
            },
            "SELECT COUNT(*) FROM CI_RESPONSIBLEPARTY WHERE ID = ?"},
        {"data language",
            [&] {
                for (const CodeElementPtr &language : objecteArrel().globals->languageDataCode->items()) {
                    if (language->definition == QLatin1String("it")) {
                        db().execute(QStringLiteral("INSERT INTO LANGUAGE_MD_DATAIDENTIFICATION (DATAIDENT_ID, "
                                                    "LANGUAGE_ID) VALUES (?, ?)"),
                            {otherIdentification, language->id});
                        return Used {language->id, {language->name_ca, language->name_sp, language->name}};
                    }
                }
                ADD_FAILURE();
                return Used {};
            },
            [](frm_MD_Metadata &, const Used &, QString &) {
                frm_Manteniment_Languages window;
                window.show();
                chooseRow(window, "listView_languages", 0, QStringLiteral("it"));
                click(window, "cmd_eliminar");
            },
            "SELECT COUNT(*) FROM \"LANGUAGE\" WHERE ID = ?"},
        {"reference system",
            [&] {
                // An entry of the catalogue of its own, not predefined.
                MD_ReferenceSystem entry;
                entry.Inicialitzar(objecteArrel().globals);
                entry.referenceSystemIdentifier = QStringLiteral("Sistema de prova");
                EXPECT_TRUE(entry.Gravar());
                db().execute(QStringLiteral("INSERT INTO MD_METADATA_MD_REFERENCESYSTEM (METADATA_FILEIDENTIFIER, "
                                            "REFSYSTEM_ID) VALUES (100002, ?)"),
                    {entry.id});
                const QString name = entry.getDescription();
                return Used {entry.id, {name, name, name}};
            },
            [](frm_MD_Metadata &editor, const Used &used, QString &) {
                showTab(editor, 4);
                auto &systems = *editor.control<fields::CheckList>(QStringLiteral("lst_RS_ReferenceSystems"));
                for (int row = 0; row < systems.rowCount(); ++row) {
                    if (systems.rowValue(row) == used.id)
                        systems.setHighlighted(row);
                }
                ASSERT_GE(systems.highlighted(), 0);
                ASSERT_FALSE(systems.isRowSelected(systems.highlighted()));
                click(editor, "b_RS_EliminarRS");
            },
            "SELECT COUNT(*) FROM MD_REFERENCESYSTEM WHERE ID = ?"},
    };
    // Each used elsewhere before the editor opens, which then lists them all.
    QList<Used> uses;
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.what);
        uses << c.useElsewhere();
        ASSERT_NE(uses.last().id, 0);
    }
    frm_MD_Metadata *editor = open();
    ASSERT_TRUE(editor);
    const auto restore = qScopeGuard([] { useInterfaceLanguage(QStringLiteral("CA")); });
    for (qsizetype i = 0; i < uses.size(); ++i) {
        const auto &c = kCases[i];
        const Used &used = uses.at(i);
        SCOPED_TRACE(c.what);
        const char *const kInterfaces[] = {"CA", "ES", "EN"};
        for (int language = 0; language < 3; ++language) {
            const QString langid = QString::fromLatin1(kInterfaces[language]);
            useInterfaceLanguage(langid);
            m_dialogs->clear();
            m_dialogs->enqueue(platform::MessageAnswer::Yes); // Yes to a question, should one come first
            QString shown;
            c.deleteInItsWindow(*editor, used, shown);
            const QString named = used.named.isEmpty() ? shown : used.named[language];
            EXPECT_EQ(shownTexts(), QStringList({messageText("llista.usatPerRegistres", langid).arg(named)}))
                << kInterfaces[language];
            EXPECT_EQ(db().scalar(QString::fromLatin1(c.row), {used.id}).toInt(), 1);
        }
    }
}

// Esc on the editor is its Close: a changed metaset asks first, and No keeps the editor and its values.
TEST_F(ChangedMetasetTest, EscOnAChangedMetasetAsksAndNoKeepsTheEditor)
{
    frm_MD_Metadata *editor = open();
    ASSERT_TRUE(editor);
    showTab(*editor, 1);
    auto *credit = editor->control<QPlainTextEdit>(QStringLiteral("txt_Id_credit"));
    credit->setPlainText(QStringLiteral("Un altre crèdit"));
    QPointer<frm_MD_Metadata> kept(editor);
    m_dialogs->clear();
    m_dialogs->enqueue(platform::MessageAnswer::No);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(editor, &esc);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(shownTexts(), QStringList({textosIdioma().Item(QStringLiteral("MB057"))}));
    ASSERT_TRUE(kept);
    EXPECT_EQ(credit->toPlainText(), QStringLiteral("Un altre crèdit"));
    EXPECT_TRUE(closeAsks(editor));
}

// Every field the save stores counts, also those no export shows: the feature catalogue's types and
// attributes, the vertical extent's unit.
TEST_F(ChangedMetasetTest, WhatTheSaveStoresCountsAlsoWhereNoDocumentShowsIt)
{
    const auto catalogue = [](frm_MD_Metadata &editor) -> MD_FeatureCatalogueDescription & {
        for (const ContentInformationPtr &content : editor.context().dataset->contentInfo->items()) {
            if (auto found = std::dynamic_pointer_cast<MD_FeatureCatalogueDescription>(content->subClasse))
                return *found;
        }
        throw std::runtime_error("no feature catalogue");
    };
    const auto firstAttribute = [&catalogue](frm_MD_Metadata &editor) -> Feature_Attribute & {
        return *catalogue(editor).featureTypes->Item(1)->getFeatureAttributes()->Item(1);
    };
    const struct {
        const char *what;
        std::function<void(frm_MD_Metadata &)> change;
    } kChanges[] = {
        {"a feature type's name",
            [&](frm_MD_Metadata &e) { catalogue(e).featureTypes->Item(1)->setTypeName(QStringLiteral("Camins")); }},
        {"a feature type's definition",
            [&](frm_MD_Metadata &e) { catalogue(e).featureTypes->Item(1)->setDefinition(QStringLiteral("Altra")); }},
        {"a feature type made abstract",
            [&](frm_MD_Metadata &e) {
                Feature_Type &type = *catalogue(e).featureTypes->Item(1);
                type.setIsAbstract(type.getIsAbstract() ? 0 : 1);
            }},
        {"an attribute's value type",
            [&](frm_MD_Metadata &e) { firstAttribute(e).setValueType(QStringLiteral("Boolean")); }},
        {"an attribute added",
            [&](frm_MD_Metadata &e) {
                auto added = std::make_shared<Feature_Attribute>();
                added->setMemberName(QStringLiteral("nou"));
                catalogue(e).featureTypes->Item(1)->getFeatureAttributes()->Add(added);
            }},
        {"an attribute's lower cardinality",
            [&](frm_MD_Metadata &e) { firstAttribute(e).setCardinalityLower(QStringLiteral("7")); }},
        {"the vertical extent's unit typed",
            [](frm_MD_Metadata &e) {
                showTab(e, 1);
                type(e, "txt_extent(2)", QStringLiteral("ft"));
            }},
    };
    for (const auto &change : kChanges) {
        SCOPED_TRACE(change.what);
        frm_MD_Metadata *editor = open();
        ASSERT_TRUE(editor);
        change.change(*editor);
        EXPECT_TRUE(closeAsks(editor));
    }
}

// What hands the record back as it was, or shows it for the first time after another change, asks
// nothing once that change is undone.
TEST_F(ChangedMetasetTest, WhatHandsTheRecordBackAsItWasAsksNothing)
{
    const struct {
        const char *what;
        std::function<void(frm_MD_Metadata &)> act;
    } kActs[] = {
        {"a sheet saved unchanged",
            [](frm_MD_Metadata &e) {
                showTab(e, 7);
                SheetEditor &sheets = SheetEditor::of(e);
                sheets.bt_CarregarFulls_Click();
                auto *rows = e.control<QTreeWidget>(QStringLiteral("lstview_Fulls"));
                ASSERT_GT(rows->topLevelItemCount(), 0);
                rows->setCurrentItem(rows->topLevelItem(0));
                sheets.b_Fulls_Click(2);
                sheets.b_Fulls_Click(3);
                EXPECT_EQ(sheets.mode(), SheetEditor::Mode::Viewing);
            }},
        {"the same metadata contact chosen again",
            [](frm_MD_Metadata &e) {
                ModalAnswer answer([](QWidget *window) { click(*window, "bSeleccionar"); });
                click(e, "b_Met_ContactDetail");
                EXPECT_TRUE(answer.answered());
            }},
        {"a change saved",
            [](frm_MD_Metadata &e) {
                showTab(e, 1);
                e.control<QPlainTextEdit>(QStringLiteral("txt_Id_credit"))->setPlainText(QStringLiteral("Desat"));
                click(e, "cbGravar");
            }},
    };
    for (const auto &act : kActs) {
        SCOPED_TRACE(act.what);
        frm_MD_Metadata *editor = open();
        ASSERT_TRUE(editor);
        act.act(*editor);
        EXPECT_FALSE(closeAsks(editor));
    }
}

// The directory hands back the entry chosen without the role the record gives it: the one point of
// contact chosen again is no change.
TEST_F(ChangedMetasetTest, TheSamePointOfContactChosenAgainAsksNothing)
{
    keepOnePointOfContact();
    frm_MD_Metadata *editor = open();
    ASSERT_TRUE(editor);
    showTab(*editor, 1);
    const qint64 chosen = editor->context().dataset->identificationInfo->Item(1)->pointOfContact->Item(1)->id;
    {
        ModalAnswer answer([](QWidget *window) { click(*window, "bSeleccionar"); });
        click(*editor, "b_Id_OpenContactDetail");
        ASSERT_TRUE(answer.answered());
    }
    EXPECT_EQ(editor->context().dataset->identificationInfo->Item(1)->pointOfContact->Item(1)->id, chosen);
    EXPECT_FALSE(closeAsks(editor));
}

// Of three points of contact, the first chosen again in the directory changes nothing; another
// party chosen takes the first place and the other two stay.
TEST_F(ChangedMetasetTest, APartyChosenInTheDirectoryReplacesOnlyTheFirstPointOfContact)
{
    const auto storedNames = [this] {
        EditContext context(objecteArrel().globals);
        QStringList names;
        for (const ResponsiblePartyPtr &party :
            context.Load(m_stored).identificationInfo->Item(1)->pointOfContact->items())
            names << party->individualName + QLatin1Char('/') + party->organisationName;
        return names;
    };
    {
        EditContext context(objecteArrel().globals);
        md_metadata &record = context.Load(m_stored);
        record.identificationInfo->Item(1)->pointOfContact->Add(record.contact->Clone());
        objecteArrel().dataset = context.dataset;
        ASSERT_TRUE(objecteArrel().GravarMetaset(m_stored));
        objecteArrel().dataset.reset();
    }
    const QStringList three = storedNames();
    ASSERT_EQ(three.size(), 3);
    const auto choose = [](const QString &name) {
        return [name](QWidget *window) {
            auto *names = window->findChild<QListWidget *>(QStringLiteral("lst_NomContactes"));
            if (!name.isEmpty()) {
                const QList<QListWidgetItem *> rows = names->findItems(name, Qt::MatchContains);
                ASSERT_FALSE(rows.isEmpty());
                names->setCurrentItem(rows.first());
            }
            click(*window, "bSeleccionar");
        };
    };

    frm_MD_Metadata *editor = open();
    ASSERT_TRUE(editor);
    showTab(*editor, 1);
    {
        ModalAnswer answer(choose(QString()));
        click(*editor, "b_Id_OpenContactDetail");
        ASSERT_TRUE(answer.answered());
    }
    EXPECT_FALSE(closeAsks(editor));
    EXPECT_EQ(storedNames(), three);

    editor = open();
    ASSERT_TRUE(editor);
    showTab(*editor, 1);
    {
        ModalAnswer answer(choose(QStringLiteral("Marta Roig")));
        click(*editor, "b_Id_OpenContactDetail");
        ASSERT_TRUE(answer.answered());
    }
    click(*editor, "cbGravar");
    EXPECT_FALSE(closeAsks(editor));
    EXPECT_EQ(storedNames(), QStringList({QStringLiteral("Marta Roig/Distribució"), three[1], three[2]}));
}

// Every list from which the editor takes a choice by the row it shows, with the window that can
// change that list while the editor is open: another row deleted or added there, then Save, stores
// the record's choices as they were; a row chosen in the editor and not yet saved is not deleted
// there, and the refusal says that the open editor uses it.
TEST_F(ChangedMetasetTest, WhatTheRecordChoseStaysChosenWhateverAnotherWindowDoesToTheList)
{
    const auto idOf
        = [this](const QString &sql, const QVariantList &values) { return db().scalar(sql, values).toLongLong(); };
    // The record stores the data languages Catalan, French and German (1, 4, 6); Italian (5) is in
    // none, and stands before German in the list.
    {
        EditContext context(objecteArrel().globals);
        md_metadata &record = context.Load(m_stored);
        isoCodeList &languages = *record.identificationInfo->Item(1)->dataid->language;
        languages.RemoveAll();
        for (const qint64 id : {1, 4, 6})
            languages.Add(objecteArrel().globals->languageDataCode->getbyId(id));
        objecteArrel().dataset = context.dataset;
        ASSERT_TRUE(objecteArrel().GravarMetaset(m_stored));
        objecteArrel().dataset.reset();
    }
    // Two catalogue entries and two directory entries no record uses.
    for (const char *name : {"Provisional A", "Provisional B"}) {
        db().execute(QStringLiteral("INSERT INTO MD_REFERENCESYSTEM (ID, REFERENCESYSTEMIDENTIFIER, PREFIXAT) "
                                    "VALUES ((SELECT MAX(ID) + 1 FROM MD_REFERENCESYSTEM), ?, 0)"),
            {QString::fromLatin1(name)});
    }
    for (const char *name : {"Xènia Provisional", "Rosa Provisional"}) {
        auto party = std::make_shared<CI_ResponsibleParty>();
        party->Inicialitzar(objecteArrel().globals);
        party->individualName = QString::fromUtf8(name);
        ASSERT_GT(party->Gravar(), 0);
    }
    const auto storedRecord = [this](const std::function<QStringList(md_metadata &)> &read) {
        EditContext context(objecteArrel().globals);
        return read(context.Load(m_stored));
    };
    const auto inLanguageWindow = [](const std::function<void(QWidget &)> &act) {
        frm_Manteniment_Languages window;
        window.show();
        act(window);
        click(window, "cmd_Sortir");
    };
    const auto highlightLanguage = [](QWidget &window, const char *code) {
        auto *rows = window.findChild<QTreeWidget *>(QStringLiteral("listView_languages"));
        for (int row = 0; row < rows->topLevelItemCount(); ++row) {
            if (rows->topLevelItem(row)->text(0) == QLatin1String(code)) {
                rows->setCurrentItem(rows->topLevelItem(row));
                return;
            }
        }
        ADD_FAILURE() << code;
    };
    const auto checkListRow = [](frm_MD_Metadata &editor, const char *list, const QString &text) {
        auto *rows = editor.control<fields::CheckList>(QString::fromLatin1(list));
        for (int row = 0; row < rows->rowCount(); ++row) {
            if (rows->rowText(row) == text)
                return row;
        }
        ADD_FAILURE() << text.toStdString();
        return -1;
    };
    const auto inDirectory = [](frm_MD_Metadata &editor, const std::function<void(QWidget &)> &act) {
        ModalAnswer answer([&](QWidget *window) { act(*window); });
        click(editor, "b_Id_OpenContactDetail");
        EXPECT_TRUE(answer.answered());
    };
    const auto highlightParty = [](QWidget &directory, const QString &name) {
        auto *names = directory.findChild<QListWidget *>(QStringLiteral("lst_NomContactes"));
        const QList<QListWidgetItem *> rows = names->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(rows.size(), 1) << name.toStdString();
        names->setCurrentItem(rows.first());
    };
    struct Used {
        qint64 id = 0;
        QString name; // as the refusal names it
    };
    const struct {
        const char *what;
        int tab;
        std::function<QStringList()> stored; // the record's choices from the list, as stored
        std::function<void(frm_MD_Metadata &)> changeOtherRows; // in the window that changes the list
        std::function<Used(frm_MD_Metadata &)> chooseUnsaved; // in the editor
        std::function<void(frm_MD_Metadata &)> deleteChosen; // in the window that changes the list
        const char *row; // counts the chosen row as stored
        std::function<QStringList(const QStringList &, const Used &)> storedAfter; // once saved
    } kCases[] = {
        {"data languages and the metadata language; the data-language window", 1,
            [&] {
                return storedRecord([](md_metadata &record) {
                    QStringList chosen {QStringLiteral("metadata %1").arg(record.language->id)};
                    for (const CodeElementPtr &language : record.identificationInfo->Item(1)->dataid->language->items())
                        chosen << QString::number(language->id);
                    return chosen;
                });
            },
            [&](frm_MD_Metadata &) {
                inLanguageWindow([&](QWidget &window) {
                    highlightLanguage(window, "it");
                    m_dialogs->enqueue(platform::MessageAnswer::Yes);
                    click(window, "cmd_eliminar");
                    click(window, "cmd_afegir");
                    type(window, "txt_codi", QStringLiteral("zz"));
                    for (const char *name : {"txt_ca", "txt_es", "txt_en"})
                        type(window, name, QStringLiteral("Zeta"));
                    click(window, "cmd_ok");
                });
                EXPECT_EQ(idOf(QStringLiteral("SELECT COUNT(*) FROM \"LANGUAGE\" WHERE DEF IN ('it', 'zz')"), {}), 1);
            },
            [&](frm_MD_Metadata &editor) {
                const int row = checkListRow(editor, "lst_Id_Language", QStringLiteral("Portuguès"));
                editor.control<fields::CheckList>(QStringLiteral("lst_Id_Language"))->setRowSelected(row, true);
                return Used {7, QStringLiteral("Portuguès")};
            },
            [&](frm_MD_Metadata &) {
                inLanguageWindow([&](QWidget &window) {
                    highlightLanguage(window, "pt");
                    click(window, "cmd_eliminar");
                });
            },
            "SELECT COUNT(*) FROM \"LANGUAGE\" WHERE ID = ?",
            [](const QStringList &before, const Used &used) {
                return before + QStringList {QString::number(used.id)};
            }},
        {"reference systems; the catalogue", 4,
            [&] {
                return storedRecord([](md_metadata &record) {
                    QStringList chosen;
                    for (const auto &system : record.referenceSystemInfo->items())
                        chosen << QString::number(system->id);
                    return chosen;
                });
            },
            [&](frm_MD_Metadata &editor) {
                auto *list = editor.control<fields::CheckList>(QStringLiteral("lst_RS_ReferenceSystems"));
                list->setHighlighted(checkListRow(editor, "lst_RS_ReferenceSystems", QStringLiteral("Provisional A")));
                m_dialogs->enqueue(platform::MessageAnswer::Yes);
                click(editor, "b_RS_EliminarRS");
                EXPECT_EQ(idOf(QStringLiteral("SELECT COUNT(*) FROM MD_REFERENCESYSTEM WHERE "
                                              "REFERENCESYSTEMIDENTIFIER = 'Provisional A'"),
                              {}),
                    0);
            },
            [&](frm_MD_Metadata &editor) {
                auto *list = editor.control<fields::CheckList>(QStringLiteral("lst_RS_ReferenceSystems"));
                list->setRowSelected(
                    checkListRow(editor, "lst_RS_ReferenceSystems", QStringLiteral("Provisional B")), true);
                return Used {
                    idOf(QStringLiteral("SELECT ID FROM MD_REFERENCESYSTEM WHERE REFERENCESYSTEMIDENTIFIER = ?"),
                        {QStringLiteral("Provisional B")}),
                    QStringLiteral("Provisional B")};
            },
            [&](frm_MD_Metadata &editor) {
                auto *list = editor.control<fields::CheckList>(QStringLiteral("lst_RS_ReferenceSystems"));
                list->setHighlighted(checkListRow(editor, "lst_RS_ReferenceSystems", QStringLiteral("Provisional B")));
                click(editor, "b_RS_EliminarRS");
            },
            "SELECT COUNT(*) FROM MD_REFERENCESYSTEM WHERE ID = ?",
            [](const QStringList &before, const Used &used) {
                return before + QStringList {QString::number(used.id)};
            }},
        {"points of contact; the directory", 1,
            [&] {
                return storedRecord([](md_metadata &record) {
                    QStringList chosen;
                    for (const ResponsiblePartyPtr &party : record.identificationInfo->Item(1)->pointOfContact->items())
                        chosen << QString::number(party->id);
                    return chosen;
                });
            },
            [&](frm_MD_Metadata &editor) {
                inDirectory(editor, [&](QWidget &directory) {
                    highlightParty(directory, QStringLiteral("Xènia Provisional"));
                    m_dialogs->enqueue(platform::MessageAnswer::Yes);
                    click(directory, "bEliminarContacte");
                    click(directory, "bSortir");
                });
                EXPECT_EQ(idOf(QStringLiteral("SELECT COUNT(*) FROM CI_RESPONSIBLEPARTY WHERE INDIVIDUALNAME = ?"),
                              {QStringLiteral("Xènia Provisional")}),
                    0);
            },
            [&](frm_MD_Metadata &editor) {
                inDirectory(editor, [&](QWidget &directory) {
                    highlightParty(directory, QStringLiteral("Rosa Provisional"));
                    click(directory, "bSeleccionar");
                });
                return Used {idOf(QStringLiteral("SELECT ID FROM CI_RESPONSIBLEPARTY WHERE INDIVIDUALNAME = ?"),
                                 {QStringLiteral("Rosa Provisional")}),
                    QStringLiteral("Rosa Provisional")};
            },
            [&](frm_MD_Metadata &editor) {
                inDirectory(editor, [&](QWidget &directory) {
                    highlightParty(directory, QStringLiteral("Rosa Provisional"));
                    click(directory, "bEliminarContacte");
                    click(directory, "bSortir");
                });
            },
            "SELECT COUNT(*) FROM CI_RESPONSIBLEPARTY WHERE ID = ?",
            [](const QStringList &before, const Used &used) {
                return QStringList {QString::number(used.id)} + before.mid(1);
            }},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.what);
        const QStringList before = c.stored();
        frm_MD_Metadata *editor = open();
        ASSERT_TRUE(editor);
        showTab(*editor, c.tab);
        m_dialogs->clear();
        c.changeOtherRows(*editor);
        click(*editor, "cbGravar");
        EXPECT_EQ(c.stored(), before);

        const Used used = c.chooseUnsaved(*editor);
        ASSERT_NE(used.id, 0);
        m_dialogs->clear();
        m_dialogs->enqueue(platform::MessageAnswer::Yes);
        c.deleteChosen(*editor);
        EXPECT_TRUE(shownTexts().contains(messageText("llista.usatAlEditor").arg(used.name)))
            << shownTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(db().scalar(QString::fromLatin1(c.row), {used.id}).toInt(), 1);
        m_dialogs->clear();
        click(*editor, "cbGravar");
        EXPECT_EQ(c.stored(), c.storedAfter(before, used));
        EXPECT_FALSE(closeAsks(editor));
    }
}

// A whole thesaurus one of whose keywords only the editor's unsaved record uses is not deleted: the
// refusal names it, and the save then stores the keyword.
TEST_F(ChangedMetasetTest, AThesaurusWhoseKeywordOnlyTheUnsavedRecordUsesIsNotDeleted)
{
    platform::Cursor free = db().query(QStringLiteral(
        "SELECT k.ID, k.CITATION_ID, k.KEYWORD, k.KEYWORD_SP, k.KEYWORD_EN, k.KEYTYPCD_ID FROM KEYWORDLIST k "
        "WHERE NOT EXISTS (SELECT 1 FROM KEYWORDS w JOIN KEYWORDLIST o ON o.ID = w.KEYWORDLIS_ID "
        "WHERE o.CITATION_ID = k.CITATION_ID) ORDER BY k.ID"));
    ASSERT_TRUE(free.next());
    auto keyword = std::make_shared<isoKeyword>();
    keyword->id = free.value(0).toLongLong();
    keyword->CITATION_ID = free.value(1).toLongLong();
    keyword->type_id = qint16(free.value(5).toInt());
    keyword->keyword = free.value(2).toString();
    keyword->keyword_sp = free.value(3).toString();
    keyword->keyword_en = free.value(4).toString();

    frm_MD_Metadata *editor = open();
    ASSERT_TRUE(editor);
    const KeywordCollectionPtr list
        = editor->context().dataset->identificationInfo->Item(1)->descriptiveKeywords->llistaDelTipus(keyword->type_id);
    ASSERT_TRUE(list);
    list->Add(keyword);
    {
        frm_Manteniment_Thesaurus window(editor);
        window.show();
        auto *thesauri = window.findChild<QComboBox *>(QStringLiteral("cmb_Manteniment_KW_Thesaurus"));
        thesauri->setCurrentIndex(thesauri->findData(keyword->CITATION_ID));
        ASSERT_GE(thesauri->currentIndex(), 0);
        const QString title = thesauri->currentText();
        m_dialogs->clear();
        m_dialogs->enqueue(platform::MessageAnswer::Yes);
        click(window, "cmd_BorrarTesurus");
        EXPECT_TRUE(shownTexts().contains(messageText("llista.usatAlEditor").arg(title)))
            << shownTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(
            db().scalar(QStringLiteral("SELECT COUNT(*) FROM KEYWORDLIST WHERE ID = ?"), {keyword->id}).toInt(), 1);
    }
    m_dialogs->clear();
    click(*editor, "cbGravar");
    EXPECT_GE(
        db().scalar(QStringLiteral("SELECT COUNT(*) FROM KEYWORDS WHERE KEYWORDLIS_ID = ?"), {keyword->id}).toInt(), 1);
    EXPECT_FALSE(closeAsks(editor));
}

// The content and distribution tabs of a metaset that has neither, shown for the first time after a
// change: undoing the change leaves nothing to ask.
TEST_F(ChangedMetasetTest, TabsFirstShownAfterAChangeAddNothingToStore)
{
    {
        EditContext context(objecteArrel().globals);
        md_metadata &record = context.Load(m_stored);
        record.contentInfo->RemoveAll();
        record.distributionInfo->distributor->RemoveAll();
        objecteArrel().dataset = context.dataset;
        ASSERT_TRUE(objecteArrel().GravarMetaset(m_stored));
        objecteArrel().dataset.reset();
    }
    frm_MD_Metadata *editor = open();
    ASSERT_TRUE(editor);
    showTab(*editor, 1);
    auto *credit = editor->control<QPlainTextEdit>(QStringLiteral("txt_Id_credit"));
    const QString before = credit->toPlainText();
    credit->setPlainText(before + QStringLiteral("!"));
    EXPECT_TRUE(editor->isModified());
    showTab(*editor, 5);
    showTab(*editor, 6);
    credit->setPlainText(before);
    EXPECT_FALSE(closeAsks(editor));
}

// A quality scope apart from the hierarchy level (a level changed and saved before the quality tab
// was ever shown leaves one) is no change of a record only looked at; the level changed by the user
// takes the scope with it.
TEST_F(ChangedMetasetTest, ShowingEveryTabLeavesTheScopeAndChangingTheLevelTakesIt)
{
    const auto scope = [](md_metadata &record) { return record.dataQualityInfo->Item(1)->scope->level; };
    const CodeListPtr &levels = objecteArrel().globals->scopeCode;
    {
        EditContext context(objecteArrel().globals);
        md_metadata &record = context.Load(m_stored);
        ASSERT_EQ(record.hierarchyLevel->id, md_metadata::SeriesLevel);
        scope(record)->RemoveAll();
        scope(record)->Add(levels->getbyId(1));
        objecteArrel().dataset = context.dataset;
        ASSERT_TRUE(objecteArrel().GravarMetaset(m_stored));
        objecteArrel().dataset.reset();
    }

    frm_MD_Metadata *editor = open();
    ASSERT_TRUE(editor);
    showEveryPage(editor);
    EXPECT_FALSE(closeAsks(editor));

    editor = open();
    ASSERT_TRUE(editor);
    auto *level = editor->control<QComboBox>(QStringLiteral("combo_HierarchyLevel"));
    const CodeElementPtr dataset = levels->getbyId(md_metadata::DatasetLevel);
    level->setCurrentIndex(level->findText(dataset->getName(*editor->context().globals()->idiomaDelMetaset)));
    ASSERT_GE(level->currentIndex(), 0);
    click(*editor, "cbGravar");
    EXPECT_FALSE(closeAsks(editor));
    EditContext stored(objecteArrel().globals);
    md_metadata &record = stored.Load(m_stored);
    EXPECT_EQ(record.hierarchyLevel->id, md_metadata::DatasetLevel);
    ASSERT_EQ(scope(record)->Count(), 1);
    EXPECT_EQ(scope(record)->Item(1)->id, md_metadata::DatasetLevel);
}

// The save side of the same rule: a scope apart from the level, every tab and page shown and the
// record saved, is stored as it was; a quality section the record lacked, filled and saved, takes
// the level of the series record.
TEST_F(ChangedMetasetTest, ASaveKeepsTheStoredScopeAndANewQualitySectionTakesTheLevel)
{
    const CodeListPtr &levels = objecteArrel().globals->scopeCode;
    const auto storeWith = [&](const std::function<void(md_metadata &)> &change) {
        EditContext context(objecteArrel().globals);
        md_metadata &record = context.Load(m_stored);
        ASSERT_EQ(record.hierarchyLevel->id, md_metadata::SeriesLevel);
        change(record);
        objecteArrel().dataset = context.dataset;
        ASSERT_TRUE(objecteArrel().GravarMetaset(m_stored));
        objecteArrel().dataset.reset();
    };
    // The stored scope's codes, empty for a record without a quality section.
    const auto storedScope = [&] {
        EditContext stored(objecteArrel().globals);
        md_metadata &record = stored.Load(m_stored);
        QList<int> codes;
        if (record.dataQualityInfo->Count() > 0) {
            const auto &level = *record.dataQualityInfo->Item(1)->scope->level;
            for (int i = 1; i <= level.Count(); ++i)
                codes << level.Item(i)->id;
        }
        return codes;
    };

    storeWith([&](md_metadata &record) {
        record.dataQualityInfo->Item(1)->scope->level->RemoveAll();
        record.dataQualityInfo->Item(1)->scope->level->Add(levels->getbyId(1));
    });
    frm_MD_Metadata *editor = open();
    ASSERT_TRUE(editor);
    showEveryPage(editor);
    click(*editor, "cbGravar");
    EXPECT_FALSE(closeAsks(editor));
    EXPECT_EQ(storedScope(), QList<int> {1}) << "shown and saved";

    storeWith([](md_metadata &record) { record.dataQualityInfo->RemoveAll(); });
    ASSERT_EQ(storedScope(), QList<int>());
    editor = open();
    ASSERT_TRUE(editor);
    showEveryPage(editor);
    editor->control<QPlainTextEdit>(QStringLiteral("txt_DQ_Lineage"))->setPlainText(QStringLiteral("Un pas"));
    click(*editor, "cbGravar");
    EXPECT_FALSE(closeAsks(editor));
    EXPECT_EQ(storedScope(), QList<int> {md_metadata::SeriesLevel}) << "a new section";
}

// A sheet saved with a change, and a keyword removed and added back, count: the sheet's row is
// written again, and the keyword goes last, so the record lists its keywords in another order.
TEST_F(ChangedMetasetTest, ASheetSavedChangedAndAKeywordMovedCount)
{
    frm_MD_Metadata *editor = open();
    ASSERT_TRUE(editor);
    showTab(*editor, 7);
    SheetEditor &sheets = SheetEditor::of(*editor);
    sheets.bt_CarregarFulls_Click();
    auto *rows = editor->control<QTreeWidget>(QStringLiteral("lstview_Fulls"));
    ASSERT_GT(rows->topLevelItemCount(), 0);
    rows->setCurrentItem(rows->topLevelItem(0));
    sheets.b_Fulls_Click(2);
    type(*editor, "txt_Full_Title", QStringLiteral("Un altre full"));
    sheets.b_Fulls_Click(3);
    EXPECT_TRUE(closeAsks(editor));

    editor = open();
    ASSERT_TRUE(editor);
    isoKeywordCollection &theme
        = *editor->context().dataset->identificationInfo->Item(1)->descriptiveKeywords->keyword_theme;
    ASSERT_GT(theme.Count(), 1);
    const KeywordPtr first = theme.Item(1);
    theme.Remove(1);
    EXPECT_TRUE(editor->isModified());
    theme.Add(first);
    EXPECT_TRUE(closeAsks(editor));
}

// A bound as programs that compute it write it: 17 significant digits, more than the box shows.
constexpr double kFineBound = 2.1734035003467373;

// Shown in every tab and saved with one real change, every other value is stored as it was: the
// line ends of its texts, every digit of its bounds, the order of its topic categories.
TEST_F(ChangedMetasetTest, AValueShownAndNotEditedIsStoredAsItWas)
{
    const QString abstract = QStringLiteral("Primera línia\r\nsegona línia\rtercera\u00a0línia");
    const QString lineage = QStringLiteral("Un pas\r\nun altre pas");
    {
        EditContext context(objecteArrel().globals);
        md_metadata &record = context.Load(m_stored);
        MD_Identification &identification = *record.identificationInfo->Item(1);
        identification.Abstract->setTXT(abstract);
        identification.dataid->geographicBox->Item(1)->westBoundLongitude = kFineBound;
        record.dataQualityInfo->Item(1)->lineage->statement->setTXT(lineage);
        const QList<CodeElementPtr> topics = identification.dataid->topicCategory->items();
        ASSERT_GT(topics.size(), 1);
        identification.dataid->topicCategory->RemoveAll();
        for (auto topic = topics.rbegin(); topic != topics.rend(); ++topic)
            identification.dataid->topicCategory->Add(*topic);
        objecteArrel().dataset = context.dataset;
        ASSERT_TRUE(objecteArrel().GravarMetaset(m_stored));
        objecteArrel().dataset.reset();
    }
    QList<qint64> topicsStored;
    {
        EditContext stored(objecteArrel().globals);
        for (const CodeElementPtr &topic :
            stored.Load(m_stored).identificationInfo->Item(1)->dataid->topicCategory->items())
            topicsStored << topic->id;
    }

    frm_MD_Metadata *editor = open();
    ASSERT_TRUE(editor);
    auto *tabs = editor->control<QTabWidget>(QStringLiteral("tabMD"));
    for (int tab = 0; tab < tabs->count(); ++tab) {
        if (tabs->isTabEnabled(tab))
            tabs->setCurrentIndex(tab);
    }
    EXPECT_FALSE(editor->isModified());
    showTab(*editor, 1);
    editor->control<QPlainTextEdit>(QStringLiteral("txt_Id_credit"))->setPlainText(QStringLiteral("Desat"));
    click(*editor, "cbGravar");
    EXPECT_FALSE(closeAsks(editor));

    EditContext stored(objecteArrel().globals);
    md_metadata &record = stored.Load(m_stored);
    const MD_Identification &identification = *record.identificationInfo->Item(1);
    EXPECT_EQ(identification.credit->getTXT(), QStringLiteral("Desat"));
    EXPECT_EQ(identification.Abstract->getTXT(), abstract);
    EXPECT_EQ(identification.dataid->geographicBox->Item(1)->westBoundLongitude, kFineBound);
    EXPECT_EQ(record.dataQualityInfo->Item(1)->lineage->statement->getTXT(), lineage);
    QList<qint64> topics;
    for (const CodeElementPtr &topic : identification.dataid->topicCategory->items())
        topics << topic->id;
    EXPECT_EQ(topics, topicsStored);
}

// Every list of the record's choices, each as the ids it holds in the order held.
template<class List, class Id> QString idsOf(const char *what, const List &list, Id id)
{
    QStringList ids;
    for (const auto &item : list.items())
        ids << QString::number(id(*item));
    return QString::fromLatin1(what) + QLatin1String(": ") + ids.join(u',');
}

QStringList choicesOf(const md_metadata &record)
{
    const auto code = [](const isoCodeListElement &element) { return element.id; };
    const auto legal = [](const MD_Constraints &constraints) {
        return std::dynamic_pointer_cast<MD_LegalConstraints>(constraints.subClasse());
    };
    const MD_Identification &identification = *record.identificationInfo->Item(1);
    const MD_DataIdentification &detail = *identification.dataid;
    const auto metadataLegal = legal(*record.metadataConstraints);
    const auto resourceLegal = legal(*identification.resourceConstraints->Item(1));
    const auto vector = std::dynamic_pointer_cast<MD_VectorSpatialRepresentation>(
        record.spatialRepresentationInfo->Item(1)->subClasse);
    if (!metadataLegal || !resourceLegal || !vector)
        return {QStringLiteral("not the record stored")};
    return {idsOf("metadata access", *metadataLegal->accessConstraints, code),
        idsOf("metadata use", *metadataLegal->useConstraints, code), idsOf("status", *identification.status, code),
        idsOf("representation types", *detail.spatialRepresentationType, code),
        idsOf("data languages", *detail.language, code), idsOf("topic categories", *detail.topicCategory, code),
        idsOf("resource access", *resourceLegal->accessConstraints, code),
        idsOf("resource use", *resourceLegal->useConstraints, code),
        idsOf("theme keywords", *identification.descriptiveKeywords->keyword_theme,
            [](const isoKeyword &keyword) { return keyword.id; }),
        idsOf("presentation forms", *identification.citation->presentationForm, code),
        idsOf("reference systems", *record.referenceSystemInfo,
            [](const MD_ReferenceSystem &system) { return system.id; }),
        idsOf("geometric objects", *vector->geometricObjects,
            [](const MD_GeometricObjects &objects) { return objects.geometricObjectType->id; }),
        idsOf("report types", *record.dataQualityInfo->Item(1)->Report,
            [](const DQ_Element &report) { return report.tipusReport->id; }),
        idsOf("medium formats",
            *record.distributionInfo->distributor->Item(1)->distributorTransferOptions->Item(1)->offLine->mediumFormat,
            code)};
}

template<class List> void reverse(List &list)
{
    const auto items = list.items();
    list.RemoveAll();
    for (auto item = items.rbegin(); item != items.rend(); ++item)
        list.Add(*item);
}

// Every list of choices held out of the order its list shows them in: every
// tab and page shown, and every dialog that shows such a list left by OK, leave the record
// unchanged; saved with one real change, each list is stored in the order it was held.
TEST_F(ChangedMetasetTest, ChoicesHeldOutOfListOrderStayInTheirOrderWhenShownAndSaved)
{
    const CodeListPtr &restrictions = objecteArrel().globals->restrictionCode;
    QStringList held;
    {
        EditContext context(objecteArrel().globals);
        md_metadata &record = context.Load(m_stored);
        MD_Identification &identification = *record.identificationInfo->Item(1);
        MD_DataIdentification &detail = *identification.dataid;
        for (const ConstraintsPtr &constraints :
            {record.metadataConstraints, identification.resourceConstraints->Item(1)}) {
            auto legal = std::dynamic_pointer_cast<MD_LegalConstraints>(constraints->subClasse());
            ASSERT_TRUE(legal);
            legal->accessConstraints->RemoveAll();
            legal->useConstraints->RemoveAll();
            for (const qint64 id : {5, 2, 3})
                legal->accessConstraints->Add(restrictions->getbyId(id));
            for (const qint64 id : {4, 1})
                legal->useConstraints->Add(restrictions->getbyId(id));
        }
        reverse(*identification.status);
        reverse(*detail.spatialRepresentationType);
        reverse(*detail.language);
        reverse(*detail.topicCategory);
        reverse(*identification.descriptiveKeywords->keyword_theme);
        identification.citation->presentationForm->Add(objecteArrel().globals->presentationFormCode->getbyId(1));
        reverse(*record.referenceSystemInfo);
        // The vector representation first, the one the editor shows.
        reverse(*record.spatialRepresentationInfo);
        auto vector = std::dynamic_pointer_cast<MD_VectorSpatialRepresentation>(
            record.spatialRepresentationInfo->Item(1)->subClasse);
        ASSERT_TRUE(vector);
        reverse(*vector->geometricObjects);
        record.distributionInfo->distributor->Item(1)->distributorTransferOptions->Item(1)->offLine->mediumFormat->Add(
            objecteArrel().globals->MediumFormatCode->getbyId(1));
        objecteArrel().dataset = context.dataset;
        ASSERT_TRUE(objecteArrel().GravarMetaset(m_stored));
        objecteArrel().dataset.reset();
    }
    {
        EditContext stored(objecteArrel().globals);
        held = choicesOf(stored.Load(m_stored));
    }
    // The record holds one report; every other list holds two or more.
    for (const QString &list : std::as_const(held)) {
        if (!list.startsWith(QLatin1String("report types"))) {
            EXPECT_TRUE(list.contains(u',')) << list.toStdString();
        }
    }

    frm_MD_Metadata *editor = open();
    ASSERT_TRUE(editor);
    showEveryPage(editor);
    EXPECT_EQ(choicesOf(*editor->context().dataset), held);
    EXPECT_FALSE(closeAsks(editor));

    QStringList handedBack;
    walkDialogs(
        [&](QDialog &dialog) {
            const bool showsChoices = dialog.objectName() == QLatin1String("frm_CI_Citation")
                || dialog.objectName() == QLatin1String("frm_MD_Medium");
            QPushButton *ok = showsChoices ? okOf(dialog) : nullptr;
            if (!ok) {
                dialog.reject();
                return false;
            }
            handedBack << dialog.objectName();
            ok->click();
            return true;
        },
        [](frm_MD_Metadata &shown) { EXPECT_FALSE(shown.isModified()); });
    EXPECT_TRUE(handedBack.contains(QStringLiteral("frm_CI_Citation"))) << handedBack.join(u' ').toStdString();
    EXPECT_TRUE(handedBack.contains(QStringLiteral("frm_MD_Medium"))) << handedBack.join(u' ').toStdString();

    editor = open();
    ASSERT_TRUE(editor);
    showEveryPage(editor);
    showTab(*editor, 1);
    editor->control<QPlainTextEdit>(QStringLiteral("txt_Id_credit"))->setPlainText(QStringLiteral("Desat"));
    click(*editor, "cbGravar");
    EXPECT_FALSE(closeAsks(editor));
    EditContext stored(objecteArrel().globals);
    EXPECT_EQ(choicesOf(stored.Load(m_stored)), held);
}

// A bound typed with a change in its seventh or any later significant digit counts, though the box
// shows it rounded; shown and left as it was, it does not.
TEST_F(ChangedMetasetTest, ABoundChangedInAnyDigitCounts)
{
    {
        EditContext context(objecteArrel().globals);
        md_metadata &record = context.Load(m_stored);
        record.identificationInfo->Item(1)->dataid->geographicBox->Item(1)->westBoundLongitude = kFineBound;
        objecteArrel().dataset = context.dataset;
        ASSERT_TRUE(objecteArrel().GravarMetaset(m_stored));
        objecteArrel().dataset.reset();
    }
    const struct {
        const char *what;
        const char *typed; // nothing: the box left as shown
        bool counts;
    } kBounds[] = {
        {"left as shown", nullptr, false},
        {"the seventh digit", "2.1734045003467373", true},
        {"the fifteenth digit", "2.1734035003467473", true},
        {"the seventeenth digit", "2.1734035003467377", true},
    };
    for (const auto &bound : kBounds) {
        SCOPED_TRACE(bound.what);
        frm_MD_Metadata *editor = open();
        ASSERT_TRUE(editor);
        showTab(*editor, 1);
        if (bound.typed)
            type(*editor, "txt_Id_W", QString::fromLatin1(bound.typed));
        EXPECT_EQ(closeAsks(editor), bound.counts);
    }
}

// The abstract typed in, the close question asked, typed in again and saved: what is stored is what
// the box shows, the edits made before the question and after it alike. With a long abstract the
// edits go into the record's own text, which is not copied by the question.
TEST_F(ChangedMetasetTest, EditsBeforeAndAfterTheCloseQuestionAreAllSaved)
{
    QString longAbstract;
    for (int n = 1; longAbstract.size() < 600 * 1000; ++n)
        longAbstract += QStringLiteral("Línia %1 del resum del mapa.\r\n").arg(n);
    for (const QString &given : {QString(), longAbstract}) {
        SCOPED_TRACE(given.size());
        if (!given.isEmpty()) {
            EditContext context(objecteArrel().globals);
            context.Load(m_stored).identificationInfo->Item(1)->Abstract->setTXT(given);
            objecteArrel().dataset = context.dataset;
            ASSERT_TRUE(objecteArrel().GravarMetaset(m_stored));
            objecteArrel().dataset.reset();
        }
        frm_MD_Metadata *editor = open();
        ASSERT_TRUE(editor);
        showTab(*editor, 1);
        auto *abstract = editor->control<QPlainTextEdit>(QStringLiteral("txt_Id_Abstract"));
        while (platform::isFilling(*abstract))
            QCoreApplication::processEvents();
        QString &held = editor->context()
                            .dataset->identificationInfo->Item(1)
                            ->Abstract->campIdiomatic.Item(editor->context().globals()->idiomaDelMetaset->definition)
                            ->str;
        const auto typeAtTheEnd = [abstract](const QString &text) {
            abstract->moveCursor(QTextCursor::End);
            for (const QChar c : text) {
                QKeyEvent key(QEvent::KeyPress, c == u' ' ? Qt::Key_Space : Qt::Key_A, Qt::NoModifier, QString(c));
                QCoreApplication::sendEvent(abstract, &key);
            }
        };
        typeAtTheEnd(QStringLiteral(" first"));
        const QChar *const before = held.constData();
        EXPECT_TRUE(editor->isModified());
        if (!given.isEmpty()) {
            EXPECT_EQ(held.constData(), before) << "the close question copied the abstract";
        }
        typeAtTheEnd(QStringLiteral(" second"));
        EXPECT_TRUE(editor->isModified());
        typeAtTheEnd(QStringLiteral(" third"));
        m_dialogs->clear();
        editor->cbGravar_Click();
        const QString shown = abstract->toPlainText();
        EXPECT_TRUE(shown.endsWith(QStringLiteral(" first second third")));
        EXPECT_FALSE(closeAsks(editor));
        EditContext stored(objecteArrel().globals);
        EXPECT_EQ(stored.Load(m_stored).identificationInfo->Item(1)->Abstract->getTXT(), shown);
    }
}



// The boxes of a page that a user may reach: one-line and text boxes, but not the line within a
// combo, a number or a date, which their owner tells.
QList<QWidget *> boxesOf(QWidget &page)
{
    QList<QWidget *> boxes;
    for (QWidget *w : page.findChildren<QWidget *>()) {
        const QWidget *owner = w->parentWidget();
        if (qobject_cast<QPlainTextEdit *>(w)
            || (qobject_cast<QLineEdit *>(w) && !qobject_cast<const QComboBox *>(owner)
                && !qobject_cast<const QAbstractSpinBox *>(owner)))
            boxes << w;
    }
    return boxes;
}

QString boxText(const QWidget &box)
{
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(&box))
        return plain->toPlainText();
    return static_cast<const QLineEdit &>(box).text();
}

bool isReadOnly(const QWidget &box)
{
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(&box))
        return plain->isReadOnly();
    return static_cast<const QLineEdit &>(box).isReadOnly();
}

// Makes the page of each tab within the editor's tab that holds the widget the current one.
void showPagesOf(QWidget &widget, QWidget &page)
{
    for (QWidget *on = &widget; on && on != &page; on = on->parentWidget()) {
        QWidget *stack = on->parentWidget();
        auto *within = qobject_cast<QTabWidget *>(stack ? stack->parentWidget() : nullptr);
        if (within && within->indexOf(on) >= 0)
            within->setCurrentWidget(on);
    }
}


// Every box of every tab that takes typing is written back and compared: a key typed into it is a
// change, and the key taken away again is none. A box that only shows what a dialog edits takes no
// typing at all.
TEST_F(ChangedMetasetTest, EveryBoxThatTakesTypingCountsAKeyAndEveryOtherTakesNone)
{
    frm_MD_Metadata *editor = open();
    ASSERT_TRUE(editor);
    auto *tabs = editor->control<QTabWidget>(QStringLiteral("tabMD"));
    QStringList typedNotCompared;
    QStringList readOnlyTyped;
    int compared = 0;
    for (int tab = 0; tab < tabs->count(); ++tab) {
        if (!tabs->isTabEnabled(tab))
            continue;
        showTab(*editor, tab);
        while (editor->isSheetLoadRunning())
            QCoreApplication::processEvents();
        QWidget &page = *tabs->widget(tab);
        for (QWidget *box : boxesOf(page)) {
            showPagesOf(*box, page);
            if (!box->isVisible() || !box->isEnabled())
                continue;
            SCOPED_TRACE(box->objectName().toStdString());
            const QString before = boxText(*box);
            box->setFocus();
            QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClicks(box, QStringLiteral("7"));
            if (isReadOnly(*box)) {
                if (boxText(*box) != before)
                    readOnlyTyped << box->objectName();
                continue;
            }
            if (boxText(*box) == before)
                continue; // a key the box refuses
            ++compared;
            if (!editor->isModified())
                typedNotCompared << box->objectName();
            QTest::keyClick(box, Qt::Key_Backspace);
            EXPECT_EQ(boxText(*box), before);
            EXPECT_FALSE(editor->isModified());
        }
    }
    EXPECT_GT(compared, 40);
    EXPECT_EQ(typedNotCompared, QStringList());
    EXPECT_EQ(readOnlyTyped, QStringList());
    EXPECT_FALSE(closeAsks(editor));
}


// A box that shows what a dialog edits takes no key typed into it; it shows the record's value
// before and after a save made meanwhile, and the save stores what was stored.
TEST_F(ChangedMetasetTest, ABoxThatShowsWhatADialogEditsTakesNoTypingAndShowsAndStoresItsValue)
{
    const auto shownValues = [](const md_metadata &record) {
        const MD_Identification &identification = *record.identificationInfo->Item(1);
        const DistributorPtr &distributor = record.distributionInfo->distributor->Item(1);
        const auto &quality = record.dataQualityInfo->Item(1);
        return std::vector<std::pair<const char *, QString>> {
            {"txt_Met_Contact", record.contact->getDescription()},
            {"txt_InfoExtesa_Online", record.metadataExtensionInformation_OnLineResource->LINKAGE},
            {"txt_Id_Citation", identification.citation->title->getTXT()},
            {"txt_Id_PointOfContact", identification.pointOfContact->Item(1)->getDescription()},
            {"txt_AggregateDataSetName", identification.dataid->aggregateDataSetName->title->getTXT()},
            {"txt_D_DistributorContact", distributor->distributorContact->getDescription()},
            {"txt_Quality_SourceCitation", quality->lineage->source->sourceCitation->getDescription()},
        };
    };
    std::vector<std::pair<const char *, QString>> stored;
    {
        EditContext context(objecteArrel().globals);
        stored = shownValues(context.Load(m_stored));
    }
    frm_MD_Metadata *editor = open();
    ASSERT_TRUE(editor);
    auto *tabs = editor->control<QTabWidget>(QStringLiteral("tabMD"));
    for (const auto &[name, value] : stored) {
        SCOPED_TRACE(name);
        auto *box = editor->control<QLineEdit>(QString::fromLatin1(name));
        ASSERT_TRUE(box);
        for (QWidget *on = box; on; on = on->parentWidget()) {
            if (auto *within = qobject_cast<QTabWidget *>(on->parentWidget() ? on->parentWidget()->parentWidget() : nullptr);
                within && within->indexOf(on) >= 0)
                within->setCurrentWidget(on);
        }
        ASSERT_TRUE(box->isVisible());
        ASSERT_FALSE(value.isEmpty());
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Home);
        QTest::keyClicks(box, QStringLiteral("QA "));
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClick(box, Qt::Key_Delete);
        EXPECT_TRUE(box->isReadOnly());
        EXPECT_EQ(box->text(), value);
    }
    EXPECT_FALSE(editor->isModified());
    // A real change elsewhere, saved: the boxes show what was stored, as it was.
    showTab(*editor, 1);
    auto *credit = editor->control<QPlainTextEdit>(QStringLiteral("txt_Id_credit"));
    credit->setFocus();
    QTest::keyClicks(credit, QStringLiteral("QA "));
    ASSERT_TRUE(editor->isModified());
    click(*editor, "cbGravar");
    ASSERT_FALSE(tabs->isHidden());
    for (const auto &[name, value] : stored)
        EXPECT_EQ(editor->control<QLineEdit>(QString::fromLatin1(name))->text(), value) << name;
    EXPECT_FALSE(closeAsks(editor));
    EditContext context(objecteArrel().globals);
    EXPECT_EQ(shownValues(context.Load(m_stored)), stored);
}

} // namespace
