/*
 * Feeds FGDC XML files to the importer and checks what reaches the database, the message boxes and
 * the metadata editor. Three routes are used: import() calls ImportarXML directly, the import
 * dialog runs a queue of files through FgdcFileImporter at a button click, and mapped() stops once
 * the record is built in memory. Answers to boxes are queued in m_dialogs before the action that
 * raises them, because the action runs to its end inside one call. A record that does not validate
 * can go on to the editor, where new parties and keywords carry negative provisional ids until a
 * save gives them positive ones. The checks on storage compare counts or rows taken before and
 * after the action, so the order of those readings matters.
 */
#include "FgdcFixture.h"
#include "editor/NavigationTree.h"
#include "editor/frm_MD_Metadata.h"
#include "exchange/FgdcFileImporter.h"
#include "exchange/Funcions_Importacio_MetadadesXML_FGDC.h"
#include "exchange/frm_Importacio_Metadades.h"
#include "model/citation/CI_OnlineResourceCollection.h"
#include "model/citation/isoKeyword.h"
#include "model/citation/isoKeywordCollection.h"
#include "model/content/MD_ContentInformation.h"
#include "model/content/MD_ContentInformationC.h"
#include "model/content/MD_CoverageDescription.h"
#include "model/identification/MD_Constraints.h"
#include "model/identification/MD_ConstraintsCollection.h"
#include "model/identification/MD_DataIdentification.h"
#include "model/identification/MD_DigitalTransferOptions.h"
#include "model/identification/MD_DigitalTransferOptionsC.h"
#include "model/identification/MD_Distributor.h"
#include "model/identification/MD_DistributorCollection.h"
#include "model/identification/MD_Format.h"
#include "model/identification/MD_FormatCollection.h"
#include "model/identification/MD_LegalConstraints.h"
#include "model/identification/MD_Medium.h"
#include "model/identification/MD_SecurityConstraints.h"
#include "model/identification/MD_StandardOrderProcess.h"
#include "model/identification/MD_StandardOrderProcessCollection.h"
#include "model/quality/LI_ProcessStep.h"
#include "model/quality/dq_dataquality.h"
#include "model/record/EditContext.h"
#include "model/record/MD_Identification.h"
#include "model/record/iso19115.h"
#include "platform/RuntimeError.h"
#include "support/SchemaValidator.h"

#include "core/MessageTexts.h"
#include "core/RvLog.h"
#include "dialogs/WriteGuard.h"
#include "platform/DatabaseFile.h"
#include "platform/ScriptedDialogs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMdiArea>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTreeWidget>

namespace kelmo::test {
namespace {

namespace Fgdc = Funcions_Importacio_MetadadesXML_FGDC;
using platform::MessageAnswer;
using platform::MessageIcon;

// The base fixture supplies the globals with the database connection, the scripted dialogs and the
// test's own file paths. This class adds the window area in which editors open and the helpers
// that make, map and import files.
class FgdcImportTest : public FgdcLoadedTest {
protected:
    void TearDown() override
    {
        // The editor is reached through a static accessor, so one left open by a test has to go
        // explicitly. It goes before the base tear-down, while what the base set up still stands.
        // When no editor is open the pointer is null and the delete does nothing.
        delete frm_MD_Metadata::current();
        FgdcLoadedTest::TearDown();
    }

    // Runs one file without the queue. An empty result means that the file was imported; otherwise
    // the text is the reason. The tests leave the dialog null, so a Yes to the question about
    // editing comes out as an exception and not as an open editor.
    QString import(const QString &path, QWidget *dialog = nullptr)
    {
        return Fgdc::ImportarXML(m_globals, path, &m_area, dialog);
    }

    // Puts a document into the test's own directory and returns the path to import. Truncate lets
    // a test write the same name again, as the loop over the refused records does. The file is
    // closed when the function ends, so the bytes are on disk before an importer opens it.
    QString write(const QString &name, const QByteArray &content) const
    {
        QFile file(path(name));
        // EXPECT and not ASSERT: a failing ASSERT returns without a value, which a function that
        // returns a QString cannot do.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        return file.fileName();
    }

