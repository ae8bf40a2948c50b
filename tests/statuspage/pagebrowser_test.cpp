// The page in a real browser (Debian's chromium, headless): it updates itself in place, keeps
// hostile text as text in the DOM, and says when the station stops answering.
#include "headlesschromium.h"
#include "snapshots.h"
#include "waitfor.h"

#include "statuspage/statusserver.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <memory>

namespace {

// A station whose frame list grows by one every 300 ms while `growing`.
class GrowingSource : public StatusSource {
public:
    // Each tick prepends a frame stamped with the snapshot's generation time, counts it as
    // received, and drops the cached snapshot so the next request builds a fresh one.
    explicit GrowingSource(const QString &text = QStringLiteral("N0CALL")) : current_(SnapshotWithText(text))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            current_.frames.prepend(FrameSummary{current_.generated, 30, QStringLiteral("N0CALL-11"), QStringLiteral("CQ"),
                                                 QStringLiteral("3E0102"), QStringLiteral(">..")});
            current_.received += 1;
            snapshot_.reset();
        });
    }
    // Hands out one shared copy per state. A caller still holding an older pointer keeps that
    // unchanged const snapshot while the source grows.
    std::shared_ptr<const StatusSnapshot> snapshot() override
    {
        if (!snapshot_)
            snapshot_ = std::make_shared<const StatusSnapshot>(current_);
        return snapshot_;
    }
    // A repeating timer that is never stopped: growth goes on until the source is destroyed.
    void grow() { timer_.start(300); }

private:
    StatusSnapshot current_;
    std::shared_ptr<const StatusSnapshot> snapshot_;
    QTimer timer_;
};

class PageInBrowser : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HeadlessChromium::Available())
            GTEST_SKIP() << "no " << HeadlessChromium::Program().toStdString() << " (scripts/install-deps.sh installs it)";
    }

    void open(StatusSource &source)
    {
        // Port 0 lets the system choose a free port; url() then reports the real one. An empty
        // string from start() or open() means success.
        server = std::make_unique<StatusServer>(source, StatusPageSettings{QHostAddress(QHostAddress::LocalHost), 0, {}});
        ASSERT_EQ(server->start(), QString());
        ASSERT_EQ(browser.open(server->url()), QString());
        // The frames table exists only once the page has loaded, so the later checks wait up to 15
        // s for it.
        ASSERT_TRUE(WaitFor([&] { return value(QStringLiteral("document.getElementById('frames') !== null")).toBool(); }, 15000));
    }

    QJsonValue value(const QString &expression) { return browser.evaluate(expression).value_or(QJsonValue()); }
    // −1 when the evaluation yields nothing, which can never equal a real row count.
    int frameRows() { return value(QStringLiteral("document.querySelectorAll('#frames tr').length")).toInt(-1); }

    std::unique_ptr<StatusServer> server;
    HeadlessChromium browser;
};

TEST_F(PageInBrowser, TakesNewFramesInPlaceAndSaysWhenTheStationStopsAnswering)
{
    GrowingSource source;
    open(source);
    const int before = frameRows();
    // SnapshotWithText starts with three frames.
    ASSERT_EQ(before, 3);
    // A full reload would lose this window property, so finding it later proves the page updated
    // in place.
    ASSERT_TRUE(browser.evaluate(QStringLiteral("window.sameDocument = true")));
    source.grow();
    // The page fetches every 2 s: within a few seconds it shows more frames, in the same document.
    EXPECT_TRUE(WaitFor([&] { return frameRows() > before + 3; }, 10000)) << frameRows();
    EXPECT_TRUE(value(QStringLiteral("window.sameDocument")).toBool());
    EXPECT_GE(value(QStringLiteral("Number(document.body.dataset.updates)")).toInt(), 1);
    EXPECT_TRUE(value(QStringLiteral("document.getElementById('stale').hidden")).toBool());
    // Destroying the server makes the page's fetches fail, and the stale notice must then appear
    // within 10 s.
    server.reset();
    EXPECT_TRUE(WaitFor([&] { return !value(QStringLiteral("document.getElementById('stale').hidden")).toBool(); }, 10000));
}

TEST_F(PageInBrowser, HostileTextIsShownAsText)
{
    // If any of this were parsed as markup, the img's onerror or the script would set
    // window.injected.
    const QString hostile = QStringLiteral("<img src=x onerror=\"window.injected=1\"><script>window.injected=2</script>&amp;");
    GrowingSource source(hostile);
    open(source);
    RunEventsFor(500);
    EXPECT_TRUE(value(QStringLiteral("window.injected === undefined")).toBool());
    // Only the page's own script element may exist.
    EXPECT_EQ(value(QStringLiteral("document.querySelectorAll('script').length")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("document.querySelectorAll('img').length")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("document.querySelector('h1').textContent")).toString(), QStringLiteral("Tellwick ") + hostile);
    EXPECT_EQ(value(QStringLiteral("document.querySelector('#frames td:nth-child(3)').textContent")).toString(),
              hostile + QStringLiteral(" → ") + hostile);
}

} // namespace
