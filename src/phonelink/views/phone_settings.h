#pragma once

#include "look/settings_page.h"

class AppState;
struct PhoneStatus;
class QLabel;
class QWidget;

// The "Telefon" tab: the pairing code with a way to make a new one, the link's status (with the
// wrong codes that arrive, what is held back and why, how to get going again, and whether the
// counts of wrong codes could be read and saved) and the last upload received.
class PhoneSettings : public SettingsPage {
    Q_OBJECT
public:
    explicit PhoneSettings(AppState& state, QWidget* parent = nullptr);

private:
    void refresh();
    // What was held back last, and why.
    static QString heldBackText(const PhoneStatus& phone);

    AppState& m_state;
    QLabel* m_code;
    QLabel* m_status;
    QWidget* m_wrongCodesRow;
    QLabel* m_wrongCodes;
    QWidget* m_heldBackRow;
    QLabel* m_heldBack;
    QWidget* m_codeRefusesNewPhonesRow;
    QLabel* m_codeRefusesNewPhones;
    QWidget* m_pairingRecordRow;
    QLabel* m_pairingRecord;
    QWidget* m_lastReceivedRow;
    QLabel* m_lastReceived;
};
