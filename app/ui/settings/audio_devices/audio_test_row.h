#pragma once

#include "sip/desktop/desktop_audio_test.h"
#include "ui/base/desktop/desktop_glyph.h"

#include <QString>
#include <QWidget>

#include <functional>

class QPushButton;
class DesktopGlyphView;
class TXText;

// The test row of one side: an outlined button for the row's test; while
// that test runs the button reads "Stop" (in the error colour) and a level
// bar with the row's hint stands beside it.
class AudioTestRow : public QWidget {
    Q_OBJECT
public:
    struct Texts {
        std::function<QString()> label;
        std::function<QString()> hint;
    };

    AudioTestRow(AudioTestMode mode, DesktopGlyph glyph, Texts texts, std::function<void()> pressed,
                 QWidget* parent = nullptr);

    AudioTestMode mode() const { return mode_; }
    // The running test changed: this row's test runs or not.
    void setRunning(bool running);
    void setLevel(double level);
    bool running() const { return running_; }
    double level() const { return level_; }
    QPushButton* button() const { return button_; }
    QString buttonText() const;
    void retext();

private:
    void restyle();

    AudioTestMode mode_;
    DesktopGlyph glyph_;
    Texts texts_;
    QPushButton* button_ = nullptr;
    QWidget* levelBox_ = nullptr;
    QWidget* bar_ = nullptr;
    TXText* hint_ = nullptr;
    bool running_ = false;
    double level_ = 0;
};
