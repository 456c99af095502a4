/*
 * Checks the online resource dialog with a table of cases, plus one test of how much its fields
 * take. Each case either adds a resource or changes a given one: the test compares the fields on
 * opening, types new values, leaves by one of four ways and compares the popups and the resource
 * in the collection. A refused OK leaves the dialog open, so the test then leaves it by its button
 * before looking at the collection.
 */
#include "dialogs/frm_CI_OnlineResource.h"

#include "CitationFixture.h"
#include "platform/widgets/TypingLimit.h"

#include <QLineEdit>

using namespace kelmo;
using namespace kelmo::test;

namespace {

enum class OnlineResourceLeave { Ok, Sortir, Esc, CloseBox };

// Serves for what is typed, what is shown and what is stored. The five members are plain texts
// filled by position, so a changed order would mix up the values in the table without a compile
// error.
struct Typed {
    QString linkage, protocol, name, description, function;
};

struct ResourceCase {
    const char *name;
    // When true the dialog gets a null resource, and the fields are expected empty.
    bool adding;
    Typed typed;
    OnlineResourceLeave leave;
    bool closes;
    int added;
    // The resource afterwards: the one added, else the one given.
    Typed stored;
    QStringList popups;
};

// The function text has to be the Catalan name of the code with id 2, which the test gives to the
// resource.
const Typed kGiven {"https://www.icgc.cat", "HTTP", "Portal", "Web del portal", "Informació"};

class OnlineResourceTest : public CitationDialogTest, public ::testing::WithParamInterface<ResourceCase> {
protected:
    // A missing function and one with id -1 both become an empty text, which equals the "" of the
    // table; so the case that picks the empty row passes with either.
    Typed valuesOf(const CI_OnlineResource &r) const
    {
        return {r.LINKAGE, r.PROTOCOL, r.name, r.description,
            r.var_function && r.var_function->id != -1 ? r.var_function->name_ca : QString()};
    }
};

TEST_P(OnlineResourceTest, WritesOnlyAPassingResourceAndNeverItsProfile)
{
    const ResourceCase &c = GetParam();
    auto resources = std::make_shared<CI_OnlineResourceCollection>();
    resources->Inicialitzar(m_globals);
    OnlineResourcePtr given;
    if (!c.adding) {
        given = std::make_shared<CI_OnlineResource>();
        given->Inicialitzar(m_globals);
        given->LINKAGE = kGiven.linkage;
        given->PROTOCOL = kGiven.protocol;
        given->name = kGiven.name;
        given->description = kGiven.description;
        given->var_function = m_globals->onlineFunctionCode->getbyId(2);
        // Has no counterpart in Typed: it is set only to see that it survives whatever the dialog
        // does.
        given->applicationProfile = QStringLiteral("perfil");
        resources->Add(given);
    }
    // 0 when adding, 1 when a resource was given.
    const int before = resources->Count();

    frm_CI_OnlineResource dialog;
    dialog.Form_Inicialitza(resources, given);
    dialog.show();
    const Typed shown {child<QLineEdit>(&dialog, QStringLiteral("txt_linkage"))->text(),
        child<QLineEdit>(&dialog, QStringLiteral("txt_Protocol"))->text(),
        child<QLineEdit>(&dialog, QStringLiteral("txt_Name"))->text(),
        child<QLineEdit>(&dialog, QStringLiteral("txt_Description"))->text(),
        combo(&dialog, "cb_function")->currentText()};
    const Typed expectedShown = c.adding ? Typed {} : kGiven;
    EXPECT_EQ(shown.linkage, expectedShown.linkage);
    EXPECT_EQ(shown.protocol, expectedShown.protocol);
    EXPECT_EQ(shown.name, expectedShown.name);
    EXPECT_EQ(shown.description, expectedShown.description);
    EXPECT_EQ(shown.function, expectedShown.function);

    child<QLineEdit>(&dialog, QStringLiteral("txt_linkage"))->setText(c.typed.linkage);
    child<QLineEdit>(&dialog, QStringLiteral("txt_Protocol"))->setText(c.typed.protocol);
    child<QLineEdit>(&dialog, QStringLiteral("txt_Name"))->setText(c.typed.name);
    child<QLineEdit>(&dialog, QStringLiteral("txt_Description"))->setText(c.typed.description);
    choose(&dialog, "cb_function", c.typed.function);
    QWidget *field = child<QLineEdit>(&dialog, QStringLiteral("txt_Name"));
    // Leaving with values typed asks first; the user gives them up.
    m_dialogs->enqueue(platform::MessageAnswer::No);
    // The answer above is queued in each case, since the question would come while the key, click
    // or close is still being handled.
    switch (c.leave) {
    case OnlineResourceLeave::Ok:
        pressKey(field, Qt::Key_Return);
        break;
    case OnlineResourceLeave::Sortir:
        click(&dialog, "bSortir");
        break;
    case OnlineResourceLeave::Esc:
        pressKey(field, Qt::Key_Escape);
        break;
    case OnlineResourceLeave::CloseBox:
        dialog.close();
        break;
    }
    EXPECT_EQ(!dialog.isVisible(), c.closes);
    EXPECT_EQ(popups(), c.popups);
    // Leaving after a refusal writes nothing either.
    if (!c.closes) {
        // The typed values are still in the open dialog, so leaving needs an answer of its own.
        m_dialogs->enqueue(platform::MessageAnswer::No);
        click(&dialog, "bSortir");
    }
    EXPECT_EQ(resources->Count(), before + c.added);
    const OnlineResourcePtr stored = c.added ? resources->Item(resources->Count()) : given;
    if (!stored)
        return;
    const Typed after = valuesOf(*stored);
    EXPECT_EQ(after.linkage, c.stored.linkage);
    EXPECT_EQ(after.protocol, c.stored.protocol);
    EXPECT_EQ(after.name, c.stored.name);
    EXPECT_EQ(after.description, c.stored.description);
    EXPECT_EQ(after.function, c.stored.function);
    // Holds for saved, refused and abandoned changes alike; a resource just added has an empty
    // profile.
    EXPECT_EQ(stored->applicationProfile, c.adding ? QString() : QStringLiteral("perfil"));
}

// A refusal shows two messages in this order, the broken rule first and the general one after it.
const QStringList kRefused {
    "Si documenta recursos en línia ha d'especificar l'enllaç.", "El recurs en línia no és vàlid."};
const Typed kTyped {"ftp://ftp.icgc.cat", "FTP", "Baixades", "Fitxers", "Descàrrega"};

// An empty resource passes while one with only the name "Nom" is refused: the linkage is required
// once something else is filled in. In the refused change the typed description and function are
// empty too, yet the resource keeps the five values of kGiven.
INSTANTIATE_TEST_SUITE_P(Cases, OnlineResourceTest,
    ::testing::Values(ResourceCase {"AddingAnEmptyResource", true, {}, OnlineResourceLeave::Ok, true, 1, {}, {}},
        ResourceCase {"AddingAFullResource", true, kTyped, OnlineResourceLeave::Ok, true, 1, kTyped, {}},
        ResourceCase {
            "AddingANameWithoutLinkageIsRefused", true, {"", "", "Nom", "", ""}, OnlineResourceLeave::Ok, false, 0, {}, kRefused},
        ResourceCase {"ChangingInPlace", false, kTyped, OnlineResourceLeave::Ok, true, 0, kTyped, {}},
        ResourceCase {"TheEmptyFunctionRowRemovesTheFunction", false, {"https://a.cat", "", "", "", ""}, OnlineResourceLeave::Ok,
            true, 0, {"https://a.cat", "", "", "", ""}, {}},
        ResourceCase {"ARefusedChangeLeavesTheResourceAsItWas", false, {"", "HTTP", "Portal", "", ""}, OnlineResourceLeave::Ok, false,
            0, kGiven, kRefused},
        ResourceCase {"SortirChangesNothing", false, kTyped, OnlineResourceLeave::Sortir, true, 0, kGiven, {}},
        ResourceCase {"EscInAFieldChangesNothing", false, kTyped, OnlineResourceLeave::Esc, true, 0, kGiven, {}},
        ResourceCase {"TheCloseBoxChangesNothing", false, kTyped, OnlineResourceLeave::CloseBox, true, 0, kGiven, {}},
        ResourceCase {"EscWhileAddingAddsNothing", true, kTyped, OnlineResourceLeave::Esc, true, 0, {}, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// The limits hold as soon as the constructor has run: the dialog is neither initialised nor shown
// here.
TEST_F(CitationDialogTest, OnlineResourceFieldsTakeAtMost240Characters)
{
    frm_CI_OnlineResource dialog;
    for (const char *name : {"txt_linkage", "txt_Protocol", "txt_Name", "txt_Description"})
        EXPECT_EQ(platform::typingLimit(*child<QLineEdit>(&dialog, QString::fromLatin1(name))), 240) << name;
}

} // namespace
