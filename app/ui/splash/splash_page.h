#pragma once

#include <QWidget>

// The first page: the logo, shown while the stored sign-in is checked. Its
// first insertion releases the deferred first frame.
class SplashPage : public QWidget {
    Q_OBJECT
public:
    explicit SplashPage(QWidget* parent = nullptr);
};
