/*
 * Reads the process's CPU time, resident memory and open file count into a ProcessSummary. The
 * memory and file figures each stay empty when /proc cannot be read or parsed.
 */
#include "statuspage/processsummary.h"

#include <QDir>
#include <QFile>

#include <ctime>

namespace {

// "VmRSS:   12345 kB" in /proc/self/status.
std::optional<double> ResidentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (!line.startsWith("VmRSS:"))
            continue;
        // mid(6) drops "VmRSS:" and simplified() collapses the blanks. For example, "VmRSS:
        // 12345 kB" gives ["12345", "kB"], which is 12345 * 1024 = 12641280 bytes.
        const QList<QByteArray> parts = line.mid(6).simplified().split(' ');
        bool ok = false;
        const double kilobytes = parts.value(0).toDouble(&ok);
        // Only a kB figure is taken; any other unit lets the scan go on and end in nullopt.
        if (ok && parts.value(1) == "kB")
            return kilobytes * 1024;
    }
    return std::nullopt;
}

std::optional<double> OpenFiles()
{
    const QDir fds(QStringLiteral("/proc/self/fd"));
    if (!fds.exists())
        return std::nullopt;
    // Less the one the listing itself holds open.
    return double(fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size() - 1);
}

} // namespace

ProcessSummary ReadProcessSummary(const QDateTime &started)
{
    ProcessSummary p;
    const std::clock_t cpu = std::clock();
    // clock() gives (clock_t)-1 when the time is unavailable, and then cpuSeconds keeps its
    // default.
    if (cpu != std::clock_t(-1))
        p.cpuSeconds = double(cpu) / CLOCKS_PER_SEC;
    p.residentBytes = ResidentBytes();
    p.openFiles = OpenFiles();
    // The start is kept in UTC like the snapshot's other times.
    p.started = started.toUTC();
    p.qtVersion = QString::fromLatin1(qVersion());
    return p;
}
