/*
 * Drives the metadata editor through its buttons, boxes and dialogs, and checks what the boxes,
 * the record in memory and the stored record hold afterwards. One fixture attaches a full record
 * built in memory to an open editor and loads the page from it; two others open a record already
 * stored, so that they can save it and read it back through a new context. Answers to the file
 * chooser are queued before the button is pressed. The editor's own modal dialogs are answered by
 * a callback set up before the click that opens them. Shared state that a test changes, such as
 * the language, the secondary connection or the keyword types, is put back within that test.
 */
#include "EditorFixture.h"
#include "core/GraphicOverviewFile.h"
#include "core/LanguageTexts.h"
#include "core/MessageTexts.h"
#include "core/Readers.h"
#include "editor/binding/Identification.h"
#include "editor/binding/Loader.h"
#include "editor/binding/OnlineResource.h"
#include "map/frm_map.h"
#include "model/record/FullRecordFixture.h"
#include "support/FileWatch.h"
#include "support/ModalAnswer.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTest>
#include <sys/stat.h>

using namespace kelmo;
using namespace kelmo::test;

namespace {

// None of these paths is created, so the type has to come from the name alone.
TEST(GraphicOverviewFileTypeTest, IsTheFileNamesLastSuffixUpperCased)
{
    // The path "/fotos/vista.tar.gz" must give "GZ", not "TAR.GZ", and the dot of
    // "/fotos.2024/vista" belongs to a folder, so the result there is empty.
    const struct {
        const char *name;
        const char *path;
        const char *type;
    } kCases[] = {
        {"a JPEG file", "/fotos/vista.jpg", "JPG"},
        {"a four-letter suffix whole", "/fotos/vista.jpeg", "JPEG"},
        {"only the last suffix", "/fotos/vista.tar.gz", "GZ"},
        {"upper-cased", "vista.Png", "PNG"},
        {"a dot in a folder is no suffix", "/fotos.2024/vista", ""},
    };
    for (const auto &c : kCases)
        EXPECT_EQ(GraphicOverview::fileTypeOf(QString::fromLatin1(c.path)), QString::fromLatin1(c.type)) << c.name;
}

// Opens an editor on a record that exists only in memory. The tests may therefore alter m_record
// freely and compare its objects by pointer with what the commands leave in it.
class IdentificationCommandsTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        m_editor = show(100001);
        ASSERT_TRUE(m_editor);
        // The record is built from the editor's own globals, so the editor has to be open first.
        m_record = FullRecordBuilder(m_editor->context().globals()).build();
        // The editor's context and the root object are given the same record: a command that
        // reaches the data by either way sees the same objects as m_record.
        m_editor->context().dataset = m_record;
        objecteArrel().dataset = m_record;
        // The boxes were filled before the record was exchanged, so they are loaded again; without
        // this they would not show the values of the new record.
        Loader::LoadIdentification(*m_editor);
    }

    // Finds a control by name and throws with that name when there is none. The test then fails
    // telling which control is absent, where a null reference would crash the whole run.
    template<class W> W &control(const QString &name) const
    {
        W *found = m_editor->control<W>(name);
        if (!found)
            throw std::runtime_error(name.toStdString());
        return *found;
    }
    QLineEdit &box(const char *name) const { return control<QLineEdit>(QString::fromLatin1(name)); }
    void click(const QString &name) const { control<QPushButton>(name).click(); }
    // The collections count from 1, so Item(1) is the first identification of the record.
    MD_Identification &identification() const { return *m_record->identificationInfo->Item(1); }

    QLabel &preview() const { return control<QLabel>(QStringLiteral("imagePreview")); }
    // isHidden() tells the label's own state, whether or not the page it stands on is the current
    // one; isVisible() would also be false on a page not shown.
    bool noPreviewShown() const { return !control<QLabel>(QStringLiteral("lbl_VistaGrafic(3)")).isHidden(); }
    // Writes either a real 40 by 30 JPEG or a plain text under the name given, and returns its
    // full path. Both kinds can carry the same suffix, so only the content tells them apart. The
    // folder is created on the way, which matters to a test that first needs it absent.
    QString pictureFile(const QString &relative, bool picture) const
    {
        QDir(path(QString())).mkpath(QFileInfo(path(relative)).path());
        if (picture) {
            QImage image(40, 30, QImage::Format_RGB32);
            image.fill(Qt::darkGreen);
            image.save(path(relative), "JPG");
        } else {
            writeFile(relative, "not a picture");
        }
        return path(relative);
    }
    // A JPEG's first bytes, then 8 GB that take no room on the disk.
    QString sparsePicture(const QString &relative) const
    {
        // The four bytes are written first and the file is then stretched to its full length, so
        // the start looks like a JPEG while the rest is a hole.
        QFile file(path(relative));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("\xFF\xD8\xFF\xE0", 4));
        // The cast comes before the shift: 8 << 30 is 8 589 934 592, which does not fit in a
        // 32-bit int.
        EXPECT_TRUE(file.resize(qint64(8) << 30));
        return path(relative);
    }
    // A small file whose header gives 10 000 by 10 000 pixels.
    QString manyPixels(const QString &relative) const
    {
        // At one bit a pixel the image takes about 12.5 MB here, where four bytes a pixel would
        // take 400 MB. Being all one value, it also compresses to very little as a PNG.
        QImage image(10000, 10000, QImage::Format_Mono);
        image.fill(0);
        EXPECT_TRUE(image.save(path(relative), "PNG"));
        return path(relative);
    }
    // Page 3 is the one with the graphic overview. QTabWidget signals a change only when the index
    // differs, so a test that wants the page entered again goes to page 0 first.
    void showGraphicPage(int page = 3) const { control<QTabWidget>(QStringLiteral("SSTab1")).setCurrentIndex(page); }

    // Chooses the party of the directory whose description is `description`, or closes the
    // directory without a choice for an empty one.
    static std::function<void(QWidget *)> directoryAnswer(const QString &description)
    {
        // The description is captured by value because the callback runs later, once the dialog is
        // open and this function has returned.
        return [description](QWidget *window) {
            auto *dialog = qobject_cast<QDialog *>(window);
            ASSERT_TRUE(dialog);
            if (description.isEmpty()) {
                dialog->findChild<QPushButton *>(QStringLiteral("bSortir"))->click();
                return;
            }
            auto *names = dialog->findChild<QListWidget *>(QStringLiteral("lst_NomContactes"));
            // A row may hold more than the name, so it is enough that it contains the text; the
            // first match is taken.
            const QList<QListWidgetItem *> rows = names->findItems(description.trimmed(), Qt::MatchContains);
            ASSERT_FALSE(rows.isEmpty()) << description.toStdString();
            names->setCurrentItem(rows.first());
            dialog->findChild<QPushButton *>(QStringLiteral("bSeleccionar"))->click();
        };
    }

    // The editor under test. A test that deletes it sets this to null, so that no dangling pointer
    // is left in the fixture.
    frm_MD_Metadata *m_editor = nullptr;
    // The record shown by the editor, shared with its context, so a change made by a command is
    // seen here without loading anything.
    MetadataPtr m_record;
};

