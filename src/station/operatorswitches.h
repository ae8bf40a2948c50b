#pragma once

// What the operator has switched on or off. The core decides by these; the window shows them as
// its check boxes.
struct OperatorSwitches {
    bool holdBackBelowHorizon = true; // frames received while the satellite is down are not logged
    bool startSoundmodem = false;     // a selection starts the catalogue's soundmodem
    bool suppressFrameDump = false;   // the frame pane shows stars instead of hex dumps
    bool uploadAllowed = false;       // received frames are queued for the telemetry server
    bool keepConnected = false;       // the KISS connection is opened and kept open
};
