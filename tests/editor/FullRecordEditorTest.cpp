#include "EditorFixture.h"
#include "core/ConstantsControls.h"
#include "core/MessageTexts.h"
#include "editor/ValidationTree.h"
#include "model/record/EditContext.h"
#include "model/record/FullRecordFixture.h"
#include "model/record/iso19115.h"
#include "support/ModalAnswer.h"

#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTabWidget>
#include <QTreeWidget>

using namespace kelmo;
using namespace kelmo::test;

namespace {

// A button of a page that starts a panel's edit: the metaset's Close goes off.
struct PanelStart {
    int tab;
    QString option; // the option button chosen to show the button, if any
    QString pages; // the tab widget inside the page that shows the button, if any
    int page;
    QString button;
    QStringList pressedBefore; // the buttons of the tab pressed before it, that start no edit
};

// The editor on a stored metaset that sets every field of every section, opened as the list's Show
// opens one.
class FullRecordEditorTest : public FullRecordStoredTest {
protected:
    // Throws the editor away, whatever it holds.
    void discard(frm_MD_Metadata *editor)
    {
        m_dialogs->enqueue(platform::MessageAnswer::Yes);
        editor->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(frm_MD_Metadata::current());
        m_dialogs->clear();
    }

    static void waitForSheets(frm_MD_Metadata &editor)
    {
        while (editor.isSheetLoadRunning())
            QCoreApplication::processEvents();
    }

    static void press(QWidget *receiver, Qt::Key key)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(receiver, &event);
    }

    // Each page of the tab, of every tab widget inside it and of every option button in it, shown in
    // turn; visit is told the option chosen last, if any.
    static void forEachView(QTabWidget &tabs, int tab, const std::function<void(const QString &)> &visit)
    {
        tabs.setCurrentIndex(tab);
        visit(QString());
        for (QTabWidget *pages : tabs.widget(tab)->findChildren<QTabWidget *>()) {
            for (int page = 0; page < pages->count(); ++page) {
                pages->setCurrentIndex(page);
                visit(QString());
            }
        }
        for (QRadioButton *option : tabs.widget(tab)->findChildren<QRadioButton *>()) {
            if (option->isVisible() && option->isEnabled()) {
                option->click();
                visit(option->objectName());
            }
        }
    }

    // The boxes of the tab's page that take typing as shown.
    static QList<QWidget *> writableBoxes(QTabWidget &tabs, int tab)
    {
        QList<QWidget *> boxes;
        for (QWidget *box : tabs.widget(tab)->findChildren<QWidget *>()) {
            const auto *line = qobject_cast<QLineEdit *>(box);
            const auto *text = qobject_cast<QPlainTextEdit *>(box);
            if ((line && !line->isReadOnly()) || (text && !text->isReadOnly())) {
                if (box->isVisible() && box->isEnabled())
                    boxes << box;
            }
        }
        return boxes;
    }

    static QString textOf(const QWidget *box)
    {
        if (const auto *line = qobject_cast<const QLineEdit *>(box))
            return line->text();
        return qobject_cast<const QPlainTextEdit *>(box)->toPlainText();
    }

    static void typeInto(QWidget *box, const QString &text)
    {
        box->setFocus();
        if (auto *line = qobject_cast<QLineEdit *>(box))
            line->setText(text);
        else
            qobject_cast<QPlainTextEdit *>(box)->setPlainText(text);
    }

