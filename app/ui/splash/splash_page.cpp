#include "ui/splash/splash_page.h"

#include "utils/first_frame.h"

#include <QSvgWidget>
#include <QTimer>
#include <QVBoxLayout>

SplashPage::SplashPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SplashPage"));
    auto* layout = new QVBoxLayout(this);
    auto* logo = new QSvgWidget(QStringLiteral(":/assets/images/logo.svg"), this);
    logo->setObjectName(QStringLiteral("splashLogo"));
    logo->setFixedSize(120, 120);
    layout->addStretch();
    layout->addWidget(logo, 0, Qt::AlignCenter);
    layout->addStretch();
    QTimer::singleShot(0, this, [] { FirstFrame::release(); });
}
