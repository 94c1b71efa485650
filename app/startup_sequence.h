#pragma once

#include <functional>
#include <vector>

// Runs start-up steps strictly one after another: each step gets a `done`
// continuation and the next step starts only when it has been called. A step
// that throws is reported and the sequence goes on.
class StartupSequence {
public:
    using Done = std::function<void()>;
    using Step = std::function<void(Done done)>;

    struct Steps {
        Step holdFirstFrame;      // 1. defer the first frame
        Step initWindow;          // 2. window and tray
        Step initNotifier;        // 3. incoming-call notifications
        Step initSecureStore;     // 4. secure store and legacy migration
        Step initInjector;        // 5. service registry
        Step loadTheme;           // 6. saved theme
        Step loadLanguage;        // 7. saved language
        Step runRoot;             // 8. the root view
    };

    static void run(const Steps& steps, Done finished = {});
};
