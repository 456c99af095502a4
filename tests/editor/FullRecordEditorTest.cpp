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

};

// A button of a page that starts a panel's edit: the metaset's Close goes off.
struct PanelStart {
    int tab;
    QString option; // the option button chosen to show the button, if any
    QString pages; // the tab widget inside the page that shows the button, if any
    int page;
    QString button;
};

// Every panel with an edit mode, found by pressing every button of every page: typed into, it holds
// a change that every way of leaving the editor asks about, and No keeps what was typed.
TEST_F(FullRecordEditorTest, APanelsEditAsksBeforeAnyWayOutOfTheEditorLosesIt)
{
    const QString logged = log();
    QList<PanelStart> starts;
    {
        frm_MD_Metadata *editor = open();
        ASSERT_TRUE(editor);
        auto *tabs = editor->control<QTabWidget>(QStringLiteral("tabMD"));
        auto *leave = editor->control<QPushButton>(QStringLiteral("bTancar"));
        QSet<QString> tried;
        for (int tab = 0; tab < tabs->count(); ++tab) {
            if (!tabs->isTabEnabled(tab))
                continue;
            forEachView(*tabs, tab, [&](const QString &option) {
                waitForSheets(*editor);
                for (QPushButton *button : tabs->widget(tab)->findChildren<QPushButton *>()) {
                    if (!button->isVisible() || !button->isEnabled() || tried.contains(button->objectName()))
                        continue;
                    tried.insert(button->objectName());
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
                    if (leave->isEnabled())
                        continue;
                    QString pages;
                    int page = -1;
                    for (QTabWidget *inner : tabs->widget(tab)->findChildren<QTabWidget *>()) {
                        if (inner->currentWidget() && inner->currentWidget()->isAncestorOf(button)) {
                            pages = inner->objectName();
                            page = inner->currentIndex();
                        }
                    }
                    starts.append({tab, option, pages, page, button->objectName()});
                    // Esc ends the edit once the user agrees to drop it.
                    m_dialogs->enqueue(platform::MessageAnswer::Yes);
                    press(editor, Qt::Key_Escape);
                    EXPECT_TRUE(leave->isEnabled()) << button->objectName().toStdString();
                    ASSERT_EQ(frm_MD_Metadata::current(), editor);
                }
            });
        }
        discard(editor);
    }
    QStringList found;
    for (const PanelStart &start : starts)
        found << start.button;
    // The report editor of the quality tab and the feature catalogue's tree are among them.
    EXPECT_TRUE(found.contains(QStringLiteral("b_DQ_EditReport"))) << found.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(found.filter(QStringLiteral("b_features")).isEmpty()) << found.join(QLatin1Char(' ')).toStdString();

    const QString typed = QStringLiteral("Escrit i no desat");
    for (const PanelStart &start : std::as_const(starts)) {
        SCOPED_TRACE(start.button.toStdString());
        frm_MD_Metadata *editor = open();
        ASSERT_TRUE(editor);
        QPointer<frm_MD_Metadata> kept(editor);
        auto *tabs = editor->control<QTabWidget>(QStringLiteral("tabMD"));
        tabs->setCurrentIndex(start.tab);
        waitForSheets(*editor);
        for (QTabWidget *inner : tabs->widget(start.tab)->findChildren<QTabWidget *>()) {
            if (inner->objectName() == start.pages)
                inner->setCurrentIndex(start.page);
        }
        if (!start.option.isEmpty())
            editor->findChild<QRadioButton *>(start.option)->click();
        const QList<QWidget *> before = writableBoxes(*tabs, start.tab);
        editor->findChild<QPushButton *>(start.button)->click();
        QWidget *box = nullptr;
        for (QWidget *candidate : writableBoxes(*tabs, start.tab)) {
            if (!box && !before.contains(candidate))
                box = candidate;
        }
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
