/*
 * SetUp requires the private session bus and starts the notification server on it; start() builds
 * a fresh AppState whose resources point at ~/app, where installScript put the script.
 */
#include "stand_in_pipeline.h"

#include "processing/pipeline_runner.h"
#include "support/stand_in_programs.h"
#include "support/test_home.h"

void StandInPipelineTest::SetUp() {
    ASSERT_TRUE(bus.running());
    ASSERT_TRUE(notifications.start(bus.address()));
}

void StandInPipelineTest::installScript(const QByteArray& script) {
    StandInPrograms::standInResources(script);
}

void StandInPipelineTest::start() {
    state = std::make_unique<AppState>();
    state->resources().setPath(TestHome::path() + QStringLiteral("/app"));
}
