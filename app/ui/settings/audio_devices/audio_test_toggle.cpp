/*
 * Stops the running test directly, but asks the call manager before a start, which therefore waits
 * for the answer.
 */
#include "ui/settings/audio_devices/audio_test_toggle.h"

#include "sip/call_state.h"
#include "sip/sip_call_manager.h"

void toggleAudioTest(DesktopAudioTest& test, AudioTestMode mode, const std::shared_ptr<SipCallManager>& callManager,
                     std::function<void()> busy, std::function<void()> done)
{
    if (test.mode().value() == mode) {
        test.stop(std::move(done));
        return;
    }
    // Copied into the call query, so it must own its callbacks; `test` is held by reference and
    // has to outlive the answer.
    auto start = [&test, mode, busy = std::move(busy), done](bool inCall) {
        if (inCall) {
            if (busy) busy();
            if (done) done();
            return;
        }
        test.start(mode, done);
    };
    if (!callManager) {
        start(false);
        return;
    }
    callManager->getCurrentCall([start](SipCallModelRef call) { start(call && call->state != CallState::NONE); });
}
