// "make" and "check" of the catalogue (and of radio.ini).
#include "station/station.h"

#include "station/programstate.h"
#include "equipment/radiofile.h"
#include "equipment/stationequipment.h"
#include "common/files.h"
#include "kiss/catalogue.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// A program named with a path is looked for from the station directory, a bare name also on PATH.
bool ProgramExists(const QString &program, const QString &stationDir)
{
    if (program.isEmpty())
        return false;
    if (QFileInfo(QDir(stationDir).filePath(program)).isFile())
        return true;
    const bool bareName = !program.contains(u'/') && !program.contains(u'\\');
    return bareName && !QStandardPaths::findExecutable(program).isEmpty();
}

} // namespace

bool Station::catalogueExists() const
{
    return QFileInfo::exists(state_->config.SatAppPath);
}

void Station::makeCatalogue()
{
    const QString path = state_->config.SatAppPath;
    const QStringList names = listOrder();
    const CatalogueWrite write = WriteCatalogue(path, names);
    if (!write.error.isEmpty())
        addTimestampedEventLog(QStringLiteral("sat_app.ini not written: ") + write.error);
    else
        addTimestampedEventLog(QStringLiteral("sat_app.ini written with %1 satellites: %2%3")
                                   .arg(names.size())
                                   .arg(path, write.keptAs.isEmpty() ? QString()
                                                                     : QStringLiteral("; the old file is kept as ") + write.keptAs));
    emit changed();
}

// Each check makes a report of its own: the list holds the latest one only.
void Station::checkCatalogue()
{
    const FileRead file = ReadWholeFile(state_->config.SatAppPath);
    const std::optional<QByteArray> content = file.ok() ? std::optional(file.bytes) : std::nullopt;
    if (!file.ok() && !file.missing)
        addTimestampedEventLog(QStringLiteral("catalogue not read: ") + file.error);
    const auto programExists = [this](const QString &program) {
        return ProgramExists(program, programDir_);
    };
    for (const QString &line : CheckCatalogue(content, state_->satellites.names, programExists))
        addTimestampedEventLog(line);
    // The radio's frequencies, when the station has them.
    const FileRead radioFile = ReadWholeFile(equipment_->radioFilePath());
    for (const QString &line : radioFile.ok() ? CheckRadioFile(radioFile.bytes, state_->satellites.names) : QStringList())
        addTimestampedEventLog(line);
    emit changed();
}
