/*
 * Writes a file through a temporary file in the target's folder and replaces the target only after
 * a complete, flushed write. Open names the temporary file from the folder, up to 32 characters of
 * the target's name, the process id and a process-wide counter, so saves running at the same time
 * get different files. WriteBytes appends to it, Commit flushes, closes and moves it over the
 * target, and Discard closes and removes it. m_handle is -1 whenever no file is open, and
 * m_tempPath names the temporary file while it exists.
 */
#include "platform/SaveFile.h"

#include "platform/Platform.h"
#include "platform/WindowsApi.h"

#include <algorithm>
#include <atomic>

namespace platform {

namespace {

HANDLE HandleOf(std::intptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

std::string FolderOf(const std::string& path)
{
    // Keeps the trailing separator so that folder + name needs none. A bare name gives an empty
    // folder, which puts the temporary file in the current folder.
    const std::size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

bool WriteAll(HANDLE file, const char* data, std::size_t size)
{
    while (size > 0) {
        // At most 1 MiB per call, because WriteFile takes a DWORD length. A write of zero bytes
        // counts as a failure, so the loop cannot spin forever.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1 << 20));
        DWORD written = 0;
        if (!::WriteFile(file, data, chunk, &written, nullptr) || written == 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

} // namespace

bool replaceFileWithRetry(const std::string& from, const std::string& to)
{
    const std::wstring source = wideText(from);
    const std::wstring target = wideText(to);
    for (int attempt = 0;; ++attempt) {
        if (::MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        // After each failed move, retryWhileHeld gets the attempt number and the error and decides
        // whether to try again.
        if (!retryWhileHeld(attempt, ::GetLastError()))
            return false;
    }
}

bool SaveFile::Open()
{
    Discard();
    m_failed = false;
    static std::atomic<unsigned> counter{0};
    const std::string folder = FolderOf(m_target);
    const std::string base = m_target.substr(folder.size());
    const std::string temp = folder + "." + base.substr(0, 32) + "." + std::to_string(::GetCurrentProcessId()) +
                             "." + std::to_string(counter++) + ".tmp";
    const HANDLE file = openPrivateFile(temp);
    if (file == INVALID_HANDLE_VALUE) {
        m_failed = true;
        return false;
    }
    m_tempPath = temp;
    m_handle = reinterpret_cast<std::intptr_t>(file);
    return true;
}

bool SaveFile::WriteBytes(const char* data, std::size_t size)
{
    return WriteAll(HandleOf(m_handle), data, size);
}

bool SaveFile::Commit()
{
    if (m_handle == -1)
        return false;
    const HANDLE file = HandleOf(m_handle);
    bool ok = Flush() && !detail::diskFails(DiskFault::Flush) && (!m_durable || ::FlushFileBuffers(file));
    // Set to -1 before CloseHandle, so a later Discard never closes this handle a second time.
    m_handle = -1;
    if (!::CloseHandle(file) || detail::diskFails(DiskFault::Close))
        ok = false;
    if (ok && !replaceFileWithRetry(m_tempPath, m_target))
        ok = false;
    if (!ok) {
        // On any failure the temporary file is removed and the target is left as it was.
        removeFile(m_tempPath);
        m_tempPath.clear();
        m_failed = true;
        return false;
    }
    m_tempPath.clear();
    return true;
}

void SaveFile::Discard()
{
    if (m_handle != -1)
        ::CloseHandle(HandleOf(m_handle));
    m_handle = -1;
    if (!m_tempPath.empty())
        removeFile(m_tempPath);
    m_tempPath.clear();
    // The buffered bytes are wiped before their memory is released.
    secureClear(m_buffer.data(), m_buffer.size());
    m_buffer.clear();
}

} // namespace platform
