#include "EditorFixture.h"
#include "core/MessageTexts.h"
#include "editor/fields/CheckList.h"
#include "model/record/FullRecordFixture.h"
#include "model/record/iso19115.h"
#include "support/ModalAnswer.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

using namespace kelmo;
using namespace kelmo::test;

namespace {

// The editor on a metaset stored with every field set, opened as the selector opens one.
class ChangedMetasetTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // Built in an editor's context, which has a metaset language, and stored as its save does.
        frm_MD_Metadata *first = show(100001);
        ASSERT_TRUE(first);
        const MetadataPtr record = FullRecordBuilder(first->context().globals()).build();
        delete first;
        objecteArrel().dataset = record;
        ASSERT_TRUE(objecteArrel().GravarMetaset(0));
        m_stored = record->fileIdentifier;
        objecteArrel().dataset.reset();
    }

    frm_MD_Metadata *open() const
    {
        auto context = std::make_unique<EditContext>(objecteArrel().globals);
        context->Load(m_stored);
        return frm_MD_Metadata::ObrirMetasetEditor(
            MDI_Main::current()->mdiArea(), std::move(context), QStringLiteral("metaset"));
    }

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

    qint64 m_stored = 0;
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
    const auto onlineName
        = [](QWidget &dialog) { type(dialog, "txt_Name", QStringLiteral("Un altre nom")); };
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
        {"the identification citation: a date removed", 1,
            [](frm_MD_Metadata &e) { click(e, "b_Id_CitationDetail"); }, dropFirstDate, "bGravar"},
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
        {"the extension's online resource", 0, [](frm_MD_Metadata &e) { click(e, "bt_Met_Extension(0)"); },
            onlineName, "bGravar"},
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
            const QByteArray shown = editor->context().dataset->canonicalForm();
            {
                ModalAnswer answer([&](QWidget *window) {
                    auto *dialog = qobject_cast<QDialog *>(window);
                    ASSERT_TRUE(dialog);
                    command.change(*dialog);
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
            EXPECT_EQ(editor->context().dataset->canonicalForm(), shown);
            EXPECT_FALSE(closeAsks(editor));
        }
    }
}

// Showing, re-wording and undoing store nothing new: the editor closes without a question.
TEST_F(ChangedMetasetTest, WalkingEveryPageSwitchingTheLanguageAndUndoingAskNothing)
{
    frm_MD_Metadata *editor = open();
    ASSERT_TRUE(editor);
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
    // Every tab shown and written back: the record holds what was stored, nothing lost on the way.
    {
        EditContext stored(objecteArrel().globals);
        EXPECT_EQ(editor->context().dataset->canonicalForm(), stored.Load(m_stored).canonicalForm());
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

} // namespace