TEST_F(IdentificationCommandsTest, AChosenPictureIsPreviewedAndOneThatIsNoPictureTakesNothingAway)
{
    const QString picture = pictureFile(QStringLiteral("fotos/vista.jpg"), true);
    m_dialogs->enqueue(std::optional<QString>(picture));
    click(QStringLiteral("bt_vistaGrafic(0)"));
    const auto &opened = m_dialogs->shown().last();
    EXPECT_EQ(opened.kind, platform::ScriptedDialogs::Kind::OpenFile);
    // The absolute path of a bare "vista.png" is resolved against the working directory, so that
    // is the folder expected for the name the record starts with.
    EXPECT_EQ(QDir(opened.text), QDir(QFileInfo(QStringLiteral("vista.png")).absolutePath()))
        << "the dialog opens in the folder of the file named";
    EXPECT_EQ(box("txt_Id_File").text(), picture);
    EXPECT_EQ(box("txt_Id_FileType").text(), QStringLiteral("JPG"));
    EXPECT_FALSE(preview().pixmap().isNull());
    EXPECT_FALSE(noPreviewShown());

    // Cancelling keeps the file and its preview.
    click(QStringLiteral("bt_vistaGrafic(0)"));
    // No answer is queued for this click, so the chooser closes without a file. It opened in
    // "fotos" because the box now names the picture chosen before.
    EXPECT_EQ(QDir(m_dialogs->shown().last().text), QDir(path(QStringLiteral("fotos"))));
    EXPECT_EQ(box("txt_Id_File").text(), picture);
    EXPECT_FALSE(preview().pixmap().isNull());

    // The suffix is that of a picture, so the refusal has to come from reading the content.
    const QString fake = pictureFile(QStringLiteral("fotos/fals.jpg"), false);
    m_dialogs->enqueue(std::optional<QString>(fake));
    click(QStringLiteral("bt_vistaGrafic(0)"));
    EXPECT_EQ(popups(),
        QStringList({textosIdioma().Item(QStringLiteral("frm_MD_Metadata.vistaPrevia")) + QLatin1Char(' ')
            + messageText("fitxer.noEsImatge").arg(fake)}));
    EXPECT_EQ(box("txt_Id_File").text(), picture);
    EXPECT_EQ(box("txt_Id_FileType").text(), QStringLiteral("JPG"));
    // The size is compared, not just that there is a pixmap: 40 by 30 is the picture chosen first.
    EXPECT_EQ(preview().pixmap().size(), QSize(40, 30));
    EXPECT_FALSE(noPreviewShown());
}