    // Gives the raw bytes of a shipped file, so that a test can change elements in memory and then
    // write or map the result without touching the shipped file.
    static QByteArray fixtureBytes(const QString &name)
    {
        QFile file(kFixtures + name);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    // The record the mapping makes of the document.
    MetadataPtr mapped(const QByteArray &xml)
    {
        // Parses and maps only: the record is neither validated nor stored here, so tests that use
        // it look at the mapping alone.
        const platform::XmlDocument document = platform::XmlDocument::parse(xml);
        // The context is kept in the member and so outlives this call. A second call replaces it,
        // so a test that maps two documents finishes with the first record before it maps the
        // next.
        m_context = std::make_unique<EditContext>(m_globals);
        md_metadata &record = m_context->NouDataset();
        // The mapping reports a refusal as a text, so an empty string is success.
        EXPECT_EQ(Fgdc::ImportarDocumentFGDC(record, documentNode(document)), QString());
        return m_context->dataset;
    }

    // Compared with an earlier reading and not with a fixed number, so that metasets already in
    // the database do not matter.
    qint64 metasets() const { return count(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA")); }

    // Files of the complete record, each of its own title.
    QStringList records(int files) const
    {
        QStringList written;
        for (int i = 0; i < files; ++i) {
            // For i = 2 this writes record-2.xml with the title "Rivers 2" in place of "Rivers of
            // the valley"; records(3) gives the numbers 0 to 2. Tests look for these file names in
            // the final message.
            written << write(QStringLiteral("record-%1.xml").arg(i),
                fixtureBytes(QStringLiteral("complete.xml")).replace("Rivers of the valley", "Rivers " + QByteArray::number(i)));
        }
        return written;
    }

    // The area the editors open in. It is handed to the importer and to ObrirMetasetEditor.
    QMdiArea m_area;
    // Holds the context of the last mapped() call, so that it lasts as long as the test.
    std::unique_ptr<EditContext> m_context;
};

// The row counts are taken once before the loop and compared once after it, so a row left behind
// by any of the six files makes the last check fail.
TEST_F(FgdcImportTest, AFileThatIsNoFgdcDocumentGetsItsReasonAndStoresNothing)
{
    const QMap<QString, qint64> before = rowCounts(*m_globals->conn);
    struct Case {
        const char *what;
        QString path;
        QString result; // empty: the parser's reason, after the driver's box
    };
    // The three documents written here mark the lower limit of what is taken for FGDC. A title
    // without an abstract is refused, and so is an abstract without a citation. A file with both
    // goes further, to validation, as invalid.xml does in later tests.
    const Case cases[] = {
        {"not well-formed", kFixtures + QStringLiteral("broken.xml"), {}},
        {"no file", path(QStringLiteral("missing.xml")), {}},
        {"no metadata element", kFixtures + QStringLiteral("not-fgdc.xml"),
            QStringLiteral("frm_ImportacioMD.noEsFGDC")},
        {"metadata of unknown elements only",
            write(QStringLiteral("unknown.xml"), "<metadata><idinfo><what>x</what></idinfo><other/></metadata>"),
            QStringLiteral("frm_ImportacioMD.noEsFGDC")},
        {"no abstract",
            write(QStringLiteral("no-abstract.xml"),
                "<metadata><idinfo><citation><citeinfo><title>T</title></citeinfo></citation></idinfo></metadata>"),
            QStringLiteral("frm_ImportacioMD.noEsFGDC")},
        {"no citation",
            write(QStringLiteral("no-citation.xml"),
                "<metadata><idinfo><descript><abstract>A</abstract></descript></idinfo></metadata>"),
            QStringLiteral("frm_ImportacioMD.noEsFGDC")},
    };
    for (const Case &c : cases) {
        // Boxes are collected over the whole test, so they are cleared for each file; otherwise a
        // box of one case would be counted against the next.
        m_dialogs->clear();
        const QString result = import(c.path);
        if (c.result.isEmpty()) {
            // A file that could not be read counts as a file that failed: one text, the reason in
            // words, then the parser's detail, for the one box the caller shows.
            EXPECT_TRUE(result.startsWith(textosIdioma().Item(QStringLiteral("ImportarXML.errorObrint")) + "\r\n"))
                << c.what << ": " << result.toStdString();
            // The 2 stands for the "\r\n" after the opening text. A result longer than both
            // together shows that some detail from the parser follows.
            EXPECT_GT(result.size(), textosIdioma().Item(QStringLiteral("ImportarXML.errorObrint")).size() + 2) << c.what;
            EXPECT_TRUE(m_dialogs->messages().isEmpty()) << c.what;
        } else {
            EXPECT_EQ(result, c.result) << c.what;
            EXPECT_TRUE(m_dialogs->messages().isEmpty()) << c.what;
        }
    }
    EXPECT_EQ(rowCounts(*m_globals->conn), before);
}

// The first half stores the record, reads it back and checks it against the rules and the schemas.
// The second half imports the same content again and expects one more metaset but no new contact,
// thesaurus or keyword.
TEST_F(FgdcImportTest, TheCompleteRecordIsStoredValidAndFindsItsEntriesTheSecondTime)
{
    // Read before the import, because it is the number the new metaset will get; the Load below
    // finds the record by it.
    const qint64 expected = m_globals->SelectMax(QStringLiteral("fileidentifier"), QStringLiteral("MD_METADATA"), true);
    const qint64 before = metasets();
    // Elements the mapping does not know are left aside.
    QByteArray withUnknown = fixtureBytes(QStringLiteral("complete.xml"));
    // The unknown element, itself with a child, goes in front of a known one in the middle of the
    // document, so what follows it has to be read as before.
    withUnknown.replace("<datacred>", "<unknown><deep>x</deep></unknown><datacred>");
    ASSERT_EQ(import(write(QStringLiteral("complete.xml"), withUnknown)), QString());
    EXPECT_TRUE(m_dialogs->messages().isEmpty());
    ASSERT_EQ(metasets(), before + 1);

    // A fresh context reads the record back from the database, so the checks see what was stored
    // and not what the importer held in memory.
    EditContext stored(m_globals);
    md_metadata &record = stored.Load(expected, 0, true);
    // Item() counts from 1, while the lists that items() returns elsewhere in these tests are
    // indexed from 0.
    EXPECT_EQ(record.identificationInfo->Item(1)->citation->title->getTXT(), QStringLiteral("Rivers of the valley"));
    EXPECT_TRUE(record.Validar());
    QString reason;
    const SchemaValidator *schemas = SchemaValidator::instance(&reason);
    // Without schemas the pointer is null and the reason says why; stopping here keeps the next
    // call from using a null pointer.
    ASSERT_NE(schemas, nullptr) << reason.toStdString();
    // The stored record is written out as XML under its own number and those bytes are checked, so
    // this covers the way from the tables back to a document as well.
    const QStringList problems = schemas->validate(
        record.getXMLDocument({}, QString::number(expected), QStringLiteral("ISO-8859-1")).toBytes());
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();

    // Again, from the pretty-printed file and while another computer has the database open: a
    // second metaset, and every contact, thesaurus and keyword found.
    const QMap<QString, qint64> entries
        = {{QStringLiteral("CI_RESPONSIBLEPARTY"), count(QStringLiteral("SELECT COUNT(*) FROM CI_RESPONSIBLEPARTY"))},
            {QStringLiteral("thesauri"), count(QStringLiteral("SELECT COUNT(*) FROM CI_CITATION WHERE ORIGEN <> ''"))},
            {QStringLiteral("KEYWORDLIST"), count(QStringLiteral("SELECT COUNT(*) FROM KEYWORDLIST"))}};
    // The counts in entries were read after the first import and before the second. Equal counts
    // below therefore mean that the second import added nothing to these tables.
    m_globals->connexioSecundaria = true;
    ASSERT_EQ(import(kFixtures + QStringLiteral("complete-pretty.xml")), QString());
    EXPECT_EQ(metasets(), before + 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CI_RESPONSIBLEPARTY")),
        entries[QStringLiteral("CI_RESPONSIBLEPARTY")]);
    // A null ORIGEN makes the comparison null, so such citations drop out of the count together
    // with those where it is empty.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CI_CITATION WHERE ORIGEN <> ''")),
        entries[QStringLiteral("thesauri")]);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KEYWORDLIST")), entries[QStringLiteral("KEYWORDLIST")]);
}

TEST_F(FgdcImportTest, AnInvalidRecordAnsweredNoListsItsRulesAndStoresNothing)
{
    const QMap<QString, qint64> before = rowCounts(*m_globals->conn);
    // Queued before the import, because the question is asked while import() is still running.
    m_dialogs->enqueue(MessageAnswer::No);
    const QString path = kFixtures + QStringLiteral("invalid.xml");
    const QString result = import(path);
    ASSERT_EQ(m_dialogs->messages().size(), 1);
    EXPECT_EQ(m_dialogs->messages()[0].text, path + QStringLiteral("\r\nfrm_ImportacioMD.preguntaEditarMD"));
    EXPECT_EQ(m_dialogs->messages()[0].icon, MessageIcon::Question);
    ASSERT_TRUE(result.startsWith(QStringLiteral("MB059\r\n\r\n\t"))) << result.toStdString();
    // A result "MB059\r\n\r\n\tA\r\n\tB" loses its first seven characters and leaves
    // "\r\n\tA\r\n\tB". Split at "\r\n\t" that gives an empty string, "A" and "B", so three parts
    // or more mean at least two broken rules.
    const QStringList rules = result.mid(QStringLiteral("MB059\r\n").size()).split(QStringLiteral("\r\n\t"));
    EXPECT_GE(rules.size(), 3); // the empty line, then one line per rule
    // No metadata contact, named as such.
    EXPECT_TRUE(rules.contains(messageText("val.contacteMetadades") + QStringLiteral(": METADATA_2")))
        << result.toStdString();
    EXPECT_EQ(rowCounts(*m_globals->conn), before);
}

// Yes is answered twice in this test: first in the dialog, which closes and leaves an editor open,
// then in a direct import, which has no dialog to open one.
TEST_F(FgdcImportTest, AnInvalidRecordAnsweredYesOpensTheEditorAndEndsTheQueue)
{
    const qint64 before = metasets();
    auto importer = std::make_shared<FgdcFileImporter>(m_globals, &m_area);
    frm_Importacio_Metadades dialog(nullptr, m_globals, importer);
    // The dialog already holds the importer by shared pointer; this gives the importer a plain
    // pointer back, so that a Yes can be turned into an editor. Tests that expect no editor leave
    // this step out.
    importer->setImportDialog(&dialog);
    // Shown first, because the later check that the dialog is not visible would also hold for one
    // that had not been shown at all.
    dialog.show();
    auto *command = dialog.findChild<QPushButton *>(QStringLiteral("cmd_importar_xml"));
    // A click on a disabled button does nothing, so the test stops here if the command is off.
    ASSERT_TRUE(command->isEnabled());
    // The order matters: the valid file comes after the one that opens the editor, so an unchanged
    // metaset count shows that the queue stopped there.
    dialog.afegirFitxers({kFixtures + QStringLiteral("invalid.xml"), kFixtures + QStringLiteral("complete.xml")});
    m_dialogs->enqueue(MessageAnswer::Yes);
    // The whole run, question included, takes place inside this call, so the results can be
    // checked right after it.
    command->click();

    EXPECT_TRUE(dialog.editorRequested());
    EXPECT_FALSE(dialog.isVisible());
    frm_MD_Metadata *editor = frm_MD_Metadata::current();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->context().dataset->identificationInfo->Item(1)->citation->title->getTXT(),
        QStringLiteral("Unfinished record"));
    // Zero is the number of a record that has not been stored yet.
    EXPECT_EQ(editor->context().dataset->fileIdentifier, 0);
    // The question only: no end message, and the file after it is not imported.
    ASSERT_EQ(m_dialogs->messages().size(), 1);
    EXPECT_EQ(metasets(), before);

    // Without a driver that opens the editor the request is the platform error.
    m_dialogs->enqueue(MessageAnswer::Yes);
    // The editor opened above is still there; TearDown removes it. What is tested here is the
    // exception, and its number and source tell this request apart from other runtime errors.
    try {
        import(kFixtures + QStringLiteral("invalid.xml"));
        // Reached only if import() returned normally.
        ADD_FAILURE() << "no editor request";
    } catch (const platform::RuntimeError &e) {
        EXPECT_EQ(e.number(), FgdcImporter::ErrorEditorRequested);
        EXPECT_EQ(e.source(), QStringLiteral("UnloadImportForm"));
    }
}

// The directory's entries with everything stored with them, row by row.
QStringList directoryRows(platform::Database &db)
{
    // Whole rows are collected, ordered by id, from the six tables that make up a directory entry.
    // Two such lists differ when a phone number or an address changed, which a count of rows would
    // not show.
    QStringList rows;
    for (const char *table : {"CI_RESPONSIBLEPARTY", "CI_TEL_VOICE", "CI_TEL_FACSIMILE", "DELIVERYPOINT",
             "ELECTRONICMAILADDRESS", "CI_ONLINERESOURCE"}) {
        rows << test::rowsOf(
            db, QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(QLatin1String(table)), QString::fromLatin1(table));
    }
    return rows;
}

// Imports the file (by default one with a point of contact without a name), "edit the record?"
// answered Yes, and gives the editor that opened on it.
frm_MD_Metadata *importIntoEditor(frm_Importacio_Metadades &dialog, platform::ScriptedDialogs &dialogs,
    const QString &path = kFixtures + QStringLiteral("unnamed-contact.xml"))
{
    // The importer must have been given the dialog with setImportDialog beforehand. File, answer
    // and click come in this order, since the click runs the queue and asks the question.
    dialog.afegirFitxers({path});
    dialogs.enqueue(MessageAnswer::Yes);
    dialog.findChild<QPushButton *>(QStringLiteral("cmd_importar_xml"))->click();
    // The result is null when no editor opened, so callers check it. An editor left from an
    // earlier import would be returned just the same.
    return frm_MD_Metadata::current();
}

// The record opened for editing brings its new directory entries with it: left unsaved, the
// directory is as it was, and nothing of it is then taken for the parties of later files.
TEST_F(FgdcImportTest, AnImportLeftUnsavedInTheEditorLeavesTheDirectoryAsItWas)
{
    const QStringList before = directoryRows(*m_globals->conn);
    {
        // The inner block ends the first dialog and importer before the second half builds its
        // own, so that nothing they remember can serve the later import.
        auto importer = std::make_shared<FgdcFileImporter>(m_globals, &m_area);
        frm_Importacio_Metadades dialog(nullptr, m_globals, importer);
        importer->setImportDialog(&dialog);
        frm_MD_Metadata *editor = importIntoEditor(dialog, *m_dialogs);
        ASSERT_TRUE(dialog.editorRequested());
        ASSERT_NE(editor, nullptr);
        // A reference into the editor's own context, so it is not used once the editor has been
        // closed.
        const md_metadata &record = *editor->context().dataset;
        // The editor shows the parties the file gives, the nameless one among them.
        ASSERT_EQ(record.identificationInfo->Item(1)->pointOfContact->Count(), 1);
        // An id of 0 marks a party that stands for no entry. This one must have an id although the
        // file gives it no name, and the directory rows checked below must still be unchanged.
        EXPECT_NE(record.identificationInfo->Item(1)->pointOfContact->Item(1)->id, 0);
        EXPECT_EQ(record.contact->individualName, QStringLiteral("John Doe"));
        EXPECT_EQ(directoryRows(*m_globals->conn), before) << "nothing enters the directory while it is edited";
        // Closing an editor with an unsaved import asks first, so the answer has to be waiting
        // before close() is called.
        m_dialogs->enqueue(MessageAnswer::Yes);
        EXPECT_TRUE(editor->close());
    }
    EXPECT_EQ(directoryRows(*m_globals->conn), before);

    // Steps that give no contact stand for no entry.
    QByteArray steps = fixtureBytes(QStringLiteral("complete.xml"));
    // The dot does not match a line break here, so this removes contacts written on one line. The
    // check after it fails if any are left. The lazy quantifier ends each match at the nearest
    // closing tag, so text between two contacts stays.
    steps = QString::fromUtf8(steps).remove(QRegularExpression(QStringLiteral("<proccont>.*?</proccont>"))).toUtf8();
    ASSERT_FALSE(steps.contains("<proccont>"));
    // Clears the boxes of the first half, so that the text printed if the next count is wrong
    // belongs to this import.
    m_dialogs->clear();
    const qint64 metasetsBefore = metasets();
    auto importer = std::make_shared<FgdcFileImporter>(m_globals, &m_area);
    frm_Importacio_Metadades dialog(nullptr, m_globals, importer);
    importer->setImportDialog(&dialog);
    dialog.afegirFitxers({write(QStringLiteral("steps-without-contact.xml"), steps)});
    dialog.findChild<QPushButton *>(QStringLiteral("cmd_importar_xml"))->click();
    ASSERT_EQ(metasets(), metasetsBefore + 1)
        << (m_dialogs->shown().isEmpty() ? std::string() : m_dialogs->shown().first().text.toStdString());
    // One metaset has just been added, and it is taken to be the one with the highest number.
    const qint64 stored = count(QStringLiteral("SELECT MAX(FILEIDENTIFIER) FROM MD_METADATA"));
    EditContext loaded(m_globals);
    md_metadata &record = loaded.Load(stored, 0, false);
    // Steps without a contact still have a processor object after loading. Its id must be 0 and
    // not the id of some stored entry, for instance the one of the nameless contact left unsaved
    // above.
    const auto &processSteps = record.dataQualityInfo->Item(1)->lineage->processStep->items();
    ASSERT_EQ(processSteps.size(), 3);
    for (const ProcessStepPtr &step : processSteps)
        EXPECT_EQ(step->processor->id, 0) << step->description->getTXT().toStdString();
}

// The imported record exists only in the editor: every way out asks first, and No keeps the editor
// with what it holds.
TEST_F(FgdcImportTest, AnImportedRecordInTheEditorAsksBeforeEveryWayOut)
{
    auto importer = std::make_shared<FgdcFileImporter>(m_globals, &m_area);
    frm_Importacio_Metadades dialog(nullptr, m_globals, importer);
    importer->setImportDialog(&dialog);
    frm_MD_Metadata *editor = importIntoEditor(dialog, *m_dialogs);
    ASSERT_NE(editor, nullptr);
    // Holding the record by shared pointer keeps it alive, so the later comparison with the
    // editor's dataset cannot be met by a new record that happens to lie at the same address.
    const MetadataPtr record = editor->context().dataset;
    const QString title = editor->windowTitle();
    // The stored form is kept as bytes and compared after each attempt, which shows changes of
    // content that comparing pointers would miss.
    const QByteArray imported = record->storedForm();
    const struct {
        const char *way;
        std::function<void()> leave;
    } kWays[] = {
        {"Close", [&] { editor->control<QPushButton>(QStringLiteral("bTancar"))->click(); }},
        {"Esc",
            [&] {
                // sendEvent delivers at once and does not take the event over, so it can live on
                // the stack.
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(editor, &esc);
            }},
        {"another metaset opened",
            [&] {
                // The new context is moved into the call. When the user keeps the current editor,
                // no second one is made and the result is null.
                auto next = std::make_unique<EditContext>(m_globals);
                next->NouDataset();
                EXPECT_EQ(frm_MD_Metadata::ObrirMetasetEditor(&m_area, std::move(next), QString()), nullptr);
            }},
    };
    for (const auto &way : kWays) {
        SCOPED_TRACE(way.way);
        m_dialogs->clear();
        m_dialogs->enqueue(MessageAnswer::No);
        way.leave();
        // Carries out deletions that are still pending. Without it an editor already marked for
        // deletion would still be returned by current() and the check below would pass too early.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(m_dialogs->messages().size(), 1);
        EXPECT_EQ(m_dialogs->messages().constFirst().text, textosIdioma().Item(QStringLiteral("MB057")));
        ASSERT_EQ(frm_MD_Metadata::current(), editor);
        EXPECT_EQ(editor->context().dataset, record);
        EXPECT_EQ(record->storedForm(), imported);
        EXPECT_EQ(editor->windowTitle(), title);
    }
    // With Yes the same question lets the editor go, which shows that the refusals above came from
    // the answer No.
    m_dialogs->enqueue(MessageAnswer::Yes);
    EXPECT_TRUE(editor->close());
}

// Every reason an import refuses a record for leaves a record the editor opens: answered "edit", the
// editor shows it without an error box or a line in the log, and closing it asks first.
TEST_F(FgdcImportTest, EachRefusedRecordOpensForEditingQuietlyAndClosingAsks)
{
    const QByteArray complete = fixtureBytes(QStringLiteral("complete.xml"));
    // Builds the complete record without one kind of element: without("metc") removes
    // "<metc>...</metc>" wherever it occurs. Here the dot also matches line breaks, for elements
    // that run over several lines. The lazy quantifier removes repeated elements one by one and
    // keeps what lies between them.
    const auto without = [&complete](const char *element) {
        const QString pattern = QStringLiteral("<%1>.*?</%1>").arg(QLatin1String(element));
        QByteArray xml = QString::fromUtf8(complete)
                             .remove(QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption))
                             .toUtf8();
        // A misspelt element name would leave the document as it was, and the case would then test
        // a valid record.
        EXPECT_NE(xml, complete) << element;
        return xml;
    };
    const struct {
        const char *reason;
        QByteArray xml;
    } kRefused[] = {
        {"no spatial data organisation", fixtureBytes(QStringLiteral("no-spdoinfo.xml"))},
        {"a title and an abstract only", fixtureBytes(QStringLiteral("invalid.xml"))},
        {"a point of contact without a name", fixtureBytes(QStringLiteral("unnamed-contact.xml"))},
        {"no metadata contact", without("metc")},
        {"process steps without description", without("procdesc")},
        {"a distributor without contact", without("distrib")},
    };
    // The editor's navigation tree, which the program reads as it starts.
    platform::XmlDocument startTree = std::move(arbreXML());
    // The tree is shared by the whole program. The guard puts the earlier one back on any way out
    // of the test, a failed ASSERT included.
    const auto restoreTree = qScopeGuard([&startTree] { arbreXML() = std::move(startTree); });
    // A false result means that the text was read; the editors opened below work with this tree.
    ASSERT_FALSE(parseNavigationTree(navigationTreeText(TreeLanguage::Catalan), arbreXML()));
    QFile log(logErrors().path());
    // What the log gained since it held that many bytes.
    const auto loggedSince = [&log](qint64 held) {
        // A log that cannot be opened, for instance because nothing has been written yet, counts
        // as one that gained nothing.
        if (!log.open(QIODevice::ReadOnly))
            return QString();
        // If the log held 1200 bytes before the step and still holds 1200 after it, reading starts
        // at the end and gives an empty string.
        log.seek(held);
        const QString added = QString::fromUtf8(log.readAll());
        // Closed after each reading, so that the same QFile can be opened again in the next round.
        log.close();
        return added;
    };
    for (const auto &refused : kRefused) {
        SCOPED_TRACE(refused.reason);
        // The position is taken anew for each record, so a line logged for one case is not charged
        // to the next.
        const qint64 logged = log.exists() ? log.size() : 0;
        m_dialogs->clear();
        auto importer = std::make_shared<FgdcFileImporter>(m_globals, &m_area);
        frm_Importacio_Metadades dialog(nullptr, m_globals, importer);
        importer->setImportDialog(&dialog);
        frm_MD_Metadata *editor
            = importIntoEditor(dialog, *m_dialogs, write(QStringLiteral("refused.xml"), refused.xml));
        ASSERT_NE(editor, nullptr);
        ASSERT_EQ(m_dialogs->messages().size(), 1) << "the question to edit alone";
        EXPECT_EQ(loggedSince(logged), QString());

        m_dialogs->clear();
        m_dialogs->enqueue(MessageAnswer::Yes);
        // The second reading of the log after this call starts at the same position as the first,
        // so it covers both opening and closing.
        EXPECT_TRUE(editor->close());
        ASSERT_EQ(m_dialogs->messages().size(), 1);
        EXPECT_EQ(m_dialogs->messages().constFirst().text, textosIdioma().Item(QStringLiteral("MB057")));
        EXPECT_EQ(loggedSince(logged), QString());
        // Completes any deletion that closing left pending, so that the next round does not find
        // the old editor in current().
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Saved from the editor, the record stores the entries it brought, each party pointing at its own.
TEST_F(FgdcImportTest, AnImportSavedFromTheEditorStoresTheEntriesItBrought)
{
    const qint64 entriesBefore = count(QStringLiteral("SELECT COUNT(*) FROM CI_RESPONSIBLEPARTY"));
    auto importer = std::make_shared<FgdcFileImporter>(m_globals, &m_area);
    frm_Importacio_Metadades dialog(nullptr, m_globals, importer);
    importer->setImportDialog(&dialog);
    frm_MD_Metadata *editor = importIntoEditor(dialog, *m_dialogs);
    ASSERT_NE(editor, nullptr);
    // Read once the editor is open, so that the difference below comes from the save and not from
    // the import.
    const qint64 metasetsBefore = metasets();
    // The editor saves through the root object, as in the program.
    const GlobalsPtr rootGlobals = std::exchange(objecteArrel().globals, m_globals);
    const auto restore = qScopeGuard([&rootGlobals] { objecteArrel().globals = rootGlobals; });
    editor->cbGravar_Click();
    QStringList shown;
    for (const auto &box : m_dialogs->shown())
        shown << box.text;
    ASSERT_EQ(metasets(), metasetsBefore + 1) << shown.join(QStringLiteral(" | ")).toStdString();
    const md_metadata &record = *editor->context().dataset;
    // After a successful save nothing is left to bring, so another save has no entry to store
    // again.
    EXPECT_TRUE(record.broughtEntries().empty());
    QList<qint64> ids;
    // forEachParty takes a record that can be changed, hence the cast; the lambda only reads the
    // ids.
    forEachParty(const_cast<md_metadata &>(record), [&ids](CI_ResponsibleParty &party) {
        // Parties with id 0 stand for no entry and are left out, since no directory row belongs to
        // them.
        if (party.id != 0)
            ids << party.id;
    });
    ASSERT_FALSE(ids.isEmpty());
    // Positive ids show that the negative provisional ones were replaced on the parties
    // themselves, not just in the tables.
    for (const qint64 id : std::as_const(ids))
        EXPECT_GT(id, 0);
    // The metadata contact and the nameless point of contact as the file gave them.
    CI_ResponsibleParty contact;
    // The object is given its globals before it loads, and it reads the entry by the id the party
    // now carries.
    contact.Inicialitzar(m_globals);
    contact.Load(record.contact->id);
    EXPECT_EQ(contact.individualName, QStringLiteral("John Doe"));
    CI_ResponsibleParty desk;
    desk.Inicialitzar(m_globals);
    desk.Load(record.identificationInfo->Item(1)->pointOfContact->Item(1)->id);
    // This contact has no name to compare, so it is recognised by its e-mail address.
    ASSERT_EQ(desk.contactInfo->address->electronicMailAddress->Count(), 1);
    EXPECT_EQ(desk.contactInfo->address->electronicMailAddress->Item(1)->str, QStringLiteral("desk@example.org"));
    // Each entry once, however many parties stand for it.
    QList<qint64> distinct = ids;
    // std::unique drops only neighbouring duplicates, so the list is sorted first. Ids 7, 9, 7
    // become 7, 7, 9 and then 7, 9, and the directory must have grown by 2. The sum relies on none
    // of these contacts having been in the directory before.
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CI_RESPONSIBLEPARTY")), entriesBefore + distinct.size());
}

// The thesauri with their keywords, row by row.
QStringList thesaurusRows(platform::Database &db)
{
    // Thesauri are the citations with a non-empty ORIGEN, a null one counting as empty. Rows are
    // ordered by id so that two lists can be compared directly.
    QStringList rows;
    for (const char *sql : {"SELECT ID, TITLE, ORIGEN FROM CI_CITATION WHERE COALESCE(ORIGEN, '') <> '' ORDER BY ID",
             "SELECT * FROM KEYWORDLIST ORDER BY ID"})
        rows << test::rowsOf(db, QString::fromLatin1(sql));
    return rows;
}

// Every keyword of the record's first identification.
QList<KeywordPtr> keywordsOf(const md_metadata &record)
{
    // The five lists are read in a fixed order, so ids taken from the same record at two moments
    // can be compared place by place. The result holds shared pointers: a keyword collected before
    // a save shows its new id afterwards.
    const MD_Keywords &sets = *record.identificationInfo->Item(1)->descriptiveKeywords;
    QList<KeywordPtr> all;
    for (const KeywordCollectionPtr &list :
        {sets.keyword_discipline, sets.keyword_place, sets.keyword_stratum, sets.keyword_temporal, sets.keyword_theme})
        all << list->items();
    return all;
}

// Adds the two steps that the tests on unsaved entries share: edit() opens an imported file in the
// editor and save() stores it. The dialog and the importer end with edit(), while the editor lives
// on until the next edit(), an explicit delete or TearDown.
class EditedImportTest : public FgdcImportTest {
protected:
    // The file imported into the editor, "edit the record?" answered Yes.
    frm_MD_Metadata *edit(const QString &path = kFixtures + QStringLiteral("unnamed-contact.xml"))
    {
        // With the earlier editor gone, current() can only return one that this import opened.
        // Pointers and references into the earlier editor are no longer valid after this.
        delete frm_MD_Metadata::current();
        auto importer = std::make_shared<FgdcFileImporter>(m_globals, &m_area);
        frm_Importacio_Metadades dialog(nullptr, m_globals, importer);
        importer->setImportDialog(&dialog);
        frm_MD_Metadata *editor = importIntoEditor(dialog, *m_dialogs, path);
        EXPECT_NE(editor, nullptr);
        // Drops the question about editing, so that a test sees just the boxes that come after the
        // editor opened.
        m_dialogs->clear();
        return editor;
    }

    // Saves the editor's record as the editor's Save does: true when a metaset was stored.
    bool save(frm_MD_Metadata &editor)
    {
        const qint64 before = metasets();
        // The editor saves through the root object, as in the program.
        const GlobalsPtr rootGlobals = std::exchange(objecteArrel().globals, m_globals);
        const auto restore = qScopeGuard([&rootGlobals] { objecteArrel().globals = rootGlobals; });
        editor.cbGravar_Click();
        // Looks for a new metaset, so it fits the first successful save of an import. A failed
        // save gives false; saving a record that already has its row would give false as well.
        return metasets() == before + 1;
    }

    // Counts directory entries by both names. The values are bound as parameters, so an apostrophe
    // in a name needs no care.
    qint64 entriesNamed(const QString &individual, const QString &organisation) const
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM CI_RESPONSIBLEPARTY WHERE INDIVIDUALNAME = ? AND "
                                    "ORGANISATIONNAME = ?"),
            {individual, organisation});
    }
};

// What the record brings (directory entries, thesauri, keywords) stays out of the database until
// the record is saved; a save that fails gives every party and keyword its provisional id back, so
// that the next save stores them, each once.
TEST_F(EditedImportTest, WhatTheRecordBringsIsStoredByItsSaveOnlyAndOnceAfterAFailedOne)
{
    // The test goes through three states: nothing stored while editing, a save that fails and
    // changes nothing, and a second save that stores each entry once. Last, a different record is
    // imported and dropped without a save.
    const QMap<QString, qint64> before = rowCounts(*m_globals->conn);
    const QStringList thesauriBefore = thesaurusRows(*m_globals->conn);
    frm_MD_Metadata *editor = edit();
    ASSERT_NE(editor, nullptr);
    md_metadata &record = *editor->context().dataset;
    EXPECT_EQ(rowCounts(*m_globals->conn), before) << "nothing is stored while the record is edited";
    const QList<KeywordPtr> keywords = keywordsOf(record);
    ASSERT_FALSE(keywords.isEmpty());
    QList<qint64> provisional;
    for (const KeywordPtr &keyword : keywords) {
        // The topic categories are entries of the shipped topic-category thesaurus (2), stored
        // already; every other keyword is brought.
        if (keyword->CITATION_ID == 2)
            EXPECT_GT(keyword->id, 0) << keyword->keyword.toStdString();
        else
            EXPECT_LT(keyword->id, 0) << keyword->keyword.toStdString();
        // All ids are noted in order, the positive ones of the topic categories too, so the
        // comparison after the failed save covers both kinds.
        provisional << keyword->id;
    }
    QList<qint64> partyIds;
    forEachParty(record, [&partyIds](CI_ResponsibleParty &party) { partyIds << party.id; });
    // At least one party must be new; otherwise the check that ids are given back would have
    // nothing to test.
    ASSERT_TRUE(std::any_of(partyIds.begin(), partyIds.end(), [](qint64 id) { return id < 0; }));

    // The save fails at the lineage, after the entries and keywords were stored in its transaction.
    m_globals->conn->execute(QStringLiteral("CREATE TRIGGER injected BEFORE INSERT ON LI_PROCESSSTEP "
                                            "BEGIN SELECT RAISE(ABORT, 'injected failure'); END"));
    // The trigger aborts the first insert of a process step. Since entries and keywords are
    // already in by then, unchanged row counts show that they were taken back together with the
    // metaset.
    EXPECT_FALSE(save(*editor));
    EXPECT_EQ(rowCounts(*m_globals->conn), before);
    QList<qint64> partyIdsAfter;
    forEachParty(record, [&partyIdsAfter](CI_ResponsibleParty &party) { partyIdsAfter << party.id; });
    // Both lists come from the same walk over the same record, so equality means that each party
    // has its own earlier id back and not merely that the same ids occur.
    EXPECT_EQ(partyIdsAfter, partyIds);
    QList<qint64> keywordIdsAfter;
    for (const KeywordPtr &keyword : keywordsOf(record))
        keywordIdsAfter << keyword->id;
    EXPECT_EQ(keywordIdsAfter, provisional);

    // The same editor and record are saved again, this time with nothing in the way.
    m_globals->conn->execute(QStringLiteral("DROP TRIGGER injected"));
    ASSERT_TRUE(save(*editor));
    EXPECT_TRUE(record.broughtEntries().empty());
    // A count of 1 rules out two results: a thesaurus left over from the failed save beside the
    // new one, and none stored at all.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CI_CITATION WHERE TITLE = 'River Thesaurus'")), 1);
    EXPECT_EQ(entriesNamed(QStringLiteral("John Doe"), QStringLiteral("River Survey Office")), 1);
    // The stored metaset holds every keyword it was imported with, under the stored rows.
    EditContext stored(m_globals);
    // Loaded through another context, so the keywords compared below come from the database and
    // not from the editor.
    const md_metadata &loaded = stored.Load(record.fileIdentifier, 0, false);
    QStringList savedTexts, importedTexts;
    for (const KeywordPtr &keyword : keywordsOf(loaded))
        savedTexts << keyword->keyword;
    for (const KeywordPtr &keyword : keywords) {
        // These are the objects collected before the saves; they are shared with the record, so
        // their ids are now those of the stored rows.
        EXPECT_GT(keyword->id, 0) << keyword->keyword.toStdString();
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KEYWORDLIST WHERE KEYWORD = ? AND CITATION_ID = ?"),
                      {keyword->keyword, keyword->CITATION_ID}),
            1)
            << keyword->keyword.toStdString();
        importedTexts << keyword->keyword;
    }
    // Sorted, because only the set of texts matters and not the order in which the keywords are
    // loaded.
    savedTexts.sort();
    importedTexts.sort();
    EXPECT_EQ(savedTexts, importedTexts);
    // Shows that thesaurusRows() does change when something is stored, which gives weight to the
    // equality at the end of the test.
    EXPECT_NE(thesaurusRows(*m_globals->conn), thesauriBefore);

    // Left unsaved, a record that brings them leaves the thesauri and keywords as they were.
    QByteArray others = fixtureBytes(QStringLiteral("unnamed-contact.xml"));
    // The thesaurus and the place get new names because those of the first record are stored by
    // now. With the old names the import would find them and bring nothing.
    others.replace("River Thesaurus", "Lake Thesaurus").replace("Riverton", "Laketon");
    const QStringList thesauriSaved = thesaurusRows(*m_globals->conn);
    // edit() deletes the first editor, so editor and record from above are not used from here on.
    ASSERT_NE(edit(write(QStringLiteral("lakes.xml"), others)), nullptr);
    delete frm_MD_Metadata::current();
    EXPECT_EQ(thesaurusRows(*m_globals->conn), thesauriSaved);
}

