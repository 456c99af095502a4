#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace kelmo {

// A picture viewer for a graphic overview. Nothing opens it yet; its leave button has no action.
class frm_ImagePreview : public QDialog {
    Q_OBJECT

public:
    explicit frm_ImagePreview(QWidget *owner = nullptr);

    // Shows the picture, scaled to the image area when stretch is set. Throws RuntimeError when the
    // file is not a picture that can be read.
    void loadImage(const QString &path, bool stretch = false);

private:
    QLabel *imatge;
    QPushButton *cmd_quit;
};

} // namespace kelmo
