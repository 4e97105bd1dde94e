#include "platform/SecretStore.h"

#include "platform/Platform.h"

#include <libsecret/secret.h>

#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace platform {

namespace {

// Ours: a secret is found by the name we give it and by nothing else.
const SecretSchema kSchema = {"Velloran.Secret",
                              SECRET_SCHEMA_NONE,
                              {{"name", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                              0,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr};

// A Secret Service that is started on demand is up within a second; one that is not up by then is hung or
// still waiting for the bus to give up on starting it (which may take minutes).
constexpr std::chrono::seconds kServiceWait{10};

std::string takeError(GError* error)
{
    std::string text = error && error->message ? error->message : "unknown error";
    g_clear_error(&error);
    return text;
}

// The session bus: where the environment names it, or the systemd user bus. Without either GLib would try
// to start a bus of its own (dbus-launch under X11), which holds no keyring.
bool haveSessionBus()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address)
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return false;
    struct stat info
    {
    };
    return stat((std::string(runtime) + "/bus").c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// Cancels `cancellable` unless stop() comes first, so that a call waiting on it ends in time.
class Watchdog
{
public:
    Watchdog(GCancellable* cancellable, std::chrono::seconds wait)
        : m_thread([this, cancellable, wait] {
              std::unique_lock lock(m_mutex);
              if (!m_stopped.wait_for(lock, wait, [this] { return m_stop; }))
                  g_cancellable_cancel(cancellable);
          })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_stopped.notify_one();
        m_thread.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_stopped;
    bool m_stop = false;
    // Last: it starts once the members it uses are there.
    std::thread m_thread;
};

// The Secret Service with a session open, or null with NoKeyring and the reason. Each call asks again, so a
// service started meanwhile is found.
SecretService* openService(std::string& failure)
{
    if (!haveSessionBus()) {
        failure = "there is no session bus (DBUS_SESSION_BUS_ADDRESS is not set)";
        return nullptr;
    }
    GCancellable* cancellable = g_cancellable_new();
    GError* error = nullptr;
    SecretService* service = nullptr;
    {
        Watchdog watchdog(cancellable, kServiceWait);
        service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, cancellable, &error);
    }
    if (!service)
        failure = g_cancellable_is_cancelled(cancellable) ? "the Secret Service did not answer" : takeError(error);
    else
        g_clear_error(&error);
    g_object_unref(cancellable);
    return service;
}

GHashTable* attributesOf(const std::string& name)
{
    GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(attributes, const_cast<char*>("name"), const_cast<char*>(name.c_str()));
    return attributes;
}

} // namespace

SecretAnswer secretStoreAnswers(std::string& failure)
{
    SecretService* service = openService(failure);
    if (!service)
        return SecretAnswer::NoKeyring;
    g_object_unref(service);
    return SecretAnswer::Done;
}

SecretAnswer readSecret(const std::string& name, std::string& secret, std::string& failure)
{
    secureClear(secret);
    SecretService* service = openService(failure);
    if (!service)
        return SecretAnswer::NoKeyring;
    GHashTable* attributes = attributesOf(name);
    GError* error = nullptr;
    SecretValue* value = secret_service_lookup_sync(service, &kSchema, attributes, nullptr, &error);
    g_hash_table_unref(attributes);
    g_object_unref(service);
    if (!value) {
        if (!error)
            return SecretAnswer::NotFound;
        failure = takeError(error);
        return SecretAnswer::Failed;
    }
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    secret.assign(bytes, length);
    secret_value_unref(value);
    return SecretAnswer::Done;
}

SecretAnswer writeSecret(const std::string& name, const std::string& label, const std::string& account,
                         std::string_view secret, std::string& failure)
{
    SecretService* service = openService(failure);
    if (!service)
        return SecretAnswer::NoKeyring;
    // The account goes into the label only: it is no part of what finds the secret.
    const std::string shown = account.empty() ? label : label + " (" + account + ")";
    GHashTable* attributes = attributesOf(name);
    // Bytes, not text: the password is kept in the encoding the CRM takes, which need not be UTF-8.
    SecretValue* value = secret_value_new(secret.empty() ? "" : secret.data(), static_cast<gssize>(secret.size()),
                                          "application/octet-stream");
    GError* error = nullptr;
    const gboolean stored = secret_service_store_sync(service, &kSchema, attributes, SECRET_COLLECTION_DEFAULT,
                                                      shown.c_str(), value, nullptr, &error);
    secret_value_unref(value);
    g_hash_table_unref(attributes);
    g_object_unref(service);
    if (!stored) {
        failure = takeError(error);
        return SecretAnswer::Failed;
    }
    return SecretAnswer::Done;
}

SecretAnswer eraseSecret(const std::string& name, std::string& failure)
{
    SecretService* service = openService(failure);
    if (!service)
        return SecretAnswer::NoKeyring;
    GHashTable* attributes = attributesOf(name);
    GError* error = nullptr;
    // False without an error when nothing was there to remove.
    secret_service_clear_sync(service, &kSchema, attributes, nullptr, &error);
    g_hash_table_unref(attributes);
    g_object_unref(service);
    if (error) {
        failure = takeError(error);
        return SecretAnswer::Failed;
    }
    return SecretAnswer::Done;
}

} // namespace platform
