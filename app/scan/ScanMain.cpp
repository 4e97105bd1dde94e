// velloran-scan: loads the chosen kinds through the helpers, reviews them as the wizard's review page starts
// (the duplicate rules of the settings file, the same groups and ticks) and prints the duplicates. It
// deletes nothing and never writes the settings file.

#include "ACT/CxACTAddr.h"
#include "ACT/CxACTDate.h"
#include "ACT/CxACTNote.h"
#include "ACT/CxACTTask.h"
#include "core/AppFolders.h"
#include "core/CleanupSession.h"
#include "core/DateText.h"
#include "core/DeletionBackup.h"
#include "core/Settings.h"
#include "core/Startup.h"
#include "misc/CxDebugUtil.h"
#include "platform/Platform.h"
#include "platform/SecretText.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const kUsage =
    "usage: velloran-scan --pad PATH --user NAME [--password-file FILE | --password - | --password TEXT]\n"
    "                     [--kinds contacts,calendar,tasks,notes] [--case-sensitive | --case-insensitive]\n"
    "                     [--match blanks,punct,phone,email | none] [--similar [--threshold N]] [--csv] [--timings]\n"
    "       velloran-scan --help\n"
    "Loads the records of an ACT! database through the helpers and prints its duplicates. Nothing is deleted.\n"
    "The password is the first line of FILE, or of the standard input with --password -; without either, it is\n"
    "asked for on the terminal and not shown. --password TEXT shows it to every user in the list of processes.\n"
    "--similar also lists the contacts that are likely one person though the rules see them differ, from a\n"
    "score of N (1 to 100; the settings' threshold when not given) up; they are never ticked.\n";

// Where the password comes from; the command line itself is the last choice.
enum class PasswordSource
{
    Terminal,
    Argument,
    File,
    StandardInput,
};

struct Options
{
    std::string pad;
    std::string user;
    PasswordSource passwordFrom = PasswordSource::Terminal;
    platform::SecretText password; // given with --password TEXT, in the system's code page
    std::string passwordFile;
    std::int32_t kinds = KIND_ADDR | KIND_DATE | KIND_TASK | KIND_NOTE;
    std::optional<bool> caseSensitive;
    // The "Also count as equal" options that hold for this run, when given: bit i for kMatchNames[i].
    std::optional<unsigned> match;
    bool similar = false;
    std::optional<int> threshold;
    bool csv = false;
    bool timings = false;
    // Only the usage is wanted; nothing else of the options counts.
    bool help = false;
};

struct MatchName
{
    const char* name;
    bool AppSettingsData::*flag;
};

const MatchName kMatchNames[] = {{"blanks", &AppSettingsData::MatchBlanks},
                                 {"punct", &AppSettingsData::MatchPunct},
                                 {"phone", &AppSettingsData::MatchPhone},
                                 {"email", &AppSettingsData::MatchEmail}};

// The entries named in a comma-separated list, as bits 1 << index; false for an unknown name or no name.
template <class Entry, std::size_t N>
bool parseNames(const std::string& text, const Entry (&entries)[N], unsigned& named)
{
    named = 0;
    std::stringstream list(text);
    std::string item;
    while (std::getline(list, item, ',')) {
        std::size_t i = 0;
        while (i < N && item != entries[i].name)
            ++i;
        if (i == N)
            return false;
        named |= 1u << i;
    }
    return named != 0;
}

// The kinds by their words; false for an unknown word or none.
bool parseKinds(const std::string& text, std::int32_t& kinds)
{
    kinds = 0;
    std::stringstream list(text);
    std::string item;
    while (std::getline(list, item, ',')) {
        const std::optional<RecordKind> kind = KindOfWord(item);
        if (!kind)
            return false;
        kinds |= KindInfo(*kind).flag;
    }
    return kinds != 0;
}

// "none" alone, or any of the option names.
bool parseMatch(const std::string& text, unsigned& match)
{
    match = 0;
    return text == "none" || parseNames(text, kMatchNames, match);
}

// The login is a text of the CRM's, which takes it in the system's code page; `text` (UTF-8) is cleared.
platform::SecretText passwordFromUtf8(std::string& text)
{
    std::string local = platform::utf8ToLocalText(text);
    platform::SecretText password(local);
    platform::secureClear(local);
    platform::secureClear(text);
    return password;
}

