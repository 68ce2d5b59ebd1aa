#include <gtest/gtest.h>

#include <QLocalServer>

#include "platform/pulse_audio.h"
#include "support/test_home.h"

// A server that takes the connection and never answers: every wait gives up by itself.
TEST(PulseAudio, HungServerTimesOut) {
    QLocalServer hung;
    const auto socket = TestHome::path() + QStringLiteral("/hung-pulse");
    ASSERT_TRUE(hung.listen(socket));
    qputenv("PULSE_SERVER", QByteArrayLiteral("unix:") + socket.toUtf8());

    EXPECT_FALSE(PulseAudio::hasInputSource());
    PulseCapture capture;
    const auto started = capture.start({});
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error(), QStringLiteral("Timeout"));
    qunsetenv("PULSE_SERVER");
}
