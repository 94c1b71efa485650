#include "host_program.h"

#include "main.h"
#include "build_settings.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quorvix"));
    QApplication::setApplicationName(QStringLiteral("Quorvix"));
    QApplication::setApplicationVersion(QStringLiteral(QUORVIX_VERSION));
    appPrepare();
    return HostProgram::run(app);
}
