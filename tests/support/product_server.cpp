#include "support/product_server.h"

#include "integrations/keychain.h"
#include "processing/server_api.h"

void ProductServerTest::SetUp() {
    qputenv("VESSAMOOR_API", server.url().toString().toUtf8());
    Keychain::remove(ServerApi::tokenAccount);
}

void ProductServerTest::TearDown() {
    Keychain::remove(ServerApi::tokenAccount);
}

void ProductServerTest::storeToken(const QString& token) {
    ASSERT_TRUE(Keychain::set(token, ServerApi::tokenAccount)) << "is the keyring running?";
}
