#pragma once

#include "kiss/catalogue.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class KissLink;

// Who asked for a selection: the operator (or the start-up), or pass following, which keeps "allow
// data transfer" as it stands.
enum class SelectionOrigin { Operator, PassFollowing };

// The choice of a satellite as a sequence in time. Its first steps take effect at once and are the
// station's (`steps`: element set, counters, displays, catalogue line); when they ask for a
// soundmodem switch, the selection goes on once the KISS link has ended the old soundmodem,
// started the new one and connected. A selection asked for while one runs comes after it; only the
// latest request waits.
class Selection : public QObject {
    Q_OBJECT

public:
    // Runs the steps that take effect at once; returns the soundmodem switch, if one is needed.
    using Steps = std::function<std::optional<SoundmodemPlan>(const QString &name, SelectionOrigin origin)>;

    Selection(KissLink &link, Steps steps, QObject *parent = nullptr);

    void request(const QString &name, SelectionOrigin origin = SelectionOrigin::Operator);
    bool isRunning() const { return running_; }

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

    KissLink &link_;
    Steps steps_;
    bool running_ = false;
    std::optional<Request> waiting_;
};
