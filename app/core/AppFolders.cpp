#include "core/AppFolders.h"

#include "platform/Platform.h"

#include <charconv>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

constexpr std::size_t kPathCapacity = 260;

// Why one level of the data folder, already there, must not hold our files, and what to do: the rest of
// a sentence. Empty when it may, or when it is missing.
std::string refusalOf(const std::string& level)
{
    const std::string untrusted =
        ": whoever can change it could read or replace them, so Velloran writes nothing there. "
        "Check what it holds, remove it, then try again.";
    switch (platform::checkFolder(level)) {
    case platform::FolderCheck::Link:
        return level + " is a link or a junction to another place" + untrusted;
    case platform::FolderCheck::OtherOwner:
        return level + " belongs to another user" + untrusted;
    case platform::FolderCheck::NotAFolder:
        return level + " is a file, not a folder: move that file away, then try again.";
    case platform::FolderCheck::Unknown:
        return "the owner of " + level + " cannot be read" + untrusted;
    case platform::FolderCheck::Missing:
    case platform::FolderCheck::Private:
        break;
    }
    return {};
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
    if (!ensureLevel(first) || !ensureLevel(folder))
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
        for (const std::string& level : {companyFolderIn(base), folder}) {
            const std::string refusal = refusalOf(level);
            if (!refusal.empty())
                return text +
                       " Velloran keeps its settings, debug log and work files (one of them holds your CRM "
                       "password while a helper runs) in " +
                       folder + ", but " + refusal;
        }
        return text + " Velloran keeps its settings, work files and debug log in " + folder +
               ": make sure that folder can be created and that you may write to it (the disk must not be full "
               "or read-only), then try again.";
    }
    return text + " The system gives no folder for application data that Velloran can use: make sure " +
           platform::kApplicationDataWords + " exists and that you may write to it, then try again.";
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
