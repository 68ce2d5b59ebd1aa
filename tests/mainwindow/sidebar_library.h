#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "appstate/app_state.h"

class SidebarView;

// A small library as the sidebar shows it:
//   alfa "Alfa & Co":  g-top "Klienci" → g-mid "Umowy" → g-low "Aneksy"; g-off "Prywatne"
//                      (AI off); items i-done (top level, done, two open change requests),
//                      i-local (in g-top, AI off of its own), i-error (in g-mid, failed),
//                      i-ready (in g-low, waiting for analysis);
//   beta "Beta":       AI off; item i-beta;
//   gamma "Gamma":     nothing in it;
//   the inbox:         i-inbox1, i-inbox2;
//   the trash:         three entries.
class SidebarLibrary : public ::testing::Test {
protected:
    void SetUp() override;

    // Starts a child for the item that marks it transcribing and keeps running.
    void startTranscribing(const QString& itemId);
    // The screen point in the middle of the view's row for `key`.
    static QPoint rowCenter(const SidebarView& view, const QString& key);

    std::unique_ptr<AppState> state;
};
