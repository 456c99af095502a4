#pragma once

#include "MapGeometry.h"
#include "dialogs/DialogBase.h"

#include <QPointer>
#include <array>
#include <optional>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;
class QToolBar;
class QVBoxLayout;

namespace kelmo::map {

class MapControl;

// The map window: the user chooses a geographic bounding box on a reference map (zoom, pan, a box
// dragged on the map, a place found by name) or converts it from and to a projected system, and
// "Seleccionar" writes it into the four boxes of the window that opened it.
//
// There is one for the run. A caller addresses it with Form(), which loads it anew after it was
// closed, hands it its north, south, east and west boxes with Form_Inicialitza and shows it:
//
//     map::frm_map &map = map::frm_map::Form(this);
//     map.Form_Inicialitza(txtNorth, txtSouth, txtEast, txtWest);
//     map.show();   // beside the editor; map.exec() from a modal dialog
//
// The window is deleted when it closes, however it closes. Its handlers are public so that tests drive them as the
// buttons do.
class frm_map : public dialogs::DialogBase {
    Q_OBJECT

public:
    // The window of the run, made and loaded when it does not exist. An existing window moves to a
    // new owner.
    static frm_map &Form(QWidget *owner);
    // The window of the run, or nothing when none is open.
    static frm_map *existing();

    ~frm_map() override;

    // Takes the caller's boxes: their numbers go into the box fields (either decimal sign; a text
    // that is not wholly a number leaves its field empty) and "Seleccionar" writes into them.
    void Form_Inicialitza(QLineEdit *tn, QLineEdit *ts, QLineEdit *tE, QLineEdit *tW);

    // The scale denominator of the view; 0 when it cannot be had.
    double GetScale() const;

    void cmd_ok_Click();
    void cmd_Sortir_Click();
    void cmd_bbox_mapShow_Click();
    void cmd_cerca_Executa_Click();
    void cmd_cerca_Mostrar_Seleccionar_Click();
    void cmd_Convertir2GEO_Click();
    void cmd_Convertir_fromGEO_Click();
    // A toolbar button by its key.
    void Toolbar_ButtonClick(const QString &key);

    MapControl &mapMain() const { return *m_map; }
    const std::optional<MapRect> &bboxSeleccio() const { return m_bboxSeleccio; }
    const std::optional<MapPoint> &puntTrobat() const { return m_puntTrobat; }
    bool etiquetarPunt() const { return m_etiquetarPunt; }
    bool hasPoligonsTrobats() const { return !m_poligonsTrobats.empty(); }

    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit frm_map(QWidget *owner);

    void buildMapColumn(QVBoxLayout *column);
    void buildConversionColumn(QVBoxLayout *column);
    QWidget *buildBoxFrame(
        const char *name, std::array<QLineEdit *, 4> &fields, int titleIndex, const QList<QPushButton *> &buttons);
    void Form_Load();
    void captions();
    void AddLayer(const QString &fileName);
    void FillSearchLayers();
    void FillSearchFields();
    void CarregarProjeccionsDatums();
    void setInitialExtent();

    void mapMain_BeforeLayerDraw();
    void mapMain_AfterLayerDraw(QPainter &painter);
    void mapMain_MouseDown(Qt::MouseButton button, QPoint position);
    void SetLayersVisible(const QString &scaleText, double scale);
    void ShowBboxValues(const std::optional<MapRect> &box);
    void SearchFeatures(const QString &layer, int field, const QString &text);
    QString selectedLayer() const;

    struct Parameters {
        QString projection, ellipsoid, datum;
        qint16 zone = 0;
        bool north = true;
    };
    Parameters conversionParameters() const;
    // The number of a box field, either decimal sign; anything else raises a RuntimeError.
    static double fieldNumber(const QLineEdit *field);
    void convert(const char *where, bool toGeographic);

    MapControl *m_map;
    QToolBar *Toolbar;
    QLabel *lbl_escala;
    QLabel *lbl_escala_value;
    QLabel *lbl_cerca_Capes, *lbl_cerca_camps, *lbl_cerca_inputText, *lbl_cerca_Resultats;
    QComboBox *cb_cerca_Layer, *cb_cerca_Camps, *cb_cerca_Resultats;
    QLineEdit *txt_cerca_inputText;
    QPushButton *cmd_cerca_Executa, *cmd_cerca_Mostrar_Seleccionar;
    std::array<QLabel *, 2> lbl_frames {};
    std::array<QLineEdit *, 4> txt_bbox_Origen {};
    std::array<QLineEdit *, 4> txt_bbox {};
    QWidget *frame_ParametresConversio;
    QLabel *lbl_proj, *Label3, *lbl_elipsoide, *lbl_fus, *lbl_hemisferi;
    QComboBox *cb_Projeccions, *cb_Datums, *cb_Ellipsoides, *cb_fus, *cb_hemisferi;
    QPushButton *cmd_Convertir2GEO, *cmd_Convertir_fromGEO, *cmd_bbox_mapShow;
    QPushButton *cmd_ok, *cmd_Sortir;

    QString rutaShapes;
    std::optional<MapRect> m_bboxSeleccio;
    std::optional<MapPoint> m_puntTrobat;
    QString m_nomPuntTrobat;
    QString m_capaPuntTrobat;
    bool m_etiquetarPunt = false;
    // The layer and records of the polygons the search found.
    QString m_capaPoligons;
    std::vector<int> m_poligonsTrobats;
    QString textCampNom;
    QString textCampDescripcio;
    // The caller's north, south, east and west boxes; they may close before the map does.
    std::array<QPointer<QLineEdit>, 4> m_caller;
    MapPoint m_pressedAt;
};

} // namespace kelmo::map
