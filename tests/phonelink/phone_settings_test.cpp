/*
 * Checks the phone settings page as it shows the pairing code, the last upload and every state of
 * wrong or held-back pairing codes, in Polish and in English. Each step changes fields of
 * state->phone and then emits phoneChanged, which is what makes the page rebuild its texts. A
 * field changed without that signal is not yet reflected on the page. The texts are read back
 * through shownTexts and matched exactly or by a fragment. Snapshots of the page at each stage go
 * into one sheet, which is saved once after both language blocks.
 */
#include <QPushButton>
#include <QTest>

#include "look/ghost_button.h"
#include "phone_library.h"
#include "phonelink/views/phone_settings.h"
#include "support/interface_language.h"
#include "support/snapshot.h"

namespace {

using Settings = PhoneLibrary;

TEST_F(Settings, ShowsCodeStatusAndLastUpload) {
    Snapshot::useTheme();
    // The sheet gathers pictures from both language blocks and is written out only at the end of
    // the test.
    Snapshot::Sheet sheet;
    {
        // The language is held only for this block, and the page is built after it is set, so its
        // texts come out in Polish.
        const InterfaceLanguage polish("pl");
        PhoneSettings page(*state);
        page.resize(760, 520); // as the settings window shows it
        EXPECT_TRUE(shownTexts(page).contains(kCode));
        // Before anything has been received, the page shows no last-received line at all.
        EXPECT_FALSE(shownTexts(page).contains("Ostatnio odebrane"));
        sheet.add(QStringLiteral("before an upload"), &page);

        state->phone.lastReceived = QStringLiteral("Notatka · dzisiaj, 10:05");
        // Setting the field alone changes nothing on the page; the emitted signal makes it re-read
        // the state.
        emit state->phoneChanged();
        EXPECT_TRUE(shownTexts(page).contains("Ostatnio odebrane"));
        EXPECT_TRUE(shownTexts(page).contains(*state->phone.lastReceived));
        sheet.add(QStringLiteral("after an upload"), &page);

        // The fragment "błędn" is shared by all the wrong-code wordings, so an empty filter means
        // no wrong-code line of any kind is shown yet.
        EXPECT_TRUE(shownTexts(page).filter("błędn").isEmpty());
        state->phone.wrongCodes = 12;
        state->phone.lastWrongCodePeer = QStringLiteral("192.168.1.7");
        emit state->phoneChanged();
        EXPECT_TRUE(shownTexts(page).contains(
            "Odrzucone błędne kody parowania: 12 (ostatni z 192.168.1.7)"));
        // No refusal line is shown until the state says that the code refuses new phones.
        EXPECT_TRUE(shownTexts(page).filter("Przyszło za dużo").isEmpty());
        state->phone.codeRefusesNewPhones = true;
        emit state->phoneChanged();
        // Asking from the phone is the way in that codes cannot take away.
        const auto refusing = shownTexts(page).filter("Przyszło za dużo błędnych kodów");
        ASSERT_EQ(refusing.size(), 1);
        EXPECT_TRUE(refusing[0].contains("poprosić o połączenie w aplikacji Vessamoor"));
        // Nothing has been held back yet, so no held-back line shows, even while wrong codes are
        // refused.
        EXPECT_TRUE(shownTexts(page).filter("Wstrzymane").isEmpty());
        sheet.add(QStringLiteral("wrong codes arriving"), &page);

        // What is held back says why, and until when or how to get going again.
        state->phone.heldBackCodes = 3;
        state->phone.lastHeldBackPeer = QStringLiteral("192.168.1.9");
        // With the paused reason and a time set, the held-back line ends with the time at which
        // that address may try again, given as hours, minutes and seconds.
        state->phone.lastHeldBack = PhoneStatus::HeldBack::paused;
        state->phone.heldBackUntil = QDateTime(QDate(2025, 3, 4), QTime(14, 32, 10));
        emit state->phoneChanged();
        EXPECT_TRUE(
            shownTexts(page).contains("Wstrzymane kody parowania: 3 (ostatni z 192.168.1.9) — po "
                                      "zbyt wielu błędnych kodach ten adres może spróbować "
                                      "znowu o 14:32:10."));
        // Once the time is cleared and the reason becomes a spent address, the line gives no time;
        // it tells the user to ask from the phone instead.
        state->phone.heldBackUntil.reset();
        state->phone.lastHeldBack = PhoneStatus::HeldBack::addressSpent;
        emit state->phoneChanged();
        // Exactly one line carries the held-back count for this reason.
        const auto spent
            = shownTexts(page).filter("Wstrzymane kody parowania: 3 (ostatni z 192.168.1.9)");
        ASSERT_EQ(spent.size(), 1);
        EXPECT_TRUE(spent[0].contains("z tego adresu przyszło za dużo błędnych kodów"));
        EXPECT_TRUE(spent[0].contains("Poproś o połączenie w aplikacji Vessamoor na telefonie"));
        // A phone that never sent a wrong code is not said to have sent them.
        state->phone.lastHeldBack = PhoneStatus::HeldBack::newAddressesSpent;
        emit state->phoneChanged();
        EXPECT_TRUE(shownTexts(page).contains(
            "Wstrzymane kody parowania: 3 (ostatni z 192.168.1.9) — z adresów, które jeszcze nie "
            "użyły tego kodu, przyszło już za dużo błędnych kodów, więc kody z nich nie są "
            "sprawdzane."));
        // The wording for new addresses must not fall back to the single-address wording.
        EXPECT_TRUE(shownTexts(page).filter("z tego adresu").isEmpty());
        sheet.add(QStringLiteral("codes held back"), &page);

        // Counts that could not be read are why, not wrong codes; and where they are kept.
        state->phone.pairingRecordLocation
            = QStringLiteral("/home/ala/.config/Vessamoor/Vessamoor.conf");
        // Unreadable and unsaved records both hold at once here, so their two messages share one
        // label, joined by a newline.
        state->phone.pairingRecordUnreadable = true;
        state->phone.pairingRecordUnsaved = true;
        state->phone.lastHeldBack = PhoneStatus::HeldBack::newAddressesUnreadable;
        emit state->phoneChanged();
        EXPECT_TRUE(shownTexts(page).contains(
            "Wstrzymane kody parowania: 3 (ostatni z 192.168.1.9) — kody z adresów, które jeszcze "
            "nie użyły tego kodu, nie są sprawdzane, bo nie udało się odczytać liczników błędnych "
            "kodów."));
        // The code still refuses new phones, yet the "too many" line is gone: when the counts
        // could not be read, that explanation replaces it.
        EXPECT_TRUE(shownTexts(page).filter("Przyszło za dużo").isEmpty());
        EXPECT_TRUE(shownTexts(page).contains(
            "Nie udało się odczytać liczników błędnych kodów parowania z "
            "/home/ala/.config/Vessamoor/Vessamoor.conf, więc ten kod nie sparuje telefonów, które "
            "go jeszcze nie użyły. Poproś o połączenie w aplikacji Vessamoor na telefonie i zezwól "
            "na nie tutaj albo wygeneruj nowy kod.\nNie udało się zapisać liczników błędnych "
            "kodów parowania w /home/ala/.config/Vessamoor/Vessamoor.conf — sprawdź ten plik."));
        sheet.add(QStringLiteral("counts that could not be read or saved"), &page);
        // A paired address whose own count could not be read: that is why, and how to go on.
        state->phone.pairingRecordUnreadable = false;
        state->phone.pairingRecordUnsaved = false;
        state->phone.codeRefusesNewPhones = false;
        // The paired addresses whose counts could not be read are listed in the message, joined by
        // a comma and a space.
        state->phone.pairedAddressesUnreadable = QStringList{"192.168.1.9", "192.168.1.12"};
        state->phone.lastHeldBack = PhoneStatus::HeldBack::addressUnreadable;
        emit state->phoneChanged();
        EXPECT_TRUE(shownTexts(page).contains(
            "Wstrzymane kody parowania: 3 (ostatni z 192.168.1.9) — nie udało się odczytać "
            "licznika błędnych kodów z tego adresu, więc ten kod nie jest dla niego sprawdzany. "
            "Poproś o połączenie w aplikacji Vessamoor na telefonie i zezwól na nie tutaj albo "
            "wygeneruj nowy kod."));
        EXPECT_TRUE(shownTexts(page).contains(
            "Nie udało się odczytać z /home/ala/.config/Vessamoor/Vessamoor.conf liczników "
            "błędnych kodów parowania tych sparowanych adresów: 192.168.1.9, 192.168.1.12, więc "
            "ten kod ich nie sparuje. Poproś o połączenie w aplikacji Vessamoor na telefonie i "
            "zezwól na nie tutaj albo wygeneruj nowy kod."));
        // No "too many" wording may show now that the refusal flag is cleared and the reason is an
        // unreadable count.
        EXPECT_TRUE(shownTexts(page).filter("za dużo").isEmpty());
        sheet.add(QStringLiteral("a paired address's count that could not be read"), &page);
        // These two changes are made without emitting the signal, so what the page shows after the
        // click comes from the renewal itself.
        state->phone.pairedAddressesUnreadable.clear();
        state->phone.lastHeldBack = PhoneStatus::HeldBack::addressSpent;

        // The page's ghost button is the one that makes a new code.
        auto* renew = page.findChild<GhostButton*>();
        ASSERT_TRUE(renew);
        QTest::mouseClick(renew, Qt::LeftButton);
        const auto first = state->config.phoneCode;
        // A second click must again give a different code, so each click makes a fresh code rather
        // than switching back to an earlier one.
        QTest::mouseClick(renew, Qt::LeftButton);
        EXPECT_NE(state->config.phoneCode, kCode);
        EXPECT_NE(state->config.phoneCode, first);
        // The page shows the code that is now in the config.
        EXPECT_TRUE(shownTexts(page).contains(*state->config.phoneCode));
        // A new code starts without wrong codes.
        EXPECT_TRUE(shownTexts(page).filter("błędn").isEmpty());
        // After renewal the held-back line is gone as well.
        EXPECT_TRUE(shownTexts(page).filter("Wstrzymane").isEmpty());
    }
    {
        const InterfaceLanguage english("en");
        // These fields are set before the page is built, so the page must read the state when it
        // is constructed; no signal is emitted here.
        state->phone.wrongCodes = 12;
        state->phone.lastWrongCodePeer = QStringLiteral("192.168.1.7");
        state->phone.codeRefusesNewPhones = true;
        state->phone.heldBackCodes = 3;
        state->phone.lastHeldBackPeer = QStringLiteral("192.168.1.9");
        state->phone.lastHeldBack = PhoneStatus::HeldBack::addressSpent;
        PhoneSettings page(*state);
        page.resize(760, 520); // as the settings window shows it
        EXPECT_TRUE(shownTexts(page).contains("Pairing code"));
        EXPECT_TRUE(shownTexts(page).contains(
            "Wrong pairing codes refused: 12 (the last from 192.168.1.7)"));
        // Each of these messages must appear exactly once, not repeated across labels.
        EXPECT_EQ(shownTexts(page).filter("Too many wrong codes arrived").size(), 1);
        EXPECT_EQ(shownTexts(page).filter("ask to connect in the Vessamoor app").size(), 1);
        EXPECT_EQ(shownTexts(page)
                      .filter("Pairing codes held back: 3 (the last from 192.168.1.9) — too many "
                              "wrong codes came from that address")
                      .size(),
            1);
        state->phone.lastHeldBack = PhoneStatus::HeldBack::newAddressesSpent;
        // The save failure alone, with the counts still readable, adds only the "couldn't save"
        // message.
        state->phone.pairingRecordUnsaved = true;
        emit state->phoneChanged();
        EXPECT_TRUE(shownTexts(page).contains(
            "Pairing codes held back: 3 (the last from 192.168.1.9) — too many wrong codes have "
            "come from addresses that haven't used this code yet, so codes from them aren't "
            "checked."));
        EXPECT_EQ(
            shownTexts(page).filter("Couldn't save the counts of wrong pairing codes").size(), 1);
        state->phone.lastHeldBack = PhoneStatus::HeldBack::paused;
        state->phone.heldBackUntil = QDateTime(QDate(2025, 3, 4), QTime(14, 32, 10));
        emit state->phoneChanged();
        // The English paused line gives the time in the same hours, minutes and seconds form as
        // the Polish one.
        EXPECT_TRUE(
            shownTexts(page).contains("Pairing codes held back: 3 (the last from 192.168.1.9) — "
                                      "after too many wrong codes, that address may try again "
                                      "at 14:32:10."));
        // The picture is taken while the paused reason with a time is showing.
        sheet.add(QStringLiteral("English"), &page);
        // Counts that could not be read, for addresses that have not used the code and for a
        // paired one.
        state->phone.pairingRecordLocation
            = QStringLiteral("/home/ala/.config/Vessamoor/Vessamoor.conf");
        state->phone.pairingRecordUnsaved = false;
        // With an unreadable record and one paired address, both messages share one label, joined
        // by a newline; a single address is listed with no separator.
        state->phone.pairingRecordUnreadable = true;
        state->phone.pairedAddressesUnreadable = QStringList{"192.168.1.9"};
        state->phone.lastHeldBack = PhoneStatus::HeldBack::newAddressesUnreadable;
        emit state->phoneChanged();
        EXPECT_TRUE(shownTexts(page).contains(
            "Pairing codes held back: 3 (the last from 192.168.1.9) — codes from addresses that "
            "haven't used this code yet aren't checked, because the counts of wrong codes "
            "couldn't be read."));
        EXPECT_TRUE(shownTexts(page).contains(
            "Couldn't read the counts of wrong pairing codes from "
            "/home/ala/.config/Vessamoor/Vessamoor.conf, so this code won't pair phones that "
            "haven't used it yet. Ask to connect in the Vessamoor app on the phone and allow it "
            "here, or generate a new code.\nCouldn't read from "
            "/home/ala/.config/Vessamoor/Vessamoor.conf the counts of wrong pairing codes of these "
            "paired addresses: 192.168.1.9, so this code won't pair them. Ask to connect in the "
            "Vessamoor app on the phone and allow it here, or generate a new code."));
        // As in Polish, the refusal line makes way for the unreadable-counts explanation, although
        // the refusal flag is still set.
        EXPECT_TRUE(shownTexts(page).filter("Too many wrong codes arrived").isEmpty());
        state->phone.lastHeldBack = PhoneStatus::HeldBack::addressUnreadable;
        emit state->phoneChanged();
        // The single-address wording for an unreadable count tells the user how to go on.
        EXPECT_TRUE(shownTexts(page).contains(
            "Pairing codes held back: 3 (the last from 192.168.1.9) — the count of wrong codes "
            "from that address couldn't be read, so this code isn't checked for it. Ask to "
            "connect in the Vessamoor app on the phone and allow it here, or generate a new "
            "code."));
    }
    // The sheet is saved once, under one name, holding every picture added above.
    sheet.save(QStringLiteral("phone_settings"));
}

// Checks that the status line is rebuilt when the configured language changes, with no
// phoneChanged signal emitted by the test.
TEST_F(Settings, StatusLineFollowsALanguageSwitch) {
    const InterfaceLanguage reset("pl"); // the state applies the configured language meanwhile
    PhoneSettings page(*state);
    // The tests have no system bus, so no Avahi daemon answers.
    EXPECT_TRUE(shownTexts(page).contains(
        "Bez usługi Avahi (avahi-daemon) iPhone nie znajdzie tego komputera w sieci"));

    // Changing the interface language through the config is enough to turn the status line to
    // English.
    state->updateConfig([](AppConfig& config) { config.uiLanguage = QStringLiteral("en"); });
    EXPECT_TRUE(
        shownTexts(page).contains("Without the Avahi service (avahi-daemon) your iPhone can't "
                                  "find this computer on the network"));
}

} // namespace