// Entries stored while the record is edited (here by another import of the same contacts, thesauri
// and keywords) are the ones its save uses: no duplicate.
TEST_F(EditedImportTest, WhatIsStoredWhileTheRecordIsEditedIsReusedByItsSave)
{
    frm_MD_Metadata *editor = edit();
    ASSERT_NE(editor, nullptr);
    // A direct import beside the open editor. It stores John Doe, the thesaurus and the keywords,
    // for which the edited record still holds provisional ids.
    ASSERT_EQ(import(kFixtures + QStringLiteral("complete.xml")), QString());
    // Counted after the other import and before the save, so the difference is what the save
    // itself adds.
    const qint64 entries = count(QStringLiteral("SELECT COUNT(*) FROM CI_RESPONSIBLEPARTY"));
    const QStringList thesauri = thesaurusRows(*m_globals->conn);
    const qint64 john = m_globals->conn
                            ->scalar(QStringLiteral("SELECT ID FROM CI_RESPONSIBLEPARTY WHERE INDIVIDUALNAME = "
                                                    "'John Doe'"))
                            .toLongLong();
    ASSERT_GT(john, 0);

    ASSERT_TRUE(save(*editor));
    const md_metadata &record = *editor->context().dataset;
    // The provisional id has been settled on the row that the other import stored, not on a second
    // one.
    EXPECT_EQ(record.contact->id, john);
    // Only the nameless point of contact, which no stored entry stands for, is added.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CI_RESPONSIBLEPARTY")), entries + 1);
    // Whole rows are compared, so the save must neither add thesauri or keywords nor alter those
    // found.
    EXPECT_EQ(thesaurusRows(*m_globals->conn), thesauri);
}

