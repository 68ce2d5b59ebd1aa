/*
 * Checks that FigmaLink::fileKey takes the key from the path segment after design, file, proto or
 * board, and gives none when that segment is empty or absent, or when the word differs in case or
 * spelling.
 */
#include <gtest/gtest.h>

#include "library/app_config.h"

namespace {

TEST(FigmaFileKey, ParsesLinks) {
    const struct {
        const char* link;
        std::optional<QString> key;
    } cases[] = {
        {"https://www.figma.com/design/AbC123/Makieta?node-id=1-2", QStringLiteral("AbC123")},
        {"https://www.figma.com/file/K1/Name", QStringLiteral("K1")},
        {"https://www.figma.com/proto/K2?x=1", QStringLiteral("K2")},
        {"https://www.figma.com/board/K3", QStringLiteral("K3")},
        {"https://www.figma.com/design/?node-id=1", std::nullopt},
        {"https://www.figma.com/design//Name", std::nullopt},
        {"https://www.figma.com/design", std::nullopt},
        {"https://www.figma.com/Design/K4/Name", std::nullopt},
        {"https://www.figma.com/files/project/77", std::nullopt},
        {"design/first/file/second", QStringLiteral("first")},
        {"", std::nullopt},
    };
    // The host is not required, and the first matching word wins: "design/first/file/second" gives
    // "first", not "second".
    for (const auto& c : cases)
        EXPECT_EQ(FigmaLink::fileKey(QString::fromUtf8(c.link)), c.key) << c.link;
}

} // namespace
