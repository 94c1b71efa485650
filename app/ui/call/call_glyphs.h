#pragma once

#include "ui/base/desktop/desktop_glyph.h"

// The glyphs of the call views: softphone, call cards, transfer picker,
// park slots and the registration sheets.
class CallGlyphs {
public:
    static DesktopGlyph phone();
    static DesktopGlyph endCall();
    // An arrow into a handset: an incoming or waiting call.
    static DesktopGlyph callReceived();
    static DesktopGlyph microphone();
    static DesktopGlyph microphoneOff();
    static DesktopGlyph pause();
    static DesktopGlyph dialPad();
    // An arrow out of a handset: transfer.
    static DesktopGlyph callForwarded();
    static DesktopGlyph swap();
    static DesktopGlyph backspace();
    static DesktopGlyph headset();
    static DesktopGlyph search();
    static DesktopGlyph parking();
    static DesktopGlyph phoneCheck();
    static DesktopGlyph phoneOff();
    static DesktopGlyph phoneRemove();
    static DesktopGlyph bellOff();
    static DesktopGlyph mobile();
    static DesktopGlyph person();
};
