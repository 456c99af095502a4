#include "MDI_Main.h"

#include "Twips.h"
#include "Variables.h"

#include <QLabel>
#include <QStatusBar>

namespace kelmo {

using app::px;

MDI_Main::MDI_Main(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MDI_Main"));
    setWindowTitle(QStringLiteral("Kelmo"));
    resize(px(12075), px(9000));
    auto *comment = new QLabel(variables().comentariXML, this);
    comment->setObjectName(QStringLiteral("statusComment"));
    comment->setTextFormat(Qt::PlainText);
    statusBar()->addWidget(comment, 1);
}

} // namespace kelmo
