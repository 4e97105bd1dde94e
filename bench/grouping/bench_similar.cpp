// The similar-records pass on demo contacts with near copies (realistic errors) and namesakes, loaded
// through the stand-in helper as in the program: its time, its peak memory beside the size of the data
// file, and how well what it lists meets the truth the demo database records (recall, precision, and
// records of another person that would start ticked). Making and loading the database is set-up and not
// measured.

#include "DemoTruth.h"

#include "ACT/ACTRecords.h"
#include "core/CleanupSession.h"
#include "core/Review.h"
#include "core/Settings.h"
#include "core/WorkProgress.h"
#include "platform/Platform.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

// A size the system tells of this process in /proc/self/status ("VmHWM:", the highest resident size since
// the last reset; "VmRSS:", the resident size now), in bytes; 0 where the system does not tell.
std::size_t StatusBytes(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return static_cast<std::size_t>(std::strtoull(line.c_str() + std::strlen(key), nullptr, 10)) * 1024;
    return 0;
}

void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct Loaded
{
    int contacts = 0;
    fs::path folder;
    std::unique_ptr<CleanupSession> session;
    std::size_t dataFileBytes = 0;
};
Loaded g_loaded;

bool Load(int contacts, std::string& error)
{
    if (g_loaded.session && g_loaded.contacts == contacts)
        return true;
    g_loaded = Loaded();
    const fs::path folder = fs::temp_directory_path() / ("velloran-bench-similar-" + std::to_string(contacts));
    fs::create_directories(folder / "work");
    const std::string pad = (folder / "Bench.pad").string();
    std::string tool;
    platform::programFolder(tool);
    tool += "velloran-demo-db";
    const std::string command = "\"" + tool + "\" --pad \"" + pad + "\" --contacts " + std::to_string(contacts) +
                                " --events 0 --tasks 0 --notes 0 --similar-percent 20 --namesake-percent 5"
                                " --seed 7 >/dev/null";
    if (std::system(command.c_str()) != 0) {
        error = "the demo database tool failed";
        return false;
    }
    LoadSettings();
    LoadRequest request;
    request.workFolder = (folder / "work").string() + "/";
    request.padPath = pad;
    request.userName = "Demo";
    request.password = "demo";
    request.kinds = KIND_ADDR;
    auto session = std::make_unique<CleanupSession>();
    WorkProgress quiet;
    const LoadOutcome outcome = session->LoadSelectedKinds(request, quiet);
    if (!outcome.Loaded()) {
        error = outcome.kinds[RecordKind::Contacts].failure;
        return false;
    }
    // The data file is the largest the helper left in the work folder.
    for (const auto& entry : fs::directory_iterator(folder / "work"))
        if (entry.is_regular_file())
            g_loaded.dataFileBytes = std::max<std::size_t>(g_loaded.dataFileBytes, entry.file_size());
    g_loaded.contacts = contacts;
    g_loaded.folder = folder;
    g_loaded.session = std::move(session);
    return true;
}

void BM_SimilarPass(benchmark::State& state)
{
    std::string error;
    if (!Load(static_cast<int>(state.range(0)), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    KindReview& review = g_loaded.session->GetReview().Kind(RecordKind::Contacts);
    AppSettingsData settings = AppSettings;
    double seconds = 0;
    std::size_t peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        review.Regroup(settings);
        const std::size_t before = StatusBytes("VmRSS:");
        ResetPeak();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        review.FindSimilar(similar::ClampThreshold(settings.SimilarThreshold), nullptr);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const std::size_t highest = StatusBytes("VmHWM:");
        peak = highest > before ? highest - before : 0;
    }
    review.ListDuplicates();
    std::vector<helper::ListedDuplicate> listed;
    const ReviewRows& rows = review.Rows();
    for (std::size_t row = 0; row < rows.Count(); ++row)
        listed.push_back({static_cast<const ContactRecord*>(rows.Record(row))->RecordID,
                          static_cast<const ContactRecord*>(review.KeptOfRow(row))->RecordID, rows.Ticked(row)});
    helper::TruthScore score;
    if (!helper::ScoreAgainstTruth((g_loaded.folder / "Bench.sqlite").string(), listed, score, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    state.counters["recall"] = score.Recall();
    state.counters["precision"] = score.Precision();
    state.counters["ticked_other_person"] = static_cast<double>(score.tickedWrong);
    state.counters["similar_s"] = seconds;
    state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
    state.counters["datafile_MB"] = static_cast<double>(g_loaded.dataFileBytes) / 1e6;
}

BENCHMARK(BM_SimilarPass)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
