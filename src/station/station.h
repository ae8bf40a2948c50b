#pragma once

#include "station/displaymodel.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <optional>

class Clock;
class FrameIntake;
struct FrameOutcome;
class KissLink;
class UploadPipeline;
class Selection;
enum class SelectionOrigin;
class StationView;
class StationEquipment;
class PassesStation;
class StationForPasses;
struct ProgramState;
class BoundedLines;
struct OperatorSwitches;

// Start-up choices from the command line; the defaults are the program as an operator knows it.
struct StationOptions {
    QString stationDir{};     // holds conf.ini, sat_app.ini and debug reports
    QString defaultLogDir{};  // KISS logs without FILE_PATH; empty: the station directory
    bool tcpClient = false;   // start with "TCP client" ticked
    bool noFilter = false;    // start with the visibility filter off
    bool suppressOutput = false;
    bool allowUpload = false; // tick "allow data transfer" again after every selection (or ALLOW_UPLOAD = ON)
    QString satellite{};      // select this name at start-up instead of the first one
    bool followPasses = false; // choose the catalogue's satellite that is up (see Unattended)
};

// What the close request leads to.
enum class CloseDecision {
    Close, // the program may end now
    Ask,   // requests are still queued: the operator must confirm
};

// Where a debug report went.
struct DebugReportResult {
    QString path;
    QString error; // empty when the report was written whole
};

// The station core and its composition root. It owns the program state and its collaborators,
// each with its own sockets, processes, timers and counters:
//   KissLink        the soundmodem, the KISS connection and its supervision
//   UploadPipeline  the request queue, the uploads and their counters
//   FrameIntake     the road of one received frame: display, log record, request
//   Selection       the choice of a satellite as a sequence in time
//   StationEquipment    the antenna rotator and the radio, through Hamlib's daemons
// and runs the sequences that span them: start-up (startup.cpp), the 1 s tracking tick
// (tracking.cpp), the catalogue commands (cataloguecommands.cpp) and closing (closing.cpp); a
// selection runs its own steps and asks the station for the displays. The window (or headless mode) drives it through the public slots and shows
// it through `display()` and the signals; it decides nothing of its own. Those beside the core
// that follow it read `view()`.
class Station : public QObject {
    Q_OBJECT

public:
    Station(const Clock &clock, StationOptions options, QObject *parent = nullptr);
    ~Station() override;

    // Runs the start-up sequence. Returns false, having done nothing, when conf.ini is missing.
    // The rest of the sequence may continue asynchronously; `startUpFinished` tells when it ended.
    bool startUp();

    const DisplayModel &display() const { return display_; }
    const StationOptions &options() const { return options_; }
    const KissLink &link() const { return *link_; }
    const UploadPipeline &uploads() const { return *uploads_; }
    const StationView &view() const { return *view_; }
    const StationEquipment &equipment() const { return *equipment_; }
    // The station as the unattended station sees it.
    PassesStation &forPasses();

    // The event log, newest entry first, each entry ending in CR LF (as the pane reads).
    QString eventLogText() const;
    // The frame list, oldest line first, each ending in CR LF.
    QString frameListText() const;

    // Path of conf.ini, for the message that it is missing.
    QString confPath() const;
    bool isSelecting() const;
    // Whether "make sat_app.ini file" would replace a catalogue (the window asks first then).
    bool catalogueExists() const;

    // The element-set file read again while running: the list follows it; the selected satellite
    // keeps its name and takes its new elements without a selection (no soundmodem restart). False
    // when the selected satellite is no longer listed: it keeps its old elements.
    bool reloadElementSets();

public slots:
    void selectSatellite(const QString &name); // the operator picks a satellite
    // Pass following picks a satellite: the same selection, but "allow data transfer" stays as the
    // operator left it.
    void followSatellite(const QString &name);
    void setHoldBackBelowHorizon(bool on);
    void setStartSoundmodem(bool on);
    void setSuppressFrameDump(bool on);
    void setUploadAllowed(bool on);
    void setKeepConnected(bool on);            // "TCP client"
    void clearCounters();                      // CLR
    void logEvent(const QString &text);        // a timestamped event-log line from a collaborator
    DebugReportResult writeDebugReport();      // Options / write debug file
    void makeCatalogue();                      // Options / make sat_app.ini file
    void checkCatalogue();                     // Options / check sat_app.ini file
    void stopAntenna();                        // Options / Antenna / stop
    void parkAntenna();                        // Options / Antenna / park
    void antennaFollowsAgain();                // Options / Antenna / follow again
    // The window's real position in twips, recorded before a close request.
    void setWindowPosition(int leftTwips, int topTwips);

