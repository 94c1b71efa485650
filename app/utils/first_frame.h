#pragma once

#include <functional>

// Holds back the first frame until the first page exists: the main window is
// shown only when release() is called the first time.
class FirstFrame {
public:
    static void hold(std::function<void()> show);
    static void release();
    static bool held();
};
