#pragma once

#include <QAbstractTableModel>
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

class KindReview;
class ReviewRows;

// One record list of the review page, as a view of the rows a kind's review lists (Review.h): the records
// and their ticks live there, and the user's ticks go there. The records belong to the data utilities;
// the model reads their fields only when a row is drawn, so showing a list costs nothing per record.
//
// Shown with its kind's review, a duplicates view whose rows say more than "a copy" gets a last column,
// "Match": the score and the reason of a similar record, the differing identity of a copy that may be
// another person; similar records are drawn in italics, so that their groups stand apart from the exact
// copies above them.
//
// A filter can narrow the rows shown to those whose columns contain a text; the records it hides keep
// their ticks. Rows are what the view shows; "records" are all of them, shown or not.
//
// For screen readers the first cell of a row names its record and its group ("Ann Lee, duplicate of Ann
// Lee", "Jon Smith, similar to John Smith, score 93", "Ann Lee, the record that stays, with 2 duplicates"),
// its tick being the cell's checked state; its description holds why the row is listed and the other
// columns. An empty cell reads "empty".
class DupListModel : public QAbstractTableModel
{
public:
    // Room that Column::bytes may use for a text it has to build.
    static constexpr std::size_t kScratchSize = 64;

    struct Column
    {
        const char* caption;
        int width;
        QString (*text)(const void* record);
        // The same text as bytes of the local encoding, for the filter: a field's own bytes, or a text
        // built in `scratch`.
        std::string_view (*bytes)(const void* record, char* scratch);
    };

    // Read-only: only the ticks change.
    DupListModel(const Column* columns, int columnCount, QObject* parent = nullptr);

    static constexpr const char* kMatchCaption = "Match";
    static constexpr int kMatchWidth = 200;

    // Shows these rows from now on (null: none), after they were listed anew. The filter stays and applies
    // to them. With `review`, the review that listed them, the Match column is there when a row of the
    // duplicates view has something to say in it; whether it is, is decided here.
    void Show(ReviewRows* rows, const KindReview* review = nullptr);
    void Clear() { Show(nullptr); }
    // The records of these rows (their places in the list, whatever the filter) changed, ticks or records.
    void RecordsChanged(std::initializer_list<int> indexes);
    // The record that stays in a group changed: every row's Match text may read differently.
    void MatchChanged();
    bool HasMatchColumn() const { return m_matchColumn; }
    // Ticks or unticks every row shown.
    void SetAllChecked(bool ticked);
    bool SetChecked(int row, bool ticked);

    // Shows only the records whose columns contain `text`, ASCII letters in any case; an empty text shows
    // all. A text that extends the last one only looks among the rows it left.
    void SetFilter(const QString& text);
    const QString& Filter() const { return m_filter; }

    bool IsChecked(int row) const;
    void* RecordAt(int row) const;
    // The row that shows the record; -1 when it is not listed or the filter hides it.
    int RowOf(const void* record) const;
    // Between rows and the records' own places in the list (which a filter does not change).
    int IndexAt(int row) const { return row >= 0 && row < rowCount() ? static_cast<int>(RecordIndex(row)) : -1; }
    int RowOfIndex(int index) const;

    int RecordCount() const;
    void* Record(int index) const;
    bool IsRecordChecked(int index) const;
    int ColumnWidth(int column) const { return column < m_columnCount ? m_columns[column].width : kMatchWidth; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::size_t RecordIndex(int row) const
    {
        return m_filtered ? m_rows[static_cast<std::size_t>(row)] : static_cast<std::size_t>(row);
    }
    bool Matches(const void* record, const QByteArray& needle) const;
    // What identifies a record when it is spoken: its first column that is not empty, on one short line.
    QString SpokenRecord(const void* record) const;
    // The record of the row and its group, and what else a screen reader tells of the row.
    QString SpokenRow(std::size_t at) const;
    QString SpokenDetails(std::size_t at) const;
    // Whether a row of the duplicates view has a score or a reason to show.
    bool AnyMatchText() const;

    const Column* m_columns;
    int m_columnCount;
    ReviewRows* m_records = nullptr;
    const KindReview* m_review = nullptr;
    bool m_matchColumn = false;
    QString m_filter;
    bool m_filtered = false;
    std::vector<std::uint32_t> m_rows; // the record indexes shown, ascending, while filtered
};

// What the Match column says of a row of `review` (its place in the review's list): "93 – first name
// close, birthday equal" for a similar record, "differs: birthday" for a copy that may be another person,
// nothing for a plain copy; and the same said in full, for its tool tip and the comparison pane.
QString MatchText(const KindReview& review, std::size_t row);
QString MatchExplanation(const KindReview& review, std::size_t row);
