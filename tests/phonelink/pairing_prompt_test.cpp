#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include "phone_client.h"
#include "phone_library.h"
#include "phonelink/views/pairing_prompt.h"
#include "support/eventually.h"

namespace {

using Prompt = PhoneLibrary;
using PhoneClient::Waiting;

QMessageBox* shownBox(QWidget& window) {
    for (auto* box : window.findChildren<QMessageBox*>()) {
        if (box->isVisible())
            return box;
    }
    return nullptr;
}

void click(QMessageBox& box, const QString& button) {
    for (auto* candidate : box.findChildren<QPushButton*>()) {
        if (candidate->text() == button) {
            candidate->click();
            return;
        }
    }
    ADD_FAILURE() << "no button " << button.toStdString();
}

TEST_F(Prompt, EachPhoneWaitingIsAskedAboutInTurnByNameAndAddress) {
    QWidget window;
    PairingPrompt prompt(*link, &window);
    Waiting first("127.0.0.1", link->port(), {{"type", "pairRequest"}, {"device", "Ala"}});
    ASSERT_EVENTUALLY(shownBox(window), 5000);
    Waiting second("127.0.0.2", link->port(), {{"type", "pairRequest"}, {"device", "Ola"}});
    ASSERT_EVENTUALLY(link->openConnections() == 2, 5000);
    EXPECT_EQ(shownBox(window)->text(), "Połączyć „Ala (127.0.0.1)” z Vessamoor?");

    click(*shownBox(window), "Zezwól");
    ASSERT_EVENTUALLY(first.answered(), 5000);
    EXPECT_EQ(first.reply().value("ok"), true);
    ASSERT_EVENTUALLY(shownBox(window), 5000);
    EXPECT_EQ(shownBox(window)->text(), "Połączyć „Ola (127.0.0.2)” z Vessamoor?");
    click(*shownBox(window), "Odrzuć");
    ASSERT_EVENTUALLY(second.answered(), 5000);
    EXPECT_EQ(second.reply().value("ok"), false);
    EXPECT_EVENTUALLY(!shownBox(window), 5000);
}

} // namespace