// One new contact that two parties of the record name is one entry: stored once, both parties on it.
TEST_F(EditedImportTest, OneNewContactOfTwoPartiesIsStoredOnce)
{
    QByteArray twice = fixtureBytes(QStringLiteral("unnamed-contact.xml"));
    // The distributor's contact now bears the same person's name as the metadata contact, so both
    // parties lead to one entry.
    twice.replace("<cntper>Ann Smith</cntper>", "<cntper>John Doe</cntper>");
    frm_MD_Metadata *editor = edit(write(QStringLiteral("twice.xml"), twice));
    ASSERT_NE(editor, nullptr);
    const md_metadata &record = *editor->context().dataset;
    const ResponsiblePartyPtr distributor = record.distributionInfo->distributor->Item(1)->distributorContact;
    // A negative id shows that the contact is not in the directory yet. The two parties share this
    // id before anything is stored, which is what lets the save give both the same row.
    ASSERT_LT(record.contact->id, 0);
    EXPECT_EQ(distributor->id, record.contact->id);

    ASSERT_TRUE(save(*editor));
    EXPECT_EQ(entriesNamed(QStringLiteral("John Doe"), QStringLiteral("River Survey Office")), 1);
    EXPECT_GT(record.contact->id, 0);
    EXPECT_EQ(distributor->id, record.contact->id);
}

