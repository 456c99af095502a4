#include "EditorFixture.h"
#include "core/ConstantsControls.h"
#include "core/MessageTexts.h"
#include "editor/ValidationTree.h"
#include "model/record/EditContext.h"
#include "model/record/FullRecordFixture.h"
#include "model/record/iso19115.h"

#include <QPushButton>
#include <QTreeWidget>

using namespace kelmo;
using namespace kelmo::test;

namespace {

// The editor on a stored metaset that sets every field of every section, opened as the list's Show
// opens one.
class FullRecordEditorTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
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

    // Throws the editor away, whatever it holds.
    void discard(frm_MD_Metadata *editor)
    {
        m_dialogs->enqueue(platform::MessageAnswer::Yes);
        editor->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(frm_MD_Metadata::current());
        m_dialogs->clear();
    }

    qint64 m_stored = 0;
};

// A stored online resource without an address, in a distribution and in a contact (older databases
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
    ASSERT_GT(offered, 0);
    ASSERT_GT(contacts, 0);
    for (const qint64 resource : {offered, contacts})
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
                cc.CT_DISTRIBUTION_ONLINE + QLatin1Char(' ') + messageText("val.distribuidor").arg(1)
                    + QStringLiteral(", ") + messageText("val.recursEnLinia").arg(QStringLiteral("1 (%1)").arg(name))
                    + QStringLiteral(": ") + rule}));
        discard(editor);
    }
    useLanguage(QStringLiteral("CA"));
}

} // namespace
