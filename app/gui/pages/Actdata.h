#pragma once

#include "gui/services/Worker.h"

#include "core/RecordKinds.h"
#include "core/Review.h"

#include <QWidget>

#include <exception>

class ComparePane;
class DupListModel;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTreeView;

// Page 1 of the wizard: a view of the review (Review.h) of each chosen kind: its duplicates, ticked as
// they start, with the current row's record beside the record that stays for its group. A kind's list
// can show all of its records instead, be narrowed by a search text, and any member of a group can be
// made the one that stays; the user's ticks and choices go to the review, which commits them into the
// records and the deletion lists when the wizard moves on.
//
// With the similar-records pass switched on (FindSimilar), each regrouping lists the exact duplicates at
// once, then runs the pass over the contacts as a job under the wait window, which may cancel it, and
// lists its groups below the exact ones when it ends. A cancelled or failed pass leaves the exact
// duplicates listed.
class TfmACTData : public QWidget
{
    Q_OBJECT
public:
    // The kinds in the order of the tabs.
    using DataKind = RecordKind;
    static constexpr DataKind kAddr = RecordKind::Contacts;
    static constexpr DataKind kDate = RecordKind::Calendar;
    static constexpr DataKind kTask = RecordKind::Tasks;
    static constexpr DataKind kNote = RecordKind::Notes;
    static constexpr int kKindCount = kRecordKindCount;

    TfmACTData(Review* review, QWidget* parent);

    // false: show the chosen kinds' tabs, regroup and list the duplicates (and start the similar pass);
    // true. true: when records are ticked, asks whether to delete them; on Yes CommitChecks and true, on
    // No false with every tick as it was. True refuses while the similar pass runs.
    bool Exchange(bool save);
    // From the start of a similar pass until its groups are listed.
    bool IsFindingSimilar() const { return m_similar.IsRunning(); }
    // The question before a deletion: the ticked records per kind, where their backup goes, and the
    // ticks that would leave nothing of a group or hit a record without copies. True to go on (also
    // when nothing is ticked: then nothing is asked).
    bool ConfirmDeletion();

    void RefreshGroups();
    void FillLists(bool dupsOnly);
    void FillAddrList(bool dupsOnly);
    void FillDateList(bool dupsOnly);
    void FillTaskList(bool dupsOnly);
    void FillNoteList(bool dupsOnly);
    // Writes each shown list's ticks into its records (DUP_SELECTED) and appends the ticked records
    // that are not in the kind's deletion list yet.
    void CommitChecks();
    void CheckAllItems(DataKind kind, bool tick);
    void CheckAllKinds(bool tick);

    void cbAddrAllClick();
    void cbDateAllClick();
    void cbTaskAllClick();
    void cbNoteAllClick();
    void btnSelAllClick();
    void btnClearClick();
    void cbCaseClick();
    void btnRefreshClick();
    void btnOptionClick();
    // The current row's record becomes the one that stays in its group; the one that stayed until now
    // is ticked in its place.
    void btnKeepClick();
    void lvAddrDblClick();
    void lvDateDblClick();
    void lvTaskDblClick();
    void lvNoteDblClick();

    bool IsKindShown(DataKind kind) const;
    DataKind CurrentKind() const;
    DupListModel* GetListModel(DataKind kind) const { return m_kinds[kind].model; }

signals:
    // Around a similar pass: the data it reads must not go meanwhile.
    void workStarted();
    void workEnded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct KindControls
    {
        QWidget* sheet = nullptr;
        QTreeView* list = nullptr;
        DupListModel* model = nullptr;
        QCheckBox* allBox = nullptr;
        QLabel* countLabel = nullptr;
    };

    void FillKindList(DataKind kind, bool dupsOnly);
    // Regroups the shown kinds, lists their duplicates and starts the similar pass when it is on. Nothing
    // while a pass runs: the regrouping would change what it reads.
    void RegroupAndList();
    // The similar pass over the contacts as a job, when the settings ask for it and the contacts are shown.
    void StartSimilarPass();
    // Lists the contacts again with what the pass found; the current record stays current.
    void SimilarPassEnded(std::exception_ptr error);
    // The line beside the contacts' count: what the pass found, or that it did not finish.
    void ShowSimilarState(const QString& text);
    // The record of the list's selected item, or null.
    void* SelectedRecord(DataKind kind) const;
    void* CurrentRecord(DataKind kind) const;
    void OpenRecord(DataKind kind, void* record);
    void ToggleCurrentTick(DataKind kind);
    void MakeFirstRowCurrent(DataKind kind);
    // The comparison pane and the Keep button follow the current row of the current list.
    void UpdateCurrentRow();
    void ApplyFilter(DataKind kind, const QString& text);

    Review* m_pReview;

    QTabWidget* pData = nullptr;
    PerKind<KindControls> m_kinds;
    QLineEdit* edtFind = nullptr;
    QSplitter* pSplit = nullptr;
    ComparePane* pCompare = nullptr;
    QCheckBox* cbCase = nullptr;
    QPushButton* btnKeep = nullptr;
    QPushButton* btnOption = nullptr;
    QPushButton* btnRefresh = nullptr;
    QPushButton* btnSelAll = nullptr;
    QPushButton* btnClear = nullptr;
    QLabel* lblSimilar = nullptr;
    DataKind m_filteredKind = kAddr;
    int m_similarThreshold = 0; // of the pass under way or last run
    // What the pass on the worker found: it reads the review only, and the review takes it in once the
    // pass has ended, on this thread, while nothing paints it.
    SimilarFindings m_similarFindings;

    // Last, so that it goes first: a pass still running reads the review.
    WorkJob m_similar;
};
