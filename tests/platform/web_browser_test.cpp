#include <gtest/gtest.h>

#include <QObject>
#include <QUrl>

#include "platform/web_browser.h"
#include "support/browser_stand_in.h"

namespace {

// xdg-open waits while the browser it started runs: the one whose asker has gone keeps running
// to its own end and reports to no one; the one whose asker lives reports its failure.
TEST(WebBrowser, ABrowserOutlivesItsAskerAndAGoneAskerHearsNothing) {
    BrowserStandIn browser(BrowserStandIn::Behaviour::waits);
    int goneReports = 0;
    int livingReports = 0;
    QObject living;
    {
        QObject gone;
        WebBrowser::open(QUrl(QStringLiteral("https://example.com/gone")), &gone,
            [&](const WebBrowser::Failure&) { ++goneReports; });
        WebBrowser::open(QUrl(QStringLiteral("https://example.com/living")), &living,
            [&](const WebBrowser::Failure& failure) {
                ++livingReports;
                EXPECT_EQ(failure.kind, WebBrowser::Failure::Kind::noBrowser);
            });
        ASSERT_TRUE(browser.waitForOpened(2));
    }
    browser.release();
    EXPECT_TRUE(browser.waitForEnds(2)) << "xdg-open was killed with its asker";
    EXPECT_EQ(goneReports, 0);
    EXPECT_EQ(livingReports, 1);
}

} // namespace
