/*
 * Runs the cleanup's two jobs against the CRM through one utility per record kind held in m_data.
 * LoadSelectedKinds configures and loads each chosen kind. Delete marks the planned records,
 * writes a backup, hands each kind's marks to its utility's Submit, works out for each record
 * whether it is gone, and writes those outcomes beside the backup. The request kept in m_request
 * by LoadSelectedKinds is reused by Submit and Settle, so a deletion needs a load first. Delete
 * keeps its backup in m_backup for WriteOutcomes and WriteLog. The two hooks are process-wide and
 * run just before a load or a submit.
 */
#include "core/CleanupSession.h"

#include "ACT/CxACTAddr.h"
#include "ACT/CxACTBaseUtil.h"
#include "ACT/CxACTDate.h"
#include "ACT/CxACTNote.h"
#include "ACT/CxACTTask.h"
#include "core/AppFolders.h"
#include "core/DupGroup.h"
#include "misc/CxDebugUtil.h"
#include "platform/Platform.h"

#include <algorithm>
#include <memory>
#include <unordered_set>
#include <utility>

namespace {

const char* const kNoKindChosen = "No kind of records is ticked: choose at least one.";
const char* const kBackupText = "Saving a backup of the records to delete...";
const char* const kSubmitText = "Submitting deletion information to ACT! database...";
const char* const kNoBackup = "No backup of its records could be written, so nothing was deleted: ";
const char* const kNoReason = "The helper gave no reason; the debug log may know more.";
const char* const kNotMarked = "It could not be marked for deletion, so it was not handed to the helper.";
// What deletions.csv says of every record until the outcomes are known: seen only when the run never
// got that far.
const char* const kNotEnded = "The deletion did not end: the program stopped before it could tell what became of "
                              "this record. Load the database again to see whether it is still there.";
const char* const kAskedToStop = "The helper was asked to stop; until the database is loaded again nobody can "
                                 "tell which of these records it deleted.";
const char* const kNotChecked = "Whether the records are gone could not be checked: ";
const char* const kTouchedNothing = "The helper stopped before it reached any record: none was deleted.";
const char* const kMayHaveDeleted = "The helper had already been asked to delete them: load the database again to "
                                    "see which are left.";

// Shares of a deletion's progress: the backup ends at the first, the submits at the second, by their
// records; what is left is the caller's, for its log.
constexpr int kBackedUpPercent = 20;
constexpr int kSubmittedPercent = 95;

// Why the request's paths cannot be handed to the helpers whole, with what to do; empty when they fit.
std::string PathRefusal(const LoadRequest& request)
{
    // The PAD path goes to every helper whole, so it is held to the default limit. The work folder
    // holds the exchange files of every kind, so it must fit the tightest limit that any kind's
    // file names leave.
    std::string refusal = CxACTBaseUtil::PathTooLong("The PAD file's path", request.padPath);
    if (!refusal.empty())
        return refusal + " Move the database to a folder with a shorter path; nothing was loaded.";
    std::size_t limit = CxACTBaseUtil::kMaxPathLength;
    for (const RecordKind kind : kAllRecordKinds)
        limit = std::min(limit, CxACTBaseUtil::MaxWorkFolderLength(KindInfo(kind).exchange));
    refusal = CxACTBaseUtil::PathTooLong("The work folder", request.workFolder, limit);
    if (!refusal.empty())
        return refusal + " A folder with a shorter path is needed; nothing was loaded.";
    return {};
}

// A function-local static: one hook for every session in the process, set by SetBeforeLoadHook; an
// empty function means that no hook runs.
std::function<void(CxACTBaseUtil&)>& BeforeLoadHook()
{
    static std::function<void(CxACTBaseUtil&)> hook;
    return hook;
}

std::function<void(CxACTBaseUtil&)>& BeforeSubmitHook()
{
    static std::function<void(CxACTBaseUtil&)> hook;
    return hook;
}

// VisitKind picks the kind's record type so that RecordID can be read through the untyped pointer;
// a null ID comes back as an empty text, so that callers may build a std::string from it.
const char* RecordIdOf(RecordKind kind, const void* record)
{
    const char* id = VisitKind(kind, [record](auto types) -> const char* {
        return static_cast<const typename decltype(types)::Record*>(record)->RecordID;
    });
    return id ? id : "";
}

// Every marked item gets the one result and every unmarked item gets NotDeleted, whatever result
// is passed; settled then keeps Fail from overwriting the kind.
void SetResults(KindDeletion& deletion, DeletionResult result, std::string reason)
{
    for (KindDeletion::Item& item : deletion.items)
        item.result = item.marked ? result : DeletionResult::NotDeleted;
    deletion.outcomeReason = std::move(reason);
    deletion.settled = true;
}

} // namespace

