#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "appstate/app_state.h"
#include "phonelink/phone_link.h"

class QWidget;

// A running phone link over a small library: project "alfa" ("Alfa") with the group "g-1"
// ("Jeden") and its subgroup "g-2" ("Dwa"), project "beta" ("Beta"), AI off, a stand-in
// processing script, and the pairing code "004242".
class PhoneLibrary : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QJsonObject withCode(QJsonObject request) const;
    // The texts the phone tab shows over the state, the page given or one made for the asking.
    static QStringList shownTexts(QWidget& page);
    QStringList tabTexts() const;

    std::unique_ptr<AppState> state;
    std::unique_ptr<PhoneLink> link;
    static inline const QString kCode = QStringLiteral("004242");
};
