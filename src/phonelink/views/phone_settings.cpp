/*
 * Builds the phone settings page: a pairing group showing the current code with a button to
 * replace it, and a status group whose rows report wrong, held back and unreadable pairing codes
 * and the last upload. The widgets are created once; refresh rewrites their texts from AppState
 * and shows or hides whole rows, and runs on every config or phone change. Pressing the button
 * only writes the config, so the new code appears through that same refresh.
 */
#include "phonelink/views/phone_settings.h"

#include <QLabel>
#include <QVBoxLayout>

#include "appstate/app_state.h"
#include "library/localization.h"
#include "look/form_group.h"
#include "look/ghost_button.h"
#include "look/plain_text.h"
#include "look/theme.h"
#include "phonelink/pairing_guard.h"

PhoneSettings::PhoneSettings(AppState& state, QWidget* parent)
    : SettingsPage(L("Telefon"), QStringLiteral("iphone"), parent)
    , m_state(state) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(6);

    column->addWidget(sectionTitle(L("Aplikacja Vessamoor na iPhonie")));
    auto* pairing = new FormGroup;
    // The display font with its family swapped, plus a monospace style hint so font matching still
    // picks a fixed-pitch face when that family name is not found.
    QFont codeFont = Theme::display(28, Theme::Weight::bold);
    codeFont.setFamily(QStringLiteral("monospace"));
    codeFont.setStyleHint(QFont::Monospace);
    m_code = plainLabel(QString(), codeFont, Theme::ink());
    // Selectable so the code can be copied, but not editable.
    m_code->setTextInteractionFlags(Qt::TextSelectableByMouse);
    pairing->addRow(FormGroup::labelledRow(L("Kod parowania"), m_code));
    pairing->addRow(
        new GhostButton(L("Wygeneruj nowy kod"), QStringLiteral("arrow.clockwise"), false, [this] {
            // Only the config changes here; the label follows through configChanged and refresh.
            m_state.updateConfig([](AppConfig& c) { c.phoneCode = PairingGuard::newCode(); });
        }));
    pairing->addRow(plainLabel(L("Na iPhonie otwórz Vessamoor i wpisz ten kod. Nagrania przesyłają "
                                 "się przez Wi-Fi, bezpośrednio na ten komputer — bez chmury."),
        Theme::text(12), Theme::inkSoft(), true));
    column->addWidget(pairing);

    column->addSpacing(14);
    column->addWidget(sectionTitle(L("Stan")));
    auto* status = new FormGroup;
    m_status = plainLabel(QString(), Theme::text(14), Theme::ink(), true);
    status->addRow(m_status);
    m_wrongCodes = plainLabel(QString(), Theme::text(14), Theme::systemOrange(), true);
    // The row returned by addRow is kept so refresh can hide the label together with its row.
    m_wrongCodesRow = status->addRow(m_wrongCodes);
    m_heldBack = plainLabel(QString(), Theme::text(14), Theme::systemOrange(), true);
    m_heldBackRow = status->addRow(m_heldBack);
    // Asking to connect always works: the user allows it here, whatever happens to codes.
    m_codeRefusesNewPhones = plainLabel(
        L("Przyszło za dużo błędnych kodów, więc nowe telefony nie sparują się już tym kodem. "
          "Nowy telefon może poprosić o połączenie w aplikacji Vessamoor — zezwolisz na to "
          "tutaj, także gdy błędne kody wciąż przychodzą. Nowy kod też pomoże, gdy przestaną "
          "przychodzić."),
        Theme::text(14), Theme::systemOrange(), true);
    // Its text is fixed; refresh only decides whether the row shows.
    m_codeRefusesNewPhonesRow = status->addRow(m_codeRefusesNewPhones);
    m_pairingRecord = plainLabel(QString(), Theme::text(14), Theme::systemOrange(), true);
    m_pairingRecordRow = status->addRow(m_pairingRecord);
    m_lastReceived = plainLabel(QString(), Theme::text(14), Theme::ink());
    m_lastReceivedRow
        = status->addRow(FormGroup::labelledRow(L("Ostatnio odebrane"), m_lastReceived));
    column->addWidget(status);
    column->addStretch();

    // Both signals lead to the same full rewrite, since the page mixes config and phone state.
    connect(&m_state, &AppState::configChanged, this, &PhoneSettings::refresh);
    connect(&m_state, &AppState::phoneChanged, this, &PhoneSettings::refresh);
    // Filled once now, as the signals only report later changes.
    refresh();
}

