/*
 * Runs the current gtest case again in a new process of the same test binary, filtered to that one
 * test, and makes the parent fail when the child fails. The child gets this process's environment,
 * adjusted by the given changes and marked with a variable that inChild reads. With sameHome it
 * also receives this home under kHandedHome. Under Modes::asUser, two file-access capabilities are
 * dropped from the child's bounding set before the test binary starts.
 */
#include "support/child_run.h"

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/prctl.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

namespace ChildRun {

namespace {

const QString kInChild = QStringLiteral("VESSAMOOR_TEST_CHILD_RUN");

} // namespace

bool inChild() {
    return qEnvironmentVariableIsSet(kInChild.toLatin1().constData());
}

void runCurrentTest(const QProcessEnvironment& changes, bool sameHome, Modes modes) {
    auto environment = QProcessEnvironment::systemEnvironment();
    for (const auto& name : changes.keys()) {
        // An empty value means removal, so a variable cannot be handed to the child as an empty
        // string.
        if (changes.value(name).isEmpty())
            environment.remove(name);
        else
            environment.insert(name, changes.value(name));
    }
    environment.insert(kInChild, QStringLiteral("1"));
    if (sameHome)
        environment.insert(QString::fromLatin1(kHandedHome), QDir::homePath());
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    // Capabilities left out of the bounding set are not gained again by the program run.
    if (modes == Modes::asUser) {
        // The modifier runs in the child after the fork and before the binary is executed, so only
        // the child loses the capabilities.
        child.setChildProcessModifier([] {
            ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
            ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
        });
    }
    child.setProcessEnvironment(environment);
    // The filter names suite and test, e.g. "--gtest_filter=Suite.Name", so the child runs only
    // this test.
    child.start(QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=%1.%2")
                .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()))});
    // Waits without a bound; the child's output is forwarded to this process's own channels.
    ASSERT_TRUE(child.waitForFinished(-1));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << "the test failed in its child run";
}

QProcessEnvironment systemLanguage(const char* locale) {
    QProcessEnvironment language;
    language.insert(QStringLiteral("LANG"), QString::fromLatin1(locale));
    language.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(locale));
    // An empty value makes runCurrentTest remove LANGUAGE, leaving LANG and LC_ALL to decide the
    // language.
    language.insert(QStringLiteral("LANGUAGE"), QString());
    return language;
}

} // namespace ChildRun
