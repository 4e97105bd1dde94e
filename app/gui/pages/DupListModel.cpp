/*
 * Presents a kind's review rows as a flat, checkable Qt table. Each row maps to a record index,
 * either directly or through the ascending index list that a filter keeps, and cells are read from
 * the records through the column table's function pointers only when asked for. Show() points the
 * model at a row list and its review, and settles whether a Match column follows the given
 * columns. SetFilter() rebuilds the index list, and ticks are read from and written to the rows
 * object. Screen reader text is built per row from the columns, the review's groups and the Match
 * explanation.
 */
#include "gui/pages/DupListModel.h"

#include "core/Review.h"

#include <QFont>
#include <QStringList>

#include <algorithm>

namespace {

// Lowers only A to Z; every other byte, including those of multibyte local text, passes unchanged,
// so the filter ignores case for ASCII letters only.
char FoldAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// `needle` is folded already.
bool ContainsFolded(std::string_view haystack, const QByteArray& needle)
{
    // Each start whose folded byte equals the needle's first byte is checked further, e.g. "ANNE"
    // against "nn" matches at start 1. A needle longer than the text returns early, which also
    // keeps haystack.size() - n from wrapping.
    const std::size_t n = static_cast<std::size_t>(needle.size());
    if (n > haystack.size())
        return false;
    const char first = needle[0];
    const std::size_t last = haystack.size() - n;
    for (std::size_t i = 0; i <= last; ++i) {
        if (FoldAscii(haystack[i]) != first)
            continue;
        std::size_t k = 1;
        while (k < n && FoldAscii(haystack[i + k]) == needle[static_cast<qsizetype>(k)])
            ++k;
        if (k == n)
            return true;
    }
    return false;
}

// A missing row list counts as empty, so counts and lookups work before Show() or after Clear().
std::size_t RecordCountOf(const ReviewRows* rows)
{
    return rows ? rows->Count() : 0;
}

// A screen reader reads a cell with nothing in it as nothing at all.
const char* const kSpokenEmpty = "empty";
// Enough of a long text (a note) to tell one record from another.
constexpr qsizetype kSpokenLength = 60;

// Keeps the simplified text whole when it fits 60 characters and nothing lay beyond the 240 looked
// at; otherwise 60 characters plus an ellipsis. A 100-character note becomes its first 60
// characters, trimmed, and "…"; a 300-character text that simplifies to 20 characters still gets
// the ellipsis, since text was left unread.
QString OneShortLine(const QString& text)
{
    // Enough of the text to fill the line once runs of blanks are made one.
    constexpr qsizetype kLooked = 4 * kSpokenLength;
    QString line = text.left(kLooked).simplified();
    if (line.size() <= kSpokenLength && text.size() <= kLooked)
        return line;
    qsizetype cut = std::min(line.size(), kSpokenLength);
    // A cut between the halves of a surrogate pair steps back one, dropping the high half along
    // with the low one.
    if (cut < line.size() && line.at(cut).isLowSurrogate())
        --cut;
    return line.left(cut).trimmed() + QChar(0x2026);
}

} // namespace

// Only the pointer to the column table is kept, so the table must outlive the model.
DupListModel::DupListModel(const Column* columns, int columnCount, QObject* parent)
    : QAbstractTableModel(parent), m_columns(columns), m_columnCount(columnCount)
{
}

QString MatchText(const KindReview& review, std::size_t row)
{
    // A similar row reads "score – reason"; any other row gives its reason alone, empty for a
    // plain copy.
    if (review.IsSimilarRow(row))
        return QStringLiteral("%1 \u2013 %2")
            .arg(review.ScoreOfRow(row))
            .arg(QString::fromStdString(review.WhyOfRow(row)));
    return QString::fromStdString(review.WhyOfRow(row));
}