// The valid file stands third among four, so the run has to go on after two failures and again
// after a success. A second run over what is left in the queue shows that nothing is stored twice.
TEST_F(FgdcImportTest, TheQueueReportsEachFailedFileAndEndsWithErrors)
{
    auto importer = std::make_shared<FgdcFileImporter>(m_globals, &m_area);
    frm_Importacio_Metadades dialog(nullptr, m_globals, importer);
    importer->setImportDialog(&dialog);
    dialog.afegirFitxers({kFixtures + QStringLiteral("invalid.xml"), kFixtures + QStringLiteral("broken.xml"),
        kFixtures + QStringLiteral("complete.xml"), kFixtures + QStringLiteral("not-fgdc.xml")});
    const qint64 before = metasets();
    m_dialogs->enqueue(MessageAnswer::No); // not edited: reported
    dialog.findChild<QPushButton *>(QStringLiteral("cmd_importar_xml"))->click();
    EXPECT_EQ(metasets(), before + 1);
    const auto shown = m_dialogs->shown();
    QStringList texts;
    for (const auto &s : shown)
        texts << s.text;
    // Five boxes: the question about invalid.xml, one report for each of the three files that
    // failed, and the closing message. The imported file causes none.
    ASSERT_EQ(shown.size(), 5) << texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(shown[0].icon, MessageIcon::Question);
    // The broken rules are shown as a list, one item a line, without the tabs of the result.
    EXPECT_TRUE(
        texts[1].startsWith(QStringLiteral(" ") + kFixtures + QStringLiteral("invalid.xml\n\nMB059\n\n  \u2022 ")))
        << texts[1].toStdString();
    // The result of the import separates rules with "\r\n\t". The dialog turns each into a new
    // line with a bullet, so neither character may be left in the box.
    EXPECT_FALSE(texts[1].contains(QLatin1Char('\t')));
    EXPECT_FALSE(texts[1].contains(QLatin1Char('\r')));
    // One box for the file that is no XML: the reason in words, then the parser's detail.
    EXPECT_TRUE(texts[2].startsWith(QStringLiteral(" ") + kFixtures + QStringLiteral("broken.xml\n\n")
        + textosIdioma().Item(QStringLiteral("ImportarXML.errorObrint")) + QLatin1Char('\n')))
        << texts[2].toStdString();
    EXPECT_EQ(texts[3], QStringLiteral(" ") + kFixtures + QStringLiteral("not-fgdc.xml\n\nfrm_ImportacioMD.noEsFGDC"));
    EXPECT_EQ(texts[4], QStringLiteral("frm_ImportacioMD.importacioFinalitzadaAmbErrors"));
    EXPECT_EQ(shown[4].popupIcon, 1);
    // The queue keeps the files that were not imported, so that importing again stores none twice.
    auto *queue = dialog.findChild<QTreeWidget *>(QStringLiteral("listview_selectedFiles"));
    // The first column holds the path; only the file name is compared. The order is that in which
    // the files were added, with complete.xml gone.
    QStringList queued;
    for (int i = 0; i < queue->topLevelItemCount(); ++i)
        queued << QFileInfo(queue->topLevelItem(i)->text(0)).fileName();
    EXPECT_EQ(queued, QStringList({"invalid.xml", "broken.xml", "not-fgdc.xml"}));
    // invalid.xml is still in the queue and is asked about again, so the second run needs an
    // answer of its own.
    m_dialogs->enqueue(MessageAnswer::No);
    dialog.findChild<QPushButton *>(QStringLiteral("cmd_importar_xml"))->click();
    EXPECT_EQ(metasets(), before + 1);

    // A mapping file that cannot be used leaves the command off.
    QFile::remove(path(QStringLiteral("resource/import.ini")));
    // A new dialog is built after the mapping file was removed, and its command must be off from
    // the start.
    frm_Importacio_Metadades without(nullptr, m_globals, std::make_shared<FgdcFileImporter>(m_globals, &m_area));
    EXPECT_FALSE(without.findChild<QPushButton *>(QStringLiteral("cmd_importar_xml"))->isEnabled());
}

