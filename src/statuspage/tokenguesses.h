#pragma once

#include <QHash>
#include <QHostAddress>
#include <QString>

// Wrong tokens counted by address over a window (a minute): an address that failed `allowed`
// times is slowed, answered 429 until the window ends, and each window that saw failures ends
// with one event-log line saying how many came from where.
class TokenGuesses {
public:
    explicit TokenGuesses(int allowed) : allowed_(allowed) {}

    bool slowed(const QHostAddress &address) const { return failures_.value(address) >= allowed_; }
    void failed(const QHostAddress &address);
    // Ends the window: its line ("" when nothing failed), and the counts start afresh.
    QString endWindow();

    // Addresses counted apart in a window; further ones are counted together.
    static constexpr int MaxAddresses = 256;

private:
    int allowed_;
    QHash<QHostAddress, int> failures_;
    int others_ = 0; // failures from addresses past MaxAddresses
};
