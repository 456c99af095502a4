// Opens the keyword picker (theme keywords, the second thesaurus chosen, keywords on both sides) or
// the thesaurus keyword dialog on a copy of the default database, in one interface language, and
// saves a picture of it: keywords_harness CA|ES|EN picker|edit picture.png
#include "core/RootGlobals.h"
#include "core/RvCustomizer.h"
#include "core/TravellerObject.h"
#include "dialogs/frm_Edicio_Keyword.h"
#include "dialogs/frm_MD_Keywords.h"
#include "model/citation/MD_Keywords.h"
#include "model/record/MD_Identification.h"
#include "model/record/MD_IdentificationCollection.h"
#include "model/record/iso19115.h"
#include "model/record/md_metadata.h"
#include "platform/widgets/QtDialogs.h"
#include "texts/Inicialitzadors.h"
#include "support/InterfaceLanguage.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

using namespace kelmo;

// Runs in a fixed order: interface language, database copy and configuration, globals, record,
// dialog, picture. Each step uses what the ones before it set up.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    platform::setDialogs(std::make_unique<platform::QtDialogs>());
    // Missing arguments fall back to CA, picker and keywords.png. The language is raised to
    // capitals, so "es" and "ES" mean the same.
    const QString language = argc > 1 ? QString::fromLatin1(argv[1]).toUpper() : QStringLiteral("CA");
    const QString which = argc > 2 ? QString::fromLatin1(argv[2]) : QStringLiteral("picker");
    const QString picture = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("keywords.png");

    test::useInterfaceLanguage(language);

    QTemporaryDir folder;
    qputenv("KELMO_HOME", folder.path().toUtf8());
    // The dialogs work on a copy in the temporary folder, so the template in the build directory
    // stays as it is.
    const QString database = folder.filePath(QStringLiteral("Kelmo.mdb"));
    QFile::copy(QStringLiteral(KELMO_BINARY_DIR "/mdb/Kelmo.template.mdb"), database);
    configuracio().setPathFitxerIni(folder.filePath(QStringLiteral("Kelmo.ini")));
    // Inicialitzar below is given no path, so the configuration has to name the database before
    // the globals are initialised.
    configuracio().setClau(QStringLiteral("MDB"), QStringLiteral("PATH"), database);
    objecteArrel().globals = std::make_shared<isoVariablesGlobals>();
    setObjecteArrelGlobals(objecteArrel().globals);
    objecteArrel().globals->Inicialitzar(100000);

    // The record in the metaset language of the interface.
    GlobalsPtr editing = objecteArrel().globals->Clone();
    // Anything other than es or en ends as ca, so an argument such as FR still gives a record with
    // a metaset language.
    const QString code = language.toLower() == QStringLiteral("es") ? QStringLiteral("es")
        : language.toLower() == QStringLiteral("en")                ? QStringLiteral("en")
                                                                    : QStringLiteral("ca");
    for (const CodeElementPtr &e : editing->languageCode->items()) {
        if (e->definition == code)
            editing->idiomaDelMetaset = e;
    }
    // The record is initialised with the cloned globals, after their metaset language has been
    // set.
    auto record = std::make_shared<md_metadata>();
    record->Inicialitzar(editing);
    record->language = editing->idiomaDelMetaset;
    record->identificationInfo->Add(std::make_shared<MD_Identification>());
    objecteArrel().dataset = record;
    // Stored keywords are loaded by id into the first identification; Item counts from 1. They
    // fill the record's side of the picker.
    for (qint64 id : {1, 4, 19}) {
        auto keyword = std::make_shared<isoKeyword>();
        keyword->Inicialitzar(editing);
        keyword->Load(id);
        record->identificationInfo->Item(1)->descriptiveKeywords->keyword_theme->Add(keyword);
    }

    // The maintenance window belongs to the program; here the button only shows.
    frm_MD_Keywords::setThesaurusMaintenance([](QWidget *) {});
    QWidget owner;
    // 801 by 603 pixels.
    owner.resize(12015 / 15, 9045 / 15);
    owner.move(0, 0);
    owner.show();

    std::unique_ptr<QDialog> dialog;
    // Declared outside the branch because the edit dialog is given its address and stays open
    // after the branch ends.
    TravellerObject holder;
    if (which == QStringLiteral("edit")) {
        auto texts = std::make_shared<isoVersioIdiomatica>();
        texts->Inicialitzar(editing);
        texts->setTXT(QStringLiteral("àrea urbana"), QStringLiteral("ca"));
        texts->setTXT(QStringLiteral("área urbana"), QStringLiteral("es"));
        texts->setTXT(QStringLiteral("urban area"), QStringLiteral("en"));
        holder.setObject(texts);
        auto edit = std::make_unique<frm_Edicio_Keyword>(&owner);
        edit->Form_Inicialitza(&holder, true);
        dialog = std::move(edit);
    } else {
        auto picker = std::make_unique<frm_MD_Keywords>(&owner);
        picker->Form_Inicialitza(4);
        dialog = std::move(picker);
    }
    dialog->show();
    if (which != QStringLiteral("edit")) {
        // The thesaurus is chosen first, so that the rows are selected in the list that belongs to
        // it. Rows count from 0, so the list needs at least six entries.
        dialog->findChild<QComboBox *>(QStringLiteral("cb_Thesaurus"))->setCurrentIndex(1);
        auto *list = dialog->findChild<QListWidget *>(QStringLiteral("lst_KeywordsGlobal"));
        for (int row : {2, 3, 5})
            list->item(row)->setSelected(true);
    }
    // The timer can fire only inside app.exec, which gives the dialog 700 milliseconds of event
    // handling to lay itself out and paint before it is grabbed.
    QTimer::singleShot(700, &app, [&] {
        dialog->grab().save(picture);
        // The picture is all this program is for: it leaves without tearing the run down.
        std::fflush(nullptr);
        // _Exit runs no destructors and does not flush the C streams, hence the fflush before it.
        // The exit status is 1 if grabbing the dialog gives a null picture, otherwise 0.
        std::_Exit(dialog->grab().isNull() ? 1 : 0);
    });
    return app.exec();
}
