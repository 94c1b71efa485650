/*
 * Builds a new, parentless page on each call and hands it to navigation.
 */
#include "ui/settings/audio_devices/audio_devices_routes.h"

#include "ui/common/navigation/navigation_utils.h"
#include "ui/settings/audio_devices/audio_devices_page.h"

void openAudioDevicesPage(QWidget* from)
{
    NavigationUtils::push(from, new AudioDevicesPage());
}