QString MatchExplanation(const KindReview& review, std::size_t row)
{
    if (review.IsSimilarRow(row))
        return QStringLiteral("Similar to the record that stays, score %1 (the chance, in percent, that the two are "
                              "one person): %2. Never ticked for you.")
            .arg(review.ScoreOfRow(row))
            .arg(QString::fromStdString(review.WhyOfRow(row)));
    // An empty result lets data() give no tool tip and SpokenDetails() leave the part out.
    const std::string why = review.WhyOfRow(row);
    if (why.empty())
        return {};
    return QStringLiteral("Equal under the duplicate rules; %1. It may be another person with the same name, so it "
                          "is not ticked for you.")
        .arg(QString::fromStdString(why));
}

void DupListModel::Show(ReviewRows* rows, const KindReview* review)
{
    beginResetModel();
    m_records = rows;
    // The review is dropped without rows, so no review is consulted over a missing list; the Match
    // column is decided inside the reset so views see the new column count.
    m_review = rows ? review : nullptr;
    m_filtered = false;
    m_rows.clear();
    m_matchColumn = AnyMatchText();
    endResetModel();
    // The filter is cleared before being applied again because SetFilter() returns early for an
    // unchanged text; with m_filtered false it scans the whole new list instead of narrowing.
    if (!m_filter.isEmpty()) {
        const QString filter = m_filter;
        m_filter.clear();
        SetFilter(filter);
    }
}

void DupListModel::RecordsChanged(std::initializer_list<int> indexes)
{
    for (const int index : indexes) {
        // Records the filter hides have no row and are skipped.
        const int row = RowOfIndex(index);
        if (row >= 0)
            emit dataChanged(this->index(row, 0), this->index(row, columnCount() - 1));
    }
}

void DupListModel::MatchChanged()
{
    // Repaints only the Match column, the one past the given columns; whether it exists is not
    // decided again here.
    if (m_matchColumn && rowCount() > 0)
        emit dataChanged(index(0, m_columnCount), index(rowCount() - 1, m_columnCount));
}

bool DupListModel::AnyMatchText() const
{
    // No Match column in the full view, or when the rows are not the review's own list, whose row
    // numbers the review's answers refer to.
    if (!m_review || m_review->ListsAll() || &m_review->Rows() != m_records)
        return false;
    if (m_review->SimilarFrom() < m_records->Count())
        return true;
    // A copy with something to say starts unticked: only those are asked, so that a large list costs no
    // more here than its ticks.
    for (std::size_t row = 0; row < m_records->Count(); ++row)
        if (!m_records->Ticked(row) && !m_review->WhyOfRow(row).empty())
            return true;
    return false;
}

void DupListModel::SetAllChecked(bool ticked)
{
    if (rowCount() == 0)
        return;
    // While filtered only the records shown change; hidden records keep their ticks.
    if (m_filtered) {
        for (std::uint32_t index : m_rows)
            m_records->SetTicked(index, ticked);
    } else {
        m_records->SetAllTicked(ticked);
    }
    emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
}

bool DupListModel::SetChecked(int row, bool ticked)
{
    if (row < 0 || row >= rowCount())
        return false;
    // The row is turned into the record's place in the list, so the tick lands on the right record
    // while filtered.
    m_records->SetTicked(RecordIndex(row), ticked);
    const QModelIndex cell = index(row, 0);
    emit dataChanged(cell, cell, {Qt::CheckStateRole});
    return true;
}

void DupListModel::SetFilter(const QString& text)
{
    if (text == m_filter)
        return;
    // Narrowing needs a previous non-empty filter that the new text extends: after "an", "ann"
    // rechecks only the rows "an" kept, since a text containing "ann" contains "an".
    const bool narrowing = m_filtered && !m_filter.isEmpty() && text.startsWith(m_filter);
    m_filter = text;
    beginResetModel();
    if (text.isEmpty()) {
        m_filtered = false;
        m_rows.clear();
    } else {
        // The needle is the local 8-bit encoding, folded like the haystack bytes that
        // Column::bytes returns.
        QByteArray needle = text.toLocal8Bit();
        for (char& c : needle)
            c = FoldAscii(c);
        // Both loops visit indexes in ascending order, keeping m_rows sorted for the binary search
        // in RowOfIndex.
        std::vector<std::uint32_t> rows;
        if (narrowing) {
            for (std::uint32_t index : m_rows)
                if (Matches(m_records->Record(index), needle))
                    rows.push_back(index);
        } else {
            for (std::size_t index = 0; index < RecordCountOf(m_records); ++index)
                if (Matches(m_records->Record(index), needle))
                    rows.push_back(static_cast<std::uint32_t>(index));
        }
        m_rows = std::move(rows);
        m_filtered = true;
    }
    endResetModel();
}

