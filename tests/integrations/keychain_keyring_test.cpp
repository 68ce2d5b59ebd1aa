/*
 * Checks Keychain against the desktop Secret Service through libsecret and needs a running
 * keyring. Values round-trip and overwrite. Items written straight through libsecret show what get
 * ignores: an item for another service under the same account, and a value that is not UTF-8.
 */
#include <gtest/gtest.h>

#include <libsecret/secret.h>

#include <QCoreApplication>

#include "integrations/keychain.h"

namespace {

// An item with the same account under another service, written straight through libsecret.
const SecretSchema kForeignSchema = {"org.vessamoor.Secret", SECRET_SCHEMA_NONE,
    {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
    0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

TEST(Keychain, RoundTripThroughTheSecretService) {
    // The process id keeps concurrent runs from sharing an account.
    const auto account = QStringLiteral("test-account-%1").arg(QCoreApplication::applicationPid());
    EXPECT_FALSE(Keychain::get(account).has_value());

    ASSERT_TRUE(Keychain::set(QStringLiteral("pierwszy"), account));
    // The second set replaces the first, and the value with multibyte characters comes back
    // intact.
    ASSERT_TRUE(Keychain::set(QString::fromUtf8("drugi — żółw"), account));
    EXPECT_EQ(Keychain::get(account), QString::fromUtf8("drugi — żółw"));

    // The attributes are name/value pairs, ended by nullptr.
    ASSERT_TRUE(secret_password_store_sync(&kForeignSchema, SECRET_COLLECTION_DEFAULT, "foreign",
        "obcy", nullptr, nullptr, "service", "other.service", "account",
        account.toUtf8().constData(), nullptr));
    Keychain::remove(account);
    EXPECT_FALSE(Keychain::get(account).has_value()) << "the foreign item is never seen";
    Keychain::remove(account); // nothing there: silent

    secret_password_clear_sync(&kForeignSchema, nullptr, nullptr, "service", "other.service",
        "account", account.toUtf8().constData(), nullptr);
}

TEST(Keychain, NonUtf8DataReadsAsAbsent) {
    const auto account = QStringLiteral("binary-%1").arg(QCoreApplication::applicationPid());
    // Stored under Keychain's own service name, so only its bytes, not its attributes, set this
    // item apart from one Keychain wrote.
    const auto service = Keychain::serviceName().toUtf8();
    SecretValue* value = secret_value_new("\xff\xfe\x01", 3, "application/octet-stream");
    ASSERT_TRUE(secret_password_store_binary_sync(&kForeignSchema, SECRET_COLLECTION_DEFAULT,
        "binary", value, nullptr, nullptr, "service", service.constData(), "account",
        account.toUtf8().constData(), nullptr));
    secret_value_unref(value);
    EXPECT_FALSE(Keychain::get(account).has_value());
    Keychain::remove(account);
}

} // namespace