// The chooser speaks the interface language and offers the pictures the preview shows, then every
// file.
TEST_F(IdentificationCommandsTest, ThePictureChooserSpeaksTheInterfaceLanguage)
{
    // The language is shared by the whole program. The guard sets it back even when an ASSERT
    // leaves the test early, so later tests do not run in another language.
    const auto restore = qScopeGuard([] { useLanguage(QStringLiteral("CA")); });
    const struct {
        const char *language;
        const char *title;
        const char *pictures;
        const char *everyFile;
    } cases[] = {
        {"CA", "Trieu la imatge de la vista general", "Imatges (", "Tots els fitxers (*)"},
        {"ES", "Elija la imagen de la vista general", "Imágenes (", "Todos los archivos (*)"},
        {"EN", "Choose the picture of the graphic overview", "Pictures (", "All files (*)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        useLanguage(QString::fromLatin1(c.language));
        m_dialogs->clear();
        // Nothing is queued, so the chooser is cancelled; only the title and filter it was opened
        // with matter here.
        click(QStringLiteral("bt_vistaGrafic(0)"));
        const auto &opened = m_dialogs->shown().last();
        // The expected texts are read as UTF-8 because of letters such as the á of "Imágenes",
        // which Latin-1 would turn into two characters.
        EXPECT_EQ(opened.title, QString::fromUtf8(c.title));
        // Qt separates the filters of a file dialog by ";;", so two parts mean one filter for
        // pictures and one for every file.
        const QStringList filters = opened.filter.split(QStringLiteral(";;"));
        ASSERT_EQ(filters.size(), 2) << opened.filter.toStdString();
        EXPECT_TRUE(filters[0].startsWith(QString::fromUtf8(c.pictures))) << filters[0].toStdString();
        // The filter is cut at spaces and parentheses and each pattern is looked for as a whole
        // entry, so the order of the patterns is free.
        for (const char *pattern : {"*.jpg", "*.jpeg", "*.png", "*.gif", "*.bmp"})
            EXPECT_TRUE(filters[0].split(QRegularExpression(QStringLiteral("[ ()]"))).contains(QLatin1String(pattern)))
                << pattern;
        EXPECT_EQ(filters[1], QString::fromUtf8(c.everyFile));
    }
}

// What cannot be previewed is told by what it is: the system's answer for the name, not a guess
// from the name.
TEST_F(IdentificationCommandsTest, ThePreviewNamesWhyAFileCannotBeShown)
{
    const QString fifo = path(QStringLiteral("fotos/canonada.jpg"));
    // Creating this folder also creates "fotos", which mkfifo needs to exist: it makes the FIFO
    // but no folder above it.
    QDir(path(QString())).mkpath(QStringLiteral("fotos/carpeta.jpg"));
    // Opening a FIFO to read waits until something opens it to write. Nothing does here, so a
    // preview that opened the file before asking its kind would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString database = objecteArrel().globals->conn->path();
    // The helpers that write the files run while this table is built, so each file exists before
    // the first choice is made.
    const struct {
        const char *shows;
        QString path;
        QString says;
    } cases[] = {
        {"a folder", path(QStringLiteral("fotos/carpeta.jpg")), messageText("fitxer.esCarpeta")},
        {"a FIFO", fifo, messageText("fitxer.noEsArxiuComu")},
        {"a device", QStringLiteral("/dev/null"), messageText("fitxer.noEsArxiuComu")},
        {"the open database", database, messageText("bdd.esLaBaseOberta")},
        {"a file that is no picture", pictureFile(QStringLiteral("fotos/text.jpg"), false),
            messageText("fitxer.noEsImatge")},
        // Told from its size and its header, before a byte of it is copied or a pixel decoded.
        {"a sparse picture of 8 GB", sparsePicture(QStringLiteral("fotos/enorme.jpg")),
            QString(messageText("grafic.massaGran")).replace(QStringLiteral("%2"), QStringLiteral("64"))},
        {"a picture of 100 million pixels", manyPixels(QStringLiteral("fotos/pixels.png")),
            QString(messageText("grafic.massaPixels")).replace(QStringLiteral("%2"), QStringLiteral("64"))},
    };
    // Each message is this heading, a space and the reason, with the path put in by arg(). The two
    // size messages have their %2 filled in the table already, which leaves only the path for
    // arg().
    const QString heading = textosIdioma().Item(QStringLiteral("frm_MD_Metadata.vistaPrevia")) + QLatin1Char(' ');
    const QString held = box("txt_Id_File").text();
    // The box has to name a file at the start, or finding it unchanged after each refusal would
    // prove nothing.
    ASSERT_FALSE(held.isEmpty());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shows);
        // Empties what the previous case left, so that the exact list compared below holds the one
        // message of this case.
        m_dialogs->clear();
        m_dialogs->enqueue(std::optional<QString>(c.path));
        click(QStringLiteral("bt_vistaGrafic(0)"));
        EXPECT_EQ(popups(), QStringList {heading + c.says.arg(c.path)});
        EXPECT_EQ(box("txt_Id_File").text(), held);
    }
}

// An overview named by its web address has no file here to show: opening the page says so, not
// that a folder is missing, and the address stays as it was given.
TEST_F(IdentificationCommandsTest, AnOverviewGivenByItsAddressIsToldAsAnAddressNotPreviewed)
{
    const QString heading = textosIdioma().Item(QStringLiteral("frm_MD_Metadata.vistaPrevia")) + QLatin1Char(' ');
    for (const QString &address :
        {QStringLiteral("https://example.org/data/rius.png"), QStringLiteral("<URL:http://example.org/vista.jpg>")}) {
        SCOPED_TRACE(address.toStdString());
        m_dialogs->clear();
        // Leaves the graphic page before the box is changed. In the second round the page is
        // already the current one, and showing it again without leaving would signal nothing.
        showGraphicPage(0);
        box("txt_Id_File").setText(address);
        showGraphicPage();
        EXPECT_EQ(popups(), QStringList {heading + textosIdioma().Item(QStringLiteral("frm_MD_Metadata.vistaAdreca"))});
        EXPECT_EQ(box("txt_Id_File").text(), address);
        EXPECT_TRUE(noPreviewShown());
    }
}

