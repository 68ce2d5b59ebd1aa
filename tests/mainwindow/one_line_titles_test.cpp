#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QTest>

#include "look/one_line_label.h"
#include "mainwindow/main_window.h"
#include "mainwindow/pages/trash_page.h"
#include "mainwindow/sidebar_divider.h"
#include "sidebar_library.h"
#include "support/interface_language.h"
#include "support/snapshot.h"

namespace {

class OneLineTitles : public SidebarLibrary {
protected:
    void SetUp() override {
        SidebarLibrary::SetUp();
        Snapshot::useTheme();
    }
};

} // namespace

TEST_F(OneLineTitles, TrashRowsAtTheWindowsMinimumWidthEndInAnEllipsis) {
    const QDateTime deleted(QDate(2026, 1, 13), QTime(12, 24), Qt::LocalTime);
    state->updateConfig([&](AppConfig& config) {
        config.trash = QList<TrashEntry>{
            TrashEntry{QStringLiteral("a"), QStringLiteral("item"),
                QStringLiteral("Rozmowa z wykonawcą\no oknach, drzwiach tarasowych i dachu nad "
                               "garażem"),
                deleted, {}, {}, {}, {QStringLiteral("x")}},
            TrashEntry{QStringLiteral("b"), QStringLiteral("group"), QStringLiteral("Umowy"),
                deleted, {}, {}, {}, {}},
        };
    });
    // The page's width beside the widest sidebar in the narrowest window.
    const int pageWidth = MainWindow::minimumWindowSize.width() - int(SidebarDivider::maxWidth) - 1;
    Snapshot::Sheet sheet;
    for (const char* language : {"pl", "en"}) {
        const InterfaceLanguage shown(language);
        TrashPage page(*state);
        page.resize(pageWidth, 420);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        const auto labels = page.findChildren<OneLineLabel*>();
        ASSERT_EQ(labels.size(), 4) << "name and detail of each row";
        bool elided = false;
        for (const auto* label : labels) {
            const auto text = label->shownText();
            EXPECT_FALSE(text.contains(u'\n')) << text.toStdString();
            // Whatever is shown fits inside the label, and the label inside its row.
            EXPECT_LE(QFontMetricsF(label->font()).horizontalAdvance(text),
                label->contentsRect().width() + 0.5)
                << text.toStdString();
            EXPECT_LE(label->mapTo(&page, QPoint(label->width(), 0)).x(), page.width());
            elided = elided || text.endsWith(u'…');
        }
        EXPECT_TRUE(elided) << language << ": the long name gives way with an ellipsis";
        sheet.add(QStringLiteral("trash, narrowest (%1)").arg(language), Snapshot::grab(&page));
    }
    sheet.save(QStringLiteral("trash_page_narrowest"));
}
