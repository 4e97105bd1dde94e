#include "core/AppFolders.h"

#include "ACT/CxACTBaseUtil.h"
#include "core/RecordKinds.h"
#include "platform/Platform.h"

#include <charconv>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

constexpr std::size_t kPathCapacity = 260;

constexpr const char* kLockFileName = "velloran.lock";
constexpr const char* kScanFolderPrefix = "velloran-scan-";

// Held from the wizard's start to its end: one wizard per user works with the exchange files.
platform::FileLock g_instanceLock;
// The data folder whose lock is held: it must still be the one checked when the lock was taken.
std::string g_lockedFolder;

const char* const kUntrusted = ": whoever can change it could read or replace them, so Velloran writes nothing "
                               "there. Check what it holds, remove it, then try again.";

// Why one level of the data folder, already there, must not hold our files, and what to do: the rest of
// a sentence. Empty when it may, or when it is missing.
std::string refusalOf(const std::string& level)
{
    switch (platform::checkFolder(level)) {
    case platform::FolderCheck::Link:
        return level + " is a link or a junction to another place" + kUntrusted;
    case platform::FolderCheck::OtherOwner:
        return level + " belongs to another user" + kUntrusted;
    case platform::FolderCheck::OthersMayWrite:
        return level + " may be changed by other users" + kUntrusted;
    case platform::FolderCheck::NotAFolder:
        return level + " is a file, not a folder: move that file away, then try again.";
    case platform::FolderCheck::Unknown:
        return "the owner or the rights of " + level + " cannot be read" + kUntrusted;
    case platform::FolderCheck::Missing:
    case platform::FolderCheck::Private:
        break;
    }
    return {};
}

// The same for the folders that hold the data folder's first level.
std::string refusalAbove(const std::string& first)
{
    std::string culprit;
    const platform::FolderCheck check = platform::checkFoldersAbove(first, culprit);
    std::string what;
    switch (check) {
    case platform::FolderCheck::OtherOwner:
        what = "belongs to another user";
        break;
    case platform::FolderCheck::OthersMayWrite:
        what = "may be changed by other users";
        break;
    case platform::FolderCheck::Link:
    case platform::FolderCheck::NotAFolder:
    case platform::FolderCheck::Missing:
    case platform::FolderCheck::Unknown:
        what = "cannot be checked";
        break;
    case platform::FolderCheck::Private:
        return {};
    }
    return culprit + ", a folder above it, " + what +
           ": whoever can change it could put a folder of theirs in place of Velloran's, so Velloran writes "
           "nothing there. Have it made writable by you alone, then try again.";
}

// A level that is missing is created for us alone; one that is there must be ours.
bool ensureLevel(const std::string& path)
{
    // Another instance may create it in the meantime: what counts is what is there afterwards.
    if (platform::checkFolder(path) == platform::FolderCheck::Missing)
        platform::createPrivateFolder(path);
    return platform::checkFolder(path) == platform::FolderCheck::Private;
}

std::string companyFolderIn(const std::string& base)
{
    return base + platform::kPathSeparator + "corvane" + platform::kPathSeparator;
}

std::string dataFolderIn(const std::string& base)
{
    return companyFolderIn(base) + "Velloran" + platform::kPathSeparator;
}

// The data folder of the lock taken at start no longer holds the lock's file: it was renamed away and
// something else put in its place.
bool replacedSinceLocked(const std::string& folder)
{
    return g_instanceLock.held() && folder == g_lockedFolder && !g_instanceLock.holds(folder + kLockFileName);
}

} // namespace

bool GetDataFolder(char* buffer)
{
    if (!buffer)
        return false;
    std::string base;
    if (!platform::applicationDataFolder(base))
        return false;
    const std::string first = companyFolderIn(base);
    const std::string folder = dataFolderIn(base);
    if (folder.size() >= kPathCapacity)
        return false;
    // The folders above first: a level of ours in a folder others may change could be swapped for theirs.
    if (!refusalAbove(first).empty())
        return false;
    if (!ensureLevel(first) || !ensureLevel(folder) || replacedSinceLocked(folder))
        return false;
    std::memcpy(buffer, folder.c_str(), folder.size() + 1);
    return true;
}

std::string NoDataFolderText()
{
    std::string text = "Velloran's data folder cannot be found or created.";
    std::string base;
    if (platform::applicationDataFolder(base)) {
        const std::string folder = dataFolderIn(base);
        if (folder.size() >= kPathCapacity)
            return text + " Its path, " + folder +
                   ", is longer than Velloran can use: give the system's "
                   "application data folder a shorter path, then try again.";
        const std::string lead = text +
                                 " Velloran keeps its settings, debug log and work files (one of them holds your "
                                 "CRM password while a helper runs) in " +
                                 folder + ", but ";
        const std::string above = refusalAbove(companyFolderIn(base));
        if (!above.empty())
            return lead + above;
        for (const std::string& level : {companyFolderIn(base), folder}) {
            const std::string refusal = refusalOf(level);
            if (!refusal.empty())
                return lead + refusal;
        }
        if (replacedSinceLocked(folder))
            return lead + "it was replaced by another folder while Velloran ran" + kUntrusted;
        return text + " Velloran keeps its settings, work files and debug log in " + folder +
               ": make sure that folder can be created and that you may write to it (the disk must not be full "
               "or read-only), then try again.";
    }
    return text + " The system gives no folder for application data that Velloran can use: make sure " +
           platform::kApplicationDataWords + " exists and that you may write to it, then try again.";
}

