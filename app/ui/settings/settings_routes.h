#pragma once

#include <functional>

class QWidget;

// The settings pages that live in other features, opened from the settings
// page's entries. Each function opens its page over `from` (the settings
// page, a SettingsPage) and reports its closing to
// SettingsPage::subPageClosed, so that the settings page reloads what the
// entry shows (calling mode, forwarding summary, balance). The call-forwarding page takes the
// voice destinations of SettingsPage::voiceDestinations(). An entry whose
// function is empty is not shown.
class SettingsRoutes {
public:
    using Open = std::function<void(QWidget* from)>;

    Open callingMode;
    Open callForwarding;
    Open audioDevices;
    Open billing;
    Open callReports;
    Open security;

    // The routes the settings page uses; a test may replace them.
    static SettingsRoutes& current();
};
