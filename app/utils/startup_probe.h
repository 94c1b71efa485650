#pragma once

class QWidget;

// A measuring aid for the start-up benchmark (bench/startup); it does
// nothing unless the environment variable QUORVIX_STARTUP_PROBE is set.
//
// The home shell's first page calls pageFilled() when its list holds rows.
// The probe then waits for that page's next frame and prints one line on
// standard output:
//   quorvix-startup-probe first-filled-frame <steady clock, ns>
// (the monotonic clock, comparable with the benchmark's own). With the value
// "stay" the program keeps running (the idle memory reading); with any other
// value it quits after the line.
class StartupProbe {
public:
    static bool enabled();
    static void pageFilled(QWidget* page);
};
