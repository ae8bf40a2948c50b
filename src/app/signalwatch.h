#pragma once

#include <QObject>
#include <QTimer>

// Turns SIGINT/SIGTERM, SIGUSR1 and SIGUSR2 into Qt signals. The C handlers only set flags; a short timer
// picks them up on the event loop, where the station may be touched.
class SignalWatch : public QObject {
    Q_OBJECT

public:
    explicit SignalWatch(QObject *parent = nullptr);

signals:
    void terminateRequested();
    void reportRequested();
    void antennaToggleRequested();  // SIGUSR2: park the antenna, or let it follow again

private:
    void poll();

    QTimer timer_;
};
