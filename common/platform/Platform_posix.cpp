#include "platform/Platform.h"

#include <QStandardPaths>
#include <QString>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <iterator>
#include <pwd.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

bool ensureFolder(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    return !ec;
}

std::string g_testApplicationData;
std::string g_testDocuments;

} // namespace

void setUserFoldersForTesting(const std::string& applicationData, const std::string& documents)
{
    g_testApplicationData = applicationData;
    g_testDocuments = documents;
}

bool applicationDataFolder(std::string& folder)
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::string base;
    if (!g_testApplicationData.empty()) {
        base = g_testApplicationData;
    } else if (xdg && *xdg == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || *home != '/')
            return false;
        base = std::string(home) + "/.local/share";
    }
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    if (!ensureFolder(base))
        return false;
    folder = base;
    return true;
}

bool documentsFolder(std::string& folder)
{
    if (!g_testDocuments.empty()) {
        folder = g_testDocuments;
        return true;
    }
    const QString location = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (location.isEmpty())
        return false;
    folder = location.toStdString();
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return true;
}

bool executablePath(std::string& path)
{
    std::error_code ec;
    const auto target = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || target.empty())
        return false;
    path = target.string();
    return true;
}

bool programFolder(std::string& folder)
{
    std::string path;
    if (!executablePath(path))
        return false;
    folder = path.substr(0, path.rfind('/') + 1);
    return true;
}

bool pathExists(const std::string& path)
{
    return ::access(path.c_str(), F_OK) == 0;
}

namespace {

std::string withoutTrailingSeparators(const std::string& path)
{
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// The user's private group: the primary group, named as the user, with no other member. Many systems give
// every user one and a umask of 002, so the user's own folders are group-writable.
bool isPrivateGroup(gid_t gid)
{
    std::vector<char> buffer(16384);
    passwd user{};
    passwd* foundUser = nullptr;
    if (::getpwuid_r(::geteuid(), &user, buffer.data(), buffer.size() / 2, &foundUser) != 0 || !foundUser ||
        user.pw_gid != gid)
        return false;
    group members{};
    group* foundGroup = nullptr;
    if (::getgrgid_r(gid, &members, buffer.data() + buffer.size() / 2, buffer.size() / 2, &foundGroup) != 0 ||
        !foundGroup || std::strcmp(members.gr_name, user.pw_name) != 0)
        return false;
    for (char** member = members.gr_mem; member && *member; ++member)
        if (std::strcmp(*member, user.pw_name) != 0)
            return false;
    return true;
}

// With an access list, the group bits are the most any named user or group of it may do.
bool hasAccessList(const std::string& path)
{
    return ::lgetxattr(path.c_str(), "system.posix_acl_access", nullptr, 0) > 0;
}

bool othersMayWrite(const struct stat& st, const std::string& path)
{
    if (st.st_mode & S_IWOTH)
        return true;
    return (st.st_mode & S_IWGRP) && (!isPrivateGroup(st.st_gid) || hasAccessList(path));
}

} // namespace

FolderCheck checkFolder(const std::string& path)
{
    // With a trailing separator a file would not be found at all.
    const std::string folder = withoutTrailingSeparators(path);
    // The verdict is on what was opened, whatever is put at the path meanwhile.
    const int fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st
    {
    };
    if (fd < 0) {
        if (::lstat(folder.c_str(), &st) != 0)
            return errno == ENOENT ? FolderCheck::Missing : FolderCheck::Unknown;
        if (S_ISLNK(st.st_mode))
            return FolderCheck::Link;
        return S_ISDIR(st.st_mode) ? FolderCheck::Unknown : FolderCheck::NotAFolder;
    }
    const bool known = ::fstat(fd, &st) == 0;
    ::close(fd);
    if (!known)
        return FolderCheck::Unknown;
    if (st.st_uid != ::geteuid())
        return FolderCheck::OtherOwner;
    return othersMayWrite(st, folder) ? FolderCheck::OthersMayWrite : FolderCheck::Private;
}

FolderCheck checkFoldersAbove(const std::string& path, std::string& culprit)
{
    const std::string folder = withoutTrailingSeparators(path);
    const std::size_t cut = folder.rfind('/');
    culprit = cut == 0 || cut == std::string::npos ? std::string("/") : folder.substr(0, cut);
    char* resolved = ::realpath(culprit.c_str(), nullptr);
    if (!resolved)
        return FolderCheck::Unknown;
    std::string above = resolved;
    std::free(resolved);

    // Up to the home folder: what holds it is the system's business, and some systems give /home to a group
    // of administrators.
    struct stat home
    {
    };
    const char* homeText = std::getenv("HOME");
    const bool haveHome = homeText && *homeText == '/' && ::stat(homeText, &home) == 0;
    const uid_t user = ::geteuid();
    for (;;) {
        culprit = above;
        struct stat st
        {
        };
        if (::lstat(above.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return FolderCheck::Unknown;
        if (st.st_uid != user && st.st_uid != 0)
            return FolderCheck::OtherOwner;
        if (!(st.st_mode & S_ISVTX) && othersMayWrite(st, above))
            return FolderCheck::OthersMayWrite;
        if (above == "/" || (haveHome && st.st_dev == home.st_dev && st.st_ino == home.st_ino))
            break;
        const std::size_t slash = above.rfind('/');
        above = slash == 0 ? std::string("/") : above.substr(0, slash);
    }
    culprit.clear();
    return FolderCheck::Private;
}

FileLock::~FileLock()
{
    release();
}

LockResult FileLock::take(const std::string& path)
{
    release();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return LockResult::Failed;
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        return LockResult::Failed;
    }
    // flock, not fcntl: its lock belongs to this open file, so a second take in the same process is refused
    // too, and closing some other descriptor of the file does not drop it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? LockResult::Busy : LockResult::Failed;
    }
    m_fd = fd;
    return LockResult::Taken;
}

void FileLock::release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool FileLock::held() const
{
    return m_fd >= 0;
}

bool FileLock::holds(const std::string& path) const
{
    struct stat named
    {
    };
    struct stat held
    {
    };
    return m_fd >= 0 && ::lstat(path.c_str(), &named) == 0 && ::fstat(m_fd, &held) == 0 &&
           named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

bool helperPathText(const std::string& path, std::string& text)
{
    text = path;
    return true;
}

std::vector<std::string> programArguments(int argc, char** argv)
{
    return std::vector<std::string>(argv, argv + argc);
}

std::string pathFromLocalText(std::string_view text)
{
    return std::string(text);
}

std::string utf8ToLocalText(std::string_view text)
{
    return std::string(text);
}

ReadResult readWholeFile(const std::string& path, std::string& content)
{
    content.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    char chunk[8192];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return ReadResult::Failed;
        }
        content.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return ReadResult::Ok;
}

std::string profileWriteTarget(const std::string& path)
{
    struct stat st
    {
    };
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            std::string resolved = real;
            std::free(real);
            return resolved;
        }
    }
    return path;
}