    // Every panel with an edit mode, found by pressing every button of every page; Esc ends each
    // edit found once the user agrees to drop it.
    QList<PanelStart> panelStarts()
    {
        QList<PanelStart> starts;
        {
            frm_MD_Metadata *editor = open();
            if (!editor) {
                ADD_FAILURE() << "the editor did not open";
                return starts;
            }
            auto *tabs = editor->control<QTabWidget>(QStringLiteral("tabMD"));
            auto *leave = editor->control<QPushButton>(QStringLiteral("bTancar"));
            QSet<QString> tried;
            for (int tab = 0; tab < tabs->count(); ++tab) {
                if (!tabs->isTabEnabled(tab))
                    continue;
                QStringList pressedHere;
                forEachView(*tabs, tab, [&](const QString &option) {
                    waitForSheets(*editor);
                    // A button pressed may enable others (the sheets read in): the page is walked
                    // again until no button is left to press.
                    for (bool pressed = true; pressed;) {
                        pressed = false;
                        for (QPushButton *button : tabs->widget(tab)->findChildren<QPushButton *>()) {
                            if (!button->isVisible() || !button->isEnabled() || tried.contains(button->objectName()))
                                continue;
                            tried.insert(button->objectName());
                            pressed = true;
                            {
                                const ModalAnswer dismiss([](QWidget *modal) {
                                    if (auto *dialog = qobject_cast<QDialog *>(modal))
                                        dialog->reject();
                                    else
                                        modal->close();
                                });
                                button->click();
                            }
                            waitForSheets(*editor);
                            if (leave->isEnabled()) {
                                pressedHere << button->objectName();
                                continue;
                            }
                            QString pages;
                            int page = -1;
                            for (QTabWidget *inner : tabs->widget(tab)->findChildren<QTabWidget *>()) {
                                if (inner->currentWidget() && inner->currentWidget()->isAncestorOf(button)) {
                                    pages = inner->objectName();
                                    page = inner->currentIndex();
                                }
                            }
                            starts.append({tab, option, pages, page, button->objectName(), pressedHere});
                            // Esc ends the edit once the user agrees to drop it.
                            m_dialogs->enqueue(platform::MessageAnswer::Yes);
                            press(editor, Qt::Key_Escape);
                            EXPECT_TRUE(leave->isEnabled()) << button->objectName().toStdString();
                            EXPECT_EQ(frm_MD_Metadata::current(), editor);
                        }
                    }
                });
            }
            discard(editor);
        }
        return starts;
    }

    // The editor opened on the page that shows the panel's start button, and what the page's boxes
    // show there.
    frm_MD_Metadata *openAt(const PanelStart &start, QMap<QString, QString> *shown = nullptr)
    {
        frm_MD_Metadata *editor = open();
        if (!editor)
            return nullptr;
        auto *tabs = editor->control<QTabWidget>(QStringLiteral("tabMD"));
        tabs->setCurrentIndex(start.tab);
        waitForSheets(*editor);
        for (QTabWidget *inner : tabs->widget(start.tab)->findChildren<QTabWidget *>()) {
            if (inner->objectName() == start.pages)
                inner->setCurrentIndex(start.page);
        }
        if (!start.option.isEmpty())
            editor->findChild<QRadioButton *>(start.option)->click();
        for (const QString &name : start.pressedBefore) {
            const ModalAnswer dismiss([](QWidget *modal) {
                if (auto *dialog = qobject_cast<QDialog *>(modal))
                    dialog->reject();
                else
                    modal->close();
            });
            editor->findChild<QPushButton *>(name)->click();
            waitForSheets(*editor);
        }
        if (shown) {
            for (QWidget *box : tabs->widget(start.tab)->findChildren<QWidget *>()) {
                if (!box->objectName().isEmpty()
                    && (qobject_cast<QLineEdit *>(box) || qobject_cast<QPlainTextEdit *>(box)))
                    shown->insert(box->objectName(), textOf(box));
            }
        }
        return editor;
    }

    // The panel's edit started by its button: the first box of the page that takes typing then and
    // did not before.
    static QWidget *startEdit(frm_MD_Metadata &editor, const PanelStart &start)
    {
        auto &tabs = *editor.control<QTabWidget>(QStringLiteral("tabMD"));
        const QList<QWidget *> before = writableBoxes(tabs, start.tab);
        editor.findChild<QPushButton *>(start.button)->click();

        for (QWidget *candidate : writableBoxes(tabs, start.tab)) {
            if (!before.contains(candidate))
                return candidate;
        }
        return nullptr;
    }
};

