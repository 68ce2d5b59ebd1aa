/*
 * Reads, writes and deletes one text secret per account in the Secret Service through libsecret's
 * synchronous calls, all under one schema with `service` and `account` string attributes. Every
 * call passes the same service name together with the account, so an item is found again only by
 * that exact pair. Each call collects its error in its own ErrorSlot, which frees it on return;
 * only set reports failure, while get turns any failure into an absent value and remove ignores
 * it.
 */
#include "integrations/keychain.h"

#include <libsecret/secret.h>

namespace {

const SecretSchema* schema() {
    // Built once on first use. The entry with a null name ends the attribute list; the remaining
    // zeros fill the reserved fields.
    static const SecretSchema definition = {"org.vessamoor.Secret", SECRET_SCHEMA_NONE,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &definition;
}

// Lets every call leave a GError behind without leaking it.
struct ErrorSlot {
    // Passed as `&slot.error`, so libsecret can fill it in and the destructor frees whatever it
    // left.
    GError* error = nullptr;
    ~ErrorSlot() {
        if (error)
            g_error_free(error);
    }
    bool failed() const { return error != nullptr; }
};

} // namespace

namespace Keychain {

QString serviceName() {
    return QStringLiteral("bsh.ttofnkcdh.dli.xqywfsvzaha");
}

// A missing item and a failed lookup both give a null value here, so the two are not told apart.
std::optional<QString> get(const QString& account) {
    const auto service = serviceName().toUtf8();
    const auto key = account.toUtf8();
    ErrorSlot slot;
    SecretValue* value = secret_password_lookup_binary_sync(schema(), nullptr, &slot.error,
        "service", service.constData(), "account", key.constData(), nullptr);
    if (!value)
        return std::nullopt;
    gsize length = 0;
    const gchar* data = secret_value_get(value, &length);
    std::optional<QString> result;
    // The check uses the stored length rather than a terminating NUL, so invalid bytes anywhere in
    // the value make the result absent.
    if (g_utf8_validate(data, static_cast<gssize>(length), nullptr))
        result = QString::fromUtf8(data, static_cast<qsizetype>(length));
    // Released on every path that got a value, whether or not it was valid text.
    secret_value_unref(value);
    return result;
}

// Clearing first leaves at most this one item under the account, even if earlier writes left
// others.
bool set(const QString& value, const QString& account) {
    remove(account);
    const auto service = serviceName().toUtf8();
    const auto key = account.toUtf8();
    const auto bytes = value.toUtf8();
    SecretValue* secret = secret_value_new(bytes.constData(), bytes.size(), "text/plain");
    const auto label = QStringLiteral("Vessamoor: %1").arg(account).toUtf8();
    ErrorSlot slot;
    const gboolean stored = secret_password_store_binary_sync(schema(), SECRET_COLLECTION_DEFAULT,
        label.constData(), secret, nullptr, &slot.error, "service", service.constData(), "account",
        key.constData(), nullptr);
    secret_value_unref(secret);
    // Success needs both a true result and no error left in the slot.
    return stored && !slot.failed();
}

// Any error, including there being no item, is dropped when the slot goes out of scope.
void remove(const QString& account) {
    const auto service = serviceName().toUtf8();
    const auto key = account.toUtf8();
    ErrorSlot slot;
    secret_password_clear_sync(schema(), nullptr, &slot.error, "service", service.constData(),
        "account", key.constData(), nullptr);
}

} // namespace Keychain
