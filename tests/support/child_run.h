#pragma once

#include <QProcessEnvironment>

// Runs the current test once more in a child process of its test binary: under another system
// language, say, or as the application's next run in the same home. The test asks inChild() to
// know which side it is on; the parent's run fails when the child's does.
namespace ChildRun {

// The variable that hands the parent's home to the child (read by the tests' main).
inline constexpr char kHandedHome[] = "VESSAMOOR_TEST_HANDED_HOME";

bool inChild();

// How a file's mode meets the child: as it meets this process, or as it meets a user, whom it
// keeps out also where the tests run as root (root's override of modes is not passed on).
enum class Modes { asThisProcess, asUser };

// `changes` set (or, with an empty value, remove) variables of this process's environment for
// the child; with `sameHome` the child runs in this test's home rather than a fresh one.
void runCurrentTest(
    const QProcessEnvironment& changes, bool sameHome = false, Modes modes = Modes::asThisProcess);

// The changes that make the child's system speak the language of `locale` ("en_US.UTF-8").
QProcessEnvironment systemLanguage(const char* locale);

} // namespace ChildRun
