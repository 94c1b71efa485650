#include "host_program.h"

#include "main_window.h"

#include "main.h"
#include "platform/core/desktop_platform.h"

#include <QApplication>

int HostProgram::run(QApplication& app, const std::function<void(MainWindow*)>& started)
{
    // The window only minimises on close; the program ends when the
    // application destroys it (tray quit).
    QApplication::setQuitOnLastWindowClosed(true);

    auto* window = new MainWindow();
    QObject::connect(window, &QObject::destroyed, &app, &QCoreApplication::quit);
    // Quit chosen during start-up: the window is already gone.
    if (!appMain(window, createDesktopPlatformServices(window))) return 0;
    if (started) started(window);
    const int result = app.exec();
    // Answers still queued at quit may hold the last reference to a service;
    // dropped here, they are destroyed outside the event queue's lock (at the
    // application's own clean-up a QObject among them would wait for that
    // lock for ever and the program would never end).
    QCoreApplication::removePostedEvents(nullptr);
    QCoreApplication::removePostedEvents(nullptr);
    return result;
}