TEST_F(FgdcImportTest, AFailedSaveLeavesNoRowOfTheMetaset)
{
    // The save fails at the lineage, after the metaset row and its identification.
    m_globals->conn->execute(QStringLiteral("CREATE TRIGGER injected BEFORE INSERT ON LI_PROCESSSTEP "
                                            "BEGIN SELECT RAISE(ABORT, 'injected failure'); END"));
    // Counted after the trigger is in place and just before the import. The failure comes late, so
    // equal counts afterwards show that the rows already inserted were undone.
    const QMap<QString, qint64> before = rowCounts(*m_globals->conn);
    const QString result = import(kFixtures + QStringLiteral("complete.xml"));
    // The user reads that the file was not imported; what the database said is for the log.
    EXPECT_EQ(result, messageText("imp.errorInesperat"));
    EXPECT_EQ(rowCounts(*m_globals->conn), before);
}

// Checks the mapped record field by field without storing it. Where a field gathers several
// elements, the expected text shows the separator: an empty line between texts of different
// origin, a single line break between parts of one text.
TEST_F(FgdcImportTest, DistributionOfTheCompleteRecord)
{
    const MetadataPtr record = mapped(fixtureBytes(QStringLiteral("complete.xml")));
    const MD_Identification &identification = *record->identificationInfo->Item(1);
    EXPECT_EQ(identification.citation->identifier, QStringLiteral("Rivers 2004"));
    // The liability and the prerequisites join the texts already there.
    const auto legal
        = std::dynamic_pointer_cast<MD_LegalConstraints>(identification.resourceConstraints->Item(1)->subClasse());
    // The cast gives null for constraints of another sub-class, so the test stops here before it
    // reads through the pointer.
    ASSERT_NE(legal, nullptr);
    // "None" names no restriction: kept as other constraints of the code otherRestrictions.
    EXPECT_EQ(legal->otherConstraints->getTXT(), QStringLiteral("None\r\n\r\nDistribution Liability: No warranty"));
    ASSERT_EQ(legal->accessConstraints->Count(), 1);
    EXPECT_EQ(legal->accessConstraints->Item(1)->id, MD_LegalConstraints::OtherRestrictions);
    EXPECT_EQ(identification.resourceConstraints->Item(1)->useLimitation->getTXT(),
        QStringLiteral("Cite the River Survey Office"));
    EXPECT_EQ(identification.dataid->supplementalInformation->getTXT(),
        QStringLiteral("Valley of O'Brien Creek\r\n\r\nTechnical Prerequisites: A GIS"));

    ASSERT_EQ(record->distributionInfo->distributor->Count(), 1);
    const MD_Distributor &distributor = *record->distributionInfo->distributor->Item(1);
    EXPECT_EQ(distributor.distributorContact->individualName, QStringLiteral("Ann Smith"));
    EXPECT_EQ(distributor.distributorContact->role->id, 5);
    ASSERT_EQ(distributor.distributorFormat->Count(), 1);
    const MD_Format &format = *distributor.distributorFormat->Item(1);
    EXPECT_EQ(format.name, QStringLiteral("SHP"));
    // The version and its date are joined by a space: "1.0" and "20040101". The edge cases below
    // show that a version without a date stands alone, as "6".
    EXPECT_EQ(format.version, QStringLiteral("1.0 20040101"));
    EXPECT_EQ(format.specification, QStringLiteral("Shapefile\r\nLines"));
    EXPECT_EQ(format.fileDecompressionTechnique, QStringLiteral("zip"));
    // One transfer option: the citation's link, then the network resource.
    ASSERT_EQ(distributor.distributorTransferOptions->Count(), 1);
    const MD_DigitalTransferOptions &options = *distributor.distributorTransferOptions->Item(1);
    // 2.5 and the density 650.0 are exact in binary, so comparing for equality is sound here.
    EXPECT_EQ(options.transferSize, 2.5);
    ASSERT_EQ(options.onLine->Count(), 2);
    EXPECT_EQ(options.onLine->Item(1)->LINKAGE, QStringLiteral("https://example.org/data/rivers"));
    // For a network resource the address serves as both name and linkage.
    EXPECT_EQ(options.onLine->Item(2)->name, QStringLiteral("https://example.org/data/rivers.zip"));
    EXPECT_EQ(options.onLine->Item(2)->LINKAGE, QStringLiteral("https://example.org/data/rivers.zip"));
    EXPECT_EQ(options.onLine->Item(2)->PROTOCOL, QStringLiteral("Download"));
    EXPECT_EQ(options.onLine->Item(2)->description, QStringLiteral("Any"));
    const MD_Medium &medium = *options.offLine;
    EXPECT_EQ(medium.name->id, 1);
    EXPECT_EQ(medium.density, 650.0);
    EXPECT_EQ(medium.densityUnits, QStringLiteral("megabytes"));
    ASSERT_EQ(medium.mediumFormat->Count(), 1);
    EXPECT_EQ(medium.mediumFormat->Item(1)->id, 4);
    ASSERT_EQ(distributor.distributionOrderProcess->Count(), 1);
    const MD_StandardOrderProcess &order = *distributor.distributionOrderProcess->Item(1);
    EXPECT_EQ(order.fees, QStringLiteral("None"));
    EXPECT_EQ(order.orderingInstructions->getTXT(), QStringLiteral("By e-mail\r\nOn request"));
    EXPECT_EQ(order.turnaround->getTXT(), QStringLiteral("One week"));
    EXPECT_EQ(order.plannedAvailableDateTime, QDate(2004, 7, 1));

    // The metadata entity's fixed values and its constraints in the sub-class that is stored.
    EXPECT_EQ(
        record->metadataStandardName, QStringLiteral("ISO 19115:2003/Cor.1:2006 Geographic Information - Metadata"));
    EXPECT_EQ(record->metadataMaintenance->maintenanceAndUpdateFrequency->id, 12);
    const auto security = std::dynamic_pointer_cast<MD_SecurityConstraints>(record->metadataConstraints->subClasse());
    // A null pointer would mean that the constraints were built as another sub-class than the one
    // that has a classification.
    ASSERT_NE(security, nullptr);
    EXPECT_EQ(security->classificationSystem, QStringLiteral("None"));
    EXPECT_EQ(security->classification->id, 1);
}

