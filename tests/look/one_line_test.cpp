#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QSet>

#include "library/session_item.h"
#include "look/one_line.h"
#include "look/one_line_label.h"
#include "look/theme.h"
#include "support/interface_language.h"
#include "support/snapshot.h"

namespace {

const QString kOriginal = QStringLiteral("2025-01-01_090000_kampania");

// An item folder copied in a file manager, listed under its folder's name (the original's id
// kept by the original), or the original itself.
SessionItem copyNamed(const QString& folder, const std::optional<QString>& title) {
    SessionItem item;
    item.id = folder;
    item.dir = QStringLiteral("/biblioteka/sessions/") + folder;
    item.meta.id = kOriginal;
    item.meta.kind = QStringLiteral("note");
    item.meta.title = title;
    item.meta.startedAt = QDateTime(QDate(2025, 1, 1), QTime(9, 0), Qt::UTC);
    return item;
}

class OneLineNames : public ::testing::Test {
protected:
    void SetUp() override { Snapshot::useTheme(); }
};

// The original and three copies of an item folder, however narrow their line: what tells each
// apart stays in view (the title gives way first), and what is shown fits the line. A title
// given by the interface language, itself holding " · ", too.
TEST_F(OneLineNames, CopiesOfAnItemReadApartAtAnyWidth) {
    const QFontMetricsF metrics(Theme::text(13));
    const QStringList folders{kOriginal, kOriginal + QStringLiteral(" (kopia)"),
        kOriginal + QStringLiteral(" (kopia 2)"), kOriginal + QStringLiteral(" (kopia 3)")};
    for (const char* language : {"pl", "en"}) {
        const InterfaceLanguage shown(language);
        for (const auto& title : {std::optional<QString>(QStringLiteral("Kampania")),
                 std::optional<QString>(
                     QStringLiteral("Rozmowa z wykonawcą o oknach, drzwiach tarasowych i dachu")),
                 std::optional<QString>()}) {
            for (const qreal width : {110.0, 160.0, 200.0, 280.0, 420.0}) {
                QStringList lines;
                for (const auto& folder : folders) {
                    const auto item = copyNamed(folder, title);
                    ASSERT_EQ(item.listedByFolder(), folder != kOriginal);
                    const auto text = item.distinctTitle();
                    const auto line = OneLine::elided(text, metrics, width, item.distinctPart());
                    lines.append(line);
                    EXPECT_LE(metrics.horizontalAdvance(line), width + 0.5) << line.toStdString();
                    if (folder != kOriginal) {
                        EXPECT_TRUE(line.endsWith(folder.right(2))) << line.toStdString();
                        EXPECT_FALSE(line.startsWith(u'…')) << "some of the title stays";
                    }
                }
                EXPECT_EQ(QSet<QString>(lines.cbegin(), lines.cend()).size(), 4)
                    << language << " " << width << ": " << lines.join(" | ").toStdString();
            }
        }
    }
}

TEST_F(OneLineNames, WhatFollowsTheKeptPartGivesWayFirst) {
    const QFontMetricsF metrics(Theme::text(13));
    const auto head = QStringLiteral("Kampania");
    const auto part = QStringLiteral(" · kampania (kopia 2)");
    const auto tail = QStringLiteral(" · Dom / Okna i drzwi tarasowe");
    const auto text = head + part + tail;
    const KeptPart kept{head.size(), part.size()};
    const auto width = [&](const QString& shown) { return metrics.horizontalAdvance(shown); };

    EXPECT_EQ(OneLine::elided(text, metrics, width(text) + 1, kept), text) << "it fits";
    const auto tailCut = OneLine::elided(text, metrics, width(head + part + " · Dom"), kept);
    EXPECT_TRUE(tailCut.startsWith(head + part)) << tailCut.toStdString();
    EXPECT_TRUE(tailCut.endsWith(u'…')) << tailCut.toStdString();
    const auto headCut = OneLine::elided(text, metrics, width(part), kept);
    EXPECT_TRUE(headCut.endsWith(QStringLiteral("…"))) << headCut.toStdString();
    EXPECT_TRUE(headCut.contains(QStringLiteral("2)"))) << headCut.toStdString();
    EXPECT_LE(width(headCut), width(part) + 0.5);

    // Nothing kept, or a part that is not in the text: cut at its end as any line.
    for (const auto none : {KeptPart{}, KeptPart{text.size(), 4}, KeptPart{-1, 3}})
        EXPECT_EQ(OneLine::elided(text, metrics, 120, none), OneLine::elided(text, metrics, 120));

    // A label keeps the part the same way; its text stays as given.
    OneLineLabel label(text, Theme::text(13), Theme::ink());
    label.setKept(kept);
    label.resize(int(width(part)), label.sizeHint().height());
    EXPECT_EQ(label.shownText(), headCut);
    EXPECT_EQ(label.text(), text);
}

} // namespace
