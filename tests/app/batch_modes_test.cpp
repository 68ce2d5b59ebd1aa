#include <gtest/gtest.h>

#include "app/batch_modes.h"

namespace {

TEST(BatchModes, AnalyzeNeedsThreeArgumentsAfterTheFirstSwitch) {
    using A = BatchModes::Analyze;
    const struct {
        QStringList arguments;
        std::optional<A> job;
    } cases[] = {
        {{"vessamoor", "--analyze", "/d", "/p.md", "-"}, A{"/d", "/p.md", "-"}},
        {{"vessamoor", "-x", "--analyze", "/d", "/p.md", "/o.md", "extra"},
            A{"/d", "/p.md", "/o.md"}},
        {{"vessamoor", "--analyze", "/d", "/p.md"}, std::nullopt},
        {{"vessamoor", "--analyze", "/d", "--analyze", "/a", "/b", "/c"},
            A{"/d", "--analyze", "/a"}},
        {{"vessamoor", "--analyze", "/d", "/p"}, std::nullopt},
        {{"--analyze", "/d", "/p.md", "-"}, std::nullopt},
        {{"vessamoor", "--Analyze", "/d", "/p.md", "-"}, std::nullopt},
        {{"vessamoor"}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BatchModes::analyze(c.arguments), c.job) << c.arguments.join(' ').toStdString();
}

} // namespace