std::filesystem::path fsPath(const std::string& path)
{
    return std::filesystem::path(path);
}

bool pathText(const std::filesystem::path& path, std::string& text)
{
    text = path.string();
    return true;
}

bool createPrivateFolder(const std::string& path)
{
    return ::mkdir(path.c_str(), 0700) == 0;
}

bool createPrivateFile(const std::string& path)
{
    ::unlink(path.c_str());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool createPrivateTempFolder(const std::string& prefix, std::string& folder)
{
    std::error_code ec;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    if (ec)
        return false;
    std::string pattern = (temp / (prefix + "XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) // mode 0700
        return false;
    folder = pattern;
    return true;
}

bool copyFile(const std::string& from, const std::string& to)
{
    std::error_code ec;
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
    return !ec;
}

bool removeFile(const std::string& path)
{
    return ::unlink(path.c_str()) == 0;
}

void* allocateBulk(std::size_t size)
{
#ifdef MADV_HUGEPAGE
    if (size > 0 && size % kBulkPageSize == 0) {
        // Large pages need blocks aligned to their size: one page more than asked for, then the ends go.
        void* mapped =
            ::mmap(nullptr, size + kBulkPageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            return nullptr;
        const auto start = reinterpret_cast<std::uintptr_t>(mapped);
        const std::uintptr_t end = start + size + kBulkPageSize;
        const std::uintptr_t aligned = (start + kBulkPageSize - 1) & ~(std::uintptr_t{kBulkPageSize} - 1);
        if (aligned > start)
            ::munmap(mapped, aligned - start);
        if (end > aligned + size)
            ::munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
        // Only a hint: where the system has no large page at hand, the block works with small ones.
        ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
        return reinterpret_cast<void*>(aligned);
    }
#endif
    return std::malloc(size);
}

void releaseBulk(void* block, std::size_t size)
{
#ifdef MADV_HUGEPAGE
    if (block && size > 0 && size % kBulkPageSize == 0) {
        ::munmap(block, size);
        return;
    }
#endif
    std::free(block);
}

void releaseUnusedBulk(void* block, std::size_t size, std::size_t used)
{
#ifdef MADV_HUGEPAGE
    // Blocks from malloc keep untouched pages out of memory anyway.
    if (!block || size == 0 || size % kBulkPageSize != 0)
        return;
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t keep = (used + page - 1) / page * page;
    if (keep < size)
        ::madvise(static_cast<char*>(block) + keep, size - keep, MADV_DONTNEED);
#else
    (void)block;
    (void)size;
    (void)used;
#endif
}

unsigned long currentThreadId()
{
    return static_cast<unsigned long>(::syscall(SYS_gettid));
}

unsigned long currentProcessId()
{
    return static_cast<unsigned long>(::getpid());
}

bool processExists(unsigned long id)
{
    if (id == 0 || id > static_cast<unsigned long>(INT32_MAX))
        return false;
    // EPERM: it exists, as another user's.
    return ::kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM;
}

unsigned long long processStartTime(unsigned long id)
{
    if (id == 0 || id > static_cast<unsigned long>(INT32_MAX))
        return 0;
    const int fd = ::open(("/proc/" + std::to_string(id) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[1024];
    const ssize_t n = ::read(fd, text, sizeof(text) - 1);
    ::close(fd);
    if (n <= 0)
        return 0;
    text[n] = '\0';
    // The name in parentheses may hold blanks and parentheses of its own: the fields count from the last
    // ')'. Field 3 (the state) follows it; the start time is field 22.
    const char* p = std::strrchr(text, ')');
    if (!p || !p[1] || p[2] == 'Z' || p[2] == 'X')
        return 0;
    ++p;
    for (int field = 3; field < 22 && p; ++field)
        p = std::strchr(p + 1, ' ');
    return p ? std::strtoull(p + 1, nullptr, 10) : 0;
}

LocalTime localTime()
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::tm parts {};
    ::localtime_r(&now.tv_sec, &parts);
    LocalTime t;
    t.year = parts.tm_year + 1900;
    t.month = parts.tm_mon + 1;
    t.dayOfWeek = parts.tm_wday;
    t.day = parts.tm_mday;
    t.hour = parts.tm_hour;
    t.minute = parts.tm_min;
    t.second = parts.tm_sec;
    t.milliseconds = static_cast<int>(now.tv_nsec / 1000000);
    return t;
}

std::string systemErrorText(int code)
{
    return std::strerror(code);
}

std::string localTextToUtf8(std::string_view text)
{
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())).toUtf8().toStdString();
}

std::FILE* openLogFile(const std::string& path, bool empty)
{
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC | (empty ? O_TRUNC : 0), 0600);
    if (fd < 0)
        return nullptr;
    struct stat st
    {
    };
    // A log an earlier version made 0644 may hold lines worth hiding.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        ((st.st_mode & 077) != 0 && (st.st_uid != ::geteuid() || ::fchmod(fd, st.st_mode & 0700) != 0))) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, "ab");
    if (!file)
        ::close(fd);
    return file;
}

std::FILE* openFile(const std::string& path, const char* mode)
{
    // "e": O_CLOEXEC, set in the same call, so that no helper started meanwhile by another thread gets it.
    return std::fopen(path.c_str(), (std::string(mode) + 'e').c_str());
}

void secureClear(void* data, std::size_t size)
{
    if (data && size > 0)
        ::explicit_bzero(data, size);
}

bool standardInputIsTerminal()
{
    return ::isatty(STDIN_FILENO) == 1;
}

namespace {

// The terminal's settings before echo went off, for a signal handler to put back.
termios g_typedTerminal{};
volatile std::sig_atomic_t g_echoOff = 0;
const int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Ctrl+C at the prompt would otherwise leave the user's shell typing blind.
void restoreEchoAndEnd(int signal)
{
    if (g_echoOff)
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_typedTerminal);
    const char lineBreak = '\n';
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, &lineBreak, 1);
    // The handler was reset on entry and the signal is blocked until it returns: then it ends the program
    // as it would have without us.
    ::raise(signal);
}

} // namespace