// A picture shown again is not read and decoded again while its file is the same one, of the same
// size and time of change: choosing it again opens nothing of it. Written anew, it is read again
// and shown as it now is.
TEST_F(IdentificationCommandsTest, APictureShownAgainIsNotReadAgainWhileItsFileIsTheSame)
{
    const QString picture = pictureFile(QStringLiteral("fotos/vista repetida.jpg"), true);
    m_dialogs->enqueue(std::optional<QString>(picture));
    click(QStringLiteral("bt_vistaGrafic(0)"));
    ASSERT_EQ(preview().pixmap().size(), QSize(40, 30));
    // The watch starts after the first choice, so the reading that choice needed is not among its
    // events.
    FileWatch watch({picture});
    m_dialogs->enqueue(std::optional<QString>(picture));
    click(QStringLiteral("bt_vistaGrafic(0)"));
    EXPECT_EQ(watch.events(), QStringList()) << "shown again from what was decoded";
    EXPECT_EQ(preview().pixmap().size(), QSize(40, 30));

    // The new picture has other dimensions, so a preview kept from the old file would show 40 by
    // 30 instead of 20 by 10.
    QImage changed(20, 10, QImage::Format_RGB32);
    changed.fill(Qt::darkBlue);
    ASSERT_TRUE(changed.save(picture, "JPG"));
    // Takes out the events made by saving the picture just above, so that the next list holds only
    // what the editor does to the file.
    watch.events();
    m_dialogs->enqueue(std::optional<QString>(picture));
    click(QStringLiteral("bt_vistaGrafic(0)"));
    // One opening and one closing: the file is read in a single pass, not once to check it and
    // again to decode it.
    EXPECT_EQ(watch.events(),
        (QStringList {QStringLiteral("opened vista repetida.jpg"), QStringLiteral("closed vista repetida.jpg")}));
    EXPECT_EQ(preview().pixmap().size(), QSize(20, 10));
}

TEST_F(IdentificationCommandsTest, AStoredFileSinceDeletedKeepsItsNameAndIsTriedAgainOnTheNextVisit)
{
    // Neither the file nor its folder exists yet, so the first visit to the page tells of the
    // missing folder.
    box("txt_Id_File").setText(path(QStringLiteral("fotos/esborrat.jpg")));
    showGraphicPage();
    const QString told = textosIdioma().Item(QStringLiteral("frm_MD_Metadata.vistaPrevia")) + QLatin1Char(' ')
        + textosIdioma().Item(QStringLiteral("frm_MD_Metadata.vistaSenseCarpeta"));
    EXPECT_EQ(popups(), QStringList({told}));
    EXPECT_EQ(box("txt_Id_File").text(), path(QStringLiteral("fotos/esborrat.jpg")));
    EXPECT_TRUE(noPreviewShown());

    // Another picture creates the folder but not the file named, so the reason told on the next
    // visit changes from the folder to the file.
    pictureFile(QStringLiteral("fotos/altre.jpg"), true);
    showGraphicPage(0);
    showGraphicPage();
    EXPECT_EQ(popups().size(), 2);
    EXPECT_EQ(popups().last(),
        textosIdioma().Item(QStringLiteral("frm_MD_Metadata.vistaPrevia")) + QLatin1Char(' ')
            + textosIdioma().Item(QStringLiteral("frm_MD_Metadata.vistaSenseArxiu")));

    // Now the file named exists. Entering the page again must try it afresh and show it, and the
    // count of messages stays at 2 because nothing more is told.
    pictureFile(QStringLiteral("fotos/esborrat.jpg"), true);
    showGraphicPage(0);
    showGraphicPage();
    EXPECT_FALSE(preview().pixmap().isNull());
    EXPECT_FALSE(noPreviewShown());
    EXPECT_EQ(popups().size(), 2);
}

// A choice the chooser refuses (the open database, a folder, a FIFO, a file that is no picture) takes
// nothing away: the record keeps the file it had, with its type and preview, and the save that
// follows succeeds and stores that file as the metaset's overview.
class RefusedOverviewTest : public FullRecordStoredTest { };