bool DupListModel::Matches(const void* record, const QByteArray& needle) const
{
    if (!record)
        return false;
    // One scratch buffer serves the columns in turn; each text is searched before the next column
    // may overwrite it.
    char scratch[kScratchSize];
    for (int c = 0; c < m_columnCount; ++c)
        if (ContainsFolded(m_columns[c].bytes(record, scratch), needle))
            return true;
    return false;
}

bool DupListModel::IsChecked(int row) const
{
    // No range check here, unlike RecordAt; the row must be within rowCount().
    return m_records->Ticked(RecordIndex(row));
}

int DupListModel::RecordCount() const
{
    return static_cast<int>(RecordCountOf(m_records));
}

// Takes the record's place in the whole list, not a row, so the filter plays no part.
void* DupListModel::Record(int index) const
{
    return m_records->Record(static_cast<std::size_t>(index));
}

bool DupListModel::IsRecordChecked(int index) const
{
    return m_records->Ticked(static_cast<std::size_t>(index));
}

void* DupListModel::RecordAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return nullptr;
    return m_records->Record(RecordIndex(row));
}

int DupListModel::RowOf(const void* record) const
{
    return m_records ? RowOfIndex(static_cast<int>(m_records->RowOf(record))) : -1;
}

int DupListModel::RowOfIndex(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= RecordCountOf(m_records))
        return -1;
    if (!m_filtered)
        return index;
    // Binary search over the ascending indexes: with m_rows {2, 5, 9}, index 5 is row 1 and index
    // 6 gives -1.
    const auto row = std::lower_bound(m_rows.begin(), m_rows.end(), static_cast<std::uint32_t>(index));
    return row != m_rows.end() && *row == static_cast<std::uint32_t>(index) ? static_cast<int>(row - m_rows.begin())
                                                                            : -1;
}

int DupListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return static_cast<int>(m_filtered ? m_rows.size() : RecordCountOf(m_records));
}

int DupListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columnCount + (m_matchColumn ? 1 : 0);
}

QVariant DupListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const std::size_t at = RecordIndex(index.row());
    const int column = index.column();
    // Only the Match column has index m_columnCount, and it exists only when AnyMatchText() found
    // a review, so m_review is set whenever match is true.
    const bool match = column == m_columnCount;
    switch (role) {
    case Qt::DisplayRole: {
        if (match)
            return MatchText(*m_review, at);
        const void* record = m_records->Record(at);
        return record ? m_columns[column].text(record) : QString();
    }
    case Qt::ToolTipRole:
        if (match) {
            const QString why = MatchExplanation(*m_review, at);
            return why.isEmpty() ? QVariant() : QVariant(why);
        }
        return {};
    case Qt::FontRole:
        // Every cell of a similar row is italic, the Match column included.
        if (m_review && m_review->IsSimilarRow(at)) {
            QFont italic;
            italic.setItalic(true);
            return italic;
        }
        return {};
    case Qt::CheckStateRole:
        // The tick belongs to the first column only, as in flags().
        if (column == 0)
            return m_records->Ticked(at) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::AccessibleTextRole: {
        if (column == 0)
            return SpokenRow(at);
        const QString text = data(index, Qt::DisplayRole).toString();
        return text.isEmpty() ? QString::fromLatin1(kSpokenEmpty) : text;
    }
    case Qt::AccessibleDescriptionRole:
        if (column == 0)
            return SpokenDetails(at);
        return {};
    default:
        return {};
    }
}