// Links written in the old wrapper arrive as the address inside it, in the distribution and among
// the citation's details alike.
TEST_F(FgdcImportTest, ALinkInTheOldUrlWrapperArrivesAsItsAddress)
{
    QByteArray content = fixtureBytes(QStringLiteral("complete.xml"));
    // Angle brackets must be escaped inside XML text. The parser turns "&lt;URL:...&gt;" back into
    // "<URL:...>", which is the form the importer has to unwrap.
    content.replace("<onlink>https://example.org/data/rivers</onlink>",
        "<onlink>&lt;URL:https://example.org/data/rivers&gt;</onlink>");
    // This one also has a space after the colon and another before the closing bracket; both must
    // be gone from the address.
    content.replace("<networkr>https://example.org/data/rivers.zip</networkr>",
        "<networkr>&lt;URL: https://example.org/data/rivers.zip &gt;</networkr>");
    const MetadataPtr record = mapped(content);
    const MD_DigitalTransferOptions &options
        = *record->distributionInfo->distributor->Item(1)->distributorTransferOptions->Item(1);
    ASSERT_EQ(options.onLine->Count(), 2);
    EXPECT_EQ(options.onLine->Item(1)->LINKAGE, QStringLiteral("https://example.org/data/rivers"));
    EXPECT_EQ(options.onLine->Item(2)->LINKAGE, QStringLiteral("https://example.org/data/rivers.zip"));

    QByteArray undistributed = content;
    // Removes the whole distribution element. The length is the position after the closing tag,
    // which has 11 characters, minus the start: with the start at 100 and the closing tag at 900,
    // 900 + 11 - 100 = 811 bytes go.
    undistributed.remove(undistributed.indexOf("<distinfo>"),
        undistributed.indexOf("</distinfo>") + int(strlen("</distinfo>")) - undistributed.indexOf("<distinfo>"));
    // Without a distribution section the link is added at the end of the citation's details. This
    // call replaces the context of the first record, whose checks are finished by now.
    const MetadataPtr cited = mapped(undistributed);
    EXPECT_TRUE(cited->identificationInfo->Item(1)->citation->otherCitationDetails->getTXT().endsWith(
        QStringLiteral("Online link: https://example.org/data/rivers")))
        << cited->identificationInfo->Item(1)->citation->otherCitationDetails->getTXT().toStdString();

    // The wrapper is read loosely: in small letters, with spaces, without brackets, with brackets
    // but no prefix, or without the closing bracket. A plain address comes through unchanged.
    const struct {
        const char *written;
        const char *read;
    } links[] = {
        {"<URL:http://example.org/a>", "http://example.org/a"},
        {"< url:http://example.org/a >", "http://example.org/a"},
        {"URL:http://example.org/a", "http://example.org/a"},
        {"http://example.org/a", "http://example.org/a"},
        {"<http://example.org/a>", "http://example.org/a"},
        {"<URL:http://example.org/a", "http://example.org/a"},
    };
    for (const auto &link : links)
        EXPECT_EQ(Fgdc::LlegirEnllac(QString::fromLatin1(link.written)), QString::fromLatin1(link.read)) << link.written;
}

// Small documents that differ only in their distribution section. They show which parts of the
// record exist even when the file gives nothing for them.
TEST_F(FgdcImportTest, DistributionEdgeCases)
{
    struct Case {
        const char *what;
        const char *distinfo; // inside <distinfo>, or null for none
        const char *formatVersion;
        int formats;
        const char *fees;
        QDate available;
        const char *supplemental;
        int onLine;
    };
    const Case cases[] = {
        {"no distribution", nullptr, "", 0, "", QDate(), "", 0},
        {"fees without an availability date", "<stdorder><fees>10 USD</fees></stdorder>", "", 0, "10 USD", QDate(), "",
            0},
        {"a version without its date, prerequisites alone",
            "<stdorder><digform><digtinfo><formname>TIFF</formname><formvern>6</formvern></digtinfo></digform>"
            "</stdorder><techpreq>A viewer</techpreq>",
            "6", 1, "", QDate(), "Technical Prerequisites: A viewer", 0},
        {"a network resource without a citation link",
            "<stdorder><digform><digtopt><onlinopt><computer><networka><networkr>ftp://x</networkr></networka>"
            "</computer></onlinopt></digtopt></digform></stdorder>",
            "", 0, "", QDate(), "", 1},
    };
    for (const Case &c : cases) {
        // Title and abstract are the least the mapping accepts, so what is found in the
        // distribution below comes from the case alone.
        QByteArray xml = "<metadata><idinfo><citation><citeinfo><title>T</title></citeinfo></citation><descript>"
                         "<abstract>A</abstract></descript></idinfo>";
        // A null pointer leaves the element out altogether. The explicit QByteArray is needed
        // because two character pointers cannot be added.
        if (c.distinfo)
            xml += QByteArray("<distinfo>") + c.distinfo + "</distinfo>";
        xml += "</metadata>";
        const MetadataPtr record = mapped(xml);
        // One distributor is expected even without a distribution section, so the reads through
        // Item(1) below have something to stand on.
        ASSERT_EQ(record->distributionInfo->distributor->Count(), 1) << c.what;
        const MD_Distributor &distributor = *record->distributionInfo->distributor->Item(1);
        EXPECT_EQ(distributor.distributorFormat->Count(), c.formats) << c.what;
        // The version is compared only where a format exists; in the other cases the expected text
        // is empty and not used.
        if (c.formats > 0) {
            EXPECT_EQ(distributor.distributorFormat->Item(1)->version, QString::fromLatin1(c.formatVersion)) << c.what;
        }
        const MD_StandardOrderProcess &order = *distributor.distributionOrderProcess->Item(1);
        EXPECT_EQ(order.fees, QString::fromLatin1(c.fees)) << c.what;
        // Two null dates compare equal, so QDate() in the table means that no date was set.
        EXPECT_EQ(order.plannedAvailableDateTime, c.available) << c.what;
        // No case names a medium, and its id then stays at -1.
        EXPECT_EQ(distributor.distributorTransferOptions->Item(1)->offLine->name->id, -1) << c.what;
        // The network resource alone gives one link. In the complete record there are two, because
        // the citation's own link comes first.
        EXPECT_EQ(distributor.distributorTransferOptions->Item(1)->onLine->Count(), c.onLine) << c.what;
        EXPECT_EQ(record->identificationInfo->Item(1)->dataid->supplementalInformation->getTXT(),
            QString::fromLatin1(c.supplemental))
            << c.what;
    }
}

// The first contact is a person and the second an organisation, each with its own phone.
TEST_F(FgdcImportTest, EachPointOfContactIsAPartyOfItsOwn)
{
    const MetadataPtr record = mapped(
        "<metadata><idinfo><citation><citeinfo><title>T</title></citeinfo></citation><descript><abstract>A</abstract>"
        "</descript><ptcontac><cntinfo><cntperp><cntper>First Person</cntper></cntperp><cntvoice>1</cntvoice>"
        "</cntinfo></ptcontac><ptcontac><cntinfo><cntorgp><cntorg>Second Office</cntorg></cntorgp>"
        "<cntvoice>2</cntvoice></cntinfo></ptcontac></idinfo></metadata>");
    const auto &parties = record->identificationInfo->Item(1)->pointOfContact->items();
    ASSERT_EQ(parties.size(), 2);
    EXPECT_EQ(parties[0]->individualName, QStringLiteral("First Person"));
    EXPECT_EQ(parties[1]->organisationName, QStringLiteral("Second Office"));
    // A count of 1 shows that the second party did not also collect the first one's phone.
    ASSERT_EQ(parties[1]->contactInfo->phone->VOICE->Count(), 1);
    EXPECT_EQ(parties[1]->contactInfo->phone->VOICE->Item(1)->str, QStringLiteral("2"));
}

// Scripted answers that, while each box waits, try another computer's write: it must not wait.
class ProbingDialogs : public platform::ScriptedDialogs {
public:
    explicit ProbingDialogs(QString database)
        : m_database(std::move(database))
    {
    }

