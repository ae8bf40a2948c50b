// The element-set reader of every format, then one tracking cycle for every set it read.
#include "omm/elementtext.h"
#include "track/elementreader.h"
#include "track/elementselect.h"
#include "track/trackingcycle.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

// Records are numbered from 1, so this loop runs 1 through SetsRead, and a read of zero sets runs
// no cycle at all.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray content(reinterpret_cast<const char *>(data), qsizetype(size));
    ElementTable table;
    const ElementReadResult result = ReadElementSets(CheckElementText(content), table);
    if (result.SetsRead < 0 || result.SetsRead > ElementTable::Capacity)
        std::abort();
    const StationSite site{48.25, 11.5, 0.5};
    const CycleTime time{19, 9, 2022, 12, 34, 56};
    for (int number = 1; number <= result.SetsRead; ++number) {
        // Looking a set up by the name of a record just read must always succeed, so an empty
        // selection stops the run.
        const std::optional<ElementSelection> chosen = SelectElementSet(table, table.Record(number).Name);
        if (!chosen)
            std::abort();
        // Each set gets a fresh TrackState, so one set's cycle cannot feed the next.
        TrackState state;
        TrackingCycle(chosen->CurrentElements, site, time, state);
    }
    return 0;
}