// Every panel with an edit mode, found by pressing every button of every page: typed into, it holds
// a change that every way of leaving the editor asks about, and No keeps what was typed.
TEST_F(FullRecordEditorTest, APanelsEditAsksBeforeAnyWayOutOfTheEditorLosesIt)
{
    const QString logged = log();
    const QList<PanelStart> starts = panelStarts();
    QStringList found;
    for (const PanelStart &start : starts)
        found << start.button;
    // The report editor of the quality tab and the feature catalogue's tree are among them.
    EXPECT_TRUE(found.contains(QStringLiteral("b_DQ_EditReport"))) << found.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(found.filter(QStringLiteral("b_features")).isEmpty()) << found.join(QLatin1Char(' ')).toStdString();

    const QString typed = QStringLiteral("Escrit i no desat");
    for (const PanelStart &start : std::as_const(starts)) {
        SCOPED_TRACE(start.button.toStdString());
        frm_MD_Metadata *editor = openAt(start);
        ASSERT_TRUE(editor);
        QPointer<frm_MD_Metadata> kept(editor);
        QWidget *box = startEdit(*editor, start);
        ASSERT_TRUE(box) << "no box of the panel takes typing";
        typeInto(box, typed);
        EXPECT_FALSE(editor->control<QPushButton>(QStringLiteral("bTancar"))->isEnabled());

        auto *selector = editor->control<QComboBox>(QStringLiteral("imgComboSelector"));
        const auto text = [](const char *key) { return textosIdioma().Item(QString::fromLatin1(key)); };
        using platform::MessageAnswer;
        const struct {
            const char *way;
            std::function<void()> leave;
            QList<MessageAnswer> answers;
            QStringList asked;
        } kWays[] = {
            {"the title bar", [&] { editor->close(); }, {MessageAnswer::No}, {text("MB057")}},
            // The panel's own question when its cancel asks one.
            {"Esc in the panel", [&] { press(box, Qt::Key_Escape); }, {MessageAnswer::No}, {}},
            {"another metaset", [&] { editor->imgComboSelector_Click(selector->findData(QStringLiteral("100002K"))); },
                {MessageAnswer::No}, {text("MB057")}},
            {"leaving the program", [] { MDI_Main::current()->close(); }, {MessageAnswer::Yes, MessageAnswer::No},
                {text("MB018"), text("MB057")}},
        };
        const bool mainShown = MDI_Main::current()->isVisible();
        for (const auto &way : kWays) {
            SCOPED_TRACE(way.way);
            m_dialogs->clear();
            for (const MessageAnswer answer : way.answers)
                m_dialogs->enqueue(answer);
            way.leave();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (way.asked.isEmpty())
                EXPECT_EQ(m_dialogs->messages().size(), 1) << shownTexts().join(QLatin1Char('|')).toStdString();
            else
                EXPECT_EQ(shownTexts(), way.asked);
            ASSERT_TRUE(kept);
            EXPECT_EQ(frm_MD_Metadata::current(), editor);
            EXPECT_EQ(textOf(box), typed);
            EXPECT_TRUE(editor->isPanelEditing());
            EXPECT_EQ(MDI_Main::current()->isVisible(), mainShown);
        }
        discard(editor);
    }
    EXPECT_EQ(log(), logged);
}

// Every panel with an edit mode, given up after typing into it, by its Cancel button or by Esc:
// the user is asked once at most (Esc always asks, once), what was typed is shown nowhere, and
// given up, the edit of a stored item shows the item's values again.
TEST_F(FullRecordEditorTest, APanelGivenUpShowsTheRecordsValuesAgainAfterOneQuestion)
{
    const QList<PanelStart> starts = panelStarts();
    ASSERT_FALSE(starts.isEmpty());
    const QString logged = log();
    const QString typed = QStringLiteral("Escrit i abandonat");
    const struct {
        const char *way;
        bool alwaysAsks;
        std::function<void(frm_MD_Metadata &, QWidget *)> giveUp;
    } kWays[] = {
        {"Cancel", false, [](frm_MD_Metadata &editor, QWidget *) { editor.panelCancel()->click(); }},
        {"Esc", true, [](frm_MD_Metadata &, QWidget *box) { press(box, Qt::Key_Escape); }},
    };
    for (const PanelStart &start : starts) {
        for (const auto &way : kWays) {
            SCOPED_TRACE(start.button.toStdString() + ", " + way.way);
            QMap<QString, QString> before;
            frm_MD_Metadata *editor = openAt(start, &before);
            ASSERT_TRUE(editor);
            QWidget *box = startEdit(*editor, start);
            ASSERT_TRUE(box) << "no box of the panel takes typing";
            QWidget *page = editor->control<QTabWidget>(QStringLiteral("tabMD"))->widget(start.tab);
            // An edit begins on the values shown; a creation begins on a panel of its own.
            const bool creating = textOf(box) != before.value(box->objectName());
            typeInto(box, typed);
            ASSERT_TRUE(editor->panelCancel());
            // A fresh service: no answer left over from before.
            m_dialogs = &platform::installScriptedDialogs();
            m_dialogs->enqueue(platform::MessageAnswer::Yes);
            m_dialogs->enqueue(platform::MessageAnswer::No);
            way.giveUp(*editor, box);
            const qsizetype asked = m_dialogs->messages().size();
            EXPECT_TRUE(way.alwaysAsks ? asked == 1 : asked <= 1) << shownTexts().join(QLatin1Char('|')).toStdString();
            EXPECT_FALSE(editor->isPanelEditing());
            for (auto it = before.cbegin(); it != before.cend(); ++it) {
                const QString shown = textOf(page->findChild<QWidget *>(it.key()));
                EXPECT_NE(shown, typed) << it.key().toStdString();
                if (!creating) {
                    EXPECT_EQ(shown, it.value()) << it.key().toStdString();
                }
            }
            // The option chosen to show the panel may itself have changed the record: it is not kept.
            m_dialogs = &platform::installScriptedDialogs();
            m_dialogs->enqueue(platform::MessageAnswer::Yes);
            editor->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_FALSE(frm_MD_Metadata::current());
        }
    }
    EXPECT_EQ(log(), logged);
}