QString DupListModel::SpokenRecord(const void* record) const
{
    // Columns are tried in order, so a record with a blank first column is named by the next
    // column with text.
    if (!record)
        return QString::fromLatin1(kSpokenEmpty);
    for (int c = 0; c < m_columnCount; ++c) {
        const QString text = OneShortLine(m_columns[c].text(record));
        if (!text.isEmpty())
            return text;
    }
    return QString::fromLatin1(kSpokenEmpty);
}

QString DupListModel::SpokenRow(std::size_t at) const
{
    const void* record = m_records->Record(at);
    const QString name = SpokenRecord(record);
    // Rows shown without their review (or with another list's) have no group to tell of.
    if (!m_review || &m_review->Rows() != m_records || !record)
        return name;
    if (m_review->IsSimilarRow(at))
        return QStringLiteral("%1, similar to %2, score %3")
            .arg(name, SpokenRecord(m_review->KeptOfRow(at)))
            .arg(m_review->ScoreOfRow(at));
    // A copy's group is sought among the exact groups, then, in the full view only, among the
    // similar groups; which set held it decides "similar to" or "duplicate of".
    const DupGroups* groups = &m_review->Groups();
    const void* kept = groups->KeptOf(record);
    // The full view lists the similar groups' records among all the others.
    if (!kept && m_review->ListsAll()) {
        groups = &m_review->SimilarGroups();
        kept = groups->KeptOf(record);
    }
    const bool similar = groups == &m_review->SimilarGroups();
    if (!kept)
        return QStringLiteral("%1, no duplicates").arg(name);
    if (kept != record)
        return QStringLiteral("%1, %2 %3")
            .arg(name, similar ? QStringLiteral("similar to") : QStringLiteral("duplicate of"), SpokenRecord(kept));
    // The kept record counts the rest of its group: a group of three gives "with 2 duplicates".
    const std::size_t copies = groups->GroupOf(record).size() - 1;
    const QString others = similar
                               ? (copies == 1 ? QStringLiteral("similar record") : QStringLiteral("similar records"))
                               : (copies == 1 ? QStringLiteral("duplicate") : QStringLiteral("duplicates"));
    return QStringLiteral("%1, the record that stays, with %2 %3").arg(name).arg(copies).arg(others);
}

QString DupListModel::SpokenDetails(std::size_t at) const
{
    QStringList parts;
    // The explanation is added only with a Match column, which also guarantees a review.
    if (m_matchColumn) {
        const QString why = MatchExplanation(*m_review, at);
        if (!why.isEmpty())
            parts << why;
    }
    // A screen reader hears the first cell when the row becomes current, so the other columns come with it.
    if (const void* record = m_records->Record(at)) {
        for (int c = 1; c < m_columnCount; ++c) {
            const QString text = OneShortLine(m_columns[c].text(record));
            if (!text.isEmpty())
                parts << QStringLiteral("%1: %2").arg(QString::fromLatin1(m_columns[c].caption), text);
        }
    }
    return parts.join(QStringLiteral("; "));
}

bool DupListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only the first column's check state can be set; the records themselves are never edited.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) || index.column() != 0)
        return false;
    if (role == Qt::CheckStateRole)
        return SetChecked(index.row(), value.toInt() == Qt::Checked);
    return false;
}

QVariant DupListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The section past the given columns exists only with a Match column and gets its caption and
    // tool tip.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(section < m_columnCount ? m_columns[section].caption : kMatchCaption);
    if (role == Qt::ToolTipRole && section == m_columnCount)
        return QStringLiteral("The score and why of a similar record; what differs in a copy that may be another "
                              "person");
    return {};
}

Qt::ItemFlags DupListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (index.column() == 0)
        result |= Qt::ItemIsUserCheckable;
    return result;
}
