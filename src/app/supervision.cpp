// The 1 s tick: the tracking cycle first, then the KISS connection's display, log and reconnect.
#include "app/station.h"

#include "kiss/kissclient.h"
#include "app/programstate.h"
#include "timeutil/timestamps.h"
#include "app/trackdisplay.h"

#include <QLocale>

// Order matters: the tracking labels are refreshed first, then the connection line, and changed()
// is emitted once both are current.
void Station::onSecondTick()
{
    runTrackingCycle();
    superviseConnection();
    emit changed();
}

// Passes the UTC moment, broken into fields, with the configured site and attitude to
// TrackingCycle, which updates s.track; the labels are then drawn from s.track and the cycle's
// result.
void Station::runTrackingCycle()
{
    ProgramState &s = *state_;
    const QDateTime utc = UtcNow(clock_);
    const CycleTime time{utc.date().day(), utc.date().month(), utc.date().year(),
                         utc.time().hour(), utc.time().minute(), utc.time().second()};
    const StationSite site{s.config.QthLat, s.config.QthLong, s.config.QthHeight};
    const CycleResult result =
        TrackingCycle(s.satellite.CurrentElements, site, s.AttitudeLon, s.AttitudeLat, time, s.track);

    const QLocale locale;
    display_.Label12 = Label12Text(utc, locale);
    const Label10Look look = Label10Of(s.track, locale);
    display_.Label10 = look.text;
    display_.Label10Bold = look.bold;
    display_.Label10Colour = look.colour;
    // The age of the element set in days: the cycle's day number plus its fraction, minus the
    // epoch day.
    display_.Label9 = Label9Text(result.DayNumber + result.DayFraction - result.EpochDay, locale);
}

// The state's text; the lamp takes the state's colour (states without a text leave it as it is).
QString Station::connectionStateText()
{
    const ConnectionStateDisplay look = ConnectionStateText(kiss_->state());
    if (look.colour)
        display_.Shape2 = *look.colour;
    return look.text;
}

void Station::superviseConnection()
{
    ProgramState &s = *state_;
    display_.Label2 = s.config.TcpServer + u':' + tcpPortText() + QStringLiteral(" -> ") + connectionStateText();
    // The event log gets a line only when the text changes, not on every tick.
    if (display_.Label2 != s.LastConnText)
        addEventLog(display_.Label2);
    s.LastConnText = display_.Label2;

    const int state = kiss_->state();
    // While Check5 is ticked and the client reports state 0 or 8, the connection is closed and
    // opened again on each tick.
    if (display_.Check5 && (state == 0 || state == 8)) {
        kiss_->close();
        kiss_->connectToRemote();
    }
}

void Station::clickCheck5(bool ticked)
{
    display_.Check5 = ticked;
    if (kiss_->state() != 0)
        kiss_->close();
    if (ticked)
        kiss_->connectToRemote();
    display_.Label2 = connectionStateText();
    if (ticked && kiss_->state() == 9)
        kiss_->close();
}
