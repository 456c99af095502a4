// Opens a dialog of citations and contacts on a fixture database, in one interface language, and
// saves a screenshot of the screen after a moment, so that it can be looked at under a display:
// dialogs_harness CA|ES|EN <what> <screenshot.png>
// what: filter (the contact directory opened from the metaset filter), editing (a party with
// several numbers and addresses being edited), citation (a citation of a series with three dates
// and a cited party), date and online (the date and online-resource dialogs over that citation),
// step, dimension and medium (a process step with its processor, a grid dimension, an offline
// medium).
#include "app/frm_Metaset_Filter.h"
#include "core/LanguageTexts.h"
#include "core/RootGlobals.h"
#include "core/RvCustomizer.h"
#include "core/TravellerObject.h"
#include "core/isoCodeList.h"
#include "dialogs/frm_CI_Citation.h"
#include "dialogs/frm_CI_Date.h"
#include "dialogs/frm_CI_OnlineResource.h"
#include "dialogs/frm_CI_ResponsibleParty.h"
#include "dialogs/frm_LI_ProcessStep.h"
#include "dialogs/frm_MD_Dimension.h"
#include "dialogs/frm_MD_Medium.h"
#include "model/citation/CI_Citation.h"
#include "model/identification/MD_DigitalTransferOptions.h"
#include "model/record/iso19115.h"
#include "platform/UserSettings.h"
#include "platform/widgets/QtDialogs.h"
#include "support/InterfaceLanguage.h"
#include "support/TestSupport.h"
#include "texts/Inicialitzadors.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

using namespace kelmo;