const char* DeletionResultWord(DeletionResult result)
{
    switch (result) {
    case DeletionResult::Deleted:
        return "deleted";
    case DeletionResult::NotDeleted:
        return "not deleted";
    default:
        return "unknown";
    }
}

// A Deleted item has no reason and an unmarked one has its own; every other item shares the kind's
// outcomeReason, so the returned view points into this object and lasts only while it does,
// unchanged.
std::string_view KindDeletion::Reason(const Item& item) const
{
    if (item.result == DeletionResult::Deleted)
        return {};
    if (!item.marked)
        return kNotMarked;
    return outcomeReason;
}

int KindDeletion::Count(DeletionResult result) const
{
    return static_cast<int>(
        std::count_if(items.begin(), items.end(), [result](const Item& item) { return item.result == result; }));
}

// When the data folder cannot be had, workFolder stays empty, which LoadSelectedKinds takes as the
// sign to report NoDataFolderText; 260 characters is the size GetDataFolder writes into.
LoadRequest LoadRequest::FromSettings(const AppSettingsData& settings)
{
    LoadRequest request;
    char folder[260] = "";
    if (GetDataFolder(folder)) {
        request.workFolder = folder;
        request.debugFolder = folder;
    }
    request.padPath = AbsolutePadPath(settings.PadName);
    request.userName = settings.UserName;
    request.password = settings.Password;
    request.kinds = settings.AppFlag;
    request.opp = settings.Opp;
    request.oppNotes = settings.OppNotes;
    request.debugEnabled = settings.EnableDebug;
    request.logLevel = settings.LogLevel;
    return request;
}

bool DeletionOutcome::AnyFailed() const
{
    return std::any_of(kinds.begin(), kinds.end(), [](const KindDeletion& kind) { return !kind.failure.empty(); });
}

bool DeletionOutcome::AnyNotDeleted() const
{
    return std::any_of(kinds.begin(), kinds.end(), [](const KindDeletion& kind) {
        return std::any_of(kind.items.begin(), kind.items.end(),
                           [](const KindDeletion::Item& item) { return item.result != DeletionResult::Deleted; });
    });
}

// Closes every kind that is not yet settled or submitted. failure is set only for a kind with
// marks that has none yet. A kind already handed to its helper becomes Unknown, since the helper
// may have deleted some of it; the others become NotDeleted. If this is thrown from the second of
// three kinds, the first (already settled) stays as it is, the second becomes Unknown and the
// third NotDeleted.
void DeletionOutcome::Fail(const std::string& reason)
{
    for (KindDeletion& kind : kinds) {
        if (kind.settled || kind.submitted)
            continue;
        if (kind.marks > 0 && kind.failure.empty())
            kind.failure = reason;
        if (kind.handedOver)
            SetResults(kind, DeletionResult::Unknown, reason + ' ' + kMayHaveDeleted);
        else
            SetResults(kind, DeletionResult::NotDeleted, reason);
    }
}

void CleanupSession::SetBeforeLoadHook(std::function<void(CxACTBaseUtil&)> hook)
{
    BeforeLoadHook() = std::move(hook);
}

void CleanupSession::SetBeforeSubmitHook(std::function<void(CxACTBaseUtil&)> hook)
{
    BeforeSubmitHook() = std::move(hook);
}

void CleanupSession::Release()
{
    // The review is emptied before the data it points into is released.
    m_review.Clear();
    m_data.Release();
}

