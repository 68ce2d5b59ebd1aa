/*
 * Checks AIModePicker in two layers. The first is its static rules: rows, stateText and
 * showsInherited, all computed from a Values struct of scope, current mode, effective on/off,
 * optional parent name and the parent's state. The second is the widget: a click opens the
 * popover, choosing a row calls the select callback and closes it, and an owner may rebuild the
 * picker through setValues. The popover's layout is also measured. Views are grabbed into a
 * Snapshot sheet saved as "ai_mode_picker".
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "processing/views/ai_mode_picker.h"
#include "processing/views/ai_mode_row.h"
#include "support/interface_language.h"
#include "support/snapshot.h"

namespace {

using Picker = AIModePicker;
using Kind = AIModePicker::RowKind;

// The rows as letters (i inherit, o off, n on), and the ticked ones.
QString letters(const QList<Picker::Row>& rows, bool tickedOnly) {
    // One letter per row, in the order the rows come back.
    QString shown;
    for (const auto& row : rows)
        if (!tickedOnly || row.selected)
            shown += row.kind == Kind::inherit ? 'i' : row.kind == Kind::off ? 'o' : 'n';
    return shown;
}

TEST(AIModePickerRules, RowsTicksAndLabel) {
    const InterfaceLanguage polish("pl");
    // The topic scope has no inherit row, so it gets two rows, while group and item get three. A
    // topic ticks by effectiveOn, so "local" ticks off. A group set to local ticks no row. The
    // inherit row is ticked, and the state counts as inherited, only while no mode is set.
    const struct {
        const char* name;
        Picker::Scope scope;
        std::optional<AIMode> current;
        bool effectiveOn;
        const char* inheritFrom; // null: nothing to inherit from
        bool parentOn;
        const char* rows;
        const char* ticked;
        const char* state;
        bool inherited;
    } cases[] = {
        {"topic unset, default on", Picker::Scope::topic, {}, true, nullptr, false, "on", "n",
            "Włączona", false},
        {"topic unset, default off", Picker::Scope::topic, {}, false, nullptr, false, "on", "o",
            "Wyłączona", false},
        {"topic local", Picker::Scope::topic, AIMode::local, false, nullptr, false, "on", "o",
            "Wyłączona", false},
        {"topic claude", Picker::Scope::topic, AIMode::claude, true, nullptr, false, "on", "n",
            "Włączona", false},
        {"group inherits on", Picker::Scope::group, {}, true, "Projekt", true, "ion", "i",
            "Włączona", true},
        {"group inherits off", Picker::Scope::group, {}, false, "Projekt", false, "ion", "i",
            "Wyłączona", true},
        {"group local under a parent", Picker::Scope::group, AIMode::local, false, "Projekt", true,
            "ion", "", "Wyłączona", false},
        {"group off under a parent that is on", Picker::Scope::group, AIMode::off, false, "Projekt",
            true, "ion", "o", "Wyłączona", false},
        {"group claude", Picker::Scope::group, AIMode::claude, true, "Projekt", false, "ion", "n",
            "Włączona", false},
        {"item inherits off", Picker::Scope::item, {}, false, "Grupa", false, "ion", "i",
            "Wyłączona", true},
    };
    for (const auto& c : cases) {
        // inheritFrom starts empty and is filled only when the case names a parent.
        Picker::Values values{c.scope, c.current, c.effectiveOn, std::nullopt, c.parentOn};
        if (c.inheritFrom)
            values.inheritFrom = QString::fromUtf8(c.inheritFrom);
        const auto rows = Picker::rows(values);
        EXPECT_EQ(letters(rows, false), c.rows) << c.name;
        EXPECT_EQ(letters(rows, true), c.ticked) << c.name;
        EXPECT_EQ(Picker::stateText(values), QString::fromUtf8(c.state)) << c.name;
        EXPECT_EQ(Picker::showsInherited(values), c.inherited) << c.name;
    }
}

TEST(AIModePickerRules, TextsAndChoices) {
    const InterfaceLanguage polish("pl");
    // The parent's name keeps its markup and appears inside the quotes of the inherit row's title.
    const auto group = Picker::rows({Picker::Scope::group, {}, true, "Klient <b>A</b>", true});
    EXPECT_EQ(group[0].title, "Dziedzicz z „Klient <b>A</b>”");
    EXPECT_EQ(group[0].subtitle, "Tam analiza AI jest włączona.");
    // Row choices are none for inherit, then off and claude; selecting the inherit row hands the
    // callback nullopt.
    EXPECT_EQ(group[0].choice, std::nullopt);
    EXPECT_EQ(group[1].title, "Wyłączona");
    EXPECT_EQ(group[1].subtitle, "Wyłącz AI tutaj i w podgrupach.");
    EXPECT_EQ(group[1].choice, AIMode::off);
    EXPECT_EQ(group[2].title, "Włączona (Claude)");
    EXPECT_EQ(group[2].subtitle, "Claude może analizować tę grupę.");
    EXPECT_EQ(group[2].choice, AIMode::claude);
    // The inherit subtitle changes when the on/off values are false.
    EXPECT_EQ(Picker::rows({Picker::Scope::group, {}, false, "A", false})[0].subtitle,
        "Tam analiza AI jest wyłączona.");

    const auto item = Picker::rows({Picker::Scope::item, {}, true, "Grupa", true});
    EXPECT_EQ(item[1].subtitle, "Ten materiał nie trafia do AI.");
    EXPECT_EQ(item[2].subtitle, "Claude może analizować ten materiał.");
    // Topic rows begin with off, so index 0 is off and index 1 is on.
    const auto topic = Picker::rows({Picker::Scope::topic, {}, true, {}, false});
    EXPECT_EQ(topic[0].subtitle, "Tylko lokalna transkrypcja. Nic z tematu nie trafia do chmury.");
    EXPECT_EQ(topic[1].subtitle, "Podsumowania, zadania, stan tematu i „Zapytaj”.");
}

class AIModePickerView : public ::testing::Test {
protected:
    void SetUp() override { Snapshot::useTheme(); }

    // A click on the control opens it; an empty list when there is no popover lets the size
    // assertion fail instead of crashing.
    QList<AIModeRow*> openRows(Picker& picker) {
        QTest::mouseClick(&picker, Qt::LeftButton);
        EXPECT_TRUE(picker.isOpen());
        return picker.popover() ? picker.popover()->findChildren<AIModeRow*>()
                                : QList<AIModeRow*>{};
    }
};

TEST_F(AIModePickerView, ChoosingCallsSelectAndCloses) {
    const InterfaceLanguage polish("pl");
    QList<std::optional<AIMode>> chosen;
    Picker picker({Picker::Scope::group, {}, true, "Projekt", true},
        [&](std::optional<AIMode> mode) { chosen << mode; });
    picker.show();

    auto rows = openRows(picker);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows[0]->isSelected());
    QTest::mouseClick(rows[0], Qt::LeftButton); // the ticked row still chooses
    EXPECT_FALSE(picker.isOpen());

    rows = openRows(picker);
    // Choices run inherit, then claude, then off, giving nullopt, claude and off in that order.
    QTest::mouseClick(rows[2], Qt::LeftButton);
    rows = openRows(picker);
    QTest::mouseClick(rows[1], Qt::LeftButton);
    EXPECT_EQ(chosen, (QList<std::optional<AIMode>>{std::nullopt, AIMode::claude, AIMode::off}));

    // A click on the control while open closes it without a choice.
    openRows(picker);
    QTest::mouseClick(&picker, Qt::LeftButton);
    EXPECT_FALSE(picker.isOpen());
    EXPECT_EQ(chosen.size(), 3);
}

TEST_F(AIModePickerView, OwnerRebuildsAfterAChoice) {
    const InterfaceLanguage polish("pl");
    // The callback cannot name the picker inside its own initializer, so it goes through a pointer
    // that is set right after construction and before any click.
    Picker* self = nullptr;
    Picker picker({Picker::Scope::topic, {}, true, {}, false}, [&](std::optional<AIMode> mode) {
        // Row 0 of a topic is off, so current becomes off and effectiveOn false. The state text
        // changes from "Włączona" to "Wyłączona", which changes the width hint.
        self->setValues(
            {Picker::Scope::topic, mode.value_or(AIMode::claude), mode != AIMode::off, {}, false});
    });
    self = &picker;
    picker.show();
    const int wide = picker.sizeHint().width();
    QTest::mouseClick(openRows(picker)[0], Qt::LeftButton);
    EXPECT_EQ(picker.values().current, AIMode::off);
    EXPECT_FALSE(picker.values().effectiveOn);
    EXPECT_FALSE(picker.isOpen());
    EXPECT_NE(picker.sizeHint().width(), wide);
}

TEST_F(AIModePickerView, RendersClosedOpenAndPopoverMeasures) {
    const InterfaceLanguage polish("pl");
    Snapshot::Sheet sheet;
    // A no-op callback is enough here; sheet.add takes the widget itself as well as a grab.
    Picker inherited({Picker::Scope::group, {}, true, "Klient <b>A</b>", true}, [](auto) {});
    sheet.add("group inherits on", &inherited);
    Snapshot::setHovered(&inherited, true);
    sheet.add("hover", &inherited);
    Snapshot::setHovered(&inherited, false);
    Picker off({Picker::Scope::topic, AIMode::off, false, {}, false}, [](auto) {});
    sheet.add("topic off", &off);
    Picker local({Picker::Scope::group, AIMode::local, false, "Projekt", true}, [](auto) {});
    sheet.add("group local", &local);

    inherited.show();
    QTest::mouseClick(&inherited, Qt::LeftButton);
    ASSERT_TRUE(inherited.isOpen());
    sheet.add("open", &inherited);
    auto* popover = inherited.popover();
    // The popover is 400 wide. Rows are inset 8 and are 400 - 16 = 384 wide. bottom() + 1 is the
    // next row's first pixel, so the gap between rows is 2. Icons are 34 square, and each row's
    // content starts 10 in.
    EXPECT_EQ(popover->width(), 400);
    const auto rows = popover->findChildren<AIModeRow*>();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0]->geometry().topLeft(), QPoint(8, 8));
    EXPECT_EQ(rows[1]->geometry().top(), rows[0]->geometry().bottom() + 1 + 2);
    EXPECT_EQ(rows[0]->width(), 400 - 16);
    const auto* icon = rows[0]->content()->findChildren<QWidget*>().first();
    EXPECT_EQ(icon->size(), QSize(34, 34));
    EXPECT_EQ(rows[0]->content()->geometry().left(), 10);
    for (const auto* row : rows)
        EXPECT_EQ(row->height(), row->heightForWidth(row->width())); // wrapped, not stretched
    // Text from outside stays plain.
    bool plainTitle = false;
    for (const auto* label : popover->findChildren<QLabel*>())
        plainTitle |= label->text() == "Dziedzicz z „Klient <b>A</b>”"
            && label->textFormat() == Qt::PlainText;
    EXPECT_TRUE(plainTitle);
    // Hovering the last row puts its hover look into the grab.
    Snapshot::setHovered(rows[2], true);
    sheet.add("popover, group inherits on (hover on the last row)", Snapshot::grab(popover));
    popover->close();

    // The popover for a local group has nothing ticked, matching the rules case above.
    QTest::mouseClick(&local, Qt::LeftButton);
    sheet.add("popover, group local: nothing ticked", Snapshot::grab(local.popover()));
    local.popover()->close();

    // An item set to claude without a parent name shows how the popover looks with no inherit
    // source.
    Picker item({Picker::Scope::item, AIMode::claude, true, {}, false}, [](auto) {});
    item.show();
    QTest::mouseClick(&item, Qt::LeftButton);
    sheet.add("popover, item claude", Snapshot::grab(item.popover()));
    sheet.save("ai_mode_picker");
}

} // namespace
