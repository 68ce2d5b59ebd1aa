#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "appstate/app_state.h"

// One small library for the project, group and trash operations:
//   alfa "Alfa":  g-top → g-mid → g-low, g-side; items i-top, i-mid, i-low, i-loose (no
//                 group), i-stray (in "g-gone", which no project has) and i-binned (in g-top,
//                 already in the trash behind the entry "BINNED");
//   beta "Beta":  g-beta with i-beta;
//   gamma "Gamma", as a hand-edited file may leave it: g-x ↔ g-y a parent cycle, g-dangling
//                 under "g-gone";
//   the inbox:    i-inbox.
// Loaded items are newest first in the order i-top, i-mid, i-low, i-loose, i-stray, i-beta,
// i-inbox.
class TreeLibrary : public ::testing::Test {
protected:
    // Where an item is filed in its session.json.
    struct Filed {
        const char* item;
        const char* projectId;
        std::optional<QString> groupId;
    };

    void SetUp() override;

    SessionItem item(const QString& id) const;
    // session.json of the item as it is on disk.
    SessionMeta stored(const QString& id) const;
    void expectFiled(const std::vector<Filed>& places, const std::string& context) const;
    // config.json as it is on disk.
    AppConfig storedConfig() const;
    // The groups of a project as "id" or "id<parent", in stored order.
    QStringList tree(const QString& projectId) const;
    // Removes config.json, so that a test can tell whether anything was written.
    static void forgetConfigFile();
    static bool configFileWritten();
    // The last entry of the application's trash.
    TrashEntry lastEntry() const;
    TrashEntry entryNamed(const QString& name) const;

    std::unique_ptr<AppState> state;
};
