#pragma once

#include <QList>
#include <QUrl>

// The conf.ini settings of an unattended station (read with the others by ReadStationConfig). Left
// out, they change nothing: no download, no automatic choice of satellite, no status line.
struct UnattendedSettings {
    QList<QUrl> TleUrls;           // TLE_URL: blank-separated addresses
    double TleRefreshHours = 12;   // TLE_REFRESH_HOURS
    bool FollowPasses = false;     // FOLLOW_PASSES = ON
    double FollowMinElevation = 0; // FOLLOW_MIN_EL, degrees
    int FollowHoldMinutes = 15;    // FOLLOW_HOLD_MINUTES: how long a satellite chosen by hand is kept while not up
    int StatusMinutes = 10;        // STATUS_MINUTES, 0 = no status line (headless only)
    QString StatusHttp;            // STATUS_HTTP = ADDRESS:PORT of the status page; empty: no page
    QString StatusToken;           // STATUS_TOKEN the page asks for
    QString StatusHosts;           // STATUS_HOSTS: further Host names a page without token answers
    QString StatusTlsCert;         // STATUS_TLS_CERT, STATUS_TLS_KEY: PEM files (relative to the station
    QString StatusTlsKey;          //   directory) with which the page is served over HTTPS
};
