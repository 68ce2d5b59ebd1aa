/*
 * Checks three things: how the update feed is parsed and its versions compared, how the updater
 * checks a feed served by a local HTTP server, and the order of the launch steps. appcast builds
 * the feed text that the UpdateFeed tests parse directly and that the Updater tests serve. Updater
 * reads its feed address from QSettings under feedKey, so each test stores the address before it
 * constructs an updater or asks it to check. The outcomes are read from the updateFound, upToDate
 * and checkFailed signals through QSignalSpy, each waited for with a time limit.
 */
#include <gtest/gtest.h>

#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include "app/launch.h"
#include "app/update_feed.h"
#include "app/updater.h"
#include "support/local_http_server.h"

namespace {

// Builds an RSS feed with one item per (version, link) pair. The version goes into the title and
// shortVersionString, and the link goes into the item's link and, with "/file" appended, into the
// enclosure url. Every item carries the same sparkle:version "100", so the outcomes of these tests
// turn on the short version strings alone.
QByteArray appcast(const QList<std::pair<QString, QString>>& releases) {
    QByteArray items;
    for (const auto& [version, link] : releases) {
        items += QStringLiteral("<item><title>Vessamoor %1</title><link>%2</link>"
                                "<enclosure url=\"%2/file\" sparkle:shortVersionString=\"%1\" "
                                "sparkle:version=\"100\"/></item>")
                     .arg(version, link)
                     .toUtf8();
    }
    return "<?xml version=\"1.0\"?><rss "
           "xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/"
           "sparkle\" version=\"2.0\"><channel>"
        + items + "</channel></rss>";
}

// The parts are compared as numbers, and a missing part counts as zero. "1.2" against "1.10"
// compares 2 with 10 and gives -1, where string order would give 1. "1.0" equals "1.0.0".
TEST(UpdateFeed, VersionsCompareByNumberedParts) {
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    const QList<Case> cases{
        {"0.10.0", "0.9.3", 1},
        {"1.0", "1.0.0", 0},
        {"1.2", "1.10", -1},
        {"2", "1.99.99", 1},
    };
    for (const auto& test : cases)
        EXPECT_EQ(UpdateFeed::compareVersions(test.a, test.b), test.order)
            << test.a << " " << test.b;
}

TEST(UpdateFeed, NewestReleaseWithASafePage) {
    // 0.9.0 is the highest version, but its page is ftp, so it is passed over. 0.3.1 beats 0.2.0
    // even though it comes later in the feed.
    const auto feed = appcast({{"0.2.0", "https://example.com/0.2"},
        {"0.9.0", "ftp://example.com/0.9"}, {"0.3.1", "https://example.com/0.3.1"}});
    EXPECT_EQ(UpdateFeed::newest(feed),
        (UpdateFeed::Release{"0.3.1", QUrl("https://example.com/0.3.1")}));
    // A truncated document and a feed with no items both give no release.
    EXPECT_FALSE(UpdateFeed::newest("<rss><channel><item>"));
    EXPECT_FALSE(UpdateFeed::newest(appcast({})));
    // Plain http is accepted for the loopback address, which the local test server uses, but not
    // for an outside host.
    EXPECT_TRUE(UpdateFeed::isAcceptedAddress(QUrl("http://127.0.0.1:8080/feed")));
    EXPECT_FALSE(UpdateFeed::isAcceptedAddress(QUrl("http://example.com/feed")));
}

TEST(Updater, ChecksTheConfiguredFeedAndOffersTheDownloadPage) {
    LocalHttpServer server;
    server.route("GET", "/appcast.xml",
        LocalHttpServer::Response{200,
            appcast(
                {{"99.0", "https://example.com/download"}, {"0.0.1", "https://example.com/old"}}),
            "application/xml"});
    // The address is stored before the check, because the updater reads it from the settings.
    QSettings().setValue(Updater::feedKey, server.url().toString() + "/appcast.xml");

    Updater updater(false);
    QSignalSpy found(&updater, &Updater::updateFound);
    updater.checkForUpdates();
    ASSERT_TRUE(found.wait(5000));
    // The second argument is the release's page link, not the enclosure's "/file" url.
    EXPECT_EQ(found[0][0].toString(), "99.0");
    EXPECT_EQ(found[0][1].toUrl(), QUrl("https://example.com/download"));
    // Nothing but the feed was fetched.
    EXPECT_EQ(server.requests().size(), 1);
}

TEST(Updater, ReportsUpToDateAndFailuresOnlyWhenAsked) {
    LocalHttpServer server;
    server.route("GET", "/appcast.xml",
        LocalHttpServer::Response{
            200, appcast({{"0.0.1", "https://example.com/old"}}), "application/xml"});
    QSettings().setValue(Updater::feedKey, server.url().toString() + "/appcast.xml");
    // Built with true, the updater fetches the feed by itself: the server sees a request although
    // checkForUpdates is never called. It then stays silent about being up to date.
    Updater quiet(true);
    QSignalSpy quietUpToDate(&quiet, &Updater::upToDate);
    ASSERT_TRUE(server.waitForRequests(1));
    // A short grace period, so that an upToDate emitted just after the request would still be
    // caught.
    QTest::qWait(100);
    EXPECT_TRUE(quietUpToDate.isEmpty());

    Updater asked(false);
    QSignalSpy upToDate(&asked, &Updater::upToDate);
    asked.checkForUpdates();
    EXPECT_TRUE(upToDate.wait(5000));

    // An address where nothing answers gives checkFailed.
    QSettings().setValue(Updater::feedKey, LocalHttpServer::deadUrl().toString());
    QSignalSpy failed(&asked, &Updater::checkFailed);
    asked.checkForUpdates();
    EXPECT_TRUE(failed.wait(5000));

    // An empty address turns the updater off.
    QSettings().setValue(Updater::feedKey, QString());
    // Requests are counted before the check, so any fetch made with the empty address would show
    // as a change. The failed count staying at 1 shows that no second failure was reported either.
    const auto before = server.requests().size();
    asked.checkForUpdates();
    QTest::qWait(200);
    EXPECT_EQ(server.requests().size(), before);
    EXPECT_EQ(failed.size(), 1);
}

TEST(Launch, StepsRunInOrder) {
    // Records the name of each hook as Launch::finish calls it, so the order of the calls can be
    // compared.
    struct Recorder : LaunchSteps {
        QStringList calls;
        void createMiniRecorder() override { calls.append("mini recorder"); }
        void refreshAccount() override { calls.append("account"); }
        void startPhoneLink() override { calls.append("phone link"); }
        void startCallDetector() override { calls.append("call detector"); }
        void scheduleTestHooks() override { calls.append("test hooks"); }
    } recorder;
    Launch::finish(recorder);
    EXPECT_EQ(recorder.calls,
        (QStringList{"mini recorder", "account", "phone link", "call detector", "test hooks"}));
}

} // namespace
