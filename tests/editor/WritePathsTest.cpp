// Every command that writes to the database, tried while another computer holds a read open, while
// another program of this computer only reads it or holds it whole, and on a database file that can
// only be read: the
// user reads the one answer in the interface language, the stored rows stay as they were, and the
// window goes on working.

#include "EditorFixture.h"
#include "core/MessageTexts.h"
#include "core/TravellerObject.h"
#include "dialogs/frm_CI_ResponsibleParty.h"
#include "dialogs/frm_MD_Keywords.h"
#include "editor/binding/Funcions_ReferenceSystem.h"
#include "editor/fields/CheckList.h"
#include "model/citation/CI_ResponsibleParty.h"
#include "model/record/MD_Identification.h"
#include "model/record/MD_IdentificationCollection.h"
#include "model/record/RootFixture.h"
#include "model/record/md_metadata.h"
#include "platform/DatabaseFile.h"
#include "support/ModalAnswer.h"
#include "support/ShellHolding.h"
#include "thesaurus/Funcions_Manteniment_Thesaurus.h"
#include "thesaurus/frm_Manteniment_Languages.h"
#include "thesaurus/frm_Manteniment_Thesaurus.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

namespace kelmo::test {
namespace {

using platform::MessageAnswer;
namespace RS = Funcions_ReferenceSystem;

enum class Refusal { Busy, Reading, LocalProgram, ReadOnly };

const char *nameOf(Refusal refusal)
{
    switch (refusal) {
    case Refusal::Busy:
        return "busy";
    case Refusal::Reading:
        return "reading";
    case Refusal::LocalProgram:
        return "local program";
    case Refusal::ReadOnly:
        break;
    }
    return "read-only";
}

// A window opened on the state a write starts from, and the user's command that writes (with the
// answers to the questions it asks).
struct OpenedWindow {
    std::unique_ptr<QWidget> owned; // null for the editor, which the main window owns
    QWidget *window = nullptr;
    std::function<void()> command;
};

class WritePathsTest;
struct WritePath {
    const char *name;
    std::function<OpenedWindow(WritePathsTest &)> open;
};

void PrintTo(const WritePath &path, std::ostream *out)
{
    *out << path.name;
}

void PrintTo(Refusal refusal, std::ostream *out)
{
    *out << nameOf(refusal);
}

template<class T> T &childOf(QWidget &window, const QString &name)
{
    T *found = window.findChild<T *>(name);
    if (!found)
        throw std::runtime_error("no child " + name.toStdString());
    return *found;
}

void chooseData(QComboBox &combo, const QVariant &data)
{
    combo.setCurrentIndex(combo.findData(data));
}

void selectRow(QTreeWidget &list, const QString &text)
{
    list.clearSelection();
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        if (list.topLevelItem(i)->text(0) == text) {
            list.setCurrentItem(list.topLevelItem(i));
            list.topLevelItem(i)->setSelected(true);
        }
    }
}

class WritePathsTest : public EditorTest,
                       public ::testing::WithParamInterface<std::tuple<WritePath, Refusal, const char *>> {
public:
    // A contact of the directory that no metaset uses, a keyword of the user's thesaurus of the
    // type theme, and a reference system that may be edited.
    void SetUp() override
    {
        EditorTest::SetUp();
        db().execute(QStringLiteral("UPDATE MD_REFERENCESYSTEM SET PREFIXAT = 0 WHERE ID = 10"));
        db().execute(QStringLiteral("INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, KEYWORD_SP, "
                                    "KEYWORD_EN) VALUES (900, 3, 5, 'pluja', 'lluvia', 'rain')"));
        m_party = std::make_shared<CI_ResponsibleParty>();
        m_party->Inicialitzar(objecteArrel().globals);
        m_party->individualName = QStringLiteral("Anna Puig");
        m_party->Gravar();
        for (const CodeElementPtr &e : objecteArrel().globals->languageCode->items()) {
            if (e->definition == QLatin1String("ca"))
                m_catalan = e;
        }
        Funcions_Manteniment_Thesaurus::EstablirIdiomaThesaurus(m_catalan);
    }

    void TearDown() override
    {
        if (!m_locked.isEmpty())
            QFile::setPermissions(m_locked, m_permissions);
        platform::setBusyTimeout(platform::kDefaultBusyTimeout);
        Funcions_Manteniment_Thesaurus::EstablirIdiomaThesaurus(nullptr);
        Funcions_Manteniment_Thesaurus::setConnOrigen(nullptr);
        objecteArrel().dataset.reset();
        EditorTest::TearDown();
    }

    // Takes the write permission from the database file and opens it again, as the start does;
    // the windows are let try their writes all the same.
    void makeReadOnly()
    {
        const QString file = db().path();
        m_locked = file;
        m_permissions = QFile::permissions(file);
        db().close();
        QFile::setPermissions(
            file, m_permissions & ~(QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther));
        objecteArrel().globals->EstablirConnexioBdD(file);
    }

    // A record being edited in Catalan, for the keyword picker.
    void editRecord()
    {
        objecteArrel().globals->idiomaDelMetaset = m_catalan;
        GlobalsPtr editing = objecteArrel().globals->Clone();
        editing->idiomaDelMetaset = m_catalan;
        auto record = std::make_shared<md_metadata>();
        record->Inicialitzar(editing);
        record->language = m_catalan;
        record->identificationInfo->Add(std::make_shared<MD_Identification>());
        objecteArrel().dataset = record;
    }

    OpenedWindow directory(bool creating)
    {
        auto dialog = std::make_unique<frm_CI_ResponsibleParty>();
        m_holder.setObject(m_party);
        dialog->Form_Inicialitza(m_holder, true, true);
        dialog->show();
        if (creating) {
            dialog->bNouContacte_Click();
        } else {
            dialog->bStartEditing_Click();
            childOf<QLineEdit>(*dialog, QStringLiteral("txt_detall_0")).setText(QStringLiteral("Anna Puig i Soler"));
        }
        frm_CI_ResponsibleParty *window = dialog.get();
        return {std::move(dialog), window, [window] { window->bGravar_Click(); }};
    }

    OpenedWindow directoryDelete()
    {
        auto dialog = std::make_unique<frm_CI_ResponsibleParty>();
        m_holder.setObject(m_party);
        dialog->Form_Inicialitza(m_holder, true, true);
        dialog->show();
        frm_CI_ResponsibleParty *window = dialog.get();
        QPushButton *button = &childOf<QPushButton>(*window, QStringLiteral("bEliminarContacte"));
        return {std::move(dialog), window, [this, button] {
                    m_dialogs->enqueue(MessageAnswer::Yes);
                    QTest::mouseClick(button, Qt::LeftButton);
                }};
    }

    // The thesaurus window listing the user's thesaurus, keywords of the type theme.
    std::unique_ptr<frm_Manteniment_Thesaurus> thesaurusWindow()
    {
        auto window = std::make_unique<frm_Manteniment_Thesaurus>();
        window->show();
        chooseData(childOf<QComboBox>(*window, QStringLiteral("cmb_Manteniment_KW_Thesaurus")), 3);
        chooseData(childOf<QComboBox>(*window, QStringLiteral("cmb_Manteniment_KW_Tipus")), 5);
        window->cmb_Manteniment_KW_Click();
        window->cmd_Actualitzar_Llistat_KW_Click();
        return window;
    }

    OpenedWindow thesaurusKeyword(bool adding)
    {
        auto window = thesaurusWindow();
        if (adding) {
            window->cmd_Alta_Click();
        } else {
            selectRow(childOf<QTreeWidget>(*window, QStringLiteral("listView_Keywords")), QStringLiteral("pluja"));
            window->cmd_Editar_Click();
        }
        for (int i = 0; i < 3; ++i)
            childOf<QLineEdit>(*window, QStringLiteral("txt_Nom_Keyword_%1").arg(i))
                .setText(QStringLiteral("calamarsa %1").arg(i));
        frm_Manteniment_Thesaurus *shown = window.get();
        return {std::move(window), shown, [shown] { shown->cmd_Guardar_Keyword_Click(); }};
    }

    OpenedWindow thesaurusDeleteKeyword()
    {
        auto window = thesaurusWindow();
        selectRow(childOf<QTreeWidget>(*window, QStringLiteral("listView_Keywords")), QStringLiteral("pluja"));
        frm_Manteniment_Thesaurus *shown = window.get();
        return {std::move(window), shown, [this, shown] {
                    m_dialogs->enqueue(MessageAnswer::Yes);
                    shown->cmd_Borrar_Click();
                }};
    }

    OpenedWindow thesaurusDelete()
    {
        auto window = thesaurusWindow();
        frm_Manteniment_Thesaurus *shown = window.get();
        return {std::move(window), shown, [this, shown] {
                    m_dialogs->enqueue(MessageAnswer::Yes);
                    shown->cmd_BorrarTesurus_Click();
                }};
    }

    // The import of a source table into a new thesaurus.
    OpenedWindow thesaurusImport()
    {
        const QString file = path(QStringLiteral("source.sqlite"));
        {
            platform::Database source(file, platform::Database::OpenMode::Create);
            source.executeScript(QStringLiteral("CREATE TABLE rius (CA TEXT, ES TEXT, EN TEXT, TYPE INTEGER);"
                                                "INSERT INTO rius VALUES ('Ter', 'Ter', 'Ter', 2);"));
        }
        auto window = std::make_unique<frm_Manteniment_Thesaurus>();
        window->show();
        m_dialogs->enqueue(std::optional<QString>(file));
        window->cmd_Escollir_BDD_Click();
        selectRow(childOf<QTreeWidget>(*window, QStringLiteral("listView_Taules")), QStringLiteral("rius"));
        window->op2_Crear_Nou_Click();
        for (int i = 0; i < 3; ++i)
            childOf<QLineEdit>(*window, QStringLiteral("txt_Nom_Thesaurus_%1").arg(i)).setText(QStringLiteral("Rius"));
        frm_Manteniment_Thesaurus *shown = window.get();
        return {std::move(window), shown, [this, shown] {
                    m_dialogs->enqueue(MessageAnswer::Yes);
                    shown->cmd_Importar_Click();
                }};
    }

    // The keyword picker on the type theme, the user's thesaurus chosen.
    std::unique_ptr<frm_MD_Keywords> picker()
    {
        editRecord();
        auto window = std::make_unique<frm_MD_Keywords>();
        window->Form_Inicialitza(4);
        window->show();
        auto &thesauri = childOf<QComboBox>(*window, QStringLiteral("cb_Thesaurus"));
        thesauri.setCurrentIndex(thesauri.findText(QStringLiteral("Altres"), Qt::MatchStartsWith));
        window->cb_Thesaurus_Click();
        return window;
    }

    OpenedWindow pickerAdd()
    {
        auto window = picker();
        childOf<QLineEdit>(*window, QStringLiteral("txt_NouKeyword")).setText(QStringLiteral("calamarsa"));
        frm_MD_Keywords *shown = window.get();
        return {std::move(window), shown, [shown] { shown->b_NouKeyword_Click(); }};
    }

    // The picker with the keyword "pluja" of the user's thesaurus chosen: its change (typed in
    // the keyword's own window) or its delete.
    OpenedWindow pickerKeyword(bool changing)
    {
        auto window = picker();
        auto &keywords = childOf<QListWidget>(*window, QStringLiteral("lst_KeywordsGlobal"));
        const QList<QListWidgetItem *> found = keywords.findItems(QStringLiteral("pluja"), Qt::MatchExactly);
        if (!found.isEmpty()) {
            keywords.setCurrentItem(found.first());
            found.first()->setSelected(true);
        }
        frm_MD_Keywords *shown = window.get();
        if (changing)
            return {std::move(window), shown, [shown] {
                        const ModalAnswer typed([](QWidget *dialog) {
                            childOf<QLineEdit>(*dialog, QStringLiteral("txt_Keyword")).setText(QStringLiteral("plugim"));
                            childOf<QPushButton>(*dialog, QStringLiteral("bGravar")).click();
                        });
                        shown->EditarKeyword();
                    }};
        return {std::move(window), shown, [this, shown] {
                    m_dialogs->enqueue(MessageAnswer::Yes);
                    shown->bBaixaKeyword_Click();
                }};
    }

    // The editor's reference-system tab, the catalogue's editable entry highlighted.
    frm_MD_Metadata &referenceSystems()
    {
        frm_MD_Metadata *editor = show(100001);
        if (!editor)
            throw std::runtime_error("no editor");
        editor->control<QTabWidget>(QStringLiteral("tabMD"))->setCurrentIndex(4);
        auto &list = *editor->control<fields::CheckList>(QStringLiteral("lst_RS_ReferenceSystems"));
        for (int row = 0; row < list.rowCount(); ++row) {
            if (list.rowValue(row) == 10)
                list.setHighlighted(row);
        }
        return *editor;
    }

    // On a database that can only be read the entry is refused as its editing starts: the command
    // is then the start itself.
    OpenedWindow referenceSystemSave(bool creating)
    {
        frm_MD_Metadata &editor = referenceSystems();
        const auto edit = [&editor, creating] {
            if (creating)
                RS::b_RS_NouRS_Click(editor);
            else
                RS::b_RS_EditarRS_Click(editor);
            editor.control<QLineEdit>(QStringLiteral("txt_RS_ReferenceSystemIdentifier"))
                ->setText(QStringLiteral("Sistema propi"));
        };
        if (!m_locked.isEmpty())
            return {nullptr, &editor, [&editor, edit] {
                        edit();
                        RS::b_RS_GravarRS_Click(editor);
                    }};
        edit();
        return {nullptr, &editor, [&editor] { RS::b_RS_GravarRS_Click(editor); }};
    }

    OpenedWindow referenceSystemDelete()
    {
        frm_MD_Metadata &editor = referenceSystems();
        return {nullptr, &editor, [this, &editor] {
                    m_dialogs->enqueue(MessageAnswer::Yes);
                    RS::b_RS_EliminarRS_Click(editor);
                }};
    }

    OpenedWindow languageSave()
    {
        auto window = std::make_unique<frm_Manteniment_Languages>();
        window->show();
        window->cmd_afegir_Click();
        for (const auto &[name, text] : {std::pair {"txt_codi", "la"}, std::pair {"txt_ca", "Llatí"},
                 std::pair {"txt_es", "Latín"}, std::pair {"txt_en", "Latin"}})
            childOf<QLineEdit>(*window, QString::fromLatin1(name)).setText(QString::fromUtf8(text));
        frm_Manteniment_Languages *shown = window.get();
        return {std::move(window), shown, [shown] { shown->cmd_ok_Click(); }};
    }

    OpenedWindow languageDelete()
    {
        auto window = std::make_unique<frm_Manteniment_Languages>();
        window->show();
        selectRow(childOf<QTreeWidget>(*window, QStringLiteral("listView_languages")), QStringLiteral("de"));
        window->listView_languages_Click();
        frm_Manteniment_Languages *shown = window.get();
        return {std::move(window), shown, [this, shown] {
                    m_dialogs->enqueue(MessageAnswer::Yes);
                    QTest::mouseClick(&childOf<QPushButton>(*shown, QStringLiteral("cmd_eliminar")), Qt::LeftButton);
                }};
    }

    // The metaset list with metaset 100002 chosen; the command is its copy or its delete.
    OpenedWindow metasetList(bool copying)
    {
        frm_Seleccio_Datasets *list = selectInList(100002);
        QPushButton &button = childOf<QPushButton>(*list, QString::fromLatin1(copying ? "bDuplicar" : "bDropMetaSet"));
        return {nullptr, list, [this, copying, &button] {
                    if (!copying)
                        m_dialogs->enqueue(MessageAnswer::Yes);
                    button.click();
                }};
    }

    CodeElementPtr m_catalan;
    ResponsiblePartyPtr m_party;
    TravellerObject m_holder;
    QString m_locked;
    QFile::Permissions m_permissions;
};

const WritePath kWritePaths[] = {
    {"DirectorySave", [](WritePathsTest &t) { return t.directory(false); }},
    {"DirectoryNewContact", [](WritePathsTest &t) { return t.directory(true); }},
    {"DirectoryDelete", [](WritePathsTest &t) { return t.directoryDelete(); }},
    {"ThesaurusAddKeyword", [](WritePathsTest &t) { return t.thesaurusKeyword(true); }},
    {"ThesaurusChangeKeyword", [](WritePathsTest &t) { return t.thesaurusKeyword(false); }},
    {"ThesaurusDeleteKeyword", [](WritePathsTest &t) { return t.thesaurusDeleteKeyword(); }},
    {"ThesaurusDelete", [](WritePathsTest &t) { return t.thesaurusDelete(); }},
    {"ThesaurusImport", [](WritePathsTest &t) { return t.thesaurusImport(); }},
    {"PickerAddKeyword", [](WritePathsTest &t) { return t.pickerAdd(); }},
    {"PickerChangeKeyword", [](WritePathsTest &t) { return t.pickerKeyword(true); }},
    {"PickerDeleteKeyword", [](WritePathsTest &t) { return t.pickerKeyword(false); }},
    {"ReferenceSystemNew", [](WritePathsTest &t) { return t.referenceSystemSave(true); }},
    {"ReferenceSystemChange", [](WritePathsTest &t) { return t.referenceSystemSave(false); }},
    {"ReferenceSystemDelete", [](WritePathsTest &t) { return t.referenceSystemDelete(); }},
    {"DataLanguageSave", [](WritePathsTest &t) { return t.languageSave(); }},
    {"DataLanguageDelete", [](WritePathsTest &t) { return t.languageDelete(); }},
    {"MetasetCopy", [](WritePathsTest &t) { return t.metasetList(true); }},
    {"MetasetDelete", [](WritePathsTest &t) { return t.metasetList(false); }},
};

// What a user reads names the cause in words: no statement, no SQLite code or message.
void expectPlainWords(const QString &text)
{
    for (const char *jargon : {"SELECT", "INSERT", "UPDATE ", "DELETE ", "COMMIT", "BEGIN", "[", "SQLite", "locked",
             "readonly", "read-only database", "513", "517", "3218", "3027"})
        EXPECT_FALSE(text.contains(QLatin1String(jargon))) << text.toStdString();
}

TEST_P(WritePathsTest, TheRefusalIsToldInTheUsersLanguageAndNothingChanges)
{
    const auto &[path, refusal, language] = GetParam();
    useLanguage(QString::fromLatin1(language));
    const QString langid = QString::fromLatin1(language);
    if (refusal == Refusal::ReadOnly)
        makeReadOnly();
    OpenedWindow opened = path.open(*this);
    ASSERT_TRUE(opened.window);
    const DatabaseSnapshot before = snapshotOf(db());

    if (refusal == Refusal::Reading)
        platform::setBusyTimeout(1000);
    if (refusal == Refusal::LocalProgram)
        platform::setBusyTimeout(300);
    const QString expected = [&] {
        switch (refusal) {
        case Refusal::Busy:
            return messageText("bdd.ocupada", langid);
        case Refusal::Reading:
            return messageText("bdd.llegida", langid).arg(1);
        case Refusal::LocalProgram:
            return messageText("bdd.programaLocal", langid);
        case Refusal::ReadOnly:
            break;
        }
        return messageText("bdd.desarNomesLectura", langid).arg(messageText("bdd.arxiuNomesLectura", langid));
    }();
    {
        // Another program's reading, which only a process of its own shows: this program's own
        // connections are never taken for one.
        std::unique_ptr<ShellHolding> program;
        if (refusal == Refusal::Reading)
            program = std::make_unique<ShellHolding>(
                db().path(), QStringLiteral("BEGIN; SELECT COUNT(*) FROM CI_RESPONSIBLEPARTY;"));
        if (refusal == Refusal::LocalProgram)
            program = std::make_unique<ShellHolding>(db().path(), QStringLiteral("BEGIN EXCLUSIVE;"));
        std::unique_ptr<platform::Database> other;
        std::unique_ptr<platform::ReadTransaction> read;
        std::optional<platform::Cursor> reading;
        if (refusal == Refusal::Busy) {
            platform::setBusyTimeout(300);
            other = std::make_unique<platform::Database>(db().path());
            read = std::make_unique<platform::ReadTransaction>(*other);
            reading = other->query(QStringLiteral("SELECT ID FROM CI_RESPONSIBLEPARTY"));
            reading->next();
        }
        m_dialogs->clear();
        opened.command();
        reading.reset();
        read.reset();
        program.reset();
    }
    // The refusal is the one warning shown, after any question the command asked of a busy database.
    QStringList warnings;
    for (const auto &shown : m_dialogs->shown()) {
        EXPECT_FALSE(shown.duringWrite) << shown.text.toStdString();
        expectPlainWords(shown.text);
        if (shown.buttons == platform::MessageButtons::Ok
            && (shown.icon == platform::MessageIcon::Warning || shown.icon == platform::MessageIcon::Critical))
            warnings << shown.text;
    }
    EXPECT_EQ(warnings, QStringList({expected})) << log().toStdString();
    // The refusal ends the command: nothing is told after it.
    EXPECT_EQ(m_dialogs->shown().isEmpty() ? QString() : m_dialogs->shown().constLast().text, expected);
    // A database that can only be read is told before any question: nothing is asked only to be
    // refused, and no window opens on what could never be stored.
    if (refusal == Refusal::ReadOnly) {
        QStringList shown;
        for (const auto &box : m_dialogs->shown())
            shown << box.text;
        EXPECT_EQ(shown, QStringList({expected}));
    }
    EXPECT_EQ(platform::openWriteTransactions(), 0);
    EXPECT_EQ(db().transactionDepth(), 0);
    EXPECT_EQ(tablesChanged(before, snapshotOf(db())), QStringList());
    EXPECT_TRUE(opened.window->isVisible());
    EXPECT_TRUE(opened.window->isEnabled());

    if (refusal != Refusal::ReadOnly) {
        // Once the other computer or program has read what it wanted, the same command goes through.
        m_dialogs->clear();
        opened.command();
        for (const auto &shown : m_dialogs->shown())
            EXPECT_NE(shown.text, expected);
        EXPECT_NE(tablesChanged(before, snapshotOf(db())), QStringList()) << log().toStdString();
    }
}

// The reason a database can only be read is worded when it is told: after a switch of the
// interface language it reads in the new language, not in the one of the start.
TEST_F(EditorTest, TheReadOnlyReasonFollowsALanguageSwitch)
{
    useLanguage(QStringLiteral("ES"));
    const QString file = db().path();
    const QFile::Permissions permissions = QFile::permissions(file);
    db().close();
    QFile::setPermissions(
        file, permissions & ~(QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther));
    objecteArrel().globals->EstablirConnexioBdD(file);
    EXPECT_EQ(motiuNomesLectura(file), messageText("bdd.arxiuNomesLectura", QStringLiteral("ES")));

    for (const char *language : {"EN", "CA"}) {
        SCOPED_TRACE(language);
        const QString langid = QString::fromLatin1(language);
        useLanguage(langid);
        EXPECT_EQ(motiuNomesLectura(file), messageText("bdd.arxiuNomesLectura", langid));
        frm_Seleccio_Datasets *list = selectInList(100002);
        m_dialogs->clear();
        list->findChild<QPushButton *>(QStringLiteral("bDropMetaSet"))->click();
        QStringList shown;
        for (const auto &box : m_dialogs->shown())
            shown << box.text;
        EXPECT_EQ(shown,
            QStringList(
                {messageText("bdd.desarNomesLectura", langid).arg(messageText("bdd.arxiuNomesLectura", langid))}));
    }
    QFile::setPermissions(file, permissions);
}

std::string caseName(const ::testing::TestParamInfo<WritePathsTest::ParamType> &info)
{
    const Refusal refusal = std::get<1>(info.param);
    return std::string(std::get<0>(info.param).name)
        + (refusal == Refusal::Busy                ? "_Busy_"
                : refusal == Refusal::Reading      ? "_Reading_"
                : refusal == Refusal::LocalProgram ? "_LocalProgram_"
                                                   : "_ReadOnly_")
        + std::get<2>(info.param);
}

INSTANTIATE_TEST_SUITE_P(EveryWrite, WritePathsTest,
    ::testing::Combine(::testing::ValuesIn(kWritePaths), ::testing::Values(Refusal::Busy, Refusal::ReadOnly),
        ::testing::Values("CA", "ES", "EN")),
    caseName);

// The words of a reading are chosen by the kind of the refusal, which every write passes on as it
// was thrown: told in one language, the others being those of the busy case.
INSTANTIATE_TEST_SUITE_P(EveryWriteWhileAnotherProgramReads, WritePathsTest,
    ::testing::Combine(::testing::ValuesIn(kWritePaths), ::testing::Values(Refusal::Reading), ::testing::Values("EN")),
    caseName);

// A program of this computer that holds the database whole (a long write, a VACUUM) is told as such,
// never as another computer.
INSTANTIATE_TEST_SUITE_P(EveryWriteWhileAnotherProgramHoldsIt, WritePathsTest,
    ::testing::Combine(
        ::testing::ValuesIn(kWritePaths), ::testing::Values(Refusal::LocalProgram), ::testing::Values("CA", "EN")),
    caseName);

} // namespace
} // namespace kelmo::test