namespace {

// Wraps a string in the list entry that the phone and address collections take; plain fields such
// as CITY are assigned directly instead.
StringPtr text(const QString &s)
{
    auto entry = std::make_shared<isoString>();
    entry->str = s;
    return entry;
}

// Makes a party with names alone and calls Gravar on it. Inicialitzar runs first, to hand over the
// globals, and Gravar last, once both names are set. Either name may be an empty string, which
// gives the directory a person without an organisation and an organisation without a person.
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

// Builds the database, configuration, globals and parties in that order, then opens the one dialog
// that `what` names. Each branch keeps its dialog as a local and runs the event loop itself, so
// the dialog lives until the screenshot timer ends the loop. The exit code is then the timer's 0;
// too few arguments give 2. A word that no branch matches, `editing` among them, reaches the party
// form at the end.
int main(int argc, char **argv)
{
    // Made before the arguments are counted, because QApplication takes Qt's own options, such as
    // -platform, out of argc and argv; the check below then counts the harness's arguments alone.
    QApplication app(argc, argv);
    if (argc < 4) {
        qWarning("dialogs_harness CA|ES|EN filter|editing|citation|date|online|step|dimension|medium screenshot.png");
        return 2;
    }
    // Upper-cased so that `ca` works like `CA`. The dialog's name is compared as typed, and the
    // path is read in the local 8-bit encoding since it may hold accented letters.
    const QString language = QString::fromLatin1(argv[1]).toUpper();
    const QString what = QString::fromLatin1(argv[2]);
    const QString screenshot = QString::fromLocal8Bit(argv[3]);

    // Holds the database, the settings and the ini file for this run, and is deleted with its
    // contents when main returns. The screenshot goes to the caller's own path and so outlasts it.
    QTemporaryDir folder;
    qputenv("KELMO_HOME", folder.path().toUtf8());
    QDir(folder.path()).mkpath(QStringLiteral("mdb"));
    QDir(folder.path()).mkpath(QStringLiteral("settings"));
    platform::UserSettings::setFolder(folder.filePath(QStringLiteral("settings")));
    platform::setDialogs(std::make_unique<platform::QtDialogs>());
    // The language and the default locale are both set before the first window is made, since a Qt
    // widget takes its locale when it is created.
    test::useInterfaceLanguage(language);
    // Numbers and dates as a user of that language sees them.
    QLocale::setDefault(QLocale(language == QLatin1String("CA")   ? QLocale::Catalan
            : language == QLatin1String("ES")                      ? QLocale::Spanish
                                                                    : QLocale::English,
        language == QLatin1String("EN") ? QLocale::UnitedKingdom : QLocale::Spain));
    const QString database = folder.filePath(QStringLiteral("mdb/Kelmo.mdb"));
    test::buildDefaultDatabase(database);
    // The configuration learns the database's path before the globals are initialised below.
    configuracio().setPathFitxerIni(folder.filePath(QStringLiteral("Kelmo.ini")));
    configuracio().setClau(QStringLiteral("MDB"), QStringLiteral("PATH"), database);
    auto globals = std::make_shared<isoVariablesGlobals>();
    // The same globals object is handed over by both routes, so the two cannot differ, and both
    // are set before Inicialitzar runs on it.
    setObjecteArrelGlobals(globals);
    objecteArrel().globals = globals;
    globals->Inicialitzar(100000);

    // A directory of a few parties; the first has two numbers of each kind, addresses and a resource.
    const QString code = language.toLower();
    // Finds the code element whose definition is the lower-case language, `ca` for CA. With no
    // match idiomaDelMetaset keeps what it had; the citation branch dereferences it, so it must be
    // set by then.
    for (const CodeElementPtr &l : globals->languageCode->items()) {
        if (l->definition == code)
            globals->idiomaDelMetaset = l;
    }
    auto anna = std::make_shared<CI_ResponsibleParty>();
    anna->Inicialitzar(globals);
    anna->individualName = QStringLiteral("Anna Puig i Ferrer");
    anna->organisationName = QStringLiteral("Institut Cartogràfic i Geològic de Catalunya");
    anna->positionName = QStringLiteral("Cap de l'Àrea de Metadades");
    // A reference into anna's own contact, not a copy, so what is set through it is in place when
    // Gravar is called on her.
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
    // Reset after the Gravar calls, so the parties are still saved with a language set. The filter
    // branch returns before the citation code that needs one.
    if (what == QStringLiteral("filter"))
        globals->idiomaDelMetaset.reset();

    // Declared before the dialogs that take it as parent, so they are destroyed first. In the
    // other order the owner would try to delete children that live on the stack.
    QWidget owner;
    owner.setWindowTitle(QStringLiteral("Kelmo"));
    owner.resize(1000, 720);
    owner.move(0, 0);
    owner.show();

    // Armed here but fired by whichever event loop is running at 1.5 s, a nested modal one
    // included. Window 0 is the whole screen, so the owner and each dialog stacked over it are in
    // the picture. The exit call ends nested loops too, which lets a dialog's exec return and main
    // finish.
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
        // The click waits until the loop runs and the filter is shown, and leaves 1.3 s before the
        // screenshot. The button is found by its object name, so renaming it in the form breaks
        // this line.
        QTimer::singleShot(
            200, &filter, [&] { filter.findChild<QPushButton *>(QStringLiteral("bContactDetail"))->click(); });
        return app.exec();
    }
    if (what == QStringLiteral("citation") || what == QStringLiteral("date") || what == QStringLiteral("online")) {
        auto citation = std::make_shared<CI_Citation>();
        citation->Inicialitzar(globals);
        citation->title->setTXT(QStringLiteral("Ortofoto de Catalunya 1:5 000 (OF-5M) v4.0"));
        citation->alternateTitle->setTXT(QStringLiteral("OF-5M"));
        citation->collectiveTitle->setTXT(QStringLiteral("Cartografia bàsica de referència"));
        citation->otherCitationDetails->setTXT(QStringLiteral("Fulls 289-112 a 289-118, vol 2019"));
        // Each pair is a date and the id of its type, giving the citation three dates of three
        // different types.
        const std::pair<QDate, int> dates[]
            = {{QDate(2019, 3, 4), 1}, {QDate(2019, 11, 20), 2}, {QDate(1900, 1, 1), 3}};
        for (const auto &[when, type] : dates) {
            auto date = std::make_shared<CI_Date>();
            date->var_date = when;
            date->dateType = globals->dateTypeCode->getbyId(type);
            citation->var_date->Add(date);
        }
        citation->edition = QStringLiteral("4.0");
        citation->editionDate = QDate(2019, 12, 1);
        citation->identifier = QStringLiteral("OF5M-2019");
        citation->series->name = QStringLiteral("Ortofotos");
        citation->series->issueIdentification = QStringLiteral("2019");
        citation->ISBN = QStringLiteral("978-84-393-9999-9");
        citation->ISSN = QStringLiteral("2385-4413");
        citation->rolecode = globals->rolecode->getbyId(1);
        citation->citedResponsibleParty->Add(anna);
        citation->presentationForm->Add(globals->presentationFormCode->getbyId(3));
        citation->presentationForm->Add(globals->presentationFormCode->getbyId(5));
        // Looked up once, here; the function given to the form holds its own copy of the name and
        // returns that on each call.
        const QString series = globals->scopeCode->getbyId(6)->getName(*globals->idiomaDelMetaset);
        frm_CI_Citation dialog(&owner);
        dialog.Form_Inicialitza(citation, true, [series] { return series; });
        dialog.show();
        // A second dialog is opened from a timer because its exec blocks. Run before app.exec, it
        // would let the screenshot timer fire in the nested loop, and the exit would be spent
        // before the main loop began, which would then not end. For `citation` neither branch
        // applies and the first dialog stays alone.
        QTimer::singleShot(200, &dialog, [&] {
            if (what == QStringLiteral("date")) {
                frm_CI_Date date(&dialog);
                date.Form_Inicialitza(citation->var_date, citation->var_date->Item(2));
                date.exec();
            } else if (what == QStringLiteral("online")) {
                // A collection of its own, not tied to the citation underneath. The form is given
                // both the collection and the entry already added to it.
                auto resources = std::make_shared<CI_OnlineResourceCollection>();
                resources->Inicialitzar(globals);
                auto resource = std::make_shared<CI_OnlineResource>();
                resource->LINKAGE = QStringLiteral("https://www.icgc.cat/descarregues/of5m");
                resource->PROTOCOL = QStringLiteral("HTTPS");
                resource->name = QStringLiteral("Descàrregues OF-5M");
                resource->description = QStringLiteral("Fulls en format GeoTIFF");
                resource->var_function = globals->onlineFunctionCode->getbyId(1);
                resources->Add(resource);
                frm_CI_OnlineResource online(&dialog);
                online.Form_Inicialitza(resources, resource);
                online.exec();
            }
        });
        return app.exec();
    }
    if (what == QStringLiteral("step")) {
        auto steps = std::make_shared<LI_ProcessStepCollection>();
        steps->Inicialitzar(globals);
        auto step = std::make_shared<LI_ProcessStep>();
        steps->Add(step);
        step->description->setTXT(QStringLiteral("Aerotriangulació del vol de 2019 amb suport GNSS i "
                                                 "ortorectificació sobre el model d'elevacions de 2 m."));
        step->dateTime = QDate(2019, 11, 20);
        // The processor is anna herself, not a copy, so the role set on the next line is set on
        // her as well, after her Gravar call.
        step->processor = anna;
        step->processor->role = globals->rolecode->getbyId(9);
        frm_LI_ProcessStep dialog(&owner);
        dialog.Form_Inicialitza(steps, step);
        dialog.show();
        return app.exec();
    }
    if (what == QStringLiteral("dimension")) {
        auto dimensions = std::make_shared<MD_DimensionCollection>();
        dimensions->Inicialitzar(globals);
        auto dimension = std::make_shared<MD_Dimension>();
        dimensions->Add(dimension);
        dimension->dimensionName = globals->dimensionNameTypeCode->getbyId(2);
        // The values describe one plausible axis: 8000 cells of 0.25 m span 2000 m.
        dimension->dimensionSize = 8000;
        dimension->resolution = 0.25;
        dimension->resolutionUom = QStringLiteral("m");
        frm_MD_Dimension dialog(&owner);
        dialog.Form_Inicialitza(dimensions, dimension);
        dialog.show();
        return app.exec();
    }
    if (what == QStringLiteral("medium")) {
        auto medium = std::make_shared<MD_Medium>();
        medium->Inicialitzar(globals);
        medium->name = globals->MediumNameCode->getbyId(2);
        medium->mediumFormat->Add(globals->MediumFormatCode->getbyId(4));
        medium->density = 4.7;
        medium->densityUnits = QStringLiteral("GB");
        medium->mediumNote = QStringLiteral("Dos discs, un per a cada full");
        // This form takes its object in a holder, as the party form does, and not a collection
        // with an entry. The holder is declared before the dialog and so outlives it.
        TravellerObject mediumHolder;
        mediumHolder.setObject(medium);
        frm_MD_Medium dialog(&owner, globals);
        dialog.Form_Inicialitza(mediumHolder);
        dialog.show();
        return app.exec();
    }
    frm_CI_ResponsibleParty dialog(&owner, globals);
    dialog.Form_Inicialitza(holder, true, true);
    dialog.show();
    // Called directly, without a click on a button, once the form is filled and shown, so that the
    // screenshot has it in its editing state.
    dialog.bStartEditing_Click();
    return app.exec();
}
