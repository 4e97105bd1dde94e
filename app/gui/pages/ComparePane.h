#pragma once

#include "core/RecordKinds.h"

#include <QWidget>

struct AppSettingsData;
class QLabel;
class QTreeView;

namespace compare {
class CompareModel;
}

// Below the review page's list: the current row's record beside the record that stays for its group,
// one row per field, so that the user sees why the two were taken for duplicates and what would be lost.
// Fields the active duplicate rules compare carry "●"; fields whose values differ carry "≠", are bold and
// tinted; a compared field whose values differ but count as equal through a near-duplicate option
// carries "≈" in place of "≠", with the options named in its tooltip. Within a differing value the
// characters that differ are drawn in colour and underlined (what lies between the longest common start
// and end of the two), so that a typo shows at a glance. A field is listed when either record has a value
// for it, and always when the rules compare it: the pane shows what the records hold without a wall of
// empty rows, and never hides a reason of a match. Above the fields a line says why the record is listed,
// when there is more to say than "a copy": the score and reason of a similar record, what differs in a copy
// that may be another person. A screen reader hears the marks in words, with the field they stand for.
class ComparePane : public QWidget
{
    Q_OBJECT
public:
    enum Column
    {
        kRuleColumn,
        kFieldColumn,
        kRecordColumn,
        kDiffColumn,
        kKeptColumn,
        kColumnCount
    };

    explicit ComparePane(QWidget* parent = nullptr);

    // `record` (of the kind's record type) left, `kept` right (the record that stays). kept null: only the record (a
    // row that is not a duplicate, or the record that stays itself). record null: empty pane. kept == record: only the
    // record. The rule marks and the near-duplicate marks follow `settings`, the settings the grouping ran under;
    // nothing of them is kept, so changed settings show at the next call. `why`, when not empty, is shown
    // above the fields.
    void ShowRecords(RecordKind kind, const void* record, const void* kept, const AppSettingsData& settings,
                     const QString& why = QString());

    // The characters of a differing value that differ, as (start, length) in the text drawn: the role of
    // the record's and the kept record's cells; no value where nothing is marked.
    static constexpr int kDiffSpanRole = Qt::UserRole + 1;

private:
    QLabel* lblWhy = nullptr;
    QTreeView* lvCompare = nullptr;
    QLabel* lblCompareLegend = nullptr;
    compare::CompareModel* m_model = nullptr;
};
