/*
 * Reads the SGP4 verification file into runs and renders each run's states as text.
 * ReadVerificationRuns pairs each "1 " line with the "2 " line after it, cuts both to the element
 * columns and reads start, stop and step from what follows on the second line. VerificationOutput
 * builds the orbit once, prints the state at 0 minutes, then steps through the run; Print ends the
 * run at the first propagation error.
 */
#include "verification.h"

#include "track/cataloguenumber.h"
#include "track/elementfields.h"
#include "track/elementlines.h"
#include "track/sgp4.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace {

// Element lines end here; a second line may carry the run's times after this column.
constexpr std::size_t ElementColumns = 69;

std::string StateLine(double minutes, const Sgp4State &s)
{
    char line[160];
    std::snprintf(line, sizeof line, " %16.8f %16.8f %16.8f %16.8f %12.9f %12.9f %12.9f\n", minutes,
                  s.Position.x, s.Position.y, s.Position.z, s.Velocity.x, s.Velocity.y, s.Velocity.z);
    return line;
}

std::string ErrorLine(double minutes, Sgp4Error error)
{
    char line[160];
    std::snprintf(line, sizeof line, "# error at %.8f minutes: code %d (%s)\n", minutes, static_cast<int>(error),
                  Sgp4ErrorText(error));
    return line;
}

// The state's line, or the error's; false when the run stops here.
bool Print(const Sgp4Orbit &orbit, double minutes, std::string &out)
{
    const Sgp4State s = orbit.At(minutes);
    if (s.Error != Sgp4Error::None) {
        out += ErrorLine(minutes, s.Error);
        return false;
    }
    out += StateLine(minutes, s);
    return true;
}

} // namespace

std::vector<VerificationRun> ReadVerificationRuns(const std::string &content)
{
    std::vector<VerificationRun> runs;
    std::istringstream lines(content);
    std::string line, first;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A new first line replaces any earlier one that was never paired.
        if (line.rfind("1 ", 0) == 0) {
            first = line;
            continue;
        }
        // A second line without a first line before it is passed over.
        if (line.rfind("2 ", 0) != 0 || first.empty())
            continue;
        const std::string second = line.substr(0, ElementColumns);
        VerificationRun run;
        // Catalogue number taken from columns 3 to 7 of the first line, or 0 when it cannot be
        // read.
        run.CatalogueNumber = ReadElementLineNumber(Columns(first, 3, 7)).value_or(0);
        run.Elements = Sgp4ElementsOf(ElementSetOfLines(first.substr(0, ElementColumns), second).Elements);
        // With nothing after column 69 the times stay 0, so only the state at 0 minutes is
        // printed.
        std::istringstream times(line.size() > ElementColumns ? line.substr(ElementColumns) : std::string());
        times >> run.Start >> run.Stop >> run.Step;
        runs.push_back(run);
        // Each second line needs its own first line.
        first.clear();
    }
    return runs;
}

std::string VerificationOutput(const VerificationRun &run)
{
    std::string out = std::to_string(run.CatalogueNumber) + " xx\n";
    const Sgp4Orbit orbit(run.Elements);
    // A step that is 0, negative or NaN prints the state at 0 minutes only.
    if (!Print(orbit, 0, out) || !(run.Step > 0))
        return out;
    // The first time is the start itself, unless that is the 0 already printed.
    double minutes = std::fabs(run.Start) > 1e-8 ? run.Start - run.Step : run.Start;
    while (minutes < run.Stop) {
        // The last step is shortened to land on stop: from 0 to 1000 by 360 gives 360, 720 and
        // then 1000.
        minutes = std::min(minutes + run.Step, run.Stop);
        if (!Print(orbit, minutes, out))
            break;
    }
    return out;
}
