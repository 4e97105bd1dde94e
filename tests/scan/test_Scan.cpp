// velloran-scan end to end: the real demo database, the real helpers, the real command.

#include "DemoTruth.h"
#include "TestUtil.h"

#include "platform/Platform.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#ifndef _WIN32
#include <csignal>
#include <cstring>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace {

using Triple = std::tuple<std::string, std::string, std::string>;

// A command line as a failure message shows it.
std::string Quoted(const std::vector<std::string>& args)
{
    std::string shown;
    for (const std::string& arg : args)
        shown += "'" + arg + "' ";
    return shown;
}

struct Result
{
    int status;
    std::string out;
    std::string err;
};

class ScanTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        environment = testutil::privateDataHome(home.path(), dataFolder);
        pad = home.file("Demo.pad");
        ASSERT_EQ(run(VELLORAN_DEMO_DB, {"--pad", pad, "--contacts", "300", "--events", "120", "--tasks", "120",
                                         "--notes", "150", "--seed", "7"})
                      .status,
                  0);
    }

    // Runs a program with a data folder of its own where the system allows (see privateDataHome), so
    // that no real settings are touched.
    Result run(const std::string& program, const std::vector<std::string>& args, const std::string& from = "")
    {
        Result result{};
        testutil::RunOptions options;
        options.environment = environment;
        options.workingFolder = from;
        options.out = &result.out;
        options.err = &result.err;
        result.status = testutil::runProgram(program, args, options);
        return result;
    }

    Result scan(const std::vector<std::string>& options)
    {
        std::vector<std::string> args{"--pad", pad, "--user", "Demo", "--password", "demo"};
        args.insert(args.end(), options.begin(), options.end());
        return run(VELLORAN_SCAN, args);
    }

    std::set<Triple> expectedDuplicates()
    {
        std::set<Triple> expected;
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open_v2(home.file("Demo.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT kind, record_id, kept_record_id FROM expected_duplicates", -1, &stmt,
                                     nullptr),
                  SQLITE_OK);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            expected.emplace(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                             reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)),
                             reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2)));
        }
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return expected;
    }

    testutil::TempDir home;
    testutil::Environment environment;
    std::string dataFolder;
    std::string pad;
};

std::set<Triple> parseCsv(const std::string& text, std::string* header)
{
    std::set<Triple> rows;
    std::istringstream in(text);
    std::getline(in, *header);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string kind, id, kept;
        std::getline(fields, kind, ',');
        std::getline(fields, id, ',');
        std::getline(fields, kept, ',');
        rows.emplace(kind, id, kept);
    }
    return rows;
}

TEST_F(ScanTest, FindsExactlyTheDuplicatesTheDemoCreated)
{
    const Result r = scan({"--csv", "--case-insensitive"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string header;
    const std::set<Triple> found = parseCsv(r.out, &header);
    EXPECT_EQ(header, "kind,record_id,kept_record_id");
    const std::set<Triple> expected = expectedDuplicates();
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(found, expected);
    for (const char* kind : {"contacts", "calendar", "tasks", "notes"}) {
        EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](const Triple& t) { return std::get<0>(t) == kind; }))
            << kind;
    }
}

