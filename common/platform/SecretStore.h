#pragma once

// The system's keyring, for the one secret a user asks us to keep: the Windows Credential Manager, the
// Secret Service (through libsecret) elsewhere. Our own files never hold it. Each secret sits under a name
// of ours; each call says whether the keyring answered, so that a machine without one is told apart from a
// keyring that refused. A keyring may ask the user to unlock it; otherwise no call waits long for one that
// does not answer.

#include <string>
#include <string_view>

namespace platform {

enum class SecretAnswer
{
    Done,
    // readSecret only: the keyring answered and holds nothing under the name.
    NotFound,
    // No keyring to ask (on Linux no session bus, or no Secret Service on it), or none answered in time.
    NoKeyring,
    // The keyring answered and refused (locked and not unlocked, no collection to keep it in, ...).
    Failed,
};

// The keyring in words for a message to the user.
#ifdef _WIN32
constexpr const char* kSecretStoreWords = "the Windows Credential Manager";
#else
constexpr const char* kSecretStoreWords = "the system's keyring (the Secret Service)";
#endif

// Whether a keyring answers, without asking the user anything. `failure` says why not.
SecretAnswer secretStoreAnswers(std::string& failure);

// The secret under `name` into `secret` (emptied unless Done).
SecretAnswer readSecret(const std::string& name, std::string& secret, std::string& failure);

// Keeps `secret` (any bytes) under `name`, replacing what was there. `label` is what a keyring's own window
// shows of it; `account` (may be empty) the login the secret belongs to.
SecretAnswer writeSecret(const std::string& name, const std::string& label, const std::string& account,
                         std::string_view secret, std::string& failure);

// Removes the secret under `name`; Done when there was none.
SecretAnswer eraseSecret(const std::string& name, std::string& failure);

} // namespace platform
