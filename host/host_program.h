#pragma once

#include <functional>

class MainWindow;
class QApplication;

// The host program around the application library, once the application
// object has its names: the main window, the client started in it, and how
// the program ends. Closing the window only minimises it (the client stays
// in the tray); the program ends when the application destroys the window
// (the tray's Quit).
class HostProgram {
public:
    // Runs the program until it ends; its exit code. `started` is called with
    // the window once the client runs in it (not when Quit was chosen during
    // start-up: the program then simply ends).
    static int run(QApplication& app, const std::function<void(MainWindow*)>& started = {});
};