// People with the errors real data has: near copies (typos, nicknames, swapped names, missing fields,
// transposed digits) and namesakes (other people with the same name). What --similar lists must be the
// same person almost always, find nearly every copy, and tick no one who is another person.
TEST_F(ScanTest, SimilarFindsCopiesWithRealErrorsAndTicksNoOtherPerson)
{
    const std::string people = home.file("People.pad");
    ASSERT_EQ(run(VELLORAN_DEMO_DB, {"--pad", people, "--contacts", "4000", "--events", "0", "--tasks", "0", "--notes",
                                     "0", "--similar-percent", "20", "--namesake-percent", "6", "--seed", "5"})
                  .status,
              0);
    const Result r = run(VELLORAN_SCAN, {"--pad", people, "--user", "Demo", "--password", "demo", "--kinds", "contacts",
                                         "--similar", "--csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream in(r.out);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "kind,record_id,kept_record_id,score,ticked");
    std::vector<helper::ListedDuplicate> listed;
    std::size_t similarLines = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string kind, id, kept, score, ticked;
        std::getline(fields, kind, ',');
        std::getline(fields, id, ',');
        std::getline(fields, kept, ',');
        std::getline(fields, score, ',');
        std::getline(fields, ticked, ',');
        ASSERT_EQ(kind, "contacts") << line;
        ASSERT_TRUE(ticked == "0" || ticked == "1") << line;
        const int points = std::stoi(score);
        ASSERT_TRUE(points >= 80 && points <= 100) << line;
        if (points < 100 || ticked == "0")
            ++similarLines;
        // A similar record is never ticked.
        EXPECT_TRUE(points == 100 || ticked == "0") << line;
        listed.push_back({id, kept, ticked == "1"});
    }
    helper::TruthScore truth;
    std::string error;
    ASSERT_TRUE(helper::ScoreAgainstTruth(home.file("People.sqlite"), listed, truth, error)) << error;
    EXPECT_GE(truth.Recall(), 0.95) << truth.listedRight << " of " << truth.duplicates;
    EXPECT_GE(truth.Precision(), 0.99) << truth.listedRight << " of " << truth.listed;
    EXPECT_EQ(truth.tickedWrong, 0u) << "ticked records of another person";
    EXPECT_GT(similarLines, truth.duplicates / 4) << "the exact rules alone find far fewer";
}

// The helpers run in the program folder; a PAD path as the user types it is taken in the user's own folder.
TEST_F(ScanTest, RelativePadPathIsTakenInTheCurrentFolder)
{
    const std::string folderName = home.path().substr(home.path().find_last_of("/\\") + 1);
    struct Case
    {
        std::string from; // the current folder
        std::string pad;
    };
    const Case cases[] = {
        {home.path(), "Demo.pad"},
        {home.path(), "./Demo.pad"},
        {home.path() + "/..", folderName + "/Demo.pad"},
        {home.path(), "../" + folderName + "/Demo.pad"},
    };
    const std::set<Triple> expected = expectedDuplicates();
    ASSERT_FALSE(expected.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pad);
        const Result r =
            run(VELLORAN_SCAN, {"--pad", c.pad, "--user", "Demo", "--password", "demo", "--csv", "--case-insensitive"},
                c.from);
        ASSERT_EQ(r.status, 0) << r.err;
        std::string header;
        EXPECT_EQ(parseCsv(r.out, &header), expected);
    }
}

// A PAD path made absolute in a deep folder can outgrow what the helpers take: the scan names it and
// stops instead of handing a helper a cut path that names no file.
TEST_F(ScanTest, PadPathTooLongForTheHelpersIsRefusedByName)
{
    const std::string name = "Demo.pad";
    const std::string leaf(256 - home.path().size() - 2 - name.size(), 'd');
    const std::string deep = home.path() + "/" + leaf;
    std::filesystem::create_directories(deep);
    // The database stays where it is: beside the PAD file its path would outgrow what Windows allows.
    testutil::writeFile(deep + "/" + name,
                        "[Database]\r\nFile=" + testutil::nativePath(home.file("Demo.sqlite")) + "\r\n");

    const Result r = run(VELLORAN_SCAN, {"--pad", name, "--user", "Demo", "--password", "demo"}, deep);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("velloran-scan: cannot load the contacts: The PAD file's path is longer than the 255 "
                         "characters the helpers can take (it has "),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(leaf + testutil::nativePath("/") + name + ". Move the database"), std::string::npos) << r.err;
}

