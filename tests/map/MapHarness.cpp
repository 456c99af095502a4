// Opens the map window or the older converter in one interface language, plays one scene and
// saves a picture of the window, so that it can be looked at under a display:
//   map_harness CA|EN full|box|city|convert|legacy picture.png
// The program folder (KELMO_HOME) gives the map its layers.
#include "core/RvCustomizer.h"
#include "core/Variables.h"
#include "map/MapControl.h"
#include "map/frm_Conversor_Coordenades.h"
#include "map/frm_map.h"
#include "platform/widgets/QtDialogs.h"
#include "texts/Inicialitzadors.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <memory>

using namespace kelmo;

namespace {

// Runs the event loop ten times with a 30 ms wait after each pass, so about 300 ms go by at least.
// Work that one pass queues, such as a repaint after a layout change, gets its turn in a later
// one.
void settle()
{
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
        QTest::qWait(30);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    platform::setDialogs(std::make_unique<platform::QtDialogs>());
    // The exit code tells the failures apart: 2 for missing arguments, 1 for a picture that could
    // not be saved, 0 for success.
    if (argc < 4)
        return 2;
    const QString language = QString::fromLatin1(argv[1]).toUpper();
    const QString scene = QString::fromLatin1(argv[2]);
    const QString picture = QString::fromLocal8Bit(argv[3]);
    // Only CA, in either letter case, takes the built-in Catalan texts; every other value loads
    // the English file from the source tree. The texts are loaded before a window is created.
    if (language == QLatin1String("CA")) {
        Inicialitzadors::LoadLangCAT();
        variables().idiomaCAEnabled = true;
    } else {
        RvCustomizer customizer;
        customizer.setPathFitxerIni(QStringLiteral(KELMO_SOURCE_DIR "/resource/english.ini"));
        Inicialitzadors::LoadLang(&customizer);
    }

    QLineEdit north(QStringLiteral("42,5")), south(QStringLiteral("40,5")), east(QStringLiteral("3,3")),
        west(QStringLiteral("0,2"));
    // Points at the window to be pictured without owning it. The converter is owned by the pointer
    // declared outside the branches, so it is still alive at the grab; the four edits are declared
    // earlier still and so outlive it.
    QWidget *shown = nullptr;
    std::unique_ptr<map::frm_Conversor_Coordenades> legacy;
    if (scene == QLatin1String("legacy")) {
        legacy = std::make_unique<map::frm_Conversor_Coordenades>();
        legacy->Form_Inicialitza(&north, &south, &east, &west);
        legacy->show();
        settle();
        // The box is found by its object name, so renaming it in the form breaks this scene. Index
        // 1 is its second entry.
        legacy->findChild<QComboBox *>(QStringLiteral("cmb_hemisferi"))->setCurrentIndex(1);
        legacy->bConvert_Click();
        shown = legacy.get();
    } else {
        map::frm_map &window = map::frm_map::Form(nullptr);
        window.Form_Inicialitza(&north, &south, &east, &west);
        window.show();
        settle();
        // A scene name that matches none of these branches is no error: the map is pictured as it
        // opened.
        if (scene == QLatin1String("full")) {
            window.Toolbar_ButtonClick(QStringLiteral("FullExtent"));
        } else if (scene == QLatin1String("box")) {
            QWidget &mapWidget = window.mapMain();
            // Drags a box 160 pixels wide and 130 high, in the map widget's own coordinates.
            // Press, move and release must come in this order to form one drag.
            QTest::mousePress(&mapWidget, Qt::LeftButton, {}, QPoint(140, 90));
            QTest::mouseMove(&mapWidget, QPoint(300, 220));
            QTest::mouseRelease(&mapWidget, Qt::LeftButton, {}, QPoint(300, 220));
        } else if (scene == QLatin1String("city")) {
            window.findChild<QLineEdit *>(QStringLiteral("txt_cerca_inputText"))->setText(QStringLiteral("lisb"));
            window.cmd_cerca_Executa_Click();
            window.cmd_cerca_Mostrar_Seleccionar_Click();
        } else if (scene == QLatin1String("convert")) {
            window.cmd_Convertir_fromGEO_Click();
        }
        shown = &window;
    }
    // The scene's last action may have left repaints waiting; they have to run before the window
    // is grabbed.
    settle();
    return shown->grab().save(picture) ? 0 : 1;
}
