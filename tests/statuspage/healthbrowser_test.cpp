// The health line of a real station's page in a real browser: OK while the soundmodem is there,
// the KISS problem once it is gone, without a reload.
#include "headlesschromium.h"
#include "stationfixture.h"

#include "passes/unattended.h"
#include "statuspage/statuspage.h"

#include <QDir>
#include <QFile>

namespace {

// The check comes before StationFixture::SetUp, so no station is set up when the test is skipped.
class HealthInBrowser : public StationFixture {
protected:
    void SetUp() override
    {
        if (!HeadlessChromium::Available())
            GTEST_SKIP() << "no " << HeadlessChromium::Program().toStdString() << " (scripts/install-deps.sh installs it)";
        StationFixture::SetUp();
    }

    // A failed evaluation gives a null value, which reads as an empty text in the helpers below.
    QJsonValue value(const QString &expression) { return browser.evaluate(expression).value_or(QJsonValue()); }
    // Optional chaining returns '' while the element is not yet on the page, so polling never hits
    // a JavaScript error.
    QString healthText() { return value(QStringLiteral("document.getElementById('health-text')?.textContent ?? ''")).toString(); }
    QString healthLevel() { return value(QStringLiteral("document.getElementById('health')?.dataset.level ?? ''")).toString(); }

    HeadlessChromium browser;
    // Declared before page, so page is destroyed first; the StatusPage is given *unattended and
    // must not outlive it.
    std::unique_ptr<Unattended> unattended;
    std::unique_ptr<StatusPage> page;
};

TEST_F(HealthInBrowser, TurnsFromOkToTheKissProblemWhenTheSoundmodemStops)
{
    writeConf();
    start(StationOptions{.tcpClient = true});
    ASSERT_TRUE(waitConnected());
    // Both are created only after the KISS connection is up, so the first health shown should be
    // OK.
    unattended = std::make_unique<Unattended>(station->forPasses(), clock);
    page = std::make_unique<StatusPage>(station->view(), *unattended, clock);
    // Port 0 on localhost; the real address comes from page->url().
    ASSERT_EQ(page->start({QHostAddress(QHostAddress::LocalHost), 0, {}}), QString());
    // A short window is enough to show the health line in the screenshot.
    ASSERT_EQ(browser.open(page->url(), 900, 260), QString());
    ASSERT_TRUE(WaitFor([&] { return healthText() == QStringLiteral("OK"); }, 15000)) << healthText().toStdString();
    EXPECT_EQ(healthLevel(), QStringLiteral("ok"));
    // Set on the window so that a reload, which would drop it, is caught at the end.
    ASSERT_TRUE(browser.evaluate(QStringLiteral("window.sameDocument = true")));

    // The soundmodem ends: its connection closes and nothing listens on its port any more.
    const QString down = QStringLiteral("KISS down (127.0.0.1:%1: ").arg(kissPort());
    // Closing the listener makes every reconnection fail. Closing the accepted peers ends the
    // current connection.
    kissServer.close();
    for (QTcpSocket *peer : peers)
        peer->close();
    // Both parts must appear: the KISS failure itself and the note of a scheduled retry.
    ASSERT_TRUE(WaitFor([&] { return healthText().startsWith(down) && healthText().contains(QStringLiteral("next try in")); },
                        15000))
        << healthText().toStdString();
    EXPECT_EQ(healthLevel(), QStringLiteral("problem"));
    EXPECT_EQ(value(QStringLiteral("getComputedStyle(document.querySelector('#health li')).color")).toString(),
              QStringLiteral("rgb(198, 40, 40)")); // HealthColour(HealthLevel::Problem)
    EXPECT_TRUE(value(QStringLiteral("window.sameDocument")).toBool()) << "the page was loaded again";

    const QByteArray png = browser.screenshot();
    ASSERT_TRUE(png.startsWith("\x89PNG"));
    QFile file(QDir::current().filePath(QStringLiteral("statuspage-health.png")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(png);
    std::printf("screenshot: %s\n", qPrintable(file.fileName()));
}

} // namespace
