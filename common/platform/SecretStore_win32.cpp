#include "platform/SecretStore.h"

#include "platform/Platform.h"

#include "platform/WindowsApi.h"

#include <wincred.h>

#include <string>

namespace platform {

namespace {

// Every secret of ours is a generic credential whose target name starts so; the prefix also finds them all.
constexpr const wchar_t* kTargetPrefix = L"Velloran:";

std::wstring targetOf(const std::string& name)
{
    return kTargetPrefix + wideText(name);
}

std::string errorText(DWORD error)
{
    wchar_t* text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = length && text ? std::wstring(text, length) : std::wstring();
    LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
        message.pop_back();
    return message.empty() ? "Windows error " + std::to_string(error)
                           : utf8Text(message) + " (error " + std::to_string(error) + ")";
}

// A logon session without a credential store (a service or a network logon) is a machine without a keyring
// to us; anything else the store says is a refusal.
SecretAnswer failed(DWORD error, std::string& failure)
{
    failure = errorText(error);
    return error == ERROR_NO_SUCH_LOGON_SESSION ? SecretAnswer::NoKeyring : SecretAnswer::Failed;
}

} // namespace

SecretAnswer secretStoreAnswers(std::string& failure)
{
    DWORD count = 0;
    PCREDENTIALW* found = nullptr;
    const std::wstring filter = std::wstring(kTargetPrefix) + L"*";
    if (CredEnumerateW(filter.c_str(), 0, &count, &found)) {
        CredFree(found);
        return SecretAnswer::Done;
    }
    const DWORD error = GetLastError();
    return error == ERROR_NOT_FOUND ? SecretAnswer::Done : failed(error, failure);
}

SecretAnswer readSecret(const std::string& name, std::string& secret, std::string& failure)
{
    secureClear(secret);
    PCREDENTIALW credential = nullptr;
    if (!CredReadW(targetOf(name).c_str(), CRED_TYPE_GENERIC, 0, &credential)) {
        const DWORD error = GetLastError();
        return error == ERROR_NOT_FOUND ? SecretAnswer::NotFound : failed(error, failure);
    }
    secret.assign(reinterpret_cast<const char*>(credential->CredentialBlob), credential->CredentialBlobSize);
    SecureZeroMemory(credential->CredentialBlob, credential->CredentialBlobSize);
    CredFree(credential);
    return SecretAnswer::Done;
}

SecretAnswer writeSecret(const std::string& name, const std::string& label, const std::string& account,
                         std::string_view secret, std::string& failure)
{
    std::wstring target = targetOf(name);
    std::wstring comment = wideText(label);
    std::wstring user = wideText(account);
    CREDENTIALW credential{};
    credential.Type = CRED_TYPE_GENERIC;
    credential.TargetName = target.data();
    credential.Comment = comment.data();
    // The bytes as they are: the password is kept in the encoding the CRM takes.
    credential.CredentialBlobSize = static_cast<DWORD>(secret.size());
    credential.CredentialBlob = reinterpret_cast<LPBYTE>(const_cast<char*>(secret.data()));
    // This computer only: the password of a local database has no business roaming with the profile.
    credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
    credential.UserName = user.empty() ? nullptr : user.data();
    if (!CredWriteW(&credential, 0))
        return failed(GetLastError(), failure);
    return SecretAnswer::Done;
}

SecretAnswer eraseSecret(const std::string& name, std::string& failure)
{
    if (CredDeleteW(targetOf(name).c_str(), CRED_TYPE_GENERIC, 0))
        return SecretAnswer::Done;
    const DWORD error = GetLastError();
    return error == ERROR_NOT_FOUND ? SecretAnswer::Done : failed(error, failure);
}

} // namespace platform
