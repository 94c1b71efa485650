#pragma once

class QWidget;

// Opens the audio-devices page as a sheet over `from`.
void openAudioDevicesPage(QWidget* from);
