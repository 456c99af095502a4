/*
 * Runs one shared walk, walkRowWindow, over two windows that list stored rows beside edit boxes.
 * Each window is described by a RowWindow whose callbacks find the controls by object name, press
 * its buttons and read the database directly, so what is shown can be compared with what is
 * stored. The callbacks hold references to window pointers that are empty until open has run, so
 * open has to come before the others.
 */
#include "ThesaurusFixture.h"
#include "support/RowWindowWalk.h"
#include "thesaurus/frm_Manteniment_Languages.h"
#include "thesaurus/frm_Manteniment_Thesaurus.h"

#include <QLineEdit>
#include <QPushButton>
#include <memory>

namespace kelmo::test {
namespace {

class ChosenRowTest : public ThesaurusTest {
protected:
    // The key is bound as a number, so it must already be without the list's K suffix. Columns
    // come back in the order of the SELECT, and columns may not exceed their number. A key with no
    // row gives an empty list, which differs from a row of empty texts.
    QStringList storedRow(const QString &sql, const QString &key, int columns)
    {
        platform::Cursor row = db().query(sql, {key.toLongLong()});
        QStringList values;
        if (row.next()) {
            for (int i = 0; i < columns; ++i)
                values << row.value(i).toString();
        }
        return values;
    }

    template<class T> static T &child(QWidget &w, const QString &name)
    {
        T *found = w.findChild<T *>(name);
        EXPECT_TRUE(found) << name.toStdString();
        return *found;
    }
    static void press(QWidget &w, const char *button) { child<QPushButton>(w, QString::fromLatin1(button)).click(); }
};

// The windows of the thesaurus upkeep that list stored rows beside an edit area: found by walking
// the thesaurus sources for the list and tree controls that have an edit area or commands on a
// chosen row (the keywords of the thesaurus window, the data languages).
TEST_F(ChosenRowTest, EveryCommandActsOnTheRowTheKeyboardChoseAndShowsItsStoredValues)
{
    // Declared outside the table because every callback captures them by reference. Opening again
    // replaces the window, so controls are looked up anew at each call instead of being kept.
    std::unique_ptr<frm_Manteniment_Thesaurus> thesaurusWindow;
    std::unique_ptr<frm_Manteniment_Languages> languageWindow;
    const auto keywordBox = [&](int i) -> QLineEdit & {
        return child<QLineEdit>(*thesaurusWindow, QStringLiteral("txt_Nom_Keyword_%1").arg(i));
    };
    const auto languageBox
        = [&](const char *name) -> QLineEdit & { return child<QLineEdit>(*languageWindow, QString::fromLatin1(name)); };
    const auto keywords = [&] { return &child<QTreeWidget>(*thesaurusWindow, QStringLiteral("listView_Keywords")); };
    const auto languages = [&] { return &child<QTreeWidget>(*languageWindow, QStringLiteral("listView_languages")); };

    const RowWindow windows[] = {
        {
            .name = "thesaurus keywords",
            .open =
                [&] {
                    thesaurusWindow = std::make_unique<frm_Manteniment_Thesaurus>();
                    thesaurusWindow->show();
                    QComboBox &thesauri
                        = child<QComboBox>(*thesaurusWindow, QStringLiteral("cmb_Manteniment_KW_Thesaurus"));
                    QComboBox &types = child<QComboBox>(*thesaurusWindow, QStringLiteral("cmb_Manteniment_KW_Tipus"));
                    // Thesaurus and type are picked by the data of their entries, not by position,
                    // so the order of the combos does not matter. The keyword list is then
                    // refreshed by its own button.
                    thesauri.setCurrentIndex(thesauri.findData(1));
                    types.setCurrentIndex(types.findData(5));
                    thesaurusWindow->cmb_Manteniment_KW_Click();
                    press(*thesaurusWindow, "cmd_Actualitzar_Llistat_KW");
                },
            .list = keywords,
            .key =
                [&] {
                    // The current item alone is not enough: Qt can keep an item current after it
                    // has been deselected, and such a row is not a chosen one. An item that holds
                    // "12K" gives the key "12"; no chosen row gives an empty key.
                    const QTreeWidgetItem *row = keywords()->currentItem();
                    return row && row->isSelected() ? row->data(0, Qt::UserRole).toString().remove(QLatin1Char('K'))
                                                    : QString();
                },
            .stored =
                [&](const QString &key) {
                    // The column order is that of boxes 0, 1 and 2, so this list and the shown one
                    // can be compared place by place.
                    return storedRow(
                        QStringLiteral("SELECT KEYWORD, KEYWORD_SP, KEYWORD_EN FROM KEYWORDLIST WHERE ID = ?"), key, 3);
                },
            .shown =
                [&] {
                    return QStringList {keywordBox(0).text(), keywordBox(1).text(), keywordBox(2).text()};
                },
            .edit = [&] { press(*thesaurusWindow, "cmd_Editar"); },
            .typeEverywhere =
                [&] {
                    // Each box gets a different text, so boxes that were swapped or only partly
                    // restored after Cancel can be told apart.
                    for (int i = 0; i < 3; ++i)
                        keywordBox(i).setText(QStringLiteral("cancel·lat %1").arg(i));
                },
            .cancel = [&] { press(*thesaurusWindow, "cmd_Cancel_Keyword"); },
            .changeOne =
                [&] {
                    // The number is the place of the changed value in the stored and shown lists:
                    // box 2 goes with KEYWORD_EN, the third column.
                    keywordBox(2).setText(QStringLiteral("changed"));
                    return std::pair {2, QStringLiteral("changed")};
                },
            .save = [&] { press(*thesaurusWindow, "cmd_Guardar_Keyword"); },
            .remove = [&] { press(*thesaurusWindow, "cmd_Borrar"); },
            .count = [&] { return count(QStringLiteral("SELECT COUNT(*) FROM KEYWORDLIST")); },
            .boxes =
                [&] {
                    return QList<QWidget *> {&keywordBox(0), &keywordBox(1), &keywordBox(2)};
                },
            .rowCommands =
                [&] {
                    return QList<QWidget *> {&child<QPushButton>(*thesaurusWindow, QStringLiteral("cmd_Editar")),
                        &child<QPushButton>(*thesaurusWindow, QStringLiteral("cmd_Borrar"))};
                },
        },
        {
            .name = "data languages",
            .open =
                [&] {
                    // This window needs no filter before its rows are listed. The entry also gives
                    // no edit, typeEverywhere or cancel, so those fields keep their defaults.
                    languageWindow = std::make_unique<frm_Manteniment_Languages>();
                    languageWindow->show();
                },
            .list = languages,
            .key = [&] { return languageWindow->idIdioma(); },
            .stored =
                [&](const QString &key) {
                    // The same order as the boxes below: code, Catalan, Spanish, English.
                    return storedRow(
                        QStringLiteral("SELECT DEF, NAME_CA, NAME_SP, NAME FROM \"LANGUAGE\" WHERE ID = ?"), key, 4);
                },
            .shown =
                [&] {
                    return QStringList {languageBox("txt_codi").text(), languageBox("txt_ca").text(),
                        languageBox("txt_es").text(), languageBox("txt_en").text()};
                },
            .changeOne =
                [&] {
                    // Place 3 is the English box, stored in NAME, the last column of the query
                    // above.
                    languageBox("txt_en").setText(QStringLiteral("Changed"));
                    return std::pair {3, QStringLiteral("Changed")};
                },
            .save = [&] { press(*languageWindow, "cmd_ok"); },
            .remove = [&] { press(*languageWindow, "cmd_eliminar"); },
            .count = [&] { return count(QStringLiteral("SELECT COUNT(*) FROM \"LANGUAGE\"")); },
            .boxes =
                [&] {
                    return QList<QWidget *> {&languageBox("txt_codi"), &languageBox("txt_ca"), &languageBox("txt_es"),
                        &languageBox("txt_en")};
                },
            .rowCommands
            = [&] { return QList<QWidget *> {&child<QPushButton>(*languageWindow, QStringLiteral("cmd_eliminar"))}; },
        },
    };
    for (const RowWindow &window : windows)
        walkRowWindow(window, *m_dialogs);
}

} // namespace
} // namespace kelmo::test
