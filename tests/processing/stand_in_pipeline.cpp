#include "stand_in_pipeline.h"

#include "processing/pipeline_runner.h"
#include "support/test_home.h"

void StandInPipelineTest::SetUp() {
    ASSERT_TRUE(bus.running());
    ASSERT_TRUE(notifications.start(bus.address()));
}

void StandInPipelineTest::installScript(const QByteArray& script) {
    TestHome::writeFile(QStringLiteral("app/pipeline/process.sh"), script);
}

void StandInPipelineTest::start() {
    state = std::make_unique<AppState>();
    state->resources().setPath(TestHome::path() + QStringLiteral("/app"));
}
