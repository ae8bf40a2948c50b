// The demo station's status page in a real browser: the connection says Connected, the frame list
// grows in place as the replayed pass goes on, the sky view has a track; a screenshot is saved.
#include "demostation.h"
#include "headlesschromium.h"
#include "waitfor.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

// Needs the chromium program; without it the test is skipped rather than failed.
TEST(DemoStationPage, ShowsTheStationLiveInABrowser)
{
    if (!HeadlessChromium::Available())
        GTEST_SKIP() << "no " << HeadlessChromium::Program().toStdString() << " (scripts/install-deps.sh installs it)";
    DemoStation demo;
    // start() returns an empty text on success, so comparing with QString() prints the error text
    // on failure.
    ASSERT_EQ(demo.start(), QString());
    HeadlessChromium browser;
    ASSERT_EQ(browser.open(demo.pageUrl(), 1000, 1500), QString());
    // A failed evaluation becomes a null JSON value, so the comparisons below fail rather than
    // throw.
    const auto value = [&](const QString &expression) { return browser.evaluate(expression).value_or(QJsonValue()); };
    // Gives -1 when the expression does not yield a number.
    const auto rows = [&] { return value(QStringLiteral("document.querySelectorAll('#frames tr').length")).toInt(-1); };
    ASSERT_TRUE(WaitFor([&] { return value(QStringLiteral("document.getElementById('frames') !== null")).toBool(); }, 15000));
    ASSERT_TRUE(browser.evaluate(QStringLiteral("window.sameDocument = true")));

    EXPECT_TRUE(WaitFor([&] { return value(QStringLiteral("document.getElementById('kiss-state').textContent")) == QLatin1String("Connected"); },
                        15000));
    // Counted once the connection reads Connected, so the rows compared below are ones that
    // arrived later during the replay.
    const int before = rows();
    EXPECT_TRUE(WaitFor([&] { return rows() > before; }, 15000)) << "the frame list stayed at " << before << " rows";
    EXPECT_TRUE(value(QStringLiteral("window.sameDocument")).toBool()) << "the page was loaded again";
    // Optional chaining yields 0 when there is no track polyline, so a missing track fails the
    // check instead of throwing in the page.
    EXPECT_GE(value(QStringLiteral("document.querySelector('#sky polyline.track')?.points.numberOfItems ?? 0")).toInt(), 2);
    EXPECT_TRUE(value(QStringLiteral("document.querySelector('#sky circle.sat') !== null")).toBool());

    const QByteArray png = browser.screenshot();
    // Checks the PNG signature bytes before the data is written out.
    ASSERT_TRUE(png.startsWith("\x89PNG"));
    QFile file(QDir::current().filePath(QStringLiteral("statuspage-demo.png")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(png);
    std::printf("screenshot: %s\n", qPrintable(file.fileName()));
}

} // namespace
