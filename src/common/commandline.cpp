/*
 * Answers --help and --version and reports command lines that cannot run, naming the program by
 * the bare file name it was started as.
 */
#include "common/commandline.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

namespace {

QString ProgramName()
{
    const QStringList arguments = QCoreApplication::arguments();
    // Falls back to the application name when the argument list is empty.
    return arguments.isEmpty() ? QCoreApplication::applicationName() : QFileInfo(arguments.first()).fileName();
}

// Qt names the program by the path it was started with; the bare name reads better.
QString HelpText(const QCommandLineParser &parser)
{
    QString text = parser.helpText();
    const QStringList arguments = QCoreApplication::arguments();
    if (!arguments.isEmpty())
        text.replace(QStringLiteral("Usage: ") + arguments.first(), QStringLiteral("Usage: ") + ProgramName());
    return text;
}

} // namespace

int UsageError(const QCommandLineParser &parser, const QString &reason)
{
    // Only the first line of the help text, the usage line, follows the reason, so the error stays
    // on one line.
    QTextStream(stderr) << ProgramName() << ": " << reason << ' ' << HelpText(parser).section(u'\n', 0, 0)
                        << " (--help lists the options)" << Qt::endl;
    return UsageExitCode;
}

std::optional<int> AnswerCommandLine(QCommandLineParser &parser, const QStringList &arguments)
{
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    // A parse failure ends the program with the usage error before help or version is looked at.
    if (!parser.parse(arguments))
        return UsageError(parser, parser.errorText());
    // --help-all would add Qt's own options; the station's programs document only their own.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        QTextStream(stdout) << HelpText(parser);
        return 0;
    }
    // Help wins when both --help and --version are given.
    if (parser.isSet(version)) {
        QTextStream(stdout) << ProgramName() << ' ' << TELLWICK_VERSION << Qt::endl;
        return 0;
    }
    return std::nullopt;
}
