#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/incoming_links.h"
#include "app/single_instance.h"
#include "appstate/app_state.h"
#include "support/app_process.h"
#include "support/library_fixture.h"

using namespace LibraryFixture;

namespace {

// A later start of the application hands its link to this process, which is wired as the
// running application is.
TEST(DeepLinks, ALinkGivenToALaterStartOpensItsPageInTheRunningOne) {
    const auto copy = QStringLiteral("Kampania (kopia) #2");
    const auto topic = QStringLiteral("Żółć 😀 50%");
    const auto subgroup = QStringLiteral("a/b?c");
    writeConfig(configWith({project("p", "Projekt", {group("g", "Grupa"), group(subgroup, "Pod")}),
        project(topic, "Temat")}));
    writeItem("2024-03-02_090500_p", "p");
    writeItem(copy, "p");
    AppState state;
    SingleInstance running;
    ASSERT_TRUE(running.claim());
    QObject::connect(&running, &SingleInstance::received, &state,
        [&state](const QStringList& given) { IncomingLinks::handle(given, state); });
    QSignalSpy activations(&state, &AppState::activationRequested);

    const struct {
        QStringList arguments;
        Nav nav;
        int activations;
    } cases[] = {
        {{*AppState::link(Nav::item("2024-03-02_090500_p"))}, Nav::item("2024-03-02_090500_p"), 1},
        {{"vessamoor://grupa/g"}, Nav::group("g"), 1},
        {{"vessamoor://temat/p/ignored"}, Nav::project("p"), 1},
        {{"vessamoor://temat/unknown"}, Nav::trash(), 1},
        // Ids with characters a link must encode, and a link written when none were.
        {{*AppState::link(Nav::item(copy))}, Nav::item(copy), 1},
        {{*AppState::link(Nav::group(subgroup))}, Nav::group(subgroup), 1},
        {{*AppState::link(Nav::project(topic))}, Nav::project(topic), 1},
        {{"vessamoor://notatka/" + copy}, Nav::item(copy), 1},
        {{"vessamoor:temat/p"}, Nav::trash(), 0}, // no host: nothing at all
        {{"vessamoor://auth?state=forged&token=t"}, Nav::trash(), 0}, // no sign-in awaited
        {{}, Nav::trash(), 1}, // a launcher start: the window comes forward
    };
    for (const auto& c : cases) {
        state.setNav(Nav::trash());
        activations.clear();
        const auto later = runApp(c.arguments);
        EXPECT_EQ(later.exitCode, 0) << later.standardError.toStdString();
        EXPECT_EQ(state.nav, c.nav) << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(activations.size(), c.activations) << c.arguments.join(u' ').toStdString();
    }
}

} // namespace
