#pragma once

#include <QWidget>

// The program's one main window; the application library fills it.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
};
