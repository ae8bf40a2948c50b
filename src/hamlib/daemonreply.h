#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// One answer of rotctld or rigctld to a command in the extended form ("+p"):
//
//     get_pos:
//     Azimuth: 51.70
//     Elevation: 45.00
//     RPRT 0
//
// The first line names the command (with the arguments of a set command after it), the lines
// between carry "Key: value" ("key=value" and a bare "done" in the state listing, "\dump_state"),
// and "RPRT n" ends it: 0 done, a negative number an error.
struct DaemonReply {
    QByteArray command;                           // "get_pos"; empty when the daemon left it out
    QList<QPair<QByteArray, QByteArray>> values;  // in the order they came
    int code = 0;

    // The value of `key` as a finite number written with a decimal point; nothing when absent or
    // not such a number.
    std::optional<double> number(const QByteArray &key) const;
};

// Reads one answer from the bytes of the stream, however they are cut. Only what a daemon writes
// is taken: printable ASCII lines of bounded length, a bounded number of them, the command's own
// name first, "RPRT" and a whole number last, nothing after it. Anything else is unreadable: the
// stream has lost its step with the commands and the connection must start again.
class ReplyReader {
public:
    enum class Status { Incomplete, Complete, Unreadable };

    static constexpr int MaxLineBytes = 200;
    static constexpr int MaxLines = 32;

    // `expectedCommand`: the name the answer must start with ("get_pos"); empty takes any.
    explicit ReplyReader(QByteArray expectedCommand = {});

    Status append(const QByteArray &bytes);
    Status status() const { return status_; }
    const DaemonReply &reply() const { return reply_; }  // whole once Complete
    QString problem() const { return problem_; }         // why it is Unreadable

private:
    Status takeLine(const QByteArray &line);
    Status fail(const QString &why);

    QByteArray expected_;
    QByteArray pending_;  // the start of a line not ended yet
    DaemonReply reply_;
    int lines_ = 0;
    Status status_ = Status::Incomplete;
    QString problem_;
};

// What a negative "RPRT" number means, for the event log ("invalid argument"); empty for others.
QString ReportCodeText(int code);

// Whether the daemon refused the command's value itself, so that sending it again is pointless:
// an invalid argument (-1), one out of the function's domain (-17), or, from Hamlib 4.6 on, one
// beyond the device's limits (-21).
bool RefusesTheValue(int code);
