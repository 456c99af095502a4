#include "thesaurus/frm_Manteniment_Languages.h"

#include "ThesaurusFixture.h"
#include "app/WindowTexts.h"
#include "core/isoCodeList.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>

namespace kelmo::test {
namespace {

using platform::MessageAnswer;

class LanguageWindowTest : public ThesaurusTest {
protected:
    static QLineEdit &box(QWidget &w, const char *name) { return *w.findChild<QLineEdit *>(QString::fromLatin1(name)); }
    static QTreeWidget &languages(QWidget &w)
    {
        return *w.findChild<QTreeWidget *>(QStringLiteral("listView_languages"));
    }

    static void fill(QWidget &w, const QString &code, const QString &ca, const QString &es, const QString &en)
    {
        box(w, "txt_codi").setText(code);
        box(w, "txt_ca").setText(ca);
        box(w, "txt_es").setText(es);
        box(w, "txt_en").setText(en);
    }

    static void choose(frm_Manteniment_Languages &w, const QString &code)
    {
        QTreeWidget &list = languages(w);
        for (int i = 0; i < list.topLevelItemCount(); ++i) {
            if (list.topLevelItem(i)->text(0) == code) {
                list.setCurrentItem(list.topLevelItem(i));
                list.topLevelItem(i)->setSelected(true);
            }
        }
        w.listView_languages_Click();
    }

    QString row(qint64 id)
    {
        platform::Cursor r
            = db().query(QStringLiteral("SELECT DEF, DEF_CA, DEF_SP, NAME_CA, NAME_SP, NAME, ONLYFORDATA "
                                        "FROM \"LANGUAGE\" WHERE ID = ?"),
                {id});
        if (!r.next())
            return {};
        QStringList cells;
        for (int i = 0; i < 7; ++i)
            cells << r.value(i).toString();
        return cells.join(QLatin1Char('|'));
    }

    void useLanguage(qint64 id)
    {
        db().execute(
            QStringLiteral("INSERT INTO LANGUAGE_MD_DATAIDENTIFICATION (DATAIDENT_ID, LANGUAGE_ID) VALUES (1, ?)"),
            {id});
    }
};

TEST_F(LanguageWindowTest, SaveChecksComeInOrder)
{
    useLanguage(4);
    const struct {
        const char *name;
        const char *choose; // a listed language being edited, or a new one
        QStringList boxes;
        const char *refusal;
    } cases[] = {
        {"a name missing before a bad code", nullptr, {"e", "x", "", "x"}, "frm_Language.faltanDatos"},
        {"one letter", nullptr, {"e", "x", "x", "x"}, "frm_Language.codiIncorrecte"},
        {"three letters", nullptr, {"eng", "x", "x", "x"}, "frm_Language.codiIncorrecte"},
        {"pasted digits", nullptr, {"e1", "x", "x", "x"}, "frm_Language.codiIncorrecte"},
        {"a metadata language's code", nullptr, {"EN", "x", "x", "x"}, "frm_Language.jaExisteix"},
        {"a language in use changed", "fr", {"fr", "Francès", "Francés", "French (France)"}, "frm_Language.jaExisteix"},
        {"another row's Catalan name", nullptr, {"xx", "ITALIÀ", "x", "x"}, "frm_Language.nomRepetit"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        frm_Manteniment_Languages window;
        if (c.choose)
            choose(window, QString::fromLatin1(c.choose));
        else
            window.cmd_afegir_Click();
        fill(window, c.boxes[0], c.boxes[1], c.boxes[2], c.boxes[3]);
        const QString before
            = row(4) + row(5) + QString::number(count(QStringLiteral("SELECT COUNT(*) FROM \"LANGUAGE\"")));
        m_dialogs->clear();
        window.cmd_ok_Click();
        ASSERT_EQ(m_dialogs->messages().size(), 1);
        EXPECT_EQ(m_dialogs->messages().last().text, textosIdioma().Item(QString::fromLatin1(c.refusal)));
        EXPECT_EQ(
            row(4) + row(5) + QString::number(count(QStringLiteral("SELECT COUNT(*) FROM \"LANGUAGE\""))), before);
    }
}

TEST_F(LanguageWindowTest, InsertsEditsAndDeletesAndTheListsFollowOnClosing)
{
    const qint64 next = m_globals->SelectMax(QStringLiteral("ID"), QStringLiteral("\"LANGUAGE\""));
    {
        frm_Manteniment_Languages window;
        EXPECT_FALSE(window.findChild<QPushButton *>(QStringLiteral("cmd_eliminar"))->isEnabled());
        window.cmd_afegir_Click();
        fill(window, QStringLiteral("LA"), QStringLiteral("Llatí d'Occitània"), QStringLiteral("Latín"),
            QStringLiteral("Latin"));
        window.cmd_ok_Click();
        EXPECT_EQ(row(next), QStringLiteral("la|la|la|Llatí d'Occitània|Latín|Latin|1"));
        EXPECT_EQ(window.idIdioma(), QString::number(next));
        // Saved again, the same row changes.
        box(window, "txt_en").setText(QStringLiteral("Latin (Occitania)"));
        window.cmd_ok_Click();
        EXPECT_EQ(row(next), QStringLiteral("la|la|la|Llatí d'Occitània|Latín|Latin (Occitania)|1"));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"LANGUAGE\" WHERE DEF = 'la'")), 1);