// Chooses a good picture, then tries each kind of refused file in turn, and last saves. It ends by
// reading the stored record, since a refusal that damaged the record in memory might show only
// there.
TEST_F(RefusedOverviewTest, ARefusedChoiceKeepsTheEarlierFileAndTheSaveSucceeds)
{
    frm_MD_Metadata *editor = open();
    ASSERT_TRUE(editor);
    editor->control<QTabWidget>(QStringLiteral("tabMD"))->setCurrentIndex(1);
    editor->control<QTabWidget>(QStringLiteral("SSTab1"))->setCurrentIndex(3);
    // Presses with real mouse events, so a disabled button would not react; that is why the page
    // with the buttons is brought forward first.
    const auto press = [editor](const char *name) {
        QTest::mouseClick(editor->control<QPushButton>(QString::fromLatin1(name)), Qt::LeftButton);
    };
    QLineEdit &file = *editor->control<QLineEdit>(QStringLiteral("txt_Id_File"));
    QLineEdit &type = *editor->control<QLineEdit>(QStringLiteral("txt_Id_FileType"));
    const QLabel &preview = *editor->control<QLabel>(QStringLiteral("imagePreview"));
    // A folder with the suffix of a picture; making it also creates "fotos", in which the files
    // below are written.
    QDir(path(QString())).mkpath(QStringLiteral("fotos/carpeta.png"));
    const QString picture = path(QStringLiteral("fotos/vista general.png"));
    QImage drawn(64, 48, QImage::Format_RGB32);
    drawn.fill(Qt::darkCyan);
    ASSERT_TRUE(drawn.save(picture, "PNG"));
    const QString fifo = path(QStringLiteral("fotos/canonada.png"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    writeFile(QStringLiteral("fotos/text.png"), "not a picture");
    m_dialogs->enqueue(std::optional<QString>(picture));
    press("bt_vistaGrafic(0)");
    ASSERT_EQ(file.text(), picture);
    ASSERT_EQ(type.text(), QStringLiteral("PNG"));

    const QString refused[] = {objecteArrel().globals->conn->path(), path(QStringLiteral("fotos/carpeta.png")), fifo,
        path(QStringLiteral("fotos/text.png"))};
    for (const QString &choice : refused) {
        SCOPED_TRACE(choice.toStdString());
        m_dialogs->clear();
        m_dialogs->enqueue(std::optional<QString>(choice));
        press("bt_vistaGrafic(0)");
        EXPECT_EQ(popups().size(), 1) << "the refusal is told";
        EXPECT_EQ(file.text(), picture);
        EXPECT_EQ(type.text(), QStringLiteral("PNG"));
        // The preview is still the 64 by 48 picture chosen before, not an empty one and not one
        // from the refused file.
        EXPECT_EQ(preview.pixmap().size(), QSize(64, 48));
    }

    m_dialogs->clear();
    press("cbGravar");
    EXPECT_EQ(popups(), QStringList {uiText("MB060")});
    // A new context loads the record from the store, so the checks do not rest on what the open
    // editor holds.
    EditContext stored(objecteArrel().globals);
    const md_metadata &record = stored.Load(m_stored);
    const QString image = GraphicOverviewFile::fitxerGrafic(QString::number(m_stored));
    // The stored record names the copy made for this metaset, under a path derived from its
    // number, and no longer the file the user picked.
    EXPECT_EQ(record.identificationInfo->Item(1)->graphicOverview->Item(1)->FileName, image);
    EXPECT_EQ(QImage(image).size(), QSize(64, 48));
}

// A save that copied the chosen overview into the images folder leaves the editor naming the copy,
// as the record does: nothing is left to save and Exit asks nothing. A later save, the chosen file
// gone meanwhile, keeps the copy; a file chosen and gone by the save is told, and the metaset keeps
// the overview it had stored.
class SavedOverviewTest : public FullRecordStoredTest {
protected:
    // Loads the record through a new context on each call, so it tells what was really stored at
    // that moment and not what the editor shows.
    QString storedOverview() const
    {
        EditContext stored(objecteArrel().globals);
        return stored.Load(m_stored).identificationInfo->Item(1)->graphicOverview->Item(1)->FileName;
    }
    // The caller gives the size because it serves as the mark of the picture: 64 by 48 and 32 by
    // 24 tell later which of the two is stored or shown.
    QString picture(const char *name, QSize size) const
    {
        QDir(path(QString())).mkpath(QStringLiteral("fotos"));
        QImage drawn(size, QImage::Format_RGB32);
        drawn.fill(Qt::darkCyan);
        const QString file = path(QStringLiteral("fotos/") + QLatin1String(name));
        EXPECT_TRUE(drawn.save(file, "PNG"));
        return file;
    }
};

// Three saves on one open editor: with the chosen file present, with it deleted, and with a second
// file chosen and deleted. The order matters, since the later two rely on the copy the first one
// made.
TEST_F(SavedOverviewTest, TheEditorNamesTheStoredCopyAndNoFileGoneReplacesIt)
{
    frm_MD_Metadata *editor = open();
    ASSERT_TRUE(editor);
    editor->control<QTabWidget>(QStringLiteral("tabMD"))->setCurrentIndex(1);
    editor->control<QTabWidget>(QStringLiteral("SSTab1"))->setCurrentIndex(3);
    const auto press = [editor](const char *name) {
        QTest::mouseClick(editor->control<QPushButton>(QString::fromLatin1(name)), Qt::LeftButton);
    };
    QLineEdit &file = *editor->control<QLineEdit>(QStringLiteral("txt_Id_File"));
    QLineEdit &type = *editor->control<QLineEdit>(QStringLiteral("txt_Id_FileType"));
    const QString image = GraphicOverviewFile::fitxerGrafic(QString::number(m_stored));
    const QString chosen = picture("vista.png", QSize(64, 48));
    m_dialogs->enqueue(std::optional<QString>(chosen));
    press("bt_vistaGrafic(0)");
    ASSERT_EQ(file.text(), chosen);
    // A number typed in a form of its own is stored, and then shown, in the stored form.
    QLineEdit &scale = *editor->control<QLineEdit>(QStringLiteral("txt_Id_EquivalentScale"));
    scale.setText(QStringLiteral("0025000"));

    m_dialogs->clear();
    press("cbGravar");
    EXPECT_EQ(popups(), QStringList {uiText("MB060")});
    EXPECT_EQ(storedOverview(), image);
    EXPECT_EQ(file.text(), image) << "the box names what the record names";
    {
        EditContext stored(objecteArrel().globals);
        const auto denominator
            = stored.Load(m_stored).identificationInfo->Item(1)->dataid->spatialResolution->Item(1)->denominator;
        // The typed "0025000" is stored as the number 25000, and the box then shows that number
        // written by readers::userText, without the leading zeros.
        EXPECT_EQ(denominator, std::optional<qint64>(25000));
        EXPECT_EQ(scale.text(), readers::userText(denominator));
    }
    // The save itself rewrites boxes, here the file name and the scale. That must not count as an
    // edit by the user, or the editor would be modified again at once.
    EXPECT_FALSE(editor->isModified());
    for (const char *command : {"cbGravar", "cbValidar", "bTancar"})
        EXPECT_TRUE(editor->control<QPushButton>(QString::fromLatin1(command))->isEnabled()) << command;

    // The chosen file gone, a save of another change keeps the copy.
    ASSERT_TRUE(QFile::remove(chosen));
    // Changes a field that has nothing to do with the overview, so there is something to save
    // while the chosen file is gone.
    editor->control<QPlainTextEdit>(QStringLiteral("txt_Id_credit"))->setPlainText(QStringLiteral("Desat"));
    m_dialogs->clear();
    press("cbGravar");
    EXPECT_EQ(shownTexts(), QStringList {uiText("MB060")});
    EXPECT_EQ(storedOverview(), image);
    EXPECT_EQ(QImage(image).size(), QSize(64, 48));

    // Another file chosen and gone by the save: told, and the stored copy stays, named by the box.
    const QString other = picture("altra.png", QSize(32, 24));
    m_dialogs->enqueue(std::optional<QString>(other));
    press("bt_vistaGrafic(0)");
    ASSERT_EQ(file.text(), other);
    ASSERT_TRUE(QFile::remove(other));
    m_dialogs->clear();
    press("cbGravar");
    // The lost file is told first and the usual message of a save follows: the missing picture
    // does not stop the rest of the record from being stored.
    EXPECT_EQ(shownTexts(), (QStringList {messageText("grafic.jaNoHiEs").arg(other), uiText("MB060")}));
    EXPECT_EQ(storedOverview(), image);
    EXPECT_EQ(QImage(image).size(), QSize(64, 48));
    EXPECT_EQ(file.text(), image);
    EXPECT_EQ(type.text(), QStringLiteral("PNG"));
    // The preview shows the picture the box names, not the one gone.
    EXPECT_EQ(editor->control<QLabel>(QStringLiteral("imagePreview"))->pixmap().size(), QSize(64, 48));

    // Nothing is left to save: Exit closes without a question.
    m_dialogs->clear();
    press("bTancar");
    // Closing leaves the editor to be deleted later, and no event loop runs between these lines;
    // sending the deferred deletions by hand makes it go before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frm_MD_Metadata::current(), nullptr);
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(u'|').toStdString();
}

TEST_F(IdentificationCommandsTest, ClearingKeepsTheDescriptionAndRemovesOnlyTheTemporaryCopies)
{
    // One temporary copy, one picture without the temporary suffix and one unrelated file: only
    // the name ending in ".tmp" may disappear.
    for (const char *name : {"images/vista.jpg.tmp", "images/42.jpg", "images/nota.txt"})
        writeFile(QString::fromLatin1(name), "x");
    showGraphicPage();
    click(QStringLiteral("bt_vistaGrafic(1)"));
    EXPECT_TRUE(box("txt_Id_File").text().isEmpty());
    EXPECT_TRUE(box("txt_Id_FileType").text().isEmpty());
    EXPECT_EQ(
        control<QPlainTextEdit>(QStringLiteral("txt_Id_Description")).toPlainText(), QStringLiteral("Vista general"));
    EXPECT_TRUE(noPreviewShown());
    EXPECT_EQ(QDir(path(QStringLiteral("images"))).entryList(QDir::Files),
        QStringList({QStringLiteral("42.jpg"), QStringLiteral("nota.txt")}));
    // isVisibleTo() asks whether the button would show if the editor did, so the answer does not
    // depend on the editor being on screen.
    EXPECT_FALSE(control<QPushButton>(QStringLiteral("bt_vistaGrafic(2)")).isVisibleTo(m_editor));
}

TEST_F(IdentificationCommandsTest, AChosenPartyTakesTheFirstPlaceAndNoChoiceChangesNothing)
{
    ASSERT_EQ(identification().pointOfContact->Count(), 2);
    // Held to check by pointer that the second party is the same object afterwards, not an equal
    // copy.
    const ResponsiblePartyPtr second = identification().pointOfContact->Item(2);
    {
        // The answer is set up before the click, because the click opens a modal dialog and does
        // not return until that dialog is closed.
        ModalAnswer answer(directoryAnswer(QString()));
        click(QStringLiteral("b_Id_OpenContactDetail"));
        EXPECT_TRUE(answer.answered());
    }
    EXPECT_EQ(identification().pointOfContact->Count(), 2);

    // On a secondary connection the directory is for choosing only.
    m_editor->context().globals()->connexioSecundaria = true;
    // Starts as true, so the check below also fails if the callback never ran.
    bool editingOffered = true;
    {
        const std::function<void(QWidget *)> choose = directoryAnswer(QStringLiteral("Marta Roig"));
        ModalAnswer answer([&](QWidget *window) {
            editingOffered = window->findChild<QPushButton *>(QStringLiteral("bNouContacte"))->isEnabled();
            choose(window);
        });
        click(QStringLiteral("b_Id_OpenContactDetail"));
        EXPECT_TRUE(answer.answered());
    }
    // Put back before the checks, since an ASSERT that fails leaves the test at once and the flag
    // lives in shared globals.
    m_editor->context().globals()->connexioSecundaria = false;
    EXPECT_FALSE(editingOffered);
    // The count is still 2: the chosen party replaces the first one and is not inserted before it.
    ASSERT_EQ(identification().pointOfContact->Count(), 2);
    EXPECT_TRUE(identification().pointOfContact->Item(1)->getDescription().contains(QStringLiteral("Marta Roig")));
    EXPECT_EQ(identification().pointOfContact->Item(2), second);
    EXPECT_EQ(box("txt_Id_PointOfContact").text(), identification().pointOfContact->Item(1)->getDescription());

    {
        ModalAnswer answer(directoryAnswer(QStringLiteral("Pere Vila")));
        // The same directory, opened by another button, sets the contact of the record itself
        // instead of one in the list of the identification.
        click(QStringLiteral("b_Met_ContactDetail"));
        EXPECT_TRUE(answer.answered());
    }
    EXPECT_TRUE(m_record->contact->getDescription().contains(QStringLiteral("Pere Vila")));
    EXPECT_EQ(box("txt_Met_Contact").text(), m_record->contact->getDescription());
}

TEST_F(IdentificationCommandsTest, TheKeywordPickerRefreshesEveryCountAndLogsAnUnknownType)
{
    const GlobalsPtr &globals = m_editor->context().globals();
    // A keyword type the editor has no box for. It is added to the shared list, so the picker's
    // button meets it while counting.
    auto strange = std::make_shared<isoCodeListElement>();
    strange->posarValors(99, QStringLiteral("habitat"), QString(), QStringLiteral("Hàbitat"), QString(),
        QStringLiteral("Hábitat"), QString());
    globals->keywordTypeCode->Add(strange);
    // The five boxes get a text no count can give, so each one has to be written anew to pass.
    for (int index = 0; index < 5; ++index)
        box(QStringLiteral("txt_key(%1)").arg(index).toLatin1().constData()).setText(QStringLiteral("?"));
    {
        // The picker is closed without accepting, and the counts are refreshed all the same.
        ModalAnswer answer([](QWidget *window) { qobject_cast<QDialog *>(window)->reject(); });
        click(QStringLiteral("bt_Keywords(2)"));
        EXPECT_TRUE(answer.answered());
    }
    // Positions start at 1, so Count() is the place of the last element, the one added above. It
    // is removed before the checks so that other tests do not meet it.
    globals->keywordTypeCode->Remove(globals->keywordTypeCode->Count());
    const QString label = textosIdioma().Item(QStringLiteral("textKeywords"));
    // Only one of the five buttons was pressed, yet every box shows its own count: 2 for the last
    // and 0 for the others.
    EXPECT_EQ(box("txt_key(4)").text(), QStringLiteral("2 ") + label);
    for (int index = 0; index < 4; ++index)
        EXPECT_EQ(
            box(QStringLiteral("txt_key(%1)").arg(index).toLatin1().constData()).text(), QStringLiteral("0 ") + label);
    // Exactly one line: the unknown type is logged once, not once for each of the five boxes.
    EXPECT_EQ(log().count(QStringLiteral("frm_MD_Metadata.bt_Keywords: Tipus Keyword Desconegut: >habitat<")), 1);
}

TEST_F(IdentificationCommandsTest, OptionsSwitchTheFramesAndEliminarDropsTheExtensionResource)
{
    // The second option is chosen first and then the first one, so the security frame is seen both
    // to appear and to go away.
    control<QRadioButton>(QStringLiteral("optButConstraintType(1)")).click();
    EXPECT_FALSE(control<QGroupBox>(QStringLiteral("frameSecurityConstraints")).isHidden());
    EXPECT_TRUE(control<QGroupBox>(QStringLiteral("frameLegalConstraints")).isHidden());
    control<QRadioButton>(QStringLiteral("optButConstraintType(0)")).click();
    EXPECT_TRUE(control<QGroupBox>(QStringLiteral("frameSecurityConstraints")).isHidden());

    const OnlineResourcePtr before = m_record->metadataExtensionInformation_OnLineResource;
    // The box is given a text first, so that finding it empty later shows that the command cleared
    // it.
    box("txt_InfoExtesa_Online").setText(before->LINKAGE);
    click(QStringLiteral("bt_Met_Extension(1)"));
    // The resource is replaced by a new empty one. An object emptied in place would pass the two
    // checks that follow but not this one.
    EXPECT_NE(m_record->metadataExtensionInformation_OnLineResource, before);
    EXPECT_TRUE(m_record->metadataExtensionInformation_OnLineResource->LINKAGE.isEmpty());
    EXPECT_TRUE(m_record->metadataExtensionInformation_OnLineResource->name.isEmpty());
    EXPECT_TRUE(box("txt_InfoExtesa_Online").text().isEmpty());
}

TEST_F(IdentificationCommandsTest, TheMapWindowGoesWithTheEditorThatOpenedIt)
{
    click(QStringLiteral("cmd_ConversorCoordenades"));
    map::frm_map *window = map::frm_map::existing();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    // Deletes the editor directly, as no close button is tested here. The deferred deletions are
    // then sent, so the map window is gone even if it was only marked for deletion.
    delete m_editor;
    m_editor = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(map::frm_map::existing());
}

TEST_F(IdentificationCommandsTest, TheCitationDialogsHandTheirChangeBackByOkAndTheBoxesShowIt)
{
    const struct {
        const char *button;
        const char *box;
        // A function and not a pointer, so the citation can be read again after the dialog and
        // compared with the one held before.
        std::function<CitationPtr()> citation;
    } kCases[] = {
        {"b_Id_CitationDetail", "txt_Id_Citation", [this] { return identification().citation; }},
        {"b_Id_Agg_DataSet_Name", "txt_AggregateDataSetName",
            [this] { return identification().dataid->aggregateDataSetName; }},
    };
    for (const auto &c : kCases) {
        const CitationPtr citation = c.citation();
        {
            ModalAnswer answer([](QWidget *window) {
                window->findChild<QLineEdit *>(QStringLiteral("txtTitle"))->setText(QStringLiteral("Títol nou"));
                window->findChild<QPushButton *>(QStringLiteral("bGravar"))->click();
            });
            click(QString::fromLatin1(c.button));
            EXPECT_TRUE(answer.answered()) << c.button;
        }
        // The record still holds the same citation object: the dialog's change is written into it,
        // so others that point to it see the new title.
        EXPECT_EQ(citation, c.citation()) << c.button;
        EXPECT_EQ(citation->title->getTXT(), QStringLiteral("Títol nou")) << c.button;
        EXPECT_EQ(box(c.box).text(), citation->getDescription()) << c.button;
    }
}

TEST_F(IdentificationCommandsTest, AnExtensionResourceLeftWithoutLinkageIsDroppedWhole)
{
    // Kept for the whole test: first to show that saving edits this very object, later to show
    // that leaving without a linkage puts another in its place.
    const OnlineResourcePtr resource = m_record->metadataExtensionInformation_OnLineResource;
    {
        ModalAnswer answer([](QWidget *window) {
            window->findChild<QLineEdit *>(QStringLiteral("txt_linkage"))
                ->setText(QStringLiteral("http://example.org/nou"));
            window->findChild<QPushButton *>(QStringLiteral("bGravar"))->click();
        });
        click(QStringLiteral("bt_Met_Extension(0)"));
        EXPECT_TRUE(answer.answered());
    }
    EXPECT_EQ(m_record->metadataExtensionInformation_OnLineResource, resource) << "edited in place";
    EXPECT_EQ(resource->LINKAGE, QStringLiteral("http://example.org/nou"));
    EXPECT_EQ(box("txt_InfoExtesa_Online").text(), QStringLiteral("http://example.org/nou"));

    // A resource that has a name but no linkage, left without saving: dropped, name and all.
    resource->LINKAGE.clear();
    {
        ModalAnswer answer(
            [](QWidget *window) { window->findChild<QPushButton *>(QStringLiteral("bSortir"))->click(); });
        click(QStringLiteral("bt_Met_Extension(0)"));
        EXPECT_TRUE(answer.answered());
    }
    EXPECT_NE(m_record->metadataExtensionInformation_OnLineResource, resource);
    EXPECT_TRUE(m_record->metadataExtensionInformation_OnLineResource->name.isEmpty());
    EXPECT_TRUE(box("txt_InfoExtesa_Online").text().isEmpty());
}

TEST_F(IdentificationCommandsTest, AnAddedOnlineResourceGetsItsRowAndAnEditedOneNone)
{
    // A collection made by hand, apart from the record, so the count starts at zero and only the
    // two calls below can change it.
    auto resources = std::make_shared<CI_OnlineResourceCollection>();
    resources->Inicialitzar(m_editor->context().globals());
    auto &rows = control<QListWidget>(QStringLiteral("lst_D_OnLine"));
    rows.clear();
    // Returns a callback that types the linkage and saves. The linkage is copied into it, since it
    // is used only when the dialog opens.
    const auto typeAndSave = [](const QString &linkage) {
        return [linkage](QWidget *window) {
            window->findChild<QLineEdit *>(QStringLiteral("txt_linkage"))->setText(linkage);
            window->findChild<QPushButton *>(QStringLiteral("bGravar"))->click();
        };
    };
    {
        ModalAnswer answer(typeAndSave(QStringLiteral("http://example.org/a")));
        // With nullptr as the resource a new one is made, and it joins the collection once the
        // dialog is saved.
        Funcions_Distribution::DAddOnlineResource(*m_editor, resources, nullptr);
        EXPECT_TRUE(answer.answered());
    }
    ASSERT_EQ(resources->Count(), 1);
    {
        ModalAnswer answer(typeAndSave(QStringLiteral("http://example.org/b")));
        // With an existing resource the dialog edits that one, so the collection still has one
        // element, now with the second linkage.
        Funcions_Distribution::DAddOnlineResource(*m_editor, resources, resources->Item(1));
        EXPECT_TRUE(answer.answered());
    }
    EXPECT_EQ(resources->Count(), 1);
    EXPECT_EQ(resources->Item(1)->LINKAGE, QStringLiteral("http://example.org/b"));
    ASSERT_EQ(rows.count(), 1);
    // The row still reads as it was added, ending in "/a", while the resource already holds "/b":
    // editing neither adds a row nor rewrites the one there.
    EXPECT_EQ(rows.item(0)->text(), QStringLiteral("http://example.org/a"));
}

} // namespace
