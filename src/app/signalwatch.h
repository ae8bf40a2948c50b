#pragma once

#include <QObject>
#include <QTimer>

// Turns SIGINT/SIGTERM and SIGUSR1 into Qt signals. The C handlers only set flags; a short timer
// picks them up on the event loop, where the station may be touched.
class SignalWatch : public QObject {
    Q_OBJECT

public:
    explicit SignalWatch(QObject *parent = nullptr);

signals:
    void terminateRequested();
    void reportRequested();

private:
    void poll();

    QTimer timer_;
};