LoadOutcome CleanupSession::LoadSelectedKinds(const LoadRequest& request, WorkProgress& progress)
{
    // The review points at the records the new utilities replace.
    m_review.Clear();
    m_data.CreateUtilities();
    // Kept on every path: Submit and Settle reuse this request to watch files and to reload.
    m_request = request;

    LoadOutcome outcome;
    if (request.workFolder.empty()) {
        DEBUG_LOG(0, "Can not find the data folder, no ACT! information is loaded.");
        outcome.failure = NoDataFolderText();
        // Every return path builds the lists, so the caller always finds them, empty or not.
        m_data.CreateLists();
        return outcome;
    }
    // A helper handed a cut path would report the file missing, or work on another one.
    outcome.failure = PathRefusal(request);
    if (!outcome.failure.empty()) {
        for (const RecordKind kind : kAllRecordKinds) {
            outcome.kinds[kind].chosen = IsChosen(kind, request.kinds);
            if (outcome.kinds[kind].chosen)
                outcome.kinds[kind].failure = outcome.failure;
        }
        m_data.CreateLists();
        return outcome;
    }

    // Each reason once, with the kinds it hit: a wrong password fails every kind alike.
    std::vector<std::pair<std::string, std::string>> failures;
    bool anyChosen = false;
    for (const RecordKind kind : kAllRecordKinds) {
        KindLoad& load = outcome.kinds[kind];
        load.chosen = IsChosen(kind, request.kinds);
        if (!load.chosen)
            continue;
        anyChosen = true;
        load.loaded = LoadKind(kind, *m_data.Util(kind), request, progress, load.failure);
        if (load.loaded)
            continue;
        const char* title = KindInfo(kind).title;
        // A failure already seen gets this kind's title appended, so two kinds failing with the
        // same text give one line, "A, B: text", instead of two.
        auto same = std::find_if(failures.begin(), failures.end(), [&](const auto& f) { return f.first == load.failure; });
        if (same == failures.end())
            failures.push_back({load.failure, title});
        else
            same->second += std::string(", ") + title;
    }
    if (!anyChosen)
        outcome.failure = kNoKindChosen;
    for (const auto& [reason, kinds] : failures) {
        if (!outcome.failure.empty())
            outcome.failure += '\n';
        outcome.failure += kinds + ": " + reason;
    }
    m_data.CreateLists();
    return outcome;
}

// Must be static, since LoadIds receives it as a plain function pointer; it works only on the
// utility and request it is given. Every setting is applied before the hook and Load, and a task
// utility also gets Opp and OppNotes. A failure left without text becomes kNoReason.
bool CleanupSession::LoadKind(RecordKind kind, CxACTBaseUtil& util, const LoadRequest& request,
                              WorkProgress& progress, std::string& failure)
{
    const RecordKindInfo& info = KindInfo(kind);
    progress.Step(info.loadingText);

    util.SetWorkFolder(request.workFolder.c_str());
    util.SetPadName(request.padPath.c_str());
    util.SetUserName(request.userName.c_str());
    util.SetPassword(request.password.c_str());
    util.SetDebugFolder(request.debugFolder.c_str());
    util.SetDebugEnabled(request.debugEnabled);
    util.SetLogLevel(request.logLevel);
    if (auto* tasks = dynamic_cast<CxACTTaskUtil*>(&util)) {
        tasks->SetOpp(request.opp);
        tasks->SetOppNotes(request.oppNotes);
    }
    progress.WatchFile(request.workFolder + info.exchange.statusFile);
    if (BeforeLoadHook())
        BeforeLoadHook()(util);
    if (util.Load())
        return true;
    failure = util.GetFailureText();
    if (failure.empty())
        failure = kNoReason;
    return false;
}

// The order matters. Marking comes first, because only marked records are backed up and submitted.
// The backup is written before any submit, so a failure there deletes nothing. Outcomes are
// written last, even when Submit throws. When no record is marked, nothing is written, and each
// kind already holds NotDeleted from Mark.
void CleanupSession::Delete(const DeletionPlan& plan, WorkProgress& progress, DeletionOutcome& outcome)
{
    outcome = DeletionOutcome();
    // Reset first, so that WriteLog after a run that made no backup writes nothing, rather than
    // writing into the previous run's folder.
    m_backup = DeletionBackup();
    Mark(plan, outcome);
    if (std::all_of(outcome.kinds.begin(), outcome.kinds.end(), [](const KindDeletion& k) { return k.marks == 0; }))
        return;

    std::string documents;
    std::string error = "No documents folder was found.";
    DeletionBackup backup;
    if (!platform::documentsFolder(documents) || !backup.Create(BackupRootFolder(documents), error)) {
        DEBUG_LOG(0, "No backup folder, nothing is deleted: %s", error.c_str());
        outcome.backupFailure = error;
        outcome.backupRoot = documents.empty() ? std::string() : BackupRootFolder(documents);
        outcome.Fail(kNoBackup + error);
        return;
    }
    m_backup = backup;
    outcome.backupFolder = backup.Folder();
    progress.Report("Backup of the records to delete: " + outcome.backupFolder, -1);
    progress.Report("\r\n", -1);

    progress.Step(kBackupText);
    // Kinds still open carry kNotEnded into what WriteRecords writes now; WriteOutcomes replaces
    // it once Settle or Fail gives the real reason.
    for (KindDeletion& deletion : outcome.kinds)
        if (!deletion.settled)
            deletion.outcomeReason = kNotEnded;
    if (!backup.WriteRecords(BackupOf(outcome), error)) {
        DEBUG_LOG(0, "The backup could not be written, nothing is deleted: %s", error.c_str());
        outcome.backupFailure = error;
        outcome.backupRoot = backup.Folder();
        outcome.Fail(kNoBackup + error);
        return;
    }
    progress.Report(std::string(), kBackedUpPercent);

    progress.Step(kSubmitText);
    // Whatever Submit throws, Fail closes the kinds not yet settled and the outcomes are written
    // before the exception goes on to the caller.
    try {
        Submit(outcome, progress);
    } catch (const std::exception& error) {
        outcome.Fail(std::string("The run ended with an unexpected error (") + error.what() + ").");
        WriteOutcomes(outcome, progress);
        throw;
    } catch (...) {
        outcome.Fail("The run ended with an unexpected error.");
        WriteOutcomes(outcome, progress);
        throw;
    }
    WriteOutcomes(outcome, progress);
}

