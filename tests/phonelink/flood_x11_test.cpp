#include <gtest/gtest.h>

#include <ctime>

#include <QElapsedTimer>
#include <QJsonDocument>

#include "asked_while_typing.h"
#include "support/pairing_flood.h"

namespace {

using namespace std::chrono_literals;

// The processor time of the calling thread, in milliseconds.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000 + double(now.tv_nsec) / 1e6;
}

// Devices flood the link with requests from new addresses, each left after 0.2 s, while the user
// works in the application, where questions show, or in another program.
class Flooded : public AskedWhileTyping { };

// However fast devices ask and leave, the user's phone, asking again 2 s after each time a busy
// line sends it away, is asked about during the flood and pairs with a click, the user in the
// application or in another program.
TEST_P(Flooded, TheUsersPhoneIsAskedAboutAndPairsDuringTheFlood) {
    struct Row {
        const char* place;
        bool inTheApplication;
        int perSecond;
    };
    const Row rows[] = {
        {"in the application", true, 10},
        {"in the application", true, 100},
        {"in the application", true, 1000},
        {"in another program", false, 10},
        {"in another program", false, 100},
        {"in another program", false, 1000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.place) + ", " + std::to_string(row.perSecond)
            + " new addresses a second");
        if (row.inTheApplication)
            clickIntoTheWindow();
        else
            ASSERT_TRUE(other.takeKeyboard());
        WhatTheApplicationSees seen;
        PairingFlood flood(link->port(), row.perSecond, 200ms);
        // The flood is under way: its questions come and go.
        ASSERT_EVENTUALLY(seen.questions >= 3, TestDesktop::patienceMs);
        const double cpuBefore = threadCpuMs();
        QElapsedTimer elapsed;
        elapsed.start();
        const int questionsBefore = seen.questions;
        // A phone of its own in each row: one that has paired asks no more.
        PhoneClient::AskingAgain phone(QStringLiteral("127.0.0.%1").arg(60 + int(&row - rows)),
            link->port(), 2s, QStringLiteral("Telefon Ali"));
        const QPointer<PairingQuestion> question = questionAbout(QStringLiteral("Telefon Ali"));
        const auto askedAfter = elapsed.elapsed();
        const int questionsFirst = seen.questions - questionsBefore;
        ASSERT_TRUE(question)
            << "the phone is asked about; " << phone.replies().size()
            << " replies to it, the last: "
            << (phone.replies().isEmpty()
                       ? std::string("none")
                       : QJsonDocument(phone.replies().last()).toJson().toStdString())
            << "; " << seen.questions - questionsBefore << " other questions, " << flood.sent()
            << " requests sent, the thread at "
            << (threadCpuMs() - cpuBefore) / double(elapsed.elapsed()) * 100 << " % of a core";
        clickIntoTheWindow();
        ASSERT_TRUE(takesAClick(question));
        ASSERT_TRUE(Xdotool::click(centreOf(*question->allowButton())));
        ASSERT_EVENTUALLY(!phone.replies().isEmpty() && phone.replies().last().value("ok") == true,
            TestDesktop::patienceMs)
            << phone.replies().size() << " replies, the last: "
            << (phone.replies().isEmpty()
                       ? std::string("none")
                       : QJsonDocument(phone.replies().last()).toJson().toStdString());
        const double share = (threadCpuMs() - cpuBefore) / double(elapsed.elapsed());
        std::printf("[ measured ] %s, %s, %d new addresses a second: the phone asked about after "
                    "%lld ms and %d other questions, %lld ms to pairing, %ld requests sent, the "
                    "application's thread at %.0f %% of a core\n",
            GetParam() ? "managed" : "bare", row.place, row.perSecond,
            static_cast<long long>(askedAfter), questionsFirst,
            static_cast<long long>(elapsed.elapsed()), flood.sent(), share * 100);
        flood.stop();
        ASSERT_EVENTUALLY(
            link->openConnections() == 0 && !shownQuestion(), TestDesktop::patienceMs);
    }
}

INSTANTIATE_TEST_SUITE_P(, Flooded, ::testing::Bool(), managedOrBare);

} // namespace
