// Opens a dialog of citations and contacts on a fixture database, in one interface language, and
// saves a screenshot of the screen after a moment, so that it can be looked at under a display:
// dialogs_harness CA|ES|EN <what> <screenshot.png>
// what: filter (the contact directory opened from the metaset filter), editing (a party with
// several numbers and addresses being edited).
#include "app/frm_Metaset_Filter.h"
#include "core/LanguageTexts.h"
#include "core/RootGlobals.h"
#include "core/RvCustomizer.h"
#include "core/TravellerObject.h"
#include "core/isoCodeList.h"
#include "dialogs/frm_CI_ResponsibleParty.h"
#include "model/record/iso19115.h"
#include "platform/UserSettings.h"
#include "platform/widgets/QtDialogs.h"
#include "support/InterfaceLanguage.h"
#include "support/TestSupport.h"
#include "texts/Inicialitzadors.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

using namespace kelmo;

namespace {

StringPtr text(const QString &s)
{
    auto entry = std::make_shared<isoString>();
    entry->str = s;
    return entry;
}

ResponsiblePartyPtr addParty(const GlobalsPtr &g, const QString &individual, const QString &organisation)
{
    auto party = std::make_shared<CI_ResponsibleParty>();
    party->Inicialitzar(g);
    party->individualName = individual;
    party->organisationName = organisation;
    party->Gravar();
    return party;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 4) {
        qWarning("dialogs_harness CA|ES|EN filter|editing screenshot.png");
        return 2;
    }
    const QString language = QString::fromLatin1(argv[1]).toUpper();
    const QString what = QString::fromLatin1(argv[2]);
    const QString screenshot = QString::fromLocal8Bit(argv[3]);

    QTemporaryDir folder;
    qputenv("KELMO_HOME", folder.path().toUtf8());
    QDir(folder.path()).mkpath(QStringLiteral("mdb"));
    QDir(folder.path()).mkpath(QStringLiteral("settings"));
    platform::UserSettings::setFolder(folder.filePath(QStringLiteral("settings")));
    platform::setDialogs(std::make_unique<platform::QtDialogs>());
    test::useInterfaceLanguage(language);
    const QString database = folder.filePath(QStringLiteral("mdb/Kelmo.mdb"));
    test::buildDefaultDatabase(database);
    configuracio().setPathFitxerIni(folder.filePath(QStringLiteral("Kelmo.ini")));
    configuracio().setClau(QStringLiteral("MDB"), QStringLiteral("PATH"), database);
    auto globals = std::make_shared<isoVariablesGlobals>();
    setObjecteArrelGlobals(globals);
    objecteArrel().globals = globals;
    globals->Inicialitzar(100000);

    // A directory of a few parties; the first has two numbers of each kind, addresses and a resource.
    const QString code = language.toLower();
    for (const CodeElementPtr &l : globals->languageCode->items()) {
        if (l->definition == code)
            globals->idiomaDelMetaset = l;
    }
    auto anna = std::make_shared<CI_ResponsibleParty>();
    anna->Inicialitzar(globals);
    anna->individualName = QStringLiteral("Anna Puig i Ferrer");
    anna->organisationName = QStringLiteral("Institut Cartogràfic i Geològic de Catalunya");
    anna->positionName = QStringLiteral("Cap de l'Àrea de Metadades");
    CI_Contact &c = *anna->contactInfo;
    c.phone->VOICE->Add(text(QStringLiteral("+34 935 671 500")));
    c.phone->VOICE->Add(text(QStringLiteral("+34 935 671 567")));
    c.phone->FACSIMILE->Add(text(QStringLiteral("+34 935 671 567")));
    c.address->deliveryPoint->Add(text(QStringLiteral("Parc de Montjuïc, s/n")));
    c.address->electronicMailAddress->Add(text(QStringLiteral("metadades@icgc.cat")));
    c.address->electronicMailAddress->Add(text(QStringLiteral("anna.puig@icgc.cat")));
    c.address->CITY = QStringLiteral("Barcelona");
    c.address->COUNTRY = QStringLiteral("Espanya");
    c.address->administrativeArea = QStringLiteral("Catalunya");
    c.address->postalCode = QStringLiteral("08038");
    c.hoursOfService->setTXT(QStringLiteral("8:00 - 15:00 CET"));
    c.contactInstructions->setTXT(QStringLiteral("Per correu electrònic"));
    c.onlineResource->LINKAGE = QStringLiteral("https://www.icgc.cat");
    c.onlineResource->var_function = globals->onlineFunctionCode->getbyId(2);
    anna->Gravar();
    addParty(globals, QStringLiteral("Bernat Soler"), QString());
    addParty(globals, QString(), QStringLiteral("Servei Meteorològic de Catalunya"));
    addParty(globals, QStringLiteral("Carme Vidal"), QStringLiteral("Ajuntament de Girona"));
    if (what == QStringLiteral("filter"))
        globals->idiomaDelMetaset.reset();

    QWidget owner;
    owner.setWindowTitle(QStringLiteral("Kelmo"));
    owner.resize(1000, 720);
    owner.move(0, 0);
    owner.show();

    QTimer::singleShot(1500, &app, [&] {
        QGuiApplication::primaryScreen()->grabWindow(0).save(screenshot);
        app.exit(0);
    });
    TravellerObject holder;
    holder.setObject(anna);
    if (what == QStringLiteral("filter")) {
        frm_Metaset_Filter filter(&owner);
        std::shared_ptr<TravellerObject> result;
        filter.Form_Inicialitza(result);
        filter.show();
        QTimer::singleShot(
            200, &filter, [&] { filter.findChild<QPushButton *>(QStringLiteral("bContactDetail"))->click(); });
        return app.exec();
    }
    frm_CI_ResponsibleParty dialog(&owner, globals);
    dialog.Form_Inicialitza(holder, true, true);
    dialog.show();
    dialog.bStartEditing_Click();
    return app.exec();
}