    // Closing. The window asks the operator when requestClose() says so and ends with
    // finalCleanUp(); without a window, closeUnattended() does the whole sequence.
    CloseDecision requestClose();
    // Without an operator to ask: queued requests get a few seconds to go out while nothing new is
    // taken, then `closed` tells how many were left. A second call closes at once.
    void closeUnattended();
    // Final clean-up before the process ends; harmless when repeated. `cleanedUp` follows once the
    // soundmodem has ended (it gets its grace time from the event loop): then the program may end.
    void finalCleanUp();

signals:
    void changed();                       // a display value changed
    void eventLogAdded(const QString &entry);   // a new top entry of Text3, without CR LF
    void frameListAdded(const QString &line);   // a new last line of Text1, without CR LF
    void framePaneAppended(const QString &text, Rgb colour); // inserted at the pane's caret
    void receptionDisplaysCleared();      // RichTextBox1 and Text1 emptied by a selection
    void chartReset();                    // CLR resets the chart
    void chartUpdated();                  // the chart's values were written again
    void startUpFinished();
    void startUpProblem(const QString &text); // a setting named at start that holds something back
    void secondTick();                    // the tracking cycle of this second has run (view() tells too)
    void closeOtherWindows();             // the About window goes with a full close
    void cleanedUp();                     // finalCleanUp() has finished: the program may end
    void closed(int unsentRequests);      // closeUnattended() has finished

public:
    // How long an unattended close waits for queued requests to be sent.
    static constexpr int DrainTimeoutMs = 10000;

private:

    // Start-up (startup.cpp).
    void applySettings(const QByteArray &confContent);
    void checkUploadIdentity();
    bool readElementSets(); // false when the list was left as it was
    void continueStartUp();
    void tellWhatIsMissing();
    void prepareChart();
    void mirrorSatellites();
    QStringList listOrder() const; // the satellites in the order the list shows them

    // After a frame was taken (station.cpp).
    void showFrame(const FrameOutcome &outcome);

    // The 1 s tick (tracking.cpp).
    void onSecondTick();
    void runTrackingCycle();
    void showConnection();

    // What a selection does through the station (station.cpp).
    void showSelectedSatellite();
    void clearReception();
    void selectionRan();

    // Closing (closing.cpp).
    void cleanLogDirectory();
    void saveWindowPosition();
    void drainTick();
    void finishUnattendedClose();

    // The antenna and the radio (station.cpp).
    void showAntennaAndRadio();

    // Shared displays (station.cpp).
    void setSwitch(bool OperatorSwitches::*which, bool on);
    void mirrorSwitches();
    void addEventLog(const QString &entry);
    void addTimestampedEventLog(const QString &text);
    void addFrameListLine(const QString &line);
    void refreshStatusLine();
    void updateChart();
    void refreshFileStatus();

    const Clock &clock_;
    StationOptions options_;
    std::unique_ptr<ProgramState> state_;
    DisplayModel display_;
    std::unique_ptr<BoundedLines> eventLog_;  // Text3
    std::unique_ptr<BoundedLines> frameList_; // Text1
    KissLink *link_;
    UploadPipeline *uploads_;
    FrameIntake *intake_;
    Selection *selection_;
    StationView *view_;
    StationEquipment *equipment_;
    StationForPasses *forPasses_;
    QTimer trackTimer_; // 1 s: tracking and connection supervision
    QTimer drainTimer_; // an unattended close waiting for the queue
    int drainElapsedMs_ = 0;
    bool closingUnattended_ = false;
    bool finishingUnattendedClose_ = false;
    QString programDir_;
    std::optional<int> windowLeft_;
    std::optional<int> windowTop_;
};
