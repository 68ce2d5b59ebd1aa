#include "phone_library.h"

#include <QLabel>
#include <QTest>

#include "phonelink/views/phone_settings.h"
#include "processing/pipeline_runner.h"
#include "support/library_fixture.h"
#include "support/stand_in_programs.h"
#include "support/test_home.h"

void PhoneLibrary::SetUp() {
    using namespace LibraryFixture;
    auto config = configWith({
        project(QStringLiteral("alfa"), QStringLiteral("Alfa"),
            {group(QStringLiteral("g-1"), QStringLiteral("Jeden")),
                group(QStringLiteral("g-2"), QStringLiteral("Dwa"), QStringLiteral("g-1"))}),
        project(QStringLiteral("beta"), QStringLiteral("Beta")),
    });
    config.aiMode = AIMode::off;
    config.phoneCode = kCode;
    writeConfig(config);
    const auto resources = StandInPrograms::standInResources();

    state = std::make_unique<AppState>();
    state->resources().setPath(resources);
    link = std::make_unique<PhoneLink>();
    link->start(*state);
    ASSERT_NE(link->port(), 0);
}

void PhoneLibrary::TearDown() {
    link.reset();
    if (state) {
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return state->pipelineRunner().runningIds().isEmpty(); }, 15000));
    }
}

QJsonObject PhoneLibrary::withCode(QJsonObject request) const {
    request.insert(QStringLiteral("code"), kCode);
    return request;
}

QStringList PhoneLibrary::shownTexts(QWidget& page) {
    QStringList shown;
    for (const auto* label : page.findChildren<QLabel*>()) {
        // `isVisibleTo` checks visibility relative to the page, so labels count even though the
        // page itself is never shown.
        if (label->isVisibleTo(&page))
            shown.append(label->text());
    }
    return shown;
}

QStringList PhoneLibrary::tabTexts() const {
    // A fresh page is built over the current state on every call.
    PhoneSettings page(*state);
    return shownTexts(page);
}