bool readHiddenLine(const char* prompt, std::string& line)
{
    line.clear();
    termios saved{};
    if (::tcgetattr(STDIN_FILENO, &saved) != 0)
        return false;
    g_typedTerminal = saved;
    struct sigaction restore {};
    restore.sa_handler = restoreEchoAndEnd;
    restore.sa_flags = SA_RESETHAND;
    sigemptyset(&restore.sa_mask);
    struct sigaction previous[std::size(kEndingSignals)] = {};
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
        ::sigaction(kEndingSignals[i], &restore, &previous[i]);
    g_echoOff = 1;
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    quiet.c_lflag |= ICANON;
    const bool echoOff = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    std::fputs(prompt, stderr);
    std::fflush(stderr);

    // A byte at a time: nothing of the line stays behind in a buffer of the C library's.
    bool typed = false;
    if (echoOff) {
        line.reserve(1024);
        for (;;) {
            char c = 0;
            const ssize_t n = ::read(STDIN_FILENO, &c, 1);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            typed = true;
            if (c == '\n')
                break;
            line.push_back(c);
        }
    }

    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    g_echoOff = 0;
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
        ::sigaction(kEndingSignals[i], &previous[i], nullptr);
    // The Enter that ended the line was not shown.
    std::fputs("\n", stderr);
    if (!typed)
        secureClear(line);
    return typed;
}

bool fileReadableByOthers(std::FILE* file)
{
    struct stat st {};
    return file && ::fstat(::fileno(file), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & (S_IRGRP | S_IROTH)) != 0;
}

void restrictLibrarySearch() {}

} // namespace platform