// An error of the command line that the usage alone would not explain goes to `problem`.
std::optional<Options> parseArguments(int argc, char** argv, std::string& problem)
{
    Options o;
    bool havePad = false, haveUser = false, haveCase = false;
    bool passwordGiven = false, passwordFileGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            o.help = true;
            return o;
        }
        if (arg == "--pad" && hasValue) {
            o.pad = argv[++i];
            havePad = true;
        } else if (arg == "--user" && hasValue) {
            // The login is a text of the CRM's, which takes it in the system's code page.
            o.user = platform::utf8ToLocalText(argv[++i]);
            haveUser = true;
        } else if (arg == "--password" && hasValue) {
            std::string value = argv[++i];
            if (value == "-") {
                o.passwordFrom = PasswordSource::StandardInput;
            } else {
                o.passwordFrom = PasswordSource::Argument;
                o.password = passwordFromUtf8(value);
            }
            passwordGiven = true;
        } else if (arg == "--password-file" && hasValue) {
            o.passwordFile = argv[++i];
            o.passwordFrom = PasswordSource::File;
            passwordFileGiven = true;
        } else if (arg == "--kinds" && hasValue) {
            if (!parseKinds(argv[++i], o.kinds))
                return std::nullopt;
        } else if (arg == "--match" && hasValue) {
            unsigned match = 0;
            if (!parseMatch(argv[++i], match))
                return std::nullopt;
            o.match = match;
        } else if ((arg == "--case-sensitive" || arg == "--case-insensitive") && !haveCase) {
            o.caseSensitive = arg == "--case-sensitive";
            haveCase = true;
        } else if (arg == "--similar") {
            o.similar = true;
        } else if (arg == "--threshold" && hasValue) {
            const std::string value = argv[++i];
            char* end = nullptr;
            const long threshold = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || threshold < 1 || threshold > 100)
                return std::nullopt;
            o.threshold = static_cast<int>(threshold);
        } else if (arg == "--csv") {
            o.csv = true;
        } else if (arg == "--timings") {
            o.timings = true;
        } else {
            return std::nullopt;
        }
    }
    if (passwordGiven && passwordFileGiven) {
        problem = "--password and --password-file exclude each other: give the password one way.";
        return std::nullopt;
    }
    if (!havePad || !haveUser || o.pad.empty() || (passwordFileGiven && o.passwordFile.empty()) ||
        (o.threshold && !o.similar))
        return std::nullopt;
    return o;
}

// The first line of a stream without its "\n" or "\r\n", nothing else taken off, in the system's code page.
// Read a byte at a time, so that no buffer of the C library's keeps the password or takes more of the
// stream than the line. `empty` says that the stream ended before its first byte; false when it cannot be
// read (`error` then holds errno).
bool readPasswordLine(std::FILE* in, platform::SecretText& password, bool& empty, int& error)
{
    std::setvbuf(in, nullptr, _IONBF, 0);
    std::string line;
    line.reserve(1024);
    int c = EOF;
    empty = true;
    errno = 0;
    while ((c = std::getc(in)) != EOF) {
        empty = false;
        if (c == '\n')
            break;
        line.push_back(static_cast<char>(c));
    }
    error = errno;
    const bool ok = !std::ferror(in);
    if (c == '\n' && !line.empty() && line.back() == '\r')
        line.pop_back();
    password = ok ? passwordFromUtf8(line) : platform::SecretText();
    platform::secureClear(line);
    return ok;
}

// The password from where the command line says; nothing when it cannot be had, which has then been said
// on the standard error.
std::optional<platform::SecretText> obtainPassword(const Options& o)
{
    platform::SecretText password;
    bool empty = false;
    int error = 0;
    switch (o.passwordFrom) {
    case PasswordSource::Argument:
        return o.password;
    case PasswordSource::File: {
        std::FILE* file = platform::openFile(o.passwordFile, "rb");
        if (!file) {
            std::fprintf(stderr, "velloran-scan: cannot read the password file %s: %s\n", o.passwordFile.c_str(),
                         std::strerror(errno));
            return std::nullopt;
        }
        // As a private key is refused when others may read it: a password there is no secret any more,
        // and a scan that went on would leave it so unnoticed.
        if (platform::fileReadableByOthers(file)) {
            std::fclose(file);
            std::fprintf(stderr,
                         "velloran-scan: the password file %s can be read by other users; make it readable by you "
                         "alone (chmod 600 %s).\n",
                         o.passwordFile.c_str(), o.passwordFile.c_str());
            return std::nullopt;
        }
        const bool ok = readPasswordLine(file, password, empty, error);
        std::fclose(file);
        if (!ok) {
            std::fprintf(stderr, "velloran-scan: cannot read the password file %s: %s\n", o.passwordFile.c_str(),
                         std::strerror(error));
            return std::nullopt;
        }
        return password;
    }
    case PasswordSource::StandardInput:
        if (!platform::standardInputIsTerminal()) {
            if (!readPasswordLine(stdin, password, empty, error)) {
                std::fprintf(stderr, "velloran-scan: cannot read the password from the standard input: %s\n",
                             std::strerror(error));
                return std::nullopt;
            }
            // An input that ends at once is more likely a broken pipe than an empty password, which is one
            // empty line.
            if (empty) {
                std::fprintf(stderr, "velloran-scan: the standard input ended before the password line.\n");
                return std::nullopt;
            }
            return password;
        }
        // Typed at the terminal, the password is not shown either.
        [[fallthrough]];
    case PasswordSource::Terminal: {
        std::string typed;
        if (!platform::readHiddenLine("Password: ", typed)) {
            std::fprintf(stderr, "velloran-scan: no password was typed.\n");
            return std::nullopt;
        }
        return passwordFromUtf8(typed);
    }
    }
    return std::nullopt;
}

