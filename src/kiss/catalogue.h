#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The satellite catalogue sat_app.ini: one line per satellite, fields separated by ";":
// name; KISS host; KISS port; soundmodem command line. Lines end with CR LF, LF or CR. Every use of
// the file (selection, check, make, following passes) goes through this module, and every one
// matches names by SameSatelliteName.

// What a satellite's catalogue line asks of the KISS link: the soundmodem to run and where it
// serves KISS.
struct SoundmodemPlan {
    std::optional<QString> command; // absent: no soundmodem is started
    std::optional<QString> host;    // absent: the remote stays as it is
    qint64 port = 0;
    QString workingDir;
};

// The fields of one line, at most four (later ones are ignored).
QStringList SplitCatalogueLine(const QString &line);

// True when the two names are equal once every blank is removed from both (never for an empty name):
// catalogue lines written with the listed names, blanks and all, still find their satellite.
bool SameSatelliteName(const QString &a, const QString &b);

// The fields of the first non-empty line whose field 1 names `satName`; nothing when none does.
std::optional<QStringList> FindCatalogueLine(const QByteArray &content, const QString &satName);

// The plan of a line found: field 4 is the command (started in `workingDir`), fields 2 and 3 the
// host and port (the port's leading number). A field that is missing leaves its part of the plan out.
SoundmodemPlan SoundmodemPlanOf(const QStringList &fields, const QString &workingDir);

// The names of `listed` that a catalogue line names, in the catalogue's order, each once.
QStringList CatalogueOrder(const QByteArray &content, const QStringList &listed);

// The catalogue that make writes: one CR LF line per name, all on localhost:8100 with the default
// soundmodem program.
QByteArray MakeCatalogue(const QStringList &names);

struct CatalogueWrite {
    QString error;  // empty when the file was written
    QString keptAs; // where the catalogue it replaced was kept; empty when there was none
};

// Writes the made catalogue to `path`. An existing catalogue is first kept beside it as
// "<path>.bak", so an operator's soundmodem lines are never lost to one click; when it cannot be
// kept, nothing is written.
CatalogueWrite WriteCatalogue(const QString &path, const QStringList &names);

// Runs the catalogue check and returns its report lines in order. `content` is empty when the catalogue is
// missing or unreadable. Field 4 is a command line: its program (first word) must exist, which the
// caller decides with `programExists`. Names match the listed satellites as SameSatelliteName does.
QStringList CheckCatalogue(const std::optional<QByteArray> &content, const QStringList &listNames,
                           const std::function<bool(const QString &)> &programExists);
