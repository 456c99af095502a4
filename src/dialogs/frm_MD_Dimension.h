#pragma once

#include "DialogBase.h"
#include "model/quality/MD_DimensionCollection.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kelmo {

// One axis dimension of a grid: its name, size, resolution and the resolution's unit. Opened to
// add a dimension to the collection or to change one of it; the choice is fixed by
// Form_Inicialitza. OK reads and checks the typed values on a working dimension and writes them
// only when every value is read and every rule passes: a new dimension is appended, a given one
// changed in place. A refused OK and leaving (Sortir, Esc, the close box) change nothing. Size and
// resolution are read with either decimal sign, the whole text or nothing.
//
//     frm_MD_Dimension dialog(owner);
//     dialog.Form_Inicialitza(grid->axisDimensionProperties);              // adds
//     dialog.Form_Inicialitza(grid->axisDimensionProperties, dimension);   // changes `dimension`
//     dialog.exec();  // an added dimension is the collection's last item
class frm_MD_Dimension : public dialogs::DialogBase {
    Q_OBJECT

public:
    explicit frm_MD_Dimension(QWidget *owner = nullptr);

    // dimToShow null: OK adds a dimension to dimCol; otherwise OK changes dimToShow.
    void Form_Inicialitza(
        std::shared_ptr<MD_DimensionCollection> dimCol, std::shared_ptr<MD_Dimension> dimToShow = nullptr);

    void bGravar_Click();
    void bSortir_Click();

protected:
    void activated() override;

private:
    void Form_Load();

    QLabel *Label1;
    QComboBox *combo_DimensionName;
    QLabel *Label2;
    QLineEdit *txtDimensionSize;
    QLabel *Label3;
    QLineEdit *txt_Resolution;
    QLabel *Label4;
    QLineEdit *txt_ResolutionUom;
    QPushButton *bGravar;
    QPushButton *bSortir;

    GlobalsPtr m_globals;
    std::shared_ptr<MD_DimensionCollection> m_dimCol;
    std::shared_ptr<MD_Dimension> m_dimension;
    bool m_adding = true;
};

} // namespace kelmo
