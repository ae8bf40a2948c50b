#pragma once

#include "app/displaymodel.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class Clock;
class KissClient;
class Soundmodem;
class HttpUploader;
struct HttpAnswer;
class QTimer;
struct ProgramState;
class BoundedLines;

// Start-up choices from the command line; the defaults are the program as an operator knows it.
struct StationOptions {
    QString stationDir{};     // holds conf.ini, sat_app.ini and debug reports
    QString defaultLogDir{};  // KISS logs without FILE_PATH; empty: the station directory
    bool tcpClient = false;   // start with "TCP client" ticked
    bool noFilter = false;    // start with the visibility filter off
    bool suppressOutput = false;
    bool allowUpload = false; // tick "allow data transfer" again after every selection
    QString satellite{};      // select this name at start-up instead of the first one
};

// What the close request leads to.
enum class CloseDecision {
    Close, // the program may end now
    Ask,   // requests are still queued: the operator must confirm
};

enum class CheckBox { Check1 = 1, Check2, Check3, Check4, Check5 };

// The station core: owns the program state, the KISS client, the soundmodem, the uploader and the
// timers, and runs every handler. The window (or headless mode) drives it through the public slots
// and shows it through `display()` and the signals; it decides nothing of its own.
class Station : public QObject {
    Q_OBJECT

public:
    Station(const Clock &clock, StationOptions options, QObject *parent = nullptr);
    ~Station() override;

    // Runs the start-up sequence. Returns false, having done nothing, when conf.ini is missing.
    // The rest of the sequence may continue asynchronously; `startUpFinished` tells when it ended.
    bool startUp();

    const DisplayModel &display() const { return display_; }
    const ProgramState &state() const { return *state_; }
    const StationOptions &options() const { return options_; }

    // The event log, newest entry first, each entry ending in CR LF (as the pane reads).
    QString eventLogText() const;
    // The frame list, oldest line first, each ending in CR LF.
    QString frameListText() const;

    // Path of conf.ini, for the message that it is missing.
    QString confPath() const;

    int kissState() const;
    qint64 soundmodemPid() const;
    int queuedRequests() const; // BufferCount
    bool isSelecting() const { return selectionRunning_; }

public slots:
    void selectSatellite(const QString &name); // Click of Combo1
    void setCheck(CheckBox box, bool ticked);  // a check box clicked by the operator
    void clearCounters();                      // CLR (Command2)
    QString writeDebugReport();                // Options / write debug file; its path, or empty
    void makeCatalogue();                      // Options / make sat_app.ini file
    void checkCatalogue();                     // Options / check sat_app.ini file
    // The window's real position in twips, recorded before a close request.
    void setWindowPosition(int leftTwips, int topTwips);
    // Runs the close sequence up to the question about queued requests.
    CloseDecision requestClose();
    // Final clean-up before the process ends; harmless when repeated.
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
    void closeOtherWindows();             // the About window goes with a full close

private:
    struct SelectionRun;
    struct SendRun;

    // Start-up (startup.cpp).
    void applySettings(const QByteArray &confContent);
    void readElementSets();
    void continueStartUp();
    void prepareChart();

    // Frame arrival (framearrival.cpp).
    void onFrame(const QByteArray &rxData);
    void writeKissLog(bool plainCase);
    void decodeHeader();
    void enqueueUpload();

    // The 1 s tick (supervision.cpp).
    void onSecondTick();
    void runTrackingCycle();
    void superviseConnection();
    void clickCheck5(bool ticked);
    QString connectionStateText();

    // The 50 ms tick (sendcycle.cpp).
    void onSendTick();
    void onAnswer(const HttpAnswer &answer);
    void postExtraReport(const std::shared_ptr<SendRun> &run);
    void finishSendCycle(const std::shared_ptr<SendRun> &run);

    // Selection (selection.cpp).
    void runSelection(const QString &name);
    void searchCatalogue(const std::shared_ptr<SelectionRun> &run);
    void restartSoundmodem(const std::shared_ptr<SelectionRun> &run);
    void startNewSoundmodem(const std::shared_ptr<SelectionRun> &run);
    void reconnectAfterSelection(const std::shared_ptr<SelectionRun> &run);
    void finishSelection();

    // Closing (closing.cpp).
    void cleanLogDirectory();
    void saveWindowPosition();

    // Shared displays (station.cpp).
    void addEventLog(const QString &entry);
    void addTimestampedEventLog(const QString &text);
    void addFrameListLine(const QString &line);
    void refreshStatusLine();
    void updateChart();
    void refreshFileStatus();
    void setKissRemote();
    QString tcpPortText() const;

    const Clock &clock_;
    StationOptions options_;
    std::unique_ptr<ProgramState> state_;
    DisplayModel display_;
    std::unique_ptr<BoundedLines> eventLog_;  // Text3
    std::unique_ptr<BoundedLines> frameList_; // Text1
    KissClient *kiss_;
    Soundmodem *soundmodem_;
    HttpUploader *uploader_;
    QTimer *timer2_; // 50 ms: the send cycle
    QTimer *timer3_; // 1 s: tracking and connection supervision
    QString programDir_;
    std::optional<int> windowLeft_;
    std::optional<int> windowTop_;
    bool selectionRunning_ = false;
    std::optional<QString> pendingSelection_;
    bool startUpWaiting_ = false;
    QString lastLogWriteError_;
    std::shared_ptr<SendRun> sendRun_;
};
