#pragma once

#include <QMainWindow>

namespace kelmo {

// The main window of the program, opened when the start-up has succeeded.
class MDI_Main : public QMainWindow {
    Q_OBJECT

public:
    explicit MDI_Main(QWidget *parent = nullptr);
};

} // namespace kelmo
