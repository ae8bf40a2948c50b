#pragma once

#include <QLockFile>
#include <QString>

// One program per station directory: a lock file there, held while the program runs, so that two
// programs never append to the same day files and the same upload journal. A lock left behind by a
// program that ended without releasing it (a crash, a kill -9) is taken over.
class StationLock {
public:
    static constexpr const char *FileName = "tellwick.lock";

    enum class Outcome {
        Held,          // this program holds the station directory now
        HeldByAnother, // another running program holds it
        NotPossible,   // the lock file cannot be written (a read-only directory, say)
    };

    struct Result {
        Outcome outcome = Outcome::NotPossible;
        QString text; // why the lock is not held: which process holds it, or what failed
    };

    explicit StationLock(const QString &stationDir);

    Result take();
    QString path() const { return path_; }

private:
    QString holderText() const;

    QString stationDir_;
    QString path_;
    QLockFile file_;
};