// Texts are shown as stored; only line breaks are made visible so that each duplicate keeps one line.
std::string oneLine(const char* text)
{
    std::string out;
    for (const char* p = text; *p; ++p) {
        if (*p == '\r')
            out += "\\r";
        else if (*p == '\n')
            out += "\\n";
        else
            out += *p;
    }
    return out;
}

const char* importance(std::int32_t priority)
{
    return priority == 0 ? "High" : priority == 2 ? "Low" : "Normal";
}

// The main columns of each kind, as the review page lists them.
std::vector<std::string> columns(const ContactRecord& r)
{
    return {oneLine(r.FullName), oneLine(r.BusinessEmail), oneLine(r.BusinessPhone), oneLine(r.Company),
            oneLine(r.Title)};
}
std::vector<std::string> columns(const CalendarRecord& r)
{
    return {oneLine(r.Regarding), TimeTextOrNA(r.StartTime), TimeTextOrNA(r.EndTime), r.IsTimeless ? "Yes" : "No",
            oneLine(r.Location)};
}
std::vector<std::string> columns(const TaskRecord& r)
{
    return {oneLine(r.Regarding), importance(r.Priority), DateTextOrNA(r.DueDate), oneLine(r.Details)};
}
std::vector<std::string> columns(const NoteRecord& r)
{
    return {oneLine(r.NoteText)};
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Scan
{
    const Options& options;
    LoadRequest request;
    CleanupSession session;
    bool headerPrinted = false;

    // Loads, groups and prints one kind; false when the load failed.
    bool run(RecordKind kind)
    {
        const RecordKindInfo& info = KindInfo(kind);
        // One kind at a time: what is printed needs no memory any more.
        request.kinds = info.flag;
        WorkProgress quiet;
        auto start = std::chrono::steady_clock::now();
        const LoadOutcome outcome = session.LoadSelectedKinds(request, quiet);
        if (!outcome.Loaded()) {
            std::fprintf(stderr, "velloran-scan: cannot load the %s: %s\n", info.word,
                         outcome.kinds[kind].failure.c_str());
            return false;
        }
        const double loadSeconds = secondsSince(start);
        double readSeconds = 0;
        if (options.timings) {
            // The data file is still there: reading it again measures our part of the load alone.
            session.Data().Visit(kind, [&](auto& util) {
                util.Clear();
                start = std::chrono::steady_clock::now();
                util.ReadDataFile();
                readSeconds = secondsSince(start);
            });
        }

        // The review the wizard would start with: the same groups, the same records listed and ticked.
        KindReview& review = session.GetReview().Kind(kind);
        start = std::chrono::steady_clock::now();
        review.Regroup(AppSettings);
        const double groupSeconds = secondsSince(start);
        start = std::chrono::steady_clock::now();
        if (options.similar)
            review.FindSimilar(options.threshold.value_or(similar::ClampThreshold(AppSettings.SimilarThreshold)),
                               nullptr);
        const double similarSeconds = secondsSince(start);
        review.ListDuplicates();
        if (options.timings)
            std::fprintf(stderr, "%s: helper %.3f s, read %.3f s, grouping %.3f s, similar %.3f s\n", info.word,
                         loadSeconds - readSeconds, readSeconds, groupSeconds, similarSeconds);
        VisitKind(kind, [&](auto types) { print<typename decltype(types)::Record>(review, info); });
        return true;
    }

    template <class Record> void print(const KindReview& review, const RecordKindInfo& info)
    {
        if (options.csv) {
            if (!headerPrinted)
                std::printf(options.similar ? "kind,record_id,kept_record_id,score,ticked\n"
                                            : "kind,record_id,kept_record_id\n");
            headerPrinted = true;
        } else {
            std::printf("%s: %zu records, %zu duplicates", info.title, review.RecordTotal(), review.DuplicateCount());
            if (options.similar)
                std::printf(", %zu similar", review.Rows().Count() - review.SimilarFrom());
            std::printf("\n");
        }
        const ReviewRows& rows = review.Rows();
        for (std::size_t i = 0; i < rows.Count(); ++i) {
            const auto* r = static_cast<const Record*>(rows.Record(i));
            const auto* kept = static_cast<const Record*>(review.KeptOfRow(i));
            if (options.csv) {
                std::printf("%s,%s,%s", info.word, CsvField(r->RecordID).c_str(), CsvField(kept->RecordID).c_str());
                if (options.similar)
                    std::printf(",%d,%d", review.ScoreOfRow(i), rows.Ticked(i) ? 1 : 0);
                std::printf("\n");
                continue;
            }
            std::string line = "  " + oneLine(r->RecordID);
            if (review.IsSimilarRow(i))
                line += "  is like " + oneLine(kept->RecordID) + ", score " + std::to_string(review.ScoreOfRow(i)) +
                        " (" + review.WhyOfRow(i) + "):";
            else if (options.similar && !rows.Ticked(i))
                line += "  duplicates " + oneLine(kept->RecordID) + ", not ticked (" + review.WhyOfRow(i) + "):";
            else
                line += "  duplicates " + oneLine(kept->RecordID) + ":";
            const char* separator = "  ";
            for (const std::string& column : columns(*r)) {
                line += separator + column;
                separator = " | ";
            }
            std::printf("%s\n", line.c_str());
        }
        if (!options.csv)
            std::printf("\n");
    }
};

} // namespace