// Every planned record becomes an item, marked or not, so the outcome keeps the plan's order and
// can give the unmarked ones kNotMarked; only marks go to the backup and the helper.
void CleanupSession::Mark(const DeletionPlan& plan, DeletionOutcome& outcome)
{
    for (const RecordKind kind : kAllRecordKinds) {
        KindDeletion& deletion = outcome.kinds[kind];
        deletion.items.reserve(plan.kinds[kind].size());
        for (const PlannedDeletion& planned : plan.kinds[kind]) {
            const bool marked = m_data.MarkForDeletion(kind, planned.record);
            deletion.items.push_back({planned.record, planned.stays, marked});
            if (marked)
                ++deletion.marks;
        }
        // Nothing of it goes to a helper.
        if (deletion.marks == 0)
            SetResults(deletion, DeletionResult::NotDeleted, std::string());
    }
}

// Only kinds with marks, and within them only marked items, in plan order; the reason views point
// into outcome, which must outlive the returned records.
std::vector<BackupKind> CleanupSession::BackupOf(const DeletionOutcome& outcome) const
{
    std::vector<BackupKind> kinds;
    for (const RecordKind kind : kAllRecordKinds) {
        const KindDeletion& deletion = outcome.kinds[kind];
        if (deletion.marks == 0)
            continue;
        BackupKind backup{KindInfo(kind).word, &KindInfo(kind).fields(), {}};
        backup.records.reserve(static_cast<std::size_t>(deletion.marks));
        for (const KindDeletion::Item& item : deletion.items)
            if (item.marked)
                backup.records.push_back({item.record, item.stays, DeletionResultWord(item.result), deletion.Reason(item)});
        kinds.push_back(std::move(backup));
    }
    return kinds;
}

void CleanupSession::Submit(DeletionOutcome& outcome, WorkProgress& progress)
{
    // allMarks is above zero here, because Delete returns before the backup when no kind has
    // marks.
    int allMarks = 0;
    for (const KindDeletion& deletion : outcome.kinds)
        allMarks += deletion.marks;
    int submittedMarks = 0;
    for (const RecordKind kind : kAllRecordKinds) {
        const RecordKindInfo& info = KindInfo(kind);
        KindDeletion& deletion = outcome.kinds[kind];
        CxACTBaseUtil* util = m_data.Util(kind);
        if (deletion.marks == 0 || !util)
            continue;
        progress.Report("Submitting " + std::to_string(deletion.marks) + " " + info.item +
                            " items to the ACT! database ...",
                        -1);
        if (!m_request.workFolder.empty())
            progress.WatchFile(m_request.workFolder + info.exchange.statusFile);
        if (BeforeSubmitHook())
            BeforeSubmitHook()(*util);
        // Set before the call, so that an exception inside Submit leaves the kind as maybe deleted
        // when Fail runs.
        deletion.handedOver = true;
        deletion.submitted = util->Submit();
        if (!deletion.submitted) {
            deletion.failure = util->GetFailureText();
            if (deletion.failure.empty())
                deletion.failure = kNoReason;
            DEBUG_LOG(0, "Deleting %s items failed: %s", info.item, deletion.failure.c_str());
        }
        Settle(kind, deletion, progress);
        submittedMarks += deletion.marks;
        // Multiplied before divided, to keep integer precision: with 10 marks in all, a first kind
        // of 4 gives 20 + 75 * 4 / 10 = 50 percent, and the last kind reaches 95.
        progress.Report(std::string(),
                        kBackedUpPercent + (kSubmittedPercent - kBackedUpPercent) * submittedMarks / allMarks);
    }
}

