#pragma once

#include "sip/desktop/desktop_audio_test.h"

#include <functional>
#include <memory>

class SipCallManager;

// The test buttons of the audio-devices page: pressing the running test's
// button stops it; pressing another starts that test unless a call is under
// way (any call state but NONE), which `busy` is told instead. Without a
// call manager there is no call.
void toggleAudioTest(DesktopAudioTest& test, AudioTestMode mode, const std::shared_ptr<SipCallManager>& callManager,
                     std::function<void()> busy, std::function<void()> done = {});
