#include "main_window.h"

MainWindow::MainWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QuorvixMainWindow"));
    resize(1280, 800);
}
