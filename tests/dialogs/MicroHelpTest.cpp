/*
 * Checks the MICROHELP table from two sides. One test reads its rows and wants three non-blank
 * texts in each; the other builds each listed dialog, collects the help keys its child widgets
 * carry and looks them up among the CAMP values. Both query through the connection in the
 * fixture's globals.
 */
#include "DirectoryFixture.h"
#include "dialogs/FieldHelp.h"
#include "dialogs/frm_CI_Citation.h"
#include "dialogs/frm_CI_Date.h"
#include "dialogs/frm_CI_OnlineResource.h"
#include "dialogs/frm_CI_ResponsibleParty.h"
#include "dialogs/frm_LI_ProcessStep.h"
#include "dialogs/frm_MD_Dimension.h"
#include "dialogs/frm_MD_Medium.h"

#include <QSet>
#include <functional>

using namespace kelmo;
using namespace kelmo::test;

namespace {

using MicroHelpTest = DialogDatabaseTest;

// The dialogs whose fields declare help keys, each made as its callers make it.
QList<std::pair<const char *, std::function<std::unique_ptr<QWidget>()>>> dialogsWithHelp()
{
    // Factories put off construction until the test calls them, so one dialog at a time is alive.
    // A dialog left out here goes unchecked.
    return {
        {"frm_CI_ResponsibleParty", [] { return std::make_unique<frm_CI_ResponsibleParty>(); }},
        {"frm_CI_Date", [] { return std::make_unique<frm_CI_Date>(); }},
        {"frm_CI_Citation", [] { return std::make_unique<frm_CI_Citation>(); }},
        {"frm_CI_OnlineResource", [] { return std::make_unique<frm_CI_OnlineResource>(); }},
        {"frm_LI_ProcessStep", [] { return std::make_unique<frm_LI_ProcessStep>(); }},
        {"frm_MD_Dimension", [] { return std::make_unique<frm_MD_Dimension>(); }},
        {"frm_MD_Medium", [] { return std::make_unique<frm_MD_Medium>(); }},
    };
}

TEST_F(MicroHelpTest, EveryHelpTextHasItsThreeLanguages)
{
    platform::Cursor rows = m_globals->conn->query(QStringLiteral("SELECT CAMP, DEF, DEF_CA, DEF_SP FROM MICROHELP"));
    int count = 0;
    while (rows.next()) {
        ++count;
        // Columns follow the SELECT order: 1 to 3 are DEF, DEF_CA and DEF_SP, while 0 is CAMP,
        // which names the row on failure.
        for (int language = 1; language <= 3; ++language)
            EXPECT_FALSE(rows.value(language).toString().trimmed().isEmpty())
                << rows.value(0).toString().toStdString() << " lacks language column " << language;
    }
    // With no rows the loop would check nothing and pass.
    EXPECT_GT(count, 0);
}

TEST_F(MicroHelpTest, EveryDeclaredHelpKeyHasItsText)
{
    // Lowercased here and at the lookup, so keys match whatever their case.
    QSet<QString> known;
    platform::Cursor rows = m_globals->conn->query(QStringLiteral("SELECT CAMP FROM MICROHELP"));
    while (rows.next())
        known.insert(rows.value(0).toString().toLower());
    for (const auto &[name, make] : dialogsWithHelp()) {
        SCOPED_TRACE(name);
        const std::unique_ptr<QWidget> dialog = make();
        int declared = 0;
        // The search reaches nested widgets but not the dialog itself.
        for (const QWidget *field : dialog->findChildren<QWidget *>()) {
            const QVariant key = field->property(dialogs::kHelpKeyProperty);
            if (!key.isValid())
                continue;
            ++declared;
            EXPECT_TRUE(known.contains(key.toString().toLower()))
                << field->objectName().toStdString() << ": " << key.toString().toStdString();
        }
        // Catches a dialog whose fields carry no key, which would otherwise pass unchecked.
        EXPECT_GT(declared, 0);
    }
}

} // namespace
