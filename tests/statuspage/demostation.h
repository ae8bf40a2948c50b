#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// The demo station of `make run`, built from demo/ in a temporary directory on free ports, run
// headless with its status page on a free port: the recorded pass is replayed as the soundmodem
// and tellwick-sink takes the uploads.
class DemoStation {
public:
    ~DemoStation();
    // An error text when it did not come up.
    QString start();
    QString pageUrl() const { return pageUrl_; }

private:
    QTemporaryDir dir_;
    QProcess sink_;
    QProcess program_;
    QString pageUrl_;
};
