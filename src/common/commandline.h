#pragma once

#include <QStringList>

#include <optional>

class QCommandLineParser;

// Every program of the station ends a command line it cannot run the same way.
constexpr int UsageExitCode = 2;

// Adds --help and --version to `parser` and parses `arguments` (the program's name first).
// --help and --version (the project's version) are answered on standard output (exit status 0); an unknown option or a
// missing value gets the reason and the usage line on standard error, as one line (exit status
// `UsageExitCode`). Returns the exit status when the program is to end here, nothing when it runs.
std::optional<int> AnswerCommandLine(QCommandLineParser &parser, const QStringList &arguments);

// Tells on standard error, in one line, why the command line cannot run and how it is used.
// Returns `UsageExitCode`.
int UsageError(const QCommandLineParser &parser, const QString &reason);
