#include "platform/widgets/QtDialogs.h"

#include "support/ModalAnswer.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kelmo::test {
namespace {

class QtFileDialogTest : public ::testing::Test {
protected:
    void TearDown() override { QLocale::setDefault(m_before); }

    QLocale m_before;
};

// The file dialog is Qt's own, whose texts follow the interface language, and it writes the dates
// of files in the program's locale rather than the system's.
TEST_F(QtFileDialogTest, IsQtsOwnAndShowsDatesInTheProgramsLocale)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("record.xml"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("<metadata/>");
    out.close();
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    ASSERT_TRUE(out.setFileTime(QDateTime(QDate(2024, 3, 7), QTime(12, 30)), QFileDevice::FileModificationTime));
    out.close();
    QLocale::setDefault(QLocale(QLocale::Catalan, QLocale::Spain));

    QString shown;
    ModalAnswer answer([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
        QAbstractProxyModel *view = dialog->proxyModel();
        ASSERT_NE(view, nullptr);
        auto *files = qobject_cast<QFileSystemModel *>(view->sourceModel());
        ASSERT_NE(files, nullptr);
        // The dialog reads the folder in the background.
        for (QDeadlineTimer deadline(5000); shown.isEmpty() && !deadline.hasExpired();) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            shown = view->data(view->mapFromSource(files->index(file, platform::FileDialogLocale::kDateColumn)))
                        .toString();
        }
        dialog->reject();
    });
    platform::QtDialogs dialogs;
    EXPECT_EQ(dialogs.openFile(QStringLiteral("XML"), folder.path(), QStringLiteral("XML (*.xml)")), QString());
    EXPECT_TRUE(answer.answered());
    EXPECT_EQ(shown, QStringLiteral("7/3/24 12:30"));
}

} // namespace
} // namespace kelmo::test