void PhoneSettings::refresh() {
    // Without a code an em dash stands in its place.
    m_code->setText(m_state.config.phoneCode.value_or(QStringLiteral("—")));
    m_status->setText(m_state.phone.status);
    const auto& phone = m_state.phone;
    // Shown only once a wrong code has come from some peer; e.g. 3 codes with the last from a
    // given address fill the two placeholders in that order.
    m_wrongCodes->setText(phone.lastWrongCodePeer
            ? L(QStringLiteral("Odrzucone błędne kody parowania: {} (ostatni z {})"),
                {QString::number(phone.wrongCodes), *phone.lastWrongCodePeer})
            : QString());
    m_wrongCodesRow->setVisible(phone.lastWrongCodePeer.has_value());
    // heldBackText dereferences lastHeldBackPeer, so it is called only when that is set.
    m_heldBack->setText(phone.lastHeldBackPeer ? heldBackText(phone) : QString());
    m_heldBackRow->setVisible(phone.lastHeldBackPeer.has_value());
    // A record that could not be read is why new phones are refused, not wrong codes.
    m_codeRefusesNewPhonesRow->setVisible(
        phone.codeRefusesNewPhones && !phone.pairingRecordUnreadable);
    // Up to three problems, one per line; the row is hidden when there are none.
    QStringList recordProblems;
    if (phone.pairingRecordUnreadable) {
        recordProblems.append(L(
            QStringLiteral(
                "Nie udało się odczytać liczników błędnych kodów parowania z {}, więc ten kod nie "
                "sparuje telefonów, które go jeszcze nie użyły. Poproś o połączenie w aplikacji "
                "Vessamoor na telefonie i zezwól na nie tutaj albo wygeneruj nowy kod."),
            {phone.pairingRecordLocation}));
    }
    // The unreadable paired addresses are listed comma-separated within one sentence.
    if (!phone.pairedAddressesUnreadable.isEmpty()) {
        recordProblems.append(
            L(QStringLiteral("Nie udało się odczytać z {} liczników błędnych kodów parowania tych "
                             "sparowanych adresów: {}, więc ten kod ich nie sparuje. Poproś o "
                             "połączenie w aplikacji Vessamoor na telefonie i zezwól na nie tutaj "
                             "albo wygeneruj nowy kod."),
                {phone.pairingRecordLocation,
                    phone.pairedAddressesUnreadable.join(QStringLiteral(", "))}));
    }
    if (phone.pairingRecordUnsaved) {
        recordProblems.append(L(QStringLiteral("Nie udało się zapisać liczników błędnych kodów "
                                               "parowania w {} — sprawdź ten plik."),
            {phone.pairingRecordLocation}));
    }
    m_pairingRecord->setText(recordProblems.join(u'\n'));
    m_pairingRecordRow->setVisible(!recordProblems.isEmpty());
    // The last-received text and its row follow the same optional: absent hides the row.
    m_lastReceived->setText(m_state.phone.lastReceived.value_or(QString()));
    m_lastReceivedRow->setVisible(m_state.phone.lastReceived.has_value());
}

// Picks a message for the kind of hold-back; each begins with the held-back count and the last
// peer, and the two about a single address also tell the user to ask for a connection or make a
// new code.
QString PhoneSettings::heldBackText(const PhoneStatus& phone) {
    const auto codes = QString::number(phone.heldBackCodes);
    const auto& peer = *phone.lastHeldBackPeer;
    switch (phone.lastHeldBack) {
    case PhoneStatus::HeldBack::paused:
        // Only the clock time of heldBackUntil is shown, as HH:mm:ss, with no date.
        return L(QStringLiteral("Wstrzymane kody parowania: {} (ostatni z {}) — po zbyt wielu "
                                "błędnych kodach ten adres może spróbować znowu o {}."),
            {codes, peer,
                phone.heldBackUntil.value_or(QDateTime()).toString(QStringLiteral("HH:mm:ss"))});
    case PhoneStatus::HeldBack::addressSpent:
        return L(QStringLiteral("Wstrzymane kody parowania: {} (ostatni z {}) — z tego adresu "
                                "przyszło za dużo błędnych kodów, by dalej sprawdzać ten kod. "
                                "Poproś o połączenie w aplikacji Vessamoor na telefonie i zezwól "
                                "na nie tutaj albo wygeneruj nowy kod."),
            {codes, peer});
    case PhoneStatus::HeldBack::newAddressesSpent:
        return L(QStringLiteral("Wstrzymane kody parowania: {} (ostatni z {}) — z adresów, które "
                                "jeszcze nie użyły tego kodu, przyszło już za dużo błędnych "
                                "kodów, więc kody z nich nie są sprawdzane."),
            {codes, peer});
    case PhoneStatus::HeldBack::addressUnreadable:
        return L(QStringLiteral("Wstrzymane kody parowania: {} (ostatni z {}) — nie udało się "
                                "odczytać licznika błędnych kodów z tego adresu, więc ten kod nie "
                                "jest dla niego sprawdzany. Poproś o połączenie w aplikacji "
                                "Vessamoor na telefonie i zezwól na nie tutaj albo wygeneruj "
                                "nowy kod."),
            {codes, peer});
    case PhoneStatus::HeldBack::newAddressesUnreadable:
        return L(QStringLiteral("Wstrzymane kody parowania: {} (ostatni z {}) — kody z adresów, "
                                "które jeszcze nie użyły tego kodu, nie są sprawdzane, bo nie "
                                "udało się odczytać liczników błędnych kodów."),
            {codes, peer});
    }
    // Reached only for a value outside the listed kinds, which gets no text.
    return {};
}