TEST_F(ScanTest, CaseRuleOnlyShrinksAndPlainOutputHasHeadings)
{
    const Result insensitive = scan({"--csv", "--kinds", "contacts,notes"});
    const Result sensitive = scan({"--csv", "--kinds", "contacts,notes", "--case-sensitive"});
    ASSERT_EQ(insensitive.status, 0) << insensitive.err;
    ASSERT_EQ(sensitive.status, 0) << sensitive.err;
    std::string header;
    const std::set<Triple> wide = parseCsv(insensitive.out, &header);
    const std::set<Triple> narrow = parseCsv(sensitive.out, &header);
    EXPECT_LT(narrow.size(), wide.size());
    EXPECT_TRUE(std::includes(wide.begin(), wide.end(), narrow.begin(), narrow.end()));

    const Result plain = scan({"--kinds", "notes"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.out.rfind("Notes: 150 records, ", 0), 0u) << plain.out;
    EXPECT_EQ(plain.out.find("Contacts:"), std::string::npos);
}

// The demo database holds copies that differ from their original by a trailing blank, in every kind:
// --match blanks finds them besides the exact copies, --match none only the exact ones, whatever the
// settings file says.
TEST_F(ScanTest, MatchOptionsOverrideTheSettingsForTheRun)
{
    std::string header;
    const std::set<Triple> exact = expectedDuplicates();
    const auto found = [&](std::vector<std::string> options) {
        options.insert(options.begin(), {"--csv", "--case-insensitive"});
        const Result r = scan(options);
        EXPECT_EQ(r.status, 0) << options.back() << ": " << r.err;
        return parseCsv(r.out, &header);
    };

    EXPECT_EQ(found({"--match", "none"}), exact);
    const std::set<Triple> wide = found({"--match", "blanks"});
    EXPECT_TRUE(std::includes(wide.begin(), wide.end(), exact.begin(), exact.end()));
    for (const char* kind : {"contacts", "calendar", "tasks", "notes"}) {
        const auto ofKind = [&](const std::set<Triple>& rows) {
            return std::count_if(rows.begin(), rows.end(), [&](const Triple& t) { return std::get<0>(t) == kind; });
        };
        EXPECT_GT(ofKind(wide), ofKind(exact)) << kind;
    }
    // The other options find nothing the blanks leave out here; named together they still parse.
    EXPECT_EQ(found({"--match", "phone,blanks,email,punct"}), wide);

    ASSERT_FALSE(dataFolder.empty());
    const std::string settings = dataFolder + "corvane.ini";
    ASSERT_FALSE(std::filesystem::exists(settings)) << "a settings file of another's in the way: " << settings;
    std::filesystem::create_directories(dataFolder);
    testutil::writeFile(settings, "[Velloran]\nMatchBlanks=1\n");
    EXPECT_EQ(found({}), wide);
    EXPECT_EQ(found({"--match", "none"}), exact);
    // On Windows the data folder is the machine's own.
    std::filesystem::remove(settings);
}

TEST_F(ScanTest, WrongPasswordFailsWithTheHelpersReason)
{
    const Result r = run(VELLORAN_SCAN, {"--pad", pad, "--user", "Demo", "--password", "wrong"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot load the contacts"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Login failed"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

// Each way of giving the password: the scan logs in with the first line, or says what is wrong and loads
// nothing. A file that others may read is refused where the system tells it (not on Windows).
TEST_F(ScanTest, PasswordFromEachSourceLogsInOrSaysWhy)
{
    const std::string file = home.file("password.txt");
    const std::string folder = home.path();
    struct Case
    {
        const char* what;
        std::vector<std::string> args; // after the PAD file and the user
        const char* fileBytes;         // written to `file`, owner-only, when not null
        const char* input;             // the standard input when not null, else the null device
        int status;
        std::string error; // a part of the standard error; empty for none
    };
    const Case cases[] = {
        {"argument", {"--password", "demo"}, nullptr, nullptr, 0, ""},
        {"file", {"--password-file", file}, "demo\n", nullptr, 0, ""},
        {"file with CR LF", {"--password-file", file}, "demo\r\n", nullptr, 0, ""},
        {"file without a line end", {"--password-file", file}, "demo", nullptr, 0, ""},
        {"first line only", {"--password-file", file}, "demo\nother\n", nullptr, 0, ""},
        {"nothing else is taken off", {"--password-file", file}, " demo\n", nullptr, 1, "Login failed"},
        {"input", {"--password", "-"}, nullptr, "demo\n", 0, ""},
        {"input with CR LF, first line only", {"--password", "-"}, nullptr, "demo\r\nother\n", 0, ""},
        {"input of one empty line", {"--password", "-"}, nullptr, "\n", 1, "Login failed"},
        {"input that ends at once",
         {"--password", "-"},
         nullptr,
         "",
         2,
         "velloran-scan: the standard input ended before the password line."},
        {"missing file",
         {"--password-file", home.file("none.txt")},
         nullptr,
         nullptr,
         2,
         "velloran-scan: cannot read the password file " + home.file("none.txt") + ": "},
        {"folder as the file",
         {"--password-file", folder},
         nullptr,
         nullptr,
         2,
         "velloran-scan: cannot read the password file " + folder + ": "},
        {"both options",
         {"--password", "demo", "--password-file", file},
         "demo\n",
         nullptr,
         2,
         "velloran-scan: --password and --password-file exclude each other: give the password one way.\nusage: "},
        {"both options, input",
         {"--password-file", file, "--password", "-"},
         "demo\n",
         "demo\n",
         2,
         "exclude each other"},
        {"none, and no terminal to ask at", {}, nullptr, "demo\n", 2, "usage: velloran-scan"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(platform::fsPath(file));
        if (c.fileBytes) {
            testutil::writeFile(file, c.fileBytes);
            std::filesystem::permissions(platform::fsPath(file),
                                         std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        }
        std::vector<std::string> args{"--pad", pad, "--user", "Demo", "--kinds", "notes"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Result r{};
        testutil::RunOptions options;
        options.environment = environment;
        options.out = &r.out;
        options.err = &r.err;
        const std::string input = c.input ? c.input : "";
        options.in = c.input ? &input : nullptr;
        r.status = testutil::runProgram(VELLORAN_SCAN, args, options);
        EXPECT_EQ(r.status, c.status) << r.err;
        if (c.status == 0) {
            EXPECT_EQ(r.out.rfind("Notes: 150 records, ", 0), 0u) << r.out;
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
            EXPECT_EQ(r.out, "");
        }
        // No prompt where no one can answer it.
        EXPECT_EQ(r.err.find("Password:"), std::string::npos) << r.err;
    }
}

#ifndef _WIN32
// A password file is a secret kept on disk: one that others may read is refused as ssh refuses such a
// key, before the password is used.
TEST_F(ScanTest, PasswordFileReadableByOthersIsRefused)
{
    const std::string file = home.file("password.txt");
    testutil::writeFile(file, "demo\n");
    for (const auto mode : {std::filesystem::perms::group_read, std::filesystem::perms::others_read}) {
        std::filesystem::permissions(file,
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_write | mode);
        const Result r =
            run(VELLORAN_SCAN, {"--pad", pad, "--user", "Demo", "--password-file", file, "--kinds", "notes"});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "velloran-scan: the password file " + file +
                             " can be read by other users; make it readable by you alone (chmod 600 " + file + ").\n");
    }
    // A pipe holds nothing for later readers, whatever its mode: a password piped from a password manager
    // through /dev/stdin or the shell's <(...) is taken.
    const Result piped = run("/bin/sh", {"-c",
                                         "printf 'demo\\n' | \"$0\" --pad \"$1\" --user Demo --kinds notes "
                                         "--password-file /dev/stdin",
                                         VELLORAN_SCAN, pad});
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.out.rfind("Notes: 150 records, ", 0), 0u) << piped.out;
}

// Without a password option on a terminal the scan asks for it there, does not show what is typed, and
// leaves the terminal showing what is typed again, also when the user breaks off with Ctrl+C.
TEST_F(ScanTest, PasswordIsAskedOnTheTerminalWithoutEcho)
{
    struct Typed
    {
        const char* what;
        std::string keys; // typed once the prompt shows
        int status;       // exit status, or -signal
    };
    const Typed cases[] = {
        {"password", "demo\n", 0},
        {"Ctrl+C", "\x03", -SIGINT},
    };
    for (const Typed& c : cases) {
        SCOPED_TRACE(c.what);
        // Everything the child needs is made before the fork.
        std::vector<std::string> argvText{VELLORAN_SCAN, "--pad", pad, "--user", "Demo", "--kinds", "notes"};
        std::vector<char*> argv;
        for (std::string& arg : argvText)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        std::vector<std::string> envText;
        for (char** entry = environ; *entry; ++entry)
            envText.emplace_back(*entry);
        for (const auto& [name, value] : environment)
            envText.push_back(name + "=" + value);
        std::vector<char*> envp;
        for (std::string& entry : envText)
            envp.push_back(entry.data());
        envp.push_back(nullptr);

        int terminal = -1;
        const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
        ASSERT_GE(pid, 0) << std::strerror(errno);
        if (pid == 0) {
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        // Everything the scan shows on the terminal, until it closes it.
        std::string shown;
        const auto readUntil = [&](const std::string& wanted) {
            char buffer[4096];
            while (wanted.empty() || shown.find(wanted) == std::string::npos) {
                const ssize_t n = ::read(terminal, buffer, sizeof buffer);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    return false;
                shown.append(buffer, static_cast<std::size_t>(n));
            }
            return true;
        };
        ASSERT_TRUE(readUntil("Password: ")) << shown;
        termios asking{};
        ASSERT_EQ(::tcgetattr(terminal, &asking), 0);
        EXPECT_EQ(asking.c_lflag & ECHO, 0u) << "what is typed shows";
        ASSERT_EQ(::write(terminal, c.keys.data(), c.keys.size()), static_cast<ssize_t>(c.keys.size()));
        readUntil("");
        termios after{};
        ASSERT_EQ(::tcgetattr(terminal, &after), 0);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        ::close(terminal);

        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status), c.status) << shown;
        EXPECT_NE(after.c_lflag & ECHO, 0u) << "the terminal stays blind";
        EXPECT_EQ(shown.find("demo"), std::string::npos) << shown;
        if (c.status == 0) {
            EXPECT_NE(shown.find("Notes: 150 records, "), std::string::npos) << shown;
        }
    }
}
#endif

TEST_F(ScanTest, BadArgumentsPrintUsage)
{
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--pad", "x", "--user", "y"},
        {"--pad", "x", "--user", "y", "--password", "z", "--kinds", "contacts,people"},
        {"--pad", "x", "--user", "y", "--password", "z", "--case-sensitive", "--case-insensitive"},
        {"--pad", "x", "--user", "y", "--password", "z", "--bogus"},
        {"--pad", "x", "--user", "y", "--password", "z", "--match", "blanks,colour"},
        {"--pad", "x", "--user", "y", "--password", "z", "--match", "none,phone"},
        {"--pad", "x", "--user", "y", "--password", "z", "--match", ""},
        {"--pad", "x", "--user", "y", "--password", "z", "--match"},
        {"--pad", "x", "--user", "y", "--password", "z", "--threshold", "80"},
        {"--pad", "x", "--user", "y", "--password", "z", "--similar", "--threshold", "0"},
        {"--pad", "x", "--user", "y", "--password", "z", "--similar", "--threshold", "101"},
        {"--pad", "x", "--user", "y", "--password", "z", "--similar", "--threshold", "8x"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(Quoted(args));
        const Result r = run(VELLORAN_SCAN, args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("usage: velloran-scan"), std::string::npos);
    }
}

// Asked for, the usage is the answer: on standard output, with success, and nothing loaded. Options are
// read in order, so what follows the request does not count, while an error before it still is one.
TEST_F(ScanTest, HelpPrintsUsageOnStandardOutput)
{
    const std::vector<std::vector<std::string>> cases = {
        {"--help"},
        {"-h"},
        {"--pad", pad, "--user", "Demo", "--password", "demo", "--help"},
        {"--help", "--bogus"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(Quoted(args));
        const Result r = run(VELLORAN_SCAN, args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.rfind("usage: velloran-scan", 0), 0u) << r.out;
        EXPECT_NE(r.out.find("--kinds"), std::string::npos);
        EXPECT_EQ(r.out.find("records,"), std::string::npos) << "nothing is loaded";
        EXPECT_EQ(r.err, "");
    }
    const Result error = run(VELLORAN_SCAN, {"--bogus", "--help"});
    EXPECT_EQ(error.status, 2);
    EXPECT_EQ(error.out, "");
    EXPECT_NE(error.err.find("usage: velloran-scan"), std::string::npos);
}

TEST_F(ScanTest, NeverWritesTheSettingsFile)
{
    ASSERT_FALSE(dataFolder.empty());
    ASSERT_FALSE(std::filesystem::exists(dataFolder + "corvane.ini")) << "a settings file of another's in the way";
    ASSERT_EQ(scan({"--kinds", "notes"}).status, 0);
    EXPECT_FALSE(std::filesystem::exists(dataFolder + "corvane.ini"));
}

// A write that a crash cut short leaves its temporary file, maybe with a copy of the password: the next
// start removes it, but never one that a running process may still be writing.
TEST_F(ScanTest, StartRemovesTheTemporaryFilesOfEndedProcesses)
{
    ASSERT_FALSE(dataFolder.empty());
    // Made as the program makes it, so that it takes the folder as its own.
    for (std::size_t at = 0; (at = dataFolder.find_first_of("/\\", at + 1)) != std::string::npos;) {
        if (!platform::pathExists(dataFolder.substr(0, at)))
            platform::createPrivateFolder(dataFolder.substr(0, at));
    }
    ASSERT_TRUE(std::filesystem::is_directory(dataFolder));
    const std::string stale = dataFolder + ".ACTAddrParam.dat.2147483644.0.tmp"; // no system gives out that number
    const std::string live = dataFolder + ".corvane.ini." + std::to_string(platform::currentProcessId()) + ".0.tmp";
    testutil::writeFile(stale, "password");
    testutil::writeFile(live, "being written");
    ASSERT_TRUE(std::filesystem::exists(stale));
    ASSERT_EQ(scan({"--kinds", "notes"}).status, 0);
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(live));
}

// A parameter file holds the password while its helper runs, and a crash leaves it: the scan removes it at
// its start, but not while a wizard holds the data folder, whose helper may be reading it.
TEST_F(ScanTest, StartRemovesLeftoverParameterFilesUnlessAWizardRuns)
{
    ASSERT_FALSE(dataFolder.empty());
    ASSERT_EQ(scan({"--kinds", "notes"}).status, 0);
    const std::string param = dataFolder + "ACTAddrParam.dat";
    testutil::writeFile(param, "password");
    platform::FileLock wizard;
    ASSERT_EQ(wizard.take(dataFolder + "velloran.lock"), platform::LockResult::Taken);
    ASSERT_EQ(scan({"--kinds", "notes"}).status, 0);
    EXPECT_TRUE(std::filesystem::exists(param)) << "the running wizard's";
    wizard.release();
    ASSERT_EQ(scan({"--kinds", "notes"}).status, 0);
    EXPECT_FALSE(std::filesystem::exists(param));
}

#ifndef _WIN32
// A data folder others could swap is refused: the scan says why and ends with its own status, reading and
// writing nothing, rather than go on with the settings and log of some other folder.
TEST_F(ScanTest, RefusedDataFolderEndsTheScanWithStatus3)
{
    ASSERT_EQ(scan({"--kinds", "notes"}).status, 0);
    const std::string dataHome = home.file("data");
    std::filesystem::permissions(dataHome, std::filesystem::perms::all);
    const Result r =
        run(VELLORAN_SCAN, {"--pad", pad, "--user", "Demo", "--password", "demo", "--kinds", "notes"}, home.path());
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("velloran-scan: Velloran's data folder cannot be found or created."), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(dataHome + ", a folder above it, may be changed by other users"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(std::filesystem::exists(home.file("appdebug.log")));
    std::filesystem::permissions(dataHome, std::filesystem::perms::owner_all);
}
#endif

} // namespace