namespace {

// The Record IDs the CRM holds now, by a load into a utility of the kind's own: the session's loaded data,
// which the plan points into, stays as it was.
template <class Util>
bool LoadIds(RecordKind kind, const LoadRequest& request, WorkProgress& progress, std::unordered_set<std::string>& ids,
             std::string& failure, bool (*load)(RecordKind, CxACTBaseUtil&, const LoadRequest&, WorkProgress&,
                                                std::string&))
{
    // A fresh utility of the kind's type, freed on return and loaded through LoadKind with the
    // session's request; entries without a payload or a Record ID are skipped.
    auto util = std::make_unique<Util>();
    if (!load(kind, *util, request, progress, failure))
        return false;
    auto* manager = util->GetManager();
    ids.reserve(manager->GetEntryCount());
    for (auto* entry = manager->GetFirstEntry(); entry; entry = manager->GetNextEntry())
        if (entry->pPayload && entry->pPayload->RecordID)
            ids.insert(entry->pPayload->RecordID);
    return true;
}

} // namespace

// Decides each marked item's result once its kind's submit has returned. A success marks them all
// Deleted. A failure reloads the kind's IDs and counts as deleted each marked record that is no
// longer there: with A, B and C marked and only B found again, A and C become Deleted and B
// NotDeleted, with the submit's failure as its reason.
void CleanupSession::Settle(RecordKind kind, KindDeletion& deletion, WorkProgress& progress) const
{
    if (deletion.submitted) {
        SetResults(deletion, DeletionResult::Deleted, std::string());
        return;
    }
    CxACTBaseUtil* util = m_data.Util(kind);
    // A helper past its time-out may still be deleting: a load now could find a record that is gone a
    // moment later, and "not deleted" would then have the user bring back a copy of a record that exists.
    if (util->HelperMayStillRun()) {
        util->RequestHelperStop();
        SetResults(deletion, DeletionResult::Unknown, deletion.failure + ' ' + kAskedToStop);
        return;
    }

    progress.Report(std::string("Checking which ") + KindInfo(kind).item +
                        " items are still in the ACT! database ...",
                    -1);
    // The failed submit's error file would otherwise pass for the check's own when its helper cannot start.
    platform::removeFile(m_request.workFolder + KindInfo(kind).exchange.errorFile);
    std::unordered_set<std::string> ids;
    std::string failure;
    // VisitKind supplies the kind's utility type for LoadIds; the load sets progress to the kind's
    // loading text, and the Step below puts the submit text back.
    const bool loaded = VisitKind(kind, [&](auto types) {
        return LoadIds<typename decltype(types)::Util>(kind, m_request, progress, ids, failure, &CleanupSession::LoadKind);
    });
    progress.Step(kSubmitText);
    if (!loaded) {
        DEBUG_LOG(0, "Which %s items are left could not be checked: %s", KindInfo(kind).item, failure.c_str());
        // A changed password fails the check at the same login as the submit; the submit's own report
        // still tells a refusal before any record from a failure midway.
        if (util->HelperTouchedNothing())
            SetResults(deletion, DeletionResult::NotDeleted, deletion.failure + ' ' + kTouchedNothing);
        else
            SetResults(deletion, DeletionResult::Unknown, deletion.failure + ' ' + kNotChecked + failure);
        return;
    }
    // All marked items start as NotDeleted with the submit's failure, then each one whose ID the
    // reload no longer finds turns Deleted.
    SetResults(deletion, DeletionResult::NotDeleted, deletion.failure);
    for (KindDeletion::Item& item : deletion.items)
        if (item.marked && ids.count(RecordIdOf(kind, item.record)) == 0)
            item.result = DeletionResult::Deleted;
}

// A failure to write is only reported through progress: it neither throws nor stops Delete, whose
// outcome is already complete.
void CleanupSession::WriteOutcomes(const DeletionOutcome& outcome, WorkProgress& progress) const
{
    std::string error;
    if (!m_backup.WriteDeletions(BackupOf(outcome), error)) {
        DEBUG_LOG(0, "The outcomes could not be written: %s", error.c_str());
        progress.Report("What became of each record could not be written to deletions.csv: " + error, -1);
    }
}

bool CleanupSession::WriteLog(std::string_view utf8Text, std::string& error) const
{
    // Without a backup folder, as after a Delete that created none, there is nowhere to write, and
    // this counts as success.
    return m_backup.Folder().empty() || m_backup.WriteLog(utf8Text, error);
}
