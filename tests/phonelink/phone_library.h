#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "appstate/app_state.h"
#include "phonelink/phone_link.h"

// A running phone link over a small library: project "alfa" ("Alfa") with the group "g-1"
// ("Jeden") and its subgroup "g-2" ("Dwa"), project "beta" ("Beta"), AI off, a stand-in
// processing script, and the pairing code "004242".
class PhoneLibrary : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QJsonObject withCode(QJsonObject request) const;

    std::unique_ptr<AppState> state;
    std::unique_ptr<PhoneLink> link;
    static inline const QString kCode = QStringLiteral("004242");
};
