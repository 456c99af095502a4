// Opens the language-versions editor on a three-language value over a stand-in main window, in
// one interface language and one size, and quits after some seconds, so that it can be looked at
// under a display: multiidioma_harness CA|ES|EN small|large [seconds]
#include "MultiIdiomaFixture.h"
#include "core/RvCustomizer.h"
#include "dialogs/frm_MultiIdioma.h"
#include "platform/widgets/QtDialogs.h"
#include "texts/Inicialitzadors.h"
#include "support/InterfaceLanguage.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <memory>

using namespace kelmo;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    platform::setDialogs(std::make_unique<platform::QtDialogs>());
    const QString language = argc > 1 ? QString::fromLatin1(argv[1]).toUpper() : QStringLiteral("CA");
    const bool large = argc > 2 && qstrcmp(argv[2], "large") == 0;
    const int seconds = argc > 3 ? atoi(argv[3]) : 5;

    test::useInterfaceLanguage(language);

    test::LanguagesFixture languages;
    VersioIdiomaticaPtr vi = languages.value({{QStringLiteral("es"),
                                                  QStringLiteral("Mapa topogràfic de Catalunya 1:5.000 en castellà: "
                                                                 "Mapa topográfico de Cataluña 1:5.000")},
        {QStringLiteral("en"), QStringLiteral("Topographic map of Catalonia 1:5,000")}});

    QWidget owner;
    owner.setWindowTitle(QStringLiteral("Kelmo"));
    owner.resize(large ? QSize(1400, 1000) : QSize(12015 / 15, 9045 / 15));
    owner.move(0, 0);
    owner.show();
    QLineEdit box(QStringLiteral("Mapa topogràfic de Catalunya 1:5.000"), &owner);
    box.setMaxLength(240);

    frm_MultiIdioma dialog(&owner);
    dialog.Form_Inicialitza(&box, vi, true);
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    dialog.show();
    return app.exec();
}