const char* const kAlreadyRunningText = "Velloran is already running for this user. Close it before starting it again.";

DataFolderLock LockDataFolder(const std::string& folder)
{
    if (g_instanceLock.held() && folder == g_lockedFolder)
        return DataFolderLock::Taken;
    g_lockedFolder.clear();
    switch (g_instanceLock.take(folder + kLockFileName)) {
    case platform::LockResult::Taken:
        break;
    case platform::LockResult::Busy:
        return DataFolderLock::Busy;
    case platform::LockResult::Failed:
        return DataFolderLock::Failed;
    }
    // The folder may have been swapped between its check and the lock: the file must be in the one checked.
    g_lockedFolder = folder;
    char checked[kPathCapacity] = "";
    if (!GetDataFolder(checked) || checked != folder) {
        UnlockDataFolder();
        return DataFolderLock::Failed;
    }
    return DataFolderLock::Taken;
}

void UnlockDataFolder()
{
    g_instanceLock.release();
    g_lockedFolder.clear();
}

bool GetProgramFolder(char* buffer)
{
    if (!buffer)
        return false;
    std::string folder;
    if (!platform::programFolder(folder) || folder.size() >= kPathCapacity)
        return false;
    std::memcpy(buffer, folder.c_str(), folder.size() + 1);
    return true;
}

std::string AbsolutePadPath(const char* path)
{
    if (!path || !*path)
        return {};
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(platform::fsPath(path), ec);
    std::string text;
    return !ec && platform::pathText(absolute, text) ? text : std::string(path);
}

namespace {

// The process that wrote a temporary file named "." + name + "." + process id + "." + count + ".tmp", or 0
// for any other name.
unsigned long TempFileWriter(const std::string& name)
{
    constexpr std::string_view suffix = ".tmp";
    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return 0;
    const std::string_view rest(name.data(), name.size() - suffix.size());
    const auto number = [](std::string_view digits, unsigned long& value) {
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
            return false;
        return std::from_chars(digits.data(), digits.data() + digits.size(), value).ec == std::errc();
    };
    const std::size_t countDot = rest.rfind('.');
    if (countDot == std::string_view::npos || countDot == 0)
        return 0;
    const std::size_t pidDot = rest.rfind('.', countDot - 1);
    unsigned long count = 0;
    unsigned long pid = 0;
    // A dot first and a name of at least one character before the process id.
    if (pidDot == std::string_view::npos || pidDot < 2 || rest[0] != '.' || !number(rest.substr(countDot + 1), count) ||
        !number(rest.substr(pidDot + 1, countDot - pidDot - 1), pid))
        return 0;
    return pid;
}

// The process that made a scan work folder named kScanFolderPrefix + process id + "-" + random letters, or
// 0 for any other name.
unsigned long ScanFolderMaker(const std::string& name)
{
    const std::string_view prefix = kScanFolderPrefix;
    if (name.compare(0, prefix.size(), prefix) != 0)
        return 0;
    const std::string_view rest = std::string_view(name).substr(prefix.size());
    const std::size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == rest.size() ||
        rest.find_first_not_of("0123456789") != dash)
        return 0;
    unsigned long pid = 0;
    return std::from_chars(rest.data(), rest.data() + dash, pid).ec == std::errc() ? pid : 0;
}

} // namespace

std::size_t SweepStaleTempFiles(const std::string& folder)
{
    std::size_t removed = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(platform::fsPath(folder), ec), end; !ec && it != end;
         it.increment(ec)) {
        std::string name;
        if (!platform::pathText(it->path().filename(), name))
            continue;
        const unsigned long writer = TempFileWriter(name);
        if (writer == 0 || platform::processExists(writer))
            continue;
        std::error_code kind;
        const std::filesystem::file_status status = it->symlink_status(kind);
        if (kind || !(std::filesystem::is_regular_file(status) || std::filesystem::is_symlink(status)))
            continue;
        std::error_code gone;
        if (std::filesystem::remove(it->path(), gone))
            ++removed;
    }
    return removed;
}

std::size_t SweepParameterFiles(const std::string& folder)
{
    std::size_t removed = 0;
    for (const RecordKind kind : kAllRecordKinds)
        if (platform::removeFile(folder + KindInfo(kind).exchange.paramFile))
            ++removed;
    return removed;
}

bool CreateScanWorkFolder(std::string& folder)
{
    return platform::createPrivateTempFolder(kScanFolderPrefix + std::to_string(platform::currentProcessId()) + "-",
                                             folder);
}

std::size_t SweepStaleScanFolders()
{
    std::error_code ec;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    if (ec)
        return 0;
    std::size_t removed = 0;
    for (std::filesystem::directory_iterator it(temp, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name;
        std::string path;
        if (!platform::pathText(it->path().filename(), name) || !platform::pathText(it->path(), path))
            continue;
        const unsigned long maker = ScanFolderMaker(name);
        // Only a folder of our own, never a link to one: another user's is theirs to clear.
        if (maker == 0 || platform::processExists(maker) ||
            platform::checkFolder(path) != platform::FolderCheck::Private)
            continue;
        std::error_code gone;
        if (std::filesystem::remove_all(it->path(), gone) > 0 && !gone)
            ++removed;
    }
    return removed;
}
