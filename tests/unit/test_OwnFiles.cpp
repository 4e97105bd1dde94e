/*
 * Checks three rules for the program's own files: a file opened through platform::openFile is not
 * inherited by child processes, SweepStaleTempFiles deletes only hidden temporary files named
 * after a process that has ended, and SweepStaleScanFolders deletes only the scan work folders of
 * ended processes. The sweep tests plant names built around kDeadProcess next to ones that must
 * survive, run the sweep once, and compare its count and what is left.
 */
#include "TestUtil.h"

#include "core/AppFolders.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#ifdef _WIN32
#include "platform/WindowsApi.h"

#include <io.h>
#else
#include <fcntl.h>
#endif

using testutil::TempDir;

namespace {

// True also when the flags cannot be read, so a failed query fails the test rather than passing
// it.
bool inheritable(std::FILE* file)
{
#ifdef _WIN32
    DWORD flags = 0;
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(file)));
    return !::GetHandleInformation(handle, &flags) || (flags & HANDLE_FLAG_INHERIT) != 0;
#else
    const int flags = ::fcntl(::fileno(file), F_GETFD);
    return flags < 0 || (flags & FD_CLOEXEC) == 0;
#endif
}

} // namespace

TEST(OpenFile, NoChildInheritsTheFile)
{
    TempDir dir;
    const std::string path = dir.file("ours.dat");
    // "wb" comes first so the file exists for the reading modes after it.
    for (const char* mode : {"wb", "ab", "rb", "r+b"}) {
        std::FILE* file = platform::openFile(path, mode);
        ASSERT_NE(file, nullptr) << mode;
        EXPECT_FALSE(inheritable(file)) << mode;
        EXPECT_EQ(std::fclose(file), 0);
    }
    EXPECT_EQ(platform::openFile(dir.file("missing.dat"), "rb"), nullptr);
}

// A process number no system gives out: beyond Linux's largest, a multiple of 4 as Windows's are.
constexpr unsigned long kDeadProcess = 2147483644ul;

TEST(StaleTempFiles, OnlyThoseOfEndedProcessesGo)
{
    TempDir dir;
    const std::string own = std::to_string(platform::currentProcessId());
    const std::string dead = std::to_string(kDeadProcess);
    // Every expected deletion rests on this number belonging to no running process.
    ASSERT_FALSE(platform::processExists(kDeadProcess));
    struct Case
    {
        std::string name;
        bool goes;
    };
    // Only the three cases of the form ".name.<process>.<count>.tmp" go; a name with dots of its
    // own, as ".a.b.c", still counts as one name.
    const Case cases[] = {
        {".corvane.ini." + dead + ".0.tmp", true},
        {".ACTAddrParam.dat." + dead + ".17.tmp", true},
        {".a.b.c." + dead + ".3.tmp", true},
        {".corvane.ini." + own + ".0.tmp", false}, // ours, being written now
        {"corvane.ini", false},
        {"ACTAddrParam.dat", false},
        {".x.tmp", false},
        {"." + dead + ".0.tmp", false},             // no name before the process number
        {"corvane.ini." + dead + ".0.tmp", false},  // not hidden: not one of ours
        {".corvane.ini." + dead + ".x.tmp", false}, // no count
        {".corvane.ini." + dead + ".0.tmp.old", false},
        {".corvane.ini.99999999999999999999.0.tmp", false},
    };
    for (const Case& c : cases)
        testutil::writeFile(dir.file(c.name), "password");
    const std::string folderName = ".folder." + dead + ".0.tmp";
    // A folder with a matching name, to show that the sweep removes files only.
    std::filesystem::create_directory(dir.file(folderName));

    // 3 is the number of cases marked true; the folder is not counted.
    EXPECT_EQ(SweepStaleTempFiles(dir.path() + "/"), 3u);
    for (const Case& c : cases)
        EXPECT_EQ(platform::pathExists(dir.file(c.name)), !c.goes) << c.name;
    EXPECT_TRUE(platform::pathExists(dir.file(folderName))) << "folders stay";
    // A folder that is not there sweeps nothing and reports 0.
    EXPECT_EQ(SweepStaleTempFiles(dir.file("missing")), 0u);
}

// A scan that crashed leaves its work folder, with the parameter file and its password, in the temporary
// folder: the next start removes it, and only it: not a running scan's, not a name of another program.
TEST(StaleScanFolders, OnlyThoseOfEndedScansGo)
{
    TempDir temp;
#ifdef _WIN32
    const char* variable = "TMP";
#else
    const char* variable = "TMPDIR";
#endif
    // The variable is saved here and restored at the end, so later tests see the temporary folder
    // they had.
    const char* before = std::getenv(variable);
    const std::string previous = before ? before : "";
    testutil::setEnvironment(variable, temp.path());
    const std::string dead = std::to_string(kDeadProcess);
    std::string running;
    // A folder of this running process, which must survive the sweep below.
    ASSERT_TRUE(CreateScanWorkFolder(running));
    std::string runningName;
    ASSERT_TRUE(platform::pathText(platform::fsPath(running).filename(), runningName));
    // rfind at position 0 tests only for the prefix: the process number followed by a dash.
    EXPECT_EQ(runningName.rfind("velloran-scan-" + std::to_string(platform::currentProcessId()) + "-", 0), 0u);
    struct Case
    {
        std::string name;
        bool folder;
        bool goes;
    };
    const Case cases[] = {
        {"velloran-scan-" + dead + "-a1b2c3", true, true},
        {"velloran-scan-" + dead + "-a1b2c3.txt", false, false}, // a file
        {"velloran-scan-" + dead, true, false},
        {"velloran-scan-x" + dead + "-a1b2c3", true, false},
        {"velloran-scanner-" + dead + "-a1b2c3", true, false},
        {"velloran-test-" + dead + "-a1b2c3", true, false},
    };
    for (const Case& c : cases) {
        if (c.folder) {
            ASSERT_TRUE(platform::createPrivateFolder(temp.file(c.name)));
            testutil::writeFile(temp.file(c.name) + "/ACTAddrParam.dat", "password");
        } else {
            testutil::writeFile(temp.file(c.name), "x");
        }
    }
    // Only the first case, a folder with both a process number and a suffix, matches.
    EXPECT_EQ(SweepStaleScanFolders(), 1u);
    for (const Case& c : cases)
        EXPECT_EQ(platform::pathExists(temp.file(c.name)), !c.goes) << c.name;
    EXPECT_TRUE(platform::pathExists(running)) << "a running scan's stays";
    if (before)
        testutil::setEnvironment(variable, previous);
    else
        testutil::unsetEnvironment(variable);
}
