#pragma once

#include <memory>

#include <gtest/gtest.h>

#include <QByteArray>

#include "appstate/app_state.h"
#include "support/notification_server.h"

// An application state whose processing script is a stand-in written by the test, with a
// notification service standing in on a private session bus.
class StandInPipelineTest : public ::testing::Test {
protected:
    void SetUp() override;

    // Writes the stand-in as the script of the resource folder that start() gives the state.
    static void installScript(const QByteArray& script);
    // Makes the application state (reading the library written so far).
    void start();

    PrivateSessionBus bus;
    NotificationServer notifications;
    std::unique_ptr<AppState> state;
};
