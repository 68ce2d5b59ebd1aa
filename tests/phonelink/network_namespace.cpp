/*
 * Gives a test a network namespace of its own by running the test binary again under "unshare
 * -rn", filtered to the current test. A marker variable is set so the rerun knows it is inside.
 * enter first runs a throwaway probe that only brings up loopback under unshare, to learn whether
 * unshare, the kernel's namespaces and the ip tool are all usable. ip then feeds commands to that
 * tool in batch mode. The outer process waits for the child and turns its exit into gtest
 * failures.
 */
#include "network_namespace.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

namespace NetworkNamespace {

namespace {

// Set to 1 in the child's environment; any non-empty value means the process is already inside.
const char* const kInsideVariable = "VESSAMOOR_PHONE_NAMESPACE";

QString ipTool() {
    // Searches only these four directories and returns an empty string when none holds ip.
    return QStandardPaths::findExecutable(QStringLiteral("ip"),
        {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/bin"),
            QStringLiteral("/bin")});
}

bool run(const QString& program, const QStringList& arguments, const QByteArray& input = {}) {
    QProcess process;
    // Standard error goes to the test's own output, so a failing command shows why. Standard
    // output is read by QProcess and never used.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    // Closing the write channel gives the program end of input, which "ip -batch -" needs before
    // it can finish.
    process.write(input);
    process.closeWriteChannel();
    // Waits with no time limit. A crash and a non-zero exit both count as failure.
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

} // namespace

Where enter() {
    if (!qEnvironmentVariableIsEmpty(kInsideVariable))
        return Where::inside;
    const auto tool = ipTool();
    // The probe fails if ip or unshare is missing or if an unprivileged namespace is refused; each
    // of these cases reports unavailable.
    if (tool.isEmpty()
        || !run(QStringLiteral("unshare"),
            {QStringLiteral("-rn"), tool, QStringLiteral("link"), QStringLiteral("set"),
                QStringLiteral("lo"), QStringLiteral("up")}))
        return Where::unavailable;
    // current_test_info is null outside a running test, so enter must be called from a test body.
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kInsideVariable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    // The filter is built from the suite and test names, so the child runs only this one test.
    child.start(QStringLiteral("unshare"),
        {QStringLiteral("-rn"), QCoreApplication::applicationFilePath(),
            QStringLiteral("--gtest_filter=%1.%2")
                .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()))});
    // EXPECT rather than ASSERT, so the function still returns ranTheTestInside and the caller
    // stops.
    EXPECT_TRUE(child.waitForFinished(-1));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << "the test failed inside its network namespace";
    return Where::ranTheTestInside;
}

bool ip(const QByteArray& commands) {
    // "-" makes ip read its batch from standard input, one command a line.
    return run(ipTool(), {QStringLiteral("-batch"), QStringLiteral("-")}, commands);
}

} // namespace NetworkNamespace
