// The 1 s tick: the tracking cycle first, then the KISS connection's display, log and reconnect.
#include "station/station.h"

#include "station/programstate.h"
#include "station/stationview.h"
#include "station/trackdisplay.h"
#include "kiss/kisslink.h"
#include "upload/uploadpipeline.h"
#include "timeutil/timestamps.h"

#include <QLocale>

void Station::onSecondTick()
{
    runTrackingCycle();
    showConnection();
    emit secondTick();
    emit changed();
}

void Station::runTrackingCycle()
{
    ProgramState &s = *state_;
    const QDateTime utc = UtcNow(clock_);
    const CycleTime time{utc.date().day(), utc.date().month(), utc.date().year(),
                         utc.time().hour(), utc.time().minute(), utc.time().second()};
    const StationSite site = view().site();
    const CycleResult result =
        TrackingCycle(s.satellite.CurrentElements, site, time, s.track);
    const double ageDays = result.DayNumber + result.DayFraction - result.EpochDay;
    s.elementAgeDays = result.Computed ? std::optional(ageDays) : std::nullopt;

    const QLocale locale;
    display_.Label12 = DateLineText(utc, locale);
    const LookAngleLine look = LookAngleLineOf(s.track, locale);
    display_.Label10 = look.text;
    display_.Label10Bold = look.bold;
    display_.Label10Colour = look.colour;
    // A request in flight keeps its wait text up; the tick would otherwise hide it for good.
    display_.Label9 = uploads_->sending()
        ? uploads_->waitText()
        : ElementAgeText(ageDays, locale);
}

void Station::showConnection()
{
    link_->supervise(state_->switches.keepConnected);
    display_.Label2 = link_->connectionLine();
    display_.Shape2 = link_->lampColour();
}
