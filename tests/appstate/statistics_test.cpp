/*
 * Tests for the stats() line each page shows. A scope page shows its item count with Polish plural
 * forms, the total recorded time and the latest start date. An item page shows its creation date
 * and last change instead. The fixture gives project p the items a (in group g, 3000 s), b (2400
 * s) and c (no length). Project q has d (no length) and a trashed item. The InterfaceLanguage
 * object held in scope picks the wording and date format.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "appstate/app_state.h"
#include "library/paths.h"
#include "library/short_date_formatter.h"
#include "support/interface_language.h"
#include "support/library_fixture.h"
#include "support/test_home.h"

using namespace LibraryFixture;

namespace {

const QDateTime kOldest(QDate(2024, 3, 1), QTime(9, 0), Qt::UTC);
const QDateTime kNewest(QDate(2024, 3, 5), QTime(16, 30), Qt::UTC);

QString date(const QDateTime& moment, bool polish = true) {
    return ShortDateFormatter(polish).format(moment);
}

// Sets an item's recorded length in seconds; nullopt leaves it unknown.
std::function<void(SessionMeta&)> lasting(std::optional<double> seconds) {
    return [seconds](SessionMeta& meta) { meta.duration = seconds; };
}

class Statistics : public ::testing::Test {
protected:
    void SetUp() override {
        auto config
            = configWith({project("p", "Projekt", {group("g", "Grupa"), group("empty", "Pusta")}),
                project("q", "Bez nagrań")});
        writeConfig(config);
        writeItem("a", "p", QStringLiteral("g"), kOldest, lasting(3000));
        writeItem("b", "p", std::nullopt, kNewest, lasting(2400));
        writeItem("c", "p", std::nullopt, kOldest.addDays(1), lasting(std::nullopt));
        writeItem("d", "q", std::nullopt, kNewest, lasting(std::nullopt));
        writeItem(
            "gone", "q", std::nullopt, kOldest, [](SessionMeta& meta) { meta.trashed = true; });
        state = std::make_unique<AppState>();
    }
    std::unique_ptr<AppState> state;
};

// p has 3000 + 2400 = 5400 s, shown as 1 h 30 min. Items without a length still count but add no
// time. With no time at all, q leaves the recording part out. Trashed items are not counted.
TEST_F(Statistics, PagesCountItemsRecordedTimeAndTheLatestStart) {
    const InterfaceLanguage polish("pl");
    EXPECT_EQ(state->stats(Nav::project("p")),
        QStringLiteral("3 materiały · nagrania 1 h 30 min · ostatnio ") + date(kNewest));
    EXPECT_EQ(state->stats(Nav::group("g")),
        QStringLiteral("1 materiał · nagrania 50 min · ostatnio ") + date(kOldest));
    EXPECT_EQ(state->stats(Nav::group("empty")), QStringLiteral("0 materiałów"));
    EXPECT_EQ(state->stats(Nav::project("q")),
        QStringLiteral("1 materiał · ostatnio ") + date(kNewest));
    EXPECT_EQ(state->stats(Nav::trash()), QStringLiteral("0 materiałów"));
    EXPECT_EQ(state->stats(Nav::item("gone")), QStringLiteral("0 materiałów"))
        << "a trashed item's page falls back to the scope text";

    const InterfaceLanguage english("en");
    EXPECT_EQ(state->stats(Nav::project("p")),
        QStringLiteral("3 items · recordings 1 h 30 min · last ") + date(kNewest, false));
}

// Minutes are truncated, so 59.9 s gives 0 min and 3599.9 + 0.5 gives 1 h 0 min. Negative lengths
// are skipped. A zero total leaves the recording part out.
TEST(StatisticsTime, HoursAndMinutesOfTheRecordedTime) {
    const InterfaceLanguage polish("pl");
    writeConfig(configWith({project("p", "Projekt")}));
    const struct {
        QList<double> durations;
        const char* part;
    } cases[] = {
        {{5400}, " · nagrania 1 h 30 min"}, {{1800}, " · nagrania 30 min"},
        {{59.9}, " · nagrania 0 min"}, {{3599.9, 0.5}, " · nagrania 1 h 0 min"},
        {{7200, -600}, " · nagrania 2 h 0 min"}, // a negative length is no recording
        {{0}, ""}, {{1e300, 1e300}, " · nagrania 277777777777 h 46 min"}, // held to a finite figure
    };
    for (const auto& c : cases) {
        // Each case gets a clean sessions folder and a new AppState that loads it.
        QDir(Paths::sessions()).removeRecursively();
        for (int i = 0; i < c.durations.size(); ++i)
            writeItem(
                QStringLiteral("i%1").arg(i), "p", std::nullopt, kOldest, lasting(c.durations[i]));
        AppState state;
        EXPECT_EQ(state.stats(Nav::project("p")),
            (c.durations.size() == 1 ? QStringLiteral("1 materiał") : QStringLiteral("2 materiały"))
                + QString::fromUtf8(c.part)
                + QStringLiteral(" · ostatnio ") + date(kOldest))
            << c.part;
    }
}

// The creation date is the item's start. The change date comes from session.json's modification
// time, set here to a known value.
TEST_F(Statistics, AnItemPageShowsItsCreationAndLastChange) {
    const InterfaceLanguage polish("pl");
    const QDateTime changed(QDate(2024, 4, 7), QTime(11, 15), Qt::UTC);
    QFile meta(Paths::sessions() + QStringLiteral("/b/session.json"));
    ASSERT_TRUE(meta.open(QIODevice::ReadWrite));
    ASSERT_TRUE(meta.setFileTime(changed, QFileDevice::FileModificationTime));
    meta.close();
    EXPECT_EQ(state->stats(Nav::item("b")),
        QStringLiteral("Utworzono ") + date(kNewest) + QStringLiteral(" · zmiana ")
            + date(changed));

    QFile::remove(meta.fileName());
    EXPECT_EQ(state->stats(Nav::item("b")), QStringLiteral("Utworzono ") + date(kNewest))
        << "without a readable date the change part is left out";
}

} // namespace
