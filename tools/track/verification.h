#pragma once

#include "track/sgp4elements.h"

#include <string>
#include <vector>

// A run of the published verification file of SGP4: an element set whose second line carries the
// start, stop and step of the run (minutes after the epoch) after its 69 columns.
struct VerificationRun {
    long CatalogueNumber = 0;
    Sgp4Elements Elements;
    double Start = 0;
    double Stop = 0;
    double Step = 0;
};

// The runs of the whole file, in file order; lines that are no element lines ("#" comments) are
// passed over. The element lines are read as they stand: the file holds sets made to fail.
std::vector<VerificationRun> ReadVerificationRuns(const std::string &content);

// The run's output in the published layout: "<number> xx", the state at 0 minutes, then from
// start to stop by step, ending on stop; a run that fails ends with a "#" line naming the error.
std::string VerificationOutput(const VerificationRun &run);