int main(int argc, char** argv)
{
    platform::restrictLibrarySearch();
    std::vector<std::string> arguments = platform::programArguments(argc, argv);
    std::vector<char*> pointers = platform::argumentPointers(arguments);
    std::string problem;
    std::optional<Options> options = parseArguments(static_cast<int>(arguments.size()), pointers.data(), problem);
    // Our copy of the command line holds no password past this point.
    for (std::string& argument : arguments)
        platform::secureClear(argument);
    if (options && !options->help && options->passwordFrom == PasswordSource::Terminal &&
        !platform::standardInputIsTerminal())
        options.reset();
    if (!options) {
        if (!problem.empty())
            std::fprintf(stderr, "velloran-scan: %s\n", problem.c_str());
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (options->help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (std::optional<platform::SecretText> password = obtainPassword(*options))
        options->password = std::move(*password);
    else
        return 2;

    // Without the data folder there are no settings to scan by, and no safe place for the debug log.
    if (StartUp(StartUpRole::Scan) != StartUpResult::Ready) {
        std::fprintf(stderr, "velloran-scan: %s\n", NoDataFolderText().c_str());
        return 3;
    }
    if (options->caseSensitive)
        AppSettings.CaseSensitive = *options->caseSensitive;
    if (options->match) {
        for (std::size_t i = 0; i < std::size(kMatchNames); ++i)
            AppSettings.*kMatchNames[i].flag = (*options->match >> i) & 1u;
    }

    // A folder of our own for the exchange files, so that a scan never disturbs a running wizard.
    std::string work;
    if (!CreateScanWorkFolder(work)) {
        std::error_code ec;
        std::string temp;
        platform::pathText(std::filesystem::temp_directory_path(ec), temp);
        std::fprintf(stderr, "velloran-scan: cannot create a work folder in %s\n", temp.c_str());
        return 1;
    }
    // The settings' options with the login and the database of the command line.
    LoadRequest request = LoadRequest::FromSettings(AppSettings);
    request.workFolder = work + platform::kPathSeparator;
    request.padPath = AbsolutePadPath(options->pad.c_str());
    request.userName = options->user;
    request.password = options->password;
    options->password.clear();
    // The scan logs in with the password of its command line alone; one the settings file held is not
    // needed.
    platform::secureClear(AppSettings.Password, sizeof AppSettings.Password);
    Scan scan{*options, request, {}};

    bool ok = true;
    for (const RecordKind kind : kAllRecordKinds)
        if (ok && IsChosen(kind, options->kinds))
            ok = scan.run(kind);
    std::fflush(stdout);

    std::error_code ec;
    std::filesystem::remove_all(platform::fsPath(work), ec);
    return ok ? 0 : 1;
}
