/*
 * Builds the library and the application state that the Ask and translation tests share.
 * writeLibrary writes the configuration first and then the items, and writeManyItems adds older
 * items to the same project. Session owns an AppState and collects every errorShown message. The
 * two wait helpers turn the event loop until the work recorded in state.processing is over.
 */
#include "ai_feature_fixture.h"

#include <QFile>
#include <QTest>

#include "library/paths.h"
#include "support/library_fixture.h"
#include "support/test_home.h"

using namespace LibraryFixture;

namespace {

// Noon on a March 2024 day; the item ids below carry the same dates and must stay in step with
// them.
QDateTime noon(int day) {
    return QDateTime(QDate(2024, 3, day), QTime(12, 0), Qt::LocalTime);
}

} // namespace

namespace AIFeatureFixture {

void writeLibrary(const QString& aiBackend) {
    auto config = configWith({project(kSklep, QStringLiteral("Sklep"),
                                  {group(QStringLiteral("g-oferty"), QStringLiteral("Oferty"))}),
        project(QStringLiteral("cichy"), QStringLiteral("Cichy"))});
    // projects[1] is "cichy", because configWith keeps the order it was given.
    config.projects[1].aiMode = AIMode::off;
    config.aiBackend = aiBackend;
    writeConfig(config);

    writeItem(QStringLiteral("2024-03-02_120000_sklep"), kSklep, QStringLiteral("g-oferty"),
        noon(2), [](SessionMeta& meta) {
            meta.kind = QStringLiteral("email");
            meta.title = QStringLiteral("Oferta „Premium”");
        });
    writeItem(kClaudeItem, kSklep, std::nullopt, noon(1));
    // The path spells out kClaudeItem's id, so the two must match.
    TestHome::writeFile(QStringLiteral("Vessamoor/sessions/2024-03-01_120000_sklep/result.json"),
        R"({"title": "Wycena", "summary": "Strona za 12 000 zł."})");
    writeItem(kOffItem, kSklep, std::nullopt, noon(3),
        [](SessionMeta& meta) { meta.aiMode = AIMode::off; });
    writeItem(
        QStringLiteral("2024-03-06_120000_cichy"), QStringLiteral("cichy"), std::nullopt, noon(6));
}

void writeManyItems(int count) {
    // Ids are zero-padded to six digits, and times step one second from midnight on January 1,
    // 2023, before every March 2024 item; QTime::addSecs wraps past midnight.
    for (int i = 0; i < count; ++i)
        writeItem(QStringLiteral("2023-01-01_%1_sklep").arg(i, 6, 10, QLatin1Char('0')), kSklep,
            std::nullopt, QDateTime(QDate(2023, 1, 1), QTime(0, 0).addSecs(i), Qt::LocalTime));
}

QString claudeItemFile(const QString& name) {
    return Paths::sessions() + u'/' + kClaudeItem + u'/' + name;
}

QByteArray contents(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as "(missing)", which shows up in failure messages.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

Session::Session()
    : state(std::make_unique<AppState>()) {
    // Connected in the constructor, so errors raised from the very start are collected; the second
    // signal argument is ignored.
    QObject::connect(state.get(), &AppState::errorShown,
        [this](const QString& message, const std::optional<QString>&) { errors.append(message); });
}

bool waitForAnswer(AppState& state, const Nav& scope) {
    // Polls the ask entry stored under askKey(scope) for up to 60000 ms.
    return QTest::qWaitFor(
        [&] { return !state.processing.asks.value(AppState::askKey(scope)).running; }, 60000);
}

bool waitForTranslations(AppState& state) {
    return QTest::qWaitFor([&] { return state.processing.translating.isEmpty(); }, 60000);
}

} // namespace AIFeatureFixture
