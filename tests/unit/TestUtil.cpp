/*
 * Test helpers that give each test private temporary folders and point the program's home and user
 * folders at them. They read and write files by UTF-8 path, parse CSV output with strict line-end
 * checks, and inspect or change file permissions. They also start the program under test with
 * environment changes, optional standard input and captured output, wait for it to end, and find,
 * poll or kill its child processes. The permission, process and environment helpers each have a
 * Windows body and a POSIX body with the same signature, chosen by _WIN32, so tests call them
 * without platform checks. keep holds its strings in process-wide storage guarded by a mutex.
 */
#include "TestUtil.h"

#include "ACT/ACTRecords.h"
#include "platform/Platform.h"
#include "platform/Process.h"

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <stdexcept>

#ifdef _WIN32
#include "platform/WindowsApi.h"

#include <aclapi.h>
#include <cstdlib>
#include <tlhelp32.h>
#else
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

namespace testutil {

// Reads RecordID from a record passed only as an untyped pointer, cast according to kind. Any kind
// other than Contacts, Calendar or Tasks is read as a NoteRecord, so the pointer's real type must
// match kind.
const char* recordIdOf(RecordKind kind, const void* record)
{
    switch (kind) {
    case RecordKind::Contacts:
        return static_cast<const ContactRecord*>(record)->RecordID;
    case RecordKind::Calendar:
        return static_cast<const CalendarRecord*>(record)->RecordID;
    case RecordKind::Tasks:
        return static_cast<const TaskRecord*>(record)->RecordID;
    default:
        return static_cast<const NoteRecord*>(record)->RecordID;
    }
}

// Copies text into storage that lasts until the process exits and returns the copy's C string, so
// record fields that are plain char pointers can point at text a test builds. Every call adds a
// new copy, even for equal text, and nothing is ever freed.
const char* keep(std::string_view text)
{
    // A deque never moves what it holds; the lock serves the tests that build records on two threads.
    static std::mutex lock;
    static std::deque<std::string> texts;
    const std::lock_guard<std::mutex> guard(lock);
    return texts.emplace_back(text).c_str();
}

// Throwing here stops a test from going on with an empty m_path, which would make file() build
// paths at the root.
TempDir::TempDir()
{
    if (!platform::createPrivateTempFolder("velloran-test-", m_path))
        throw std::runtime_error("cannot create a temporary folder");
}

// Removes the folder and everything under it. Errors go into ec instead of being thrown, because a
// destructor must not throw.
TempDir::~TempDir()
{
    std::error_code ec;
    std::filesystem::remove_all(platform::fsPath(m_path), ec);
}

// Always joins with a forward slash; nativePath converts the result where native separators are
// wanted.
std::string TempDir::file(const std::string& name) const
{
    return m_path + "/" + name;
}

// Takes the path by value and rewrites each character that isPathSeparator accepts into the
// platform's own separator, then returns the copy.
std::string nativePath(std::string path)
{
    for (char& c : path)
        if (platform::isPathSeparator(c))
            c = platform::kPathSeparator;
    return path;
}

// Creates data and Documents folders under home and points the platform's user-folder lookups at
// them. On POSIX it also points HOME and the XDG variables at them, so children started afterwards
// inherit the same folders. Returns the folder under data where the program keeps its files.
std::string useHome(const std::string& home)
{
    // Named as the system names them, so that paths the program builds on them read as one.
    const std::string data = nativePath(home + "/data");
    const std::string documents = nativePath(home + "/Documents");
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(documents);
#ifndef _WIN32
    setEnvironment("HOME", home);
    setEnvironment("XDG_DATA_HOME", data);
    // The config folder is only named in the environment; it is not created here.
    setEnvironment("XDG_CONFIG_HOME", home + "/config");
#endif
    platform::setUserFoldersForTesting(data, documents);
    const char separator = platform::kPathSeparator;
    // The result ends in a separator, so callers can append a file name directly.
    return data + separator + "corvane" + separator + "Velloran" + separator;
}

// Paths are UTF-8, as the program holds them: the streams take them through std::filesystem, which hands
// them to the system's wide calls on Windows.
std::string readFile(const std::string& path)
{
    // If the file cannot be opened, no bytes are copied and the result is an empty string, so a
    // missing file reads the same as an empty one.
    std::ifstream in(platform::fsPath(path), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeFile(const std::string& path, const std::string& bytes)
{
    // trunc discards any old content, and binary mode writes "\n" as is, without turning it into
    // CR LF on Windows. A failure to open is not reported.
    std::ofstream out(platform::fsPath(path), std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::vector<unsigned char> readBytes(const std::string& path)
{
    std::ifstream in(platform::fsPath(path), std::ios::binary);
    // Reads every byte up to end of file; a file that cannot be opened gives an empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Parses quoted CSV with strict line ends. A file that starts with a UTF-8 byte order mark must
// end every row in CR LF; any other file must end every row in a bare LF. problem is cleared first
// and then describes only the first deviation found. Parsing carries on after a deviation, so rows
// still holds what could be read.
CsvRows readCsv(const std::string& path, std::string& problem)
{
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    std::string text = readFile(path);
    // rfind starting at position 0 works as a prefix test.
    const bool spreadsheet = text.rfind(kByteOrderMark, 0) == 0;
    if (spreadsheet)
        text.erase(0, kByteOrderMark.size());
    problem.clear();
    CsvRows rows;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Inside quotes, commas, CR and LF are ordinary characters of the field.
        if (quoted) {
            // A doubled quote inside quotes yields one literal quote: the input "a""b" gives the
            // field a"b.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                field += text[++i];
            else if (c == '"')
                quoted = false;
            else
                field += c;
        } else if (c == '"') {
            // A quote can also open in the middle of a field: the input x"y" gives the field xy,
            // with the quotes dropped.
            quoted = true;
        } else if (c == ',') {
            row.push_back(field);
            field.clear();
        } else if (c == '\r' || c == '\n') {
            // Looks one character ahead so that a CR LF pair counts as one line end.
            const bool crlf = c == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
            // A stray CR or LF is kept in the field and the row continues. For example, "a\rb\n"
            // in a file without a byte order mark gives one row holding the single field "a\rb",
            // with problem set to "row 1 does not end in LF".
            if (spreadsheet ? !crlf : c != '\n') {
                if (problem.empty())
                    problem =
                        "row " + std::to_string(rows.size() + 1) + " does not end in " + (spreadsheet ? "CR LF" : "LF");
                field += c;
                continue;
            }
            // Skips the LF of the pair so it does not end a second, empty row.
            if (crlf)
                ++i;
            // An empty line yields a row with one empty field.
            row.push_back(field);
            field.clear();
            rows.push_back(row);
            row.clear();
        } else {
            field += c;
        }
    }
    // Text after the last line end is reported as a missing line end, unless a quote is still
    // open, which takes precedence. Either way, the unfinished row is not added to rows.
    if (problem.empty() && (quoted || !row.empty() || !field.empty()))
        problem = quoted ? "a quoted value is never closed" : "the last row has no line end";
    return rows;
}

// On Windows it turns each CR LF into LF so tests can compare against LF text; on other platforms
// the bytes come back unchanged.
std::string readProfileFile(const std::string& path)
{
    std::string text = readFile(path);
#ifdef _WIN32
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
        text.erase(at, 1);
#endif
    return text;
}

#ifdef _WIN32

namespace {

// Our own account's identifier, or an empty vector.
std::vector<unsigned char> currentUser()
{
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    // The first call, with no buffer, only reports the size needed. The filled buffer starts with
    // a TOKEN_USER whose SID points into the same bytes, so the vector must outlive any use of
    // that SID.
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> user(size);
    if (size == 0 || !::GetTokenInformation(token, TokenUser, user.data(), size, &size))
        user.clear();
    ::CloseHandle(token);
    return user;
}

} // namespace

// Returns true only if the path's access list exists, contains at least one allow entry for our
// account, and every other allow entry is for the local system account. Deny entries, and entries
// GetAce cannot read, are skipped. Any failure to read the account or the security information
// gives false.
bool ownerOnly(const std::string& path)
{
    const std::vector<unsigned char> user = currentUser();
    if (user.empty())
        return false;
    // self points into user's buffer and is valid only while user exists.
    PSID self = reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetNamedSecurityInfoA(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                                nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
    PSID system = nullptr;
    ::AllocateAndInitializeSid(&ntAuthority, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0, &system);
    // A missing access list admits everyone. The operating system itself may keep its own access.
    bool onlySelf = dacl != nullptr;
    bool selfAdmitted = false;
    // The loop stops as soon as a foreign allow entry is found.
    for (DWORD i = 0; onlySelf && i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (!::GetAce(dacl, i, &ace) || static_cast<ACE_HEADER*>(ace)->AceType != ACCESS_ALLOWED_ACE_TYPE)
            continue;
        PSID sid = &static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart;
        if (::EqualSid(sid, self))
            selfAdmitted = true;
        else if (!system || !::EqualSid(sid, system))
            onlySelf = false;
    }
    if (system)
        ::FreeSid(system);
    ::LocalFree(descriptor);
    // dacl points into descriptor, so it must not be used after the LocalFree above.
    return onlySelf && selfAdmitted;
}

// Replaces the access list with exactly two entries: full access for our account and read access
// for everyone. PROTECTED_DACL_SECURITY_INFORMATION keeps the parent's inheritable entries out, so
// the list holds only these two. Any failure leaves the file as it was, without reporting.
void makeReadableByAll(const std::string& path)
{
    const std::vector<unsigned char> user = currentUser();
    if (user.empty())
        return;
    SID_IDENTIFIER_AUTHORITY worldAuthority = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    if (!::AllocateAndInitializeSid(&worldAuthority, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone))
        return;
    EXPLICIT_ACCESS_A access[2] = {};
    access[0].grfAccessPermissions = GENERIC_ALL;
    access[0].grfAccessMode = SET_ACCESS;
    access[0].Trustee.TrusteeForm = TRUSTEE_IS_SID;
    // With TRUSTEE_IS_SID, ptstrName carries the SID pointer instead of a name.
    access[0].Trustee.ptstrName = static_cast<char*>(reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid);
    access[1].grfAccessPermissions = GENERIC_READ;
    access[1].grfAccessMode = SET_ACCESS;
    access[1].Trustee.TrusteeForm = TRUSTEE_IS_SID;
    access[1].Trustee.ptstrName = static_cast<char*>(everyone);
    PACL acl = nullptr;
    if (::SetEntriesInAclA(2, access, nullptr, &acl) == ERROR_SUCCESS) {
        ::SetNamedSecurityInfoA(const_cast<char*>(path.c_str()), SE_FILE_OBJECT,
                                DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr, acl,
                                nullptr);
        ::LocalFree(acl);
    }
    ::FreeSid(everyone);
}

// Changes the working folder of the whole process, which affects every thread; returns true on
// success.
bool changeDirectory(const std::string& path)
{
    return ::SetCurrentDirectoryA(path.c_str()) != FALSE;
}

// A process that cannot be opened counts as gone, including one that exists but denies SYNCHRONIZE
// access. A zero-timeout wait only checks whether the process has ended.
bool processGone(int pid)
{
    const HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (!process)
        return true;
    const bool ended = ::WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    ::CloseHandle(process);
    return ended;
}

// Ends the process with exit code 1. Returns false if the process cannot be opened or the
// termination call fails.
bool killProcess(int pid)
{
    const HANDLE process = ::OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid));
    if (!process)
        return false;
    const bool killed = ::TerminateProcess(process, 1) != FALSE;
    ::CloseHandle(process);
    return killed;
}

// Walks a snapshot of all processes for the first one whose parent is this process and whose
// executable name begins with name, compared without regard to case. The match is on a prefix, so
// "tool" would also match "toolbox.exe". On success it returns the id and sets *alive. Otherwise
// it returns -1 and leaves *alive untouched.
int findChildProcess(const std::string& name, bool* alive)
{
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return -1;
    const DWORD self = ::GetCurrentProcessId();
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    int found = -1;
    for (BOOL more = ::Process32First(snapshot, &entry); more; more = ::Process32Next(snapshot, &entry)) {
        if (entry.th32ParentProcessID != self || ::_strnicmp(entry.szExeFile, name.c_str(), name.size()) != 0)
            continue;
        found = static_cast<int>(entry.th32ProcessID);
        *alive = !processGone(found);
        break;
    }
    ::CloseHandle(snapshot);
    return found;
}

void setEnvironment(const std::string& name, const std::string& value)
{
    // The C runtime's copy and the system's, which children inherit, both change.
    ::_putenv_s(name.c_str(), value.c_str());
}

// With _putenv_s, an empty value removes the variable.
void unsetEnvironment(const std::string& name)
{
    ::_putenv_s(name.c_str(), "");
}

namespace {

// Our environment block with `changes` made, names matched without regard to case.
std::string environmentBlock(const Environment& changes)
{
    // The block is a run of NUL-terminated name=value strings followed by an extra NUL. It is
    // copied out and freed before the changes are applied.
    std::vector<std::string> entries;
    if (char* block = ::GetEnvironmentStringsA()) {
        for (const char* entry = block; *entry; entry += std::char_traits<char>::length(entry) + 1)
            entries.emplace_back(entry);
        ::FreeEnvironmentStringsA(block);
    }
    for (const auto& [name, value] : changes) {
        std::erase_if(entries, [&](const std::string& entry) {
            // The '=' check stops a change to HOME from also removing HOMEPATH.
            return entry.size() > name.size() && entry[name.size()] == '=' &&
                   ::_strnicmp(entry.c_str(), name.c_str(), name.size()) == 0;
        });
        // Each changed variable is appended at the end, after any old entry with that name has
        // been removed.
        entries.push_back(name + "=" + value);
    }
    std::string result;
    for (const std::string& entry : entries)
        result.append(entry).push_back('\0');
    // The final extra NUL ends the block. It is an ANSI block, because CreateProcessA is called
    // without CREATE_UNICODE_ENVIRONMENT.
    result.push_back('\0');
    return result;
}

// A handle the child inherits: a temporary file that goes when closed, or the null device.
HANDLE inheritableOutput(bool capture)
{
    // bInheritHandle lets the child receive the handle, since CreateProcessA is called with
    // inheritance on. runProgram also uses this function for standard input.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    if (!capture)
        return ::CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             OPEN_EXISTING, 0, nullptr);
    char folder[MAX_PATH + 1] = {};
    char name[MAX_PATH + 1] = {};
    // With a unique value of 0, GetTempFileNameA creates an empty file with a new name.
    // CREATE_ALWAYS then reopens it with delete-on-close, so the file disappears once every handle
    // to it is closed.
    if (!::GetTempPathA(sizeof folder, folder) || !::GetTempFileNameA(folder, "vlo", 0, name))
        return INVALID_HANDLE_VALUE;
    return ::CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

// The child shares this handle and its file position, which ends up after the last byte written,
// so the position is rewound before reading. CR LF becomes LF so captured text compares the same
// on every platform.
std::string readBack(HANDLE file)
{
    std::string text;
    ::SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    char buffer[65536];
    DWORD n = 0;
    while (::ReadFile(file, buffer, sizeof buffer, &n, nullptr) && n > 0)
        text.append(buffer, n);
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
        text.erase(at, 1);
    return text;
}

} // namespace

// Runs path with args, waits without a time limit, and returns the exit code. It returns -1 if the
// program cannot start or ends with a system error status. Streams that are not captured go to
// NUL.
int runProgram(const std::string& path, const std::vector<std::string>& args, const RunOptions& options)
{
    std::vector<std::string> all{path};
    all.insert(all.end(), args.begin(), args.end());
    // argv[0] is path itself, and platform::commandLineOf joins all the arguments into one command
    // line.
    std::string commandLine = platform::commandLineOf(all);
    std::string environment = environmentBlock(options.environment);
    const HANDLE input = inheritableOutput(options.in != nullptr);
    if (options.in && input != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        ::WriteFile(input, options.in->data(), static_cast<DWORD>(options.in->size()), &written, nullptr);
        ::SetFilePointer(input, 0, nullptr, FILE_BEGIN);
    }
    const HANDLE out = inheritableOutput(options.out != nullptr);
    const HANDLE err = inheritableOutput(options.err != nullptr);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION started{};
    int result = -1;
    // Wine now and then refuses a start with an internal error while both cores are busy with other
    // tests; a second try starts the same program, so it hides no fault of the program.
    const auto start = [&] {
        for (int attempt = 1;; ++attempt) {
            // commandLine is passed through non-const data() because CreateProcessA may write into
            // that buffer.
            if (::CreateProcessA(
                    path.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, environment.data(),
                    options.workingFolder.empty() ? nullptr : options.workingFolder.c_str(), &startup, &started))
                return true;
            // Only ERROR_INTERNAL_ERROR is retried, and only up to the third attempt.
            if (::GetLastError() != ERROR_INTERNAL_ERROR || attempt == 3)
                return false;
        }
    };
    if (input != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE && start()) {
        ::WaitForSingleObject(started.hProcess, INFINITE);
        DWORD code = 0;
        // An exit code of the system's error statuses is a crash.
        if (::GetExitCodeProcess(started.hProcess, &code) && code < 0xC0000000u)
            result = static_cast<int>(code);
        else
            std::fprintf(stderr, "runProgram: %s ended with status 0x%08lX\n", path.c_str(),
                         static_cast<unsigned long>(code));
        ::CloseHandle(started.hThread);
        ::CloseHandle(started.hProcess);
        // Output is read only after the child has ended, so the files hold everything it wrote.
        if (options.out)
            *options.out = readBack(out);
        if (options.err)
            *options.err = readBack(err);
    } else {
        // A test that fails on -1 then says why the program did not run.
        std::fprintf(stderr, "runProgram: %s cannot be started: system error %lu\n", path.c_str(),
                     static_cast<unsigned long>(::GetLastError()));
    }
    // Closing the capture handles also deletes their temporary files.
    for (const HANDLE handle : {input, out, err})
        if (handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle);
    return result;
}

// home is ignored on Windows, and no environment changes are returned. dataFolder becomes the
// application data folder the platform reports, with the program's folders appended, or stays
// empty if the lookup fails.
Environment privateDataHome(const std::string&, std::string& dataFolder)
{
    dataFolder.clear();
    if (platform::applicationDataFolder(dataFolder))
        dataFolder += "\\corvane\\Velloran\\";
    return {};
}

#else

// Compares all twelve mode bits, including setuid, setgid and sticky, with 0700 for a folder or
// 0600 for anything else. For example, a file with mode 0640 gives false. stat follows symbolic
// links, and the file's owner is not checked.
bool ownerOnly(const std::string& path)
{
    struct stat st
    {
    };
    if (::stat(path.c_str(), &st) != 0)
        return false;
    return (st.st_mode & 07777) == (S_ISDIR(st.st_mode) ? 0700u : 0600u);
}

// Sets rw-r--r-- on any kind of path; a failure is not reported.
void makeReadableByAll(const std::string& path)
{
    ::chmod(path.c_str(), 0644);
}

bool changeDirectory(const std::string& path)
{
    return ::chdir(path.c_str()) == 0;
}

// Signal 0 only tests whether the process exists. EPERM means it exists but belongs to someone
// else, so it is not gone. A child that has ended but has not been reaped still counts as present.
bool processGone(int pid)
{
    return ::kill(pid, 0) == -1 && errno == ESRCH;
}

bool killProcess(int pid)
{
    // Returns true once SIGKILL has been sent, not once the process has actually ended.
    return ::kill(pid, SIGKILL) == 0;
}

// Scans /proc for the first process whose parent is this process and whose kernel name begins with
// name. It returns the process id and sets *alive to false if the process is a zombie. It returns
// -1, leaving *alive untouched, if /proc cannot be opened or nothing matches.
int findChildProcess(const std::string& name, bool* alive)
{
    const std::string self = std::to_string(::getpid());
    // The kernel keeps the first 15 characters of a program's name.
    const std::string comm = "(" + name.substr(0, 15);
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return -1;
    int found = -1;
    while (dirent* entry = ::readdir(proc)) {
        const std::string id = entry->d_name;
        // Only entries made entirely of digits are processes.
        if (id.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // A process that ended after readdir yields an empty line, which fails the check for '('
        // below.
        std::ifstream statFile("/proc/" + id + "/stat");
        std::string stat;
        std::getline(statFile, stat);
        // pid (comm) state ppid ...; comm may hold blanks and parentheses.
        const std::size_t open = stat.find('(');
        const std::size_t close = stat.rfind(')');
        // The match is on a prefix, so a different program whose name starts with the same 15
        // characters would also match.
        if (open == std::string::npos || close == std::string::npos || stat.compare(open, comm.size(), comm) != 0)
            continue;
        char state = 0;
        int parent = 0;
        // After the closing parenthesis come the one-letter state and the parent's id.
        if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) != 2 || std::to_string(parent) != self)
            continue;
        found = std::stoi(id);
        *alive = state != 'Z';
        break;
    }
    ::closedir(proc);
    return found;
}

void setEnvironment(const std::string& name, const std::string& value)
{
    ::setenv(name.c_str(), value.c_str(), 1);
}

void unsetEnvironment(const std::string& name)
{
    ::unsetenv(name.c_str());
}

namespace {

// The child wrote through a descriptor that shares this stream's offset, so rewind returns to the
// start and also clears any end-of-file flag.
std::string readBack(std::FILE* file)
{
    std::string text;
    std::rewind(file);
    char buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, n);
    return text;
}

} // namespace

// Has the same contract as the Windows version: path becomes argv[0], is not searched for in PATH,
// and the call waits for the program to end. An environment variable is replaced only when its
// name matches a change exactly, with case significant.
int runProgram(const std::string& path, const std::vector<std::string>& args, const RunOptions& options)
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        bool replaced = false;
        for (const auto& change : options.environment)
            replaced = replaced || text.rfind(change.first + "=", 0) == 0;
        if (!replaced)
            environment.push_back(text);
    }
    for (const auto& [name, value] : options.environment)
        environment.push_back(name + "=" + value);
    // envp and argv point into the strings of environment and argvText, which must not change
    // until posix_spawn returns.
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> argvText{path};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : argvText)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    // Temporary files rather than pipes: nothing to read while the program runs.
    std::FILE* out = options.out ? std::tmpfile() : nullptr;
    std::FILE* err = options.err ? std::tmpfile() : nullptr;
    std::FILE* in = options.in ? std::tmpfile() : nullptr;
    if (in) {
        std::fwrite(options.in->data(), 1, options.in->size(), in);
        // fflush pushes the buffered bytes to the descriptor. The seek is done on the descriptor
        // because the child reads through that shared offset.
        std::fflush(in);
        ::lseek(::fileno(in), 0, SEEK_SET);
    }
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    if (in)
        ::posix_spawn_file_actions_adddup2(&actions, ::fileno(in), 0);
    else
        ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (out)
        ::posix_spawn_file_actions_adddup2(&actions, ::fileno(out), 1);
    else
        ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (err)
        ::posix_spawn_file_actions_adddup2(&actions, ::fileno(err), 2);
    else
        ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (!options.workingFolder.empty())
        ::posix_spawn_file_actions_addchdir_np(&actions, options.workingFolder.c_str());
    pid_t pid = -1;
    int result = -1;
    // If a temporary file could not be created, the errno from that failure is reported and
    // nothing is spawned.
    const int spawned = (!options.out || out) && (!options.err || err) && (!options.in || in)
                            ? ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data())
                            : errno;
    if (spawned == 0) {
        int status = 0;
        // waitpid is retried when a signal interrupts it.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        // A program ended by a signal is logged and gives -1.
        if (WIFEXITED(status))
            result = WEXITSTATUS(status);
        else
            std::fprintf(stderr, "runProgram: %s ended by signal %d\n", path.c_str(),
                         WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        if (out)
            *options.out = readBack(out);
        if (err)
            *options.err = readBack(err);
    } else {
        // A test that fails on -1 then says why the program did not run.
        std::fprintf(stderr, "runProgram: %s cannot be started: %s\n", path.c_str(), std::strerror(spawned));
    }
    ::posix_spawn_file_actions_destroy(&actions);
    // A file from tmpfile is removed automatically when it is closed.
    for (std::FILE* file : {out, err, in})
        if (file)
            std::fclose(file);
    return result;
}

// Mirrors the layout useHome creates under home. The returned variables apply only to the child's
// environment, not to this process, and dataFolder ends in a separator.
Environment privateDataHome(const std::string& home, std::string& dataFolder)
{
    dataFolder = home + "/data/corvane/Velloran/";
    return {{"HOME", home}, {"XDG_DATA_HOME", home + "/data"}};
}

#endif

} // namespace testutil
