#pragma once

#include "utils/rx/subscription.h"

#include <QWidget>

class AudioOptionCard;
class AudioTestRow;
class DesktopAudioDevices;
class DesktopAudioTest;
class DesktopRefreshButton;
class TXText;

// The microphone and audio output for calls, and a test of each: a view
// over the process's audio-device service and audio test, with no
// controller of its own. Opening it enumerates the devices again; closing
// it stops a running test. A test does not start during a call.
class AudioDevicesPage : public QWidget {
    Q_OBJECT
public:
    // The services (tests hand in their own; by default the process's).
    explicit AudioDevicesPage(QWidget* parent = nullptr);
    AudioDevicesPage(DesktopAudioDevices& devices, DesktopAudioTest& test, QWidget* parent = nullptr);
    ~AudioDevicesPage() override;

    AudioOptionCard* inputCard() const { return inputCard_; }
    AudioOptionCard* outputCard() const { return outputCard_; }
    AudioTestRow* microphoneTest() const { return micTest_; }
    AudioTestRow* listenTest() const { return listenTest_; }
    DesktopRefreshButton* refreshButton() const { return refresh_; }

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showInputs();
    void showOutputs();
    void showTest();
    void retext();

    DesktopAudioDevices& devices_;
    DesktopAudioTest& test_;
    TXText* title_ = nullptr;
    TXText* hint_ = nullptr;
    TXText* inputHeading_ = nullptr;
    TXText* outputHeading_ = nullptr;
    DesktopRefreshButton* refresh_ = nullptr;
    AudioOptionCard* inputCard_ = nullptr;
    AudioOptionCard* outputCard_ = nullptr;
    AudioTestRow* micTest_ = nullptr;
    AudioTestRow* listenTest_ = nullptr;

    Subscription inputsSub_;
    Subscription inputDefaultSub_;
    Subscription inputSelectedSub_;
    Subscription outputsSub_;
    Subscription outputDefaultSub_;
    Subscription outputSelectedSub_;
    Subscription modeSub_;
    Subscription levelSub_;
};