// A stored online resource without an address, in a distribution and in contacts (older databases
// hold them), is no failure of the program: the editor opens, validates and saves the record with
// no error box and nothing logged, and the error list names each resource and where it stands, in
// each interface language.
TEST_F(FullRecordEditorTest, AStoredOnlineResourceWithoutAddressIsNamedWhereItStands)
{
    const qint64 offered
        = db().scalar(QStringLiteral("SELECT MIN(ONLINERES_ID) FROM CI_ONMD_DIGITALTRANSFEROPTIONS")).toLongLong();
    const qint64 contacts = db().scalar(QStringLiteral("SELECT ONLINERES_ID FROM CI_RESPONSIBLEPARTY WHERE "
                                                       "INDIVIDUALNAME = ?"),
                                    {QStringLiteral("Anna Puig")})
                                .toLongLong();
    const qint64 pointOfContact = db().scalar(QStringLiteral("SELECT ONLINERES_ID FROM CI_RESPONSIBLEPARTY WHERE "
                                                             "INDIVIDUALNAME = ?"),
                                          {QStringLiteral("Joan Soler")})
                                      .toLongLong();
    ASSERT_GT(offered, 0);
    ASSERT_GT(contacts, 0);
    ASSERT_GT(pointOfContact, 0);
    for (const qint64 resource : {offered, contacts, pointOfContact})
        db().execute(QStringLiteral("UPDATE CI_ONLINERESOURCE SET LINKAGE = NULL WHERE ID = ?"), {resource});
    const QString name
        = db().scalar(QStringLiteral("SELECT NAME FROM CI_ONLINERESOURCE WHERE ID = ?"), {offered}).toString();
    const ConstantsControls cc;
    const QString logged = log();
    for (const char *language : {"CA", "ES", "EN"}) {
        SCOPED_TRACE(language);
        useLanguage(QString::fromLatin1(language));
        m_dialogs->clear();
        frm_MD_Metadata *editor = open();
        ASSERT_TRUE(editor);
        editor->control<QPushButton>(QStringLiteral("cbValidar"))->click();
        editor->control<QPushButton>(QStringLiteral("cbGravar"))->click();
        EXPECT_TRUE(m_dialogs->messages().isEmpty()) << shownTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(log(), logged);

        const QString rule = textosIdioma().Item(QStringLiteral("RESPONSIBLEPARTY_2"));
        QStringList rows;
        const auto *errors = editor->control<QTreeWidget>(QStringLiteral("ListView_Errors"));
        for (int row = 0; row < errors->topLevelItemCount(); ++row) {
            const QTreeWidgetItem *item = errors->topLevelItem(row);
            if (item->text(1).endsWith(rule))
                rows << item->data(0, Inicialitzadors::KeyRole).toString() + QLatin1Char(' ') + item->text(1);
        }
        EXPECT_EQ(rows,
            QStringList({cc.CT_MET_CONTACT + QLatin1Char(' ') + messageText("val.contacteMetadades")
                    + QStringLiteral(", ") + messageText("val.recursEnLiniaContacte") + QStringLiteral(": ") + rule,
                cc.CT_IDENT_POINTOFCONTACT + QLatin1Char(' ') + messageText("val.puntContacte").arg(1)
                    + QStringLiteral(", ") + messageText("val.recursEnLiniaContacte") + QStringLiteral(": ") + rule,
                cc.CT_DISTRIBUTION_ONLINE + QLatin1Char(' ') + messageText("val.distribuidor").arg(1)
                    + QStringLiteral(", ") + messageText("val.recursEnLinia").arg(QStringLiteral("1 (%1)").arg(name))
                    + QStringLiteral(": ") + rule}));
        discard(editor);
    }
    useLanguage(QStringLiteral("CA"));
}

} // namespace