        useLanguage(5);
        choose(window, QStringLiteral("it"));
        m_dialogs->enqueue(MessageAnswer::Yes);
        window.cmd_eliminar_Click();
        EXPECT_EQ(m_dialogs->messages().last().text, textosIdioma().Item(QStringLiteral("frm_Language.noBorrable")));
        EXPECT_FALSE(row(5).isEmpty());

        choose(window, QStringLiteral("de"));
        m_dialogs->enqueue(MessageAnswer::Yes);
        window.cmd_eliminar_Click();
        EXPECT_TRUE(row(6).isEmpty());
        EXPECT_TRUE(window.idIdioma().isEmpty());
        EXPECT_FALSE(window.findChild<QPushButton *>(QStringLiteral("cmd_eliminar"))->isEnabled());
        window.close();
    }
    QStringList data;
    for (const CodeElementPtr &e : m_globals->languageDataCode->items())
        data << e->definition;
    EXPECT_TRUE(data.contains(QStringLiteral("la")));
    EXPECT_FALSE(data.contains(QStringLiteral("de")));
    EXPECT_EQ(m_globals->languageCode->Count(), 3);
}

// A name longer than any listed, once saved, widens the window at once: the list keeps beside the
// edit panel, every column whole; the window, placed at the screen's right edge, is moved back
// within the screen.
TEST_F(LanguageWindowTest, SavingALongerNameWidensTheWindowAtOnce)
{
    frm_Manteniment_Languages window;
    window.show();
    QCoreApplication::processEvents();
    const QRect area = window.screen()->availableGeometry();
    window.move(area.right() + 1 - window.frameGeometry().width(), area.top() + 100);
    QCoreApplication::processEvents();
    ASSERT_EQ(offScreen(window), QString());
    const int before = window.width();
    QTreeWidget &list = languages(window);
    const QWidget &panel = *window.findChild<QWidget *>(QStringLiteral("frm_edicio"));
    ASSERT_LE(list.geometry().right(), panel.geometry().left());
    ASSERT_EQ(cutCells(list), QStringList());

    window.cmd_afegir_Click();
    fill(window, QStringLiteral("la"), QStringLiteral("Llatí medieval de les cancelleries de la Corona d'Aragó"),
        QStringLiteral("Latín medieval de las cancillerías de la Corona de Aragón"),
        QStringLiteral("Medieval Latin of the chanceries of the Crown of Aragon"));
    window.cmd_ok_Click();
    QCoreApplication::processEvents();
    EXPECT_GT(window.width(), before);
    EXPECT_EQ(offScreen(window), QString());
    EXPECT_LE(list.geometry().right(), panel.geometry().left()) << "the list runs under the edit panel";
    EXPECT_EQ(cutCells(list), QStringList());
    EXPECT_EQ(coveredControls(window), QStringList());
}

} // namespace
} // namespace kelmo::test
