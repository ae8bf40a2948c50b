#pragma once

#include "kiss/catalogue.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class KissLink;
class UploadPipeline;
struct ProgramState;

// Who asked for a selection: the operator (or the start-up), or pass following, which keeps "allow
// data transfer" as it stands.
enum class SelectionOrigin { Operator, PassFollowing };

// The choice of a satellite as a sequence in time. Its first steps take effect at once: the element
// set, the upload switch, the counters and displays, the catalogue's line; when that line asks for a
// soundmodem switch, the selection goes on once the KISS link has ended the old soundmodem, started
// the new one and connected. A selection asked for while one runs comes after it; only the latest
// request waits.
class Selection : public QObject {
    Q_OBJECT

public:
    // What the station around it does for a selection, each at once.
    struct Effects {
        std::function<void()> nameChosen;       // the list shows the name asked for
        std::function<void()> satelliteTaken;   // track the new satellite now and show it
        std::function<void()> switchesChanged;  // the switch boxes follow the state
        std::function<void()> receptionCleared; // CLR, and the frame list and pane emptied
        std::function<void(const QString &)> log; // a timestamped event-log line
        std::function<void()> changed;          // a display value changed
    };

    Selection(ProgramState &state, KissLink &link, UploadPipeline &uploads, Effects effects,
              QObject *parent = nullptr);

    // The name asked for is the selected one at once, also while an earlier selection still runs.
    void request(const QString &name, SelectionOrigin origin = SelectionOrigin::Operator);
    bool isRunning() const { return running_; }

    // "allow data transfer" ticked again by every selection (--allow-upload, ALLOW_UPLOAD = ON);
    // once asked for, for the rest of the run.
    void allowUploadAfterEverySelection() { uploadAfterEverySelection_ = true; }
    bool uploadsAfterEverySelection() const { return uploadAfterEverySelection_; }

signals:
    void ran();      // one selection has taken its last step
    void finished(); // the last selection asked for has ended; none runs or waits

private:
    struct Request {
        QString name;
        SelectionOrigin origin;
    };

    void run(const Request &request);
    void afterRun();
    void takeSatellite(const QString &name);
    void settleUploadSwitch(SelectionOrigin origin);
    std::optional<SoundmodemPlan> soundmodemSwitch();
    void useConfiguredRemote();
    void tellIfNotForwarded();

    ProgramState &state_;
    KissLink &link_;
    UploadPipeline &uploads_;
    Effects effects_;
    bool running_ = false;
    std::optional<Request> waiting_;
    bool uploadAfterEverySelection_ = false;
    QSet<QString> toldWithoutCatalogue_; // satellites said to have no catalogue line
};