    MessageAnswer message(const QString &text, MessageIcon icon, platform::MessageButtons buttons,
        MessageAnswer defaultAnswer, const QString &title) override
    {
        // With no waiting time a locked database refuses at once, so a box shown during a write is
        // noticed and does not stall the test.
        platform::setBusyTimeout(0);
        try {
            platform::Database other(m_database);
            // In SQLite, BEGIN IMMEDIATE takes the write lock at once without changing a row. It
            // fails if the import still holds that lock while the box is open.
            other.execute(QStringLiteral("BEGIN IMMEDIATE"));
            // Gives the lock back before the answer is returned, so that the probe does not hold
            // up the import that goes on afterwards.
            other.execute(QStringLiteral("ROLLBACK"));
            ++writesGotThrough;
        } catch (const platform::RuntimeError &) {
            ++writesRefused;
        }
        // The normal waiting time is back before the import continues, whichever way the probe
        // ended.
        platform::setBusyTimeout(platform::kDefaultBusyTimeout);
        // The base class records the box and takes the next queued answer, so tests use enqueue()
        // and messages() as with the plain scripted dialogs.
        return ScriptedDialogs::message(text, icon, buttons, defaultAnswer, title);
    }

    // Each box adds one to exactly one of the two counters.
    int writesGotThrough = 0;
    int writesRefused = 0;

private:
    QString m_database;
};

TEST_F(FgdcImportTest, WhileTheQuestionWaitsAnotherComputerCanWrite)
{
    auto probing = std::make_unique<ProbingDialogs>(m_globals->conn->path());
    // The reference is taken before the object is moved into setDialogs and is used for the
    // counters afterwards.
    ProbingDialogs &dialogs = *probing;
    platform::setDialogs(std::move(probing));
    // The fixture's pointer is moved to the new dialogs, because the ones it pointed to are no
    // longer those in use.
    m_dialogs = &dialogs;
    dialogs.enqueue(MessageAnswer::No);
    EXPECT_TRUE(import(kFixtures + QStringLiteral("invalid.xml")).startsWith(QStringLiteral("MB059")));
    // One question is asked, so one probe is expected, and it must have obtained the write lock.
    EXPECT_EQ(dialogs.writesGotThrough, 1);
    EXPECT_EQ(dialogs.writesRefused, 0);
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_FALSE(dialogs.messages()[0].duringWrite);
}

// Another computer reading holds every commit: the run waits once with the wait window, stops
// with one message in words that says what was and was not imported, and leaves nothing half-way.
TEST_F(FgdcImportTest, ABusyDatabaseStopsTheRunOnceWithOneMessage)
{
    int waitWindows = 0;
    // Replaces the wait window by an empty widget and counts how often one is requested. The
    // lambda refers to a local variable, so the maker is reset before the test returns.
    setWaitWindowMaker([&waitWindows](QWidget *) {
        ++waitWindows;
        return std::make_unique<QWidget>();
    });
    // A short waiting time in milliseconds, so that the test does not sit out the normal one.
    platform::setBusyTimeout(300);
    auto importer = std::make_shared<FgdcFileImporter>(m_globals, &m_area);
    frm_Importacio_Metadades dialog(nullptr, m_globals, importer);
    dialog.afegirFitxers(records(5));
    const QMap<QString, qint64> before = rowCounts(*m_globals->conn);
    {
        platform::Database other(m_globals->conn->path());
        // A second connection begins a read transaction and steps its cursor once. That first step
        // is what makes SQLite take the read lock, and the lock lasts until this block ends.
        platform::ReadTransaction read(other);
        platform::Cursor reading = other.query(QStringLiteral("SELECT ID FROM CI_RESPONSIBLEPARTY"));
        reading.next();
        QElapsedTimer clock;
        clock.start();
        dialog.findChild<QPushButton *>(QStringLiteral("cmd_importar_xml"))->click();
        // The clock covers the whole queue of five files, so waiting long for each of them would
        // go over the limit.
        EXPECT_LT(clock.elapsed(), 3000) << "waited once, not once a file";
    }
    // The waiting time and the wait window are put back before the first ASSERT, which could
    // otherwise end the test with the changed settings in force.
    platform::setBusyTimeout(platform::kDefaultBusyTimeout);
    setWaitWindowMaker(nullptr);
    EXPECT_EQ(waitWindows, 1);
    ASSERT_EQ(m_dialogs->shown().size(), 1);
    const QString said = m_dialogs->shown()[0].text;
    EXPECT_TRUE(said.startsWith(messageText("imp.ocupada"))) << said.toStdString();
    EXPECT_TRUE(
        said.contains(QStringLiteral("«record-0.xml», «record-1.xml», «record-2.xml», «record-3.xml», «record-4.xml»")))
        << said.toStdString();
    for (const char *jargon : {"locked", "COMMIT", "SQLite", "INSERT"})
        EXPECT_FALSE(said.contains(QLatin1String(jargon))) << said.toStdString();
    // Counted on the test's own connection once the reader is gone, against the counts taken
    // before the run.
    EXPECT_EQ(rowCounts(*m_globals->conn), before);
    // A transaction still open would hold the database although the run had ended with its
    // message.
    EXPECT_EQ(platform::openWriteTransactions(), 0);
}

// A database that can only be read: the run stops at its first write with one message in words,
// and nothing is stored.
TEST_F(FgdcImportTest, AReadOnlyDatabaseStopsTheRunWithOneMessageAndStoresNothing)
{
    auto importer = std::make_shared<FgdcFileImporter>(m_globals, &m_area);
    frm_Importacio_Metadades dialog(nullptr, m_globals, importer);
    dialog.afegirFitxers(records(3));
    const QMap<QString, qint64> before = rowCounts(*m_globals->conn);
    // The writable connection is kept and put back right after the run, before the checks. In
    // between the globals hold a read-only connection to the same file, so the refusal comes from
    // the database itself at the first write.
    const std::shared_ptr<platform::Database> writable = m_globals->conn;
    m_globals->conn = std::make_shared<platform::Database>(writable->path(), platform::Database::OpenMode::ReadOnly);
    dialog.findChild<QPushButton *>(QStringLiteral("cmd_importar_xml"))->click();
    m_globals->conn = writable;
    ASSERT_EQ(m_dialogs->shown().size(), 1);
    const QString said = m_dialogs->shown()[0].text;
    // The message has a place for the cause, marked by a percent sign. section() takes the text
    // before it: from "abc %1 def" it gives "abc ". The test thus compares the fixed beginning and
    // leaves the cause open.
    EXPECT_TRUE(said.startsWith(messageText("bdd.desarNomesLectura").section(QLatin1Char('%'), 0, 0)))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("«record-0.xml», «record-1.xml», «record-2.xml»"))) << said.toStdString();
    for (const char *jargon : {"readonly", "read-only database", "SQLite", "INSERT", "["})
        EXPECT_FALSE(said.contains(QLatin1String(jargon))) << said.toStdString();
    EXPECT_EQ(rowCounts(*m_globals->conn), before);
}

// A database known to be read-only refuses the import before anything is asked: a record that does
// not validate is not offered to the editor, which could never store it.
TEST_F(FgdcImportTest, ADatabaseKnownReadOnlyRefusesBeforeOfferingTheEditor)
{
    auto importer = std::make_shared<FgdcFileImporter>(m_globals, &m_area);
    frm_Importacio_Metadades dialog(nullptr, m_globals, importer);
    dialog.afegirFitxers({kFixtures + QStringLiteral("invalid.xml")});
    const QMap<QString, qint64> before = rowCounts(*m_globals->conn);
    const QString database = m_globals->conn->path();
    // Here only the program's knowledge is set, while the connection stays as it was. A refusal
    // therefore has to come from the check made in advance and not from a failing write.
    setNomesLectura(database, platform::WriteAccess::FileReadOnly);
    m_dialogs->clear();
    // This answer should remain unused. If the question were asked after all, Yes would open the
    // editor and the checks below would fail.
    m_dialogs->enqueue(MessageAnswer::Yes);
    dialog.findChild<QPushButton *>(QStringLiteral("cmd_importar_xml"))->click();
    // Marks the database as writable again before the checks, so that the state does not carry
    // over to other tests.
    setNomesLectura(database, platform::WriteAccess::Writable);
    QStringList shown;
    for (const auto &box : m_dialogs->shown())
        shown << box.text;
    // Comparing the whole list also fixes the number of boxes: one message, with the reason filled
    // in, and neither a question nor a closing message.
    EXPECT_EQ(shown, QStringList({messageText("bdd.desarNomesLectura").arg(messageText("bdd.arxiuNomesLectura"))}));
    EXPECT_FALSE(dialog.editorRequested());
    EXPECT_FALSE(frm_MD_Metadata::current());
    EXPECT_EQ(rowCounts(*m_globals->conn), before);
}

} // namespace
} // namespace kelmo::test
