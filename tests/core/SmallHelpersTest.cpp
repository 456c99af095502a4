/*
 * Checks three small helpers that do not depend on each other: a holder for a shared object of any
 * class, the making of GUIDs, and the version check of the viewer.
 */
#include "core/TravellerObject.h"
#include "core/comprovarIEversion.h"
#include "core/modGUID.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace kelmo;

namespace {

struct Contact {
    QString name;
};

TEST(TravellerObjectTest, HoldsASharedObjectUntilReset)
{
    TravellerObject holder;
    EXPECT_FALSE(holder.isSomething());
    auto contact = std::make_shared<Contact>(Contact {QStringLiteral("Anna")});
    holder.setObject(contact);
    EXPECT_TRUE(holder.isSomething());

    TravellerObject other;
    // Both holders point to one object and not to copies, so the name changed through other is
    // seen through holder. Asking for another class gives null instead of a wrong cast.
    other.setObject(contact);
    other.getObject<Contact>()->name = QStringLiteral("Berta");
    EXPECT_EQ(holder.getObject<Contact>()->name, QStringLiteral("Berta"));
    EXPECT_EQ(holder.getObject<QString>(), nullptr) << "an object of another class";

    holder.reset();
    EXPECT_FALSE(holder.isSomething());
    EXPECT_EQ(holder.getObject<Contact>(), nullptr);
}

TEST(GuidTest, EveryCallGivesANewRegistryFormGuid)
{
    // The form is anchored at both ends: braces are required and lower-case digits are refused.
    const QRegularExpression form(
        QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    const QString first = modGUID::CreateGUID();
    const QString second = modGUID::CreateGUID();
    EXPECT_TRUE(form.match(first).hasMatch()) << first.toStdString();
    EXPECT_TRUE(form.match(second).hasMatch());
    EXPECT_NE(first, second);
}

TEST(ViewerVersionTest, TheBuiltInViewerPassesTheTest)
{
    EXPECT_GE(comprovarIEversion::getIEVersion(), 5);
    EXPECT_TRUE(comprovarIEversion::isIE5OrLater());
}

} // namespace
