/*
 * Fills a read-only table with one row per field of a record kind and, when there is a second
 * record, sets that record's value beside it. ShowRecords gets the kind's field list from
 * FieldsOfKind and asks JudgeFields whether the duplicate rules compare each field and whether the
 * two values differ. It drops rows that are empty and not compared, flattens each text to one
 * short line, and finds the span of characters that differs. CompareModel hands these rows to the
 * QTreeView through the standard roles and through kDiffSpanRole, which DiffCharsDelegate reads to
 * underline and colour that span. The diff and kept columns are shown only while there are two
 * records.
 */
#include "gui/pages/ComparePane.h"

#include "gui/pages/CompareFields.h"
#include "gui/viewers/ViewerCommon.h"

#include "core/DupRules.h"
#include "core/Settings.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QBrush>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace compare {

namespace {

// The three marks appear in cells, in the header and in the legend; the header gives screen
// readers words in their place.
const QString kRuleMark = QStringLiteral("\u25CF");
const QString kDiffMark = QStringLiteral("\u2260");
const QString kNearMark = QStringLiteral("\u2248");
const QColor kDiffTint(255, 236, 179);
const QColor kRuleColour(0, 70, 160);
const QColor kDiffCharsColour(190, 0, 0);
// Serves both as the fixed width of the two mark columns and as the minimum width of every
// section.
constexpr int kMarkWidth = 24;
constexpr int kFieldWidth = 170;

// No column is wide enough for more; laying out and eliding a note of 8,000 characters on every paint
// would cost more than the rest of the pane.
constexpr qsizetype kMaxLine = 1000;

// Line breaks drawn as blanks, so that every row stays one line high.
QString OneLine(const QString& text)
{
    // The text is cut before the breaks are replaced, so the later steps never see more than
    // kMaxLine characters.
    QString line = text.left(kMaxLine);
    // "\r\n" is replaced first so that one Windows break becomes one blank rather than two, e.g.
    // "a\r\nb" gives "a b".
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

// "Equal when ...", naming the options in the order they apply.
QString NearTip(unsigned options)
{
    // The table order sets the order of the phrases in the tip. Each bit set in options adds its
    // phrase; bits outside these four add nothing.
    static const std::pair<unsigned, const char*> kPhrases[] = {
        {NEAR_PUNCT, "punctuation in names is ignored"},
        {NEAR_BLANKS, "extra blanks are ignored"},
        {NEAR_PHONE, "phone numbers compare by their digits"},
        {NEAR_EMAIL, "e-mail addresses ignore letter case"},
    };
    QStringList phrases;
    for (const auto& [option, phrase] : kPhrases) {
        if (options & option)
            phrases << QString::fromLatin1(phrase);
    }
    // Callers pass only a nonzero nearOptions. With PUNCT and PHONE set this gives "Equal when
    // punctuation in names is ignored and phone numbers compare by their digits"; a third phrase
    // would be joined to the first with ", " before the " and ".
    const QString last = phrases.takeLast();
    const QString list = phrases.isEmpty() ? last : phrases.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
    return QStringLiteral("Equal when ") + list;
}

// What lies between the longest common start and the longest common end of two texts, in each of them,
// as (start, length); none for a text that only lacks what the other has, or when nothing is common.
struct DiffSpans
{
    // The QPoint carries the pair: x is the start and y is the length. The delegate reads them
    // back the same way.
    std::optional<QPoint> a;
    std::optional<QPoint> b;
};

DiffSpans Differing(const QString& a, const QString& b)
{
    // Both scans stop at the shorter length, so the common start and the common end can never
    // overlap in either text.
    const qsizetype shorter = std::min(a.size(), b.size());
    qsizetype start = 0;
    while (start < shorter && a.at(start) == b.at(start))
        ++start;
    qsizetype end = 0;
    // The end scan may use only the characters that the start scan left, so start + end is at most
    // the shorter length. For "Smith" and "Smyth", start is 2 ("Sm") and end is 2 ("th"), and both
    // texts get the span (2, 1).
    while (end < shorter - start && a.at(a.size() - 1 - end) == b.at(b.size() - 1 - end))
        ++end;
    // A character of a pair of surrogates is not cut in two.
    if (start > 0 && (a.at(start - 1).isHighSurrogate() || (start < a.size() && a.at(start).isLowSurrogate())))
        --start;
    if (end > 0 && a.size() - end < a.size() && a.at(a.size() - end).isLowSurrogate())
        --end;
    DiffSpans spans;
    // If the texts share neither a first nor a last character, as with "abc" and "xyz", neither
    // text gets a span, and the cells draw without a mark.
    if (start + end == 0)
        return spans;
    const auto span = [&](const QString& text) -> std::optional<QPoint> {
        // The length is never negative. It is 0 for the text that only lacks what the other has:
        // for "Ann" and "Anne", start is 3 and end is 0, so "Ann" gets no span and "Anne" gets (3,
        // 1).
        const qsizetype length = text.size() - start - end;
        return length > 0 ? std::optional<QPoint>(QPoint(static_cast<int>(start), static_cast<int>(length)))
                          : std::nullopt;
    };
    spans.a = span(a);
    spans.b = span(b);
    return spans;
}

// Draws a cell whose model marks a span of its text: the span in colour and underlined, the rest as the
// style draws it. A text wider than its cell is drawn elided, as the other cells are, without the mark.
class DiffCharsDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Cells without a kDiffSpanRole value are left to the base delegate, so only record and kept
    // cells of differing rows take the custom path.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QVariant spanValue = index.data(ComparePane::kDiffSpanRole);
        if (!spanValue.isValid()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        const QString text = opt.text;
        // The text rect is narrowed on each side by the focus frame margin plus one pixel. The
        // width test and the drawing below both use this rect.
        const QRect textRect =
            style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget)
                .adjusted(style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1, 0,
                          -(style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1), 0);
        // Elided text would no longer match the span's character positions, so a text too wide for
        // its cell is drawn the ordinary way without the mark.
        if (QFontMetrics(opt.font).horizontalAdvance(text) > textRect.width()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // Background, tint, selection and focus as for any cell; the text is drawn below.
        opt.text.clear();
        // With the text cleared, the style draws only the cell's frame, background and state, and
        // the three text parts are drawn over it.
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

        const QPoint span = spanValue.toPoint();
        // The text colour follows the enabled and selected state, as the style's own text would.
        const QPalette::ColorGroup group = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        const QColor textColour =
            opt.palette.color(group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text);
        QFont marked = opt.font;
        marked.setUnderline(true);
        painter->save();
        // The parts are clipped to the text rect, so a part that runs past the cell's edge is cut
        // off.
        painter->setClipRect(textRect);
        int x = textRect.left();
        // Each part starts where the one before ended. x advances by the part's width measured in
        // the font it was drawn with.
        const auto draw = [&](const QString& part, const QFont& font, const QColor& colour) {
            painter->setFont(font);
            painter->setPen(colour);
            painter->drawText(QRect(x, textRect.top(), textRect.right() - x + 1, textRect.height()),
                              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, part);
            x += QFontMetrics(font).horizontalAdvance(part);
        };
        draw(text.left(span.x()), opt.font, textColour);
        // In a selected row the span keeps the selection text colour, so it stays readable on the
        // highlight; only the underline marks it there.
        draw(text.mid(span.x(), span.y()), marked, opt.state & QStyle::State_Selected ? textColour : kDiffCharsColour);
        draw(text.mid(span.x() + span.y()), opt.font, textColour);
        painter->restore();
    }
};

// One shown field. record and kept hold the full texts, which feed the tooltips, and kept stays
// empty when there is no second record.
struct Row
{
    QString label;
    QString record;
    QString kept;
    // The texts as drawn, on one line.
    QString recordLine;
    QString keptLine;
    // The characters that differ in each line, when marked.
    std::optional<QPoint> recordSpan;
    std::optional<QPoint> keptSpan;
    bool ruled = false;
    bool differs = false;
    // Differs, but the rules, ignoring case, take the two for equal.
    bool caseOnly = false;
    // Differs, but equal through these "Also count as equal" options (NearMatch bits); 0 when not.
    unsigned nearOptions = 0;
};

} // namespace

// A flat table over the rows that ShowRecords builds. m_twoRecords decides whether the spoken
// texts mention the record that stays.
class CompareModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    // `twoRecords`: the rows compare the record with the record that stays, not only list the record.
    void SetRows(std::vector<Row> rows, bool twoRecords)
    {
        // A full reset, because the row count and the columns that have meaning can both change
        // with each record.
        beginResetModel();
        m_rows = std::move(rows);
        m_twoRecords = twoRecords;
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        // No item has children, so the model is a flat list.
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }

    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : ComparePane::kColumnCount;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // This guards against an index from before the last reset.
        if (!index.isValid() || index.row() >= static_cast<int>(m_rows.size()))
            return QVariant();
        const Row& row = m_rows[static_cast<std::size_t>(index.row())];
        const int column = index.column();
        switch (role) {
        case Qt::DisplayRole:
            switch (column) {
            case ComparePane::kRuleColumn:
                return row.ruled ? kRuleMark : QString();
            case ComparePane::kFieldColumn:
                return row.label;
            case ComparePane::kRecordColumn:
                return row.recordLine;
            case ComparePane::kDiffColumn:
                // A near match shows the near mark even though differs may be set as well. The
                // near mark takes precedence.
                if (row.nearOptions)
                    return kNearMark;
                return row.differs ? kDiffMark : QString();
            case ComparePane::kKeptColumn:
                return row.keptLine;
            }
            return QVariant();
        case Qt::ToolTipRole:
            return ToolTip(row, column);
        case Qt::AccessibleTextRole:
            return SpokenCell(row, column);
        case Qt::AccessibleDescriptionRole:
            // The row's first cell is the one a screen reader hears as the row becomes current.
            return column == ComparePane::kRuleColumn || column == ComparePane::kFieldColumn ? SpokenRow(row)
                                                                                             : QString();
        // This role is filled only for the record and kept cells of rows that got a span. Every
        // other cell returns an invalid QVariant, and the delegate then draws it normally.
        case ComparePane::kDiffSpanRole:
            if (column == ComparePane::kRecordColumn && row.recordSpan)
                return *row.recordSpan;
            if (column == ComparePane::kKeptColumn && row.keptSpan)
                return *row.keptSpan;
            return QVariant();
        case Qt::FontRole:
            // Both the bold font and the tint apply to every cell of a differing row, not only to
            // the value cells.
            if (row.differs) {
                QFont bold;
                bold.setBold(true);
                return bold;
            }
            return QVariant();
        case Qt::BackgroundRole:
            return row.differs ? QVariant(QBrush(kDiffTint)) : QVariant();
        case Qt::ForegroundRole:
            return column == ComparePane::kRuleColumn ? QVariant(QBrush(kRuleColour)) : QVariant();
        case Qt::TextAlignmentRole:
            if (column == ComparePane::kRuleColumn || column == ComparePane::kDiffColumn)
                return QVariant(Qt::AlignCenter);
            return QVariant();
        }
        return QVariant();
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal)
            return QVariant();
        if (role == Qt::DisplayRole) {
            switch (section) {
            case ComparePane::kRuleColumn:
                return kRuleMark;
            case ComparePane::kFieldColumn:
                return QStringLiteral("Field");
            case ComparePane::kRecordColumn:
                return QStringLiteral("This record");
            case ComparePane::kDiffColumn:
                return kDiffMark;
            case ComparePane::kKeptColumn:
                return QStringLiteral("Record that stays");
            }
        }
        // The two mark columns have no words in their titles, so they explain themselves through
        // the tooltip and accessible description.
        if (role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole) {
            if (section == ComparePane::kRuleColumn)
                return RuleTip();
            if (section == ComparePane::kDiffColumn)
                return DiffTip();
        }
        // The marks, which a screen reader would read as "black circle" and "not equal to".
        if (role == Qt::AccessibleTextRole) {
            if (section == ComparePane::kRuleColumn)
                return QStringLiteral("Compared");
            if (section == ComparePane::kDiffColumn)
                return QStringLiteral("Differs");
        }
        return QVariant();
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // Cells can be selected but not edited, and the view shows no expand handles.
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
    }

private:
    static QString RuleTip() { return QStringLiteral("Compared by the duplicate rules"); }
    static QString DiffTip() { return QStringLiteral("The values differ"); }

    // The marks in words, for a screen reader.
    static QString SpokenRule(const Row& row)
    {
        return row.ruled ? QStringLiteral("compared by the duplicate rules") : QStringLiteral("not compared");
    }
    // The checks run in order: near match, then letter case only, then differs. A row that is both
    // near and differing is spoken as the near match.
    QString SpokenDiff(const Row& row) const
    {
        if (!m_twoRecords)
            return QStringLiteral("no record to compare with");
        if (row.nearOptions)
            return NearTip(row.nearOptions).toLower();
        if (row.caseOnly)
            return QStringLiteral("the values differ only in letter case");
        return row.differs ? QStringLiteral("the values differ") : QStringLiteral("equal");
    }
    static QString SpokenValue(const QString& line) { return line.isEmpty() ? QStringLiteral("empty") : line; }

    QString SpokenCell(const Row& row, int column) const
    {
        switch (column) {
        case ComparePane::kRuleColumn:
            // The rule and diff cells each speak the label first, because a screen reader may read
            // a single cell without its row.
            return row.label + QStringLiteral(", ") + SpokenRule(row);
        case ComparePane::kFieldColumn:
            return row.label;
        case ComparePane::kRecordColumn:
            return SpokenValue(row.recordLine);
        case ComparePane::kDiffColumn:
            return row.label + QStringLiteral(", ") + SpokenDiff(row);
        case ComparePane::kKeptColumn:
            return SpokenValue(row.keptLine);
        }
        return QString();
    }

    // The whole row: both values and what the marks say.
    QString SpokenRow(const Row& row) const
    {
        // The row always speaks its own value and rule status. The kept value and the comparison
        // are spoken only when there are two records.
        QString text = QStringLiteral("This record: ") + SpokenValue(row.recordLine);
        if (m_twoRecords)
            text += QStringLiteral("; record that stays: ") + SpokenValue(row.keptLine) + QStringLiteral("; ") +
                    SpokenDiff(row);
        return text + QStringLiteral("; ") + SpokenRule(row);
    }

    static QVariant ToolTip(const Row& row, int column)
    {
        switch (column) {
        case ComparePane::kRuleColumn:
            return row.ruled ? QVariant(RuleTip()) : QVariant();
        case ComparePane::kDiffColumn:
            if (row.nearOptions)
                return NearTip(row.nearOptions);
            if (row.caseOnly)
                return QStringLiteral("The values differ only in letter case, which the duplicate rules ignore");
            return row.differs ? QVariant(DiffTip()) : QVariant();
        case ComparePane::kFieldColumn: {
            // For example "Name: Compared by the duplicate rules; The values differ". A near match
            // replaces the differ note rather than adding to it.
            QStringList notes;
            if (row.ruled)
                notes << RuleTip();
            if (row.nearOptions)
                notes << NearTip(row.nearOptions);
            else if (row.differs)
                notes << DiffTip();
            return notes.isEmpty() ? QVariant()
                                   : QVariant(row.label + QStringLiteral(": ") + notes.join(QStringLiteral("; ")));
        }
        case ComparePane::kRecordColumn:
            // A cell shows only the flattened, cut line. The tooltip passes the full value to
            // viewers::MultiLineText and shows nothing for an empty value.
            return row.record.isEmpty() ? QVariant() : QVariant(viewers::MultiLineText(row.record));
        case ComparePane::kKeptColumn:
            return row.kept.isEmpty() ? QVariant() : QVariant(viewers::MultiLineText(row.kept));
        }
        return QVariant();
    }

    std::vector<Row> m_rows;
    bool m_twoRecords = false;
};

} // namespace compare

using namespace compare;

// The why label, the view and the legend are stacked top to bottom. The closing ShowRecords call
// leaves the view empty, and because twoRecords is false it hides the diff and kept columns, which
// start out shown.
ComparePane::ComparePane(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pCompare"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    lblWhy = new QLabel(this);
    lblWhy->setObjectName(QStringLiteral("lblWhy"));
    lblWhy->setWordWrap(true);
    lblWhy->setContentsMargins(4, 2, 4, 2);
    lblWhy->setTextFormat(Qt::PlainText);
    // The label stays hidden until ShowRecords gets both a record and a non-empty reason.
    lblWhy->hide();
    layout->addWidget(lblWhy);

    m_model = new CompareModel(this);
    lvCompare = new QTreeView(this);
    lvCompare->setObjectName(QStringLiteral("lvCompare"));
    lvCompare->setRootIsDecorated(false);
    lvCompare->setItemsExpandable(false);
    // Every row is one line: the view need not measure each one when it is refilled.
    lvCompare->setUniformRowHeights(true);
    lvCompare->setSelectionMode(QAbstractItemView::SingleSelection);
    lvCompare->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvCompare->setAllColumnsShowFocus(true);
    lvCompare->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvCompare->setTextElideMode(Qt::ElideRight);
    // Tab leaves the pane; inside it the arrow keys and Page Up/Down scroll.
    lvCompare->setFocusPolicy(Qt::StrongFocus);
    lvCompare->setTabKeyNavigation(false);
    lvCompare->setModel(m_model);
    // The delegate is parented to the view, so the view owns it. It reads kDiffSpanRole from
    // m_model.
    lvCompare->setItemDelegate(new DiffCharsDelegate(lvCompare));
    lvCompare->setAccessibleName(QStringLiteral("Comparison"));
    lvCompare->setAccessibleDescription(QStringLiteral("The current record beside the record that stays, field by "
                                                       "field: whether the duplicate rules compare a field and "
                                                       "whether its values differ"));

    QHeaderView* header = lvCompare->header();
    header->setSectionsMovable(false);
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(kMarkWidth);
    // The two value columns share the remaining width equally. The field column starts at
    // kFieldWidth and can be dragged, and the mark columns stay fixed.
    header->setSectionResizeMode(kRuleColumn, QHeaderView::Fixed);
    header->setSectionResizeMode(kFieldColumn, QHeaderView::Interactive);
    header->setSectionResizeMode(kRecordColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(kDiffColumn, QHeaderView::Fixed);
    header->setSectionResizeMode(kKeptColumn, QHeaderView::Stretch);
    header->resizeSection(kRuleColumn, kMarkWidth);
    header->resizeSection(kFieldColumn, kFieldWidth);
    header->resizeSection(kDiffColumn, kMarkWidth);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(lvCompare, 1);

    // The marks explained where they are seen, not only in tooltips.
    lblCompareLegend =
        new QLabel(QStringLiteral("%1 compared by the duplicate rules      %2 the values differ (bold, tinted)      "
                                  "%3 equal through an \"Also count as equal\" option")
                       .arg(kRuleMark, kDiffMark, kNearMark),
                   this);
    lblCompareLegend->setObjectName(QStringLiteral("lblCompareLegend"));
    lblCompareLegend->setContentsMargins(4, 0, 4, 0);
    layout->addWidget(lblCompareLegend);

    // Without a record no setting is read.
    ShowRecords(RecordKind::Contacts, nullptr, nullptr, AppSettingsData{});
}

void ComparePane::ShowRecords(RecordKind kind, const void* record, const void* kept, const AppSettingsData& settings,
                              const QString& why)
{
    // A reason is shown only together with a record, so clearing the record also clears the
    // reason.
    lblWhy->setText(record ? why : QString());
    lblWhy->setVisible(record && !why.isEmpty());
    // Without a record there is nothing to compare, and a record passed as its own kept record is
    // never compared with itself.
    if (!record || kept == record)
        kept = nullptr;
    std::vector<Row> rows;
    if (record) {
        const CompareFieldTable& fields = FieldsOfKind(kind);
        const RuleTable& rules = KindInfo(kind).rules();
        const FieldTable& stored = KindInfo(kind).fields();
        rows.reserve(fields.count);
        for (std::size_t i = 0; i < fields.count; ++i) {
            const CompareField& field = fields.fields[i];
            // The verdict supplies the rule, differ, case-only and near flags for this row. kept
            // may be null here, and the field's offsets are how the rule tables identify it.
            const FieldsVerdict verdict = JudgeFields(rules, stored, field.offsets.span(), record, kept, settings);
            Row row;
            row.record = field.text(record);
            if (kept)
                row.kept = field.text(kept);
            row.ruled = verdict.compared;
            // A field that is empty in both records and not compared is dropped before its label
            // and lines are built.
            if (row.record.isEmpty() && row.kept.isEmpty() && !row.ruled)
                continue;
            row.label = QString::fromLatin1(field.label);
            row.recordLine = OneLine(row.record);
            row.keptLine = OneLine(row.kept);
            row.differs = verdict.differ;
            // A span needs two non-empty lines. A value missing on one side is marked only by the
            // tint, the bold and the diff mark.
            if (row.differs && !row.recordLine.isEmpty() && !row.keptLine.isEmpty()) {
                const DiffSpans spans = Differing(row.recordLine, row.keptLine);
                row.recordSpan = spans.a;
                row.keptSpan = spans.b;
            }
            row.caseOnly = verdict.caseOnly;
            row.nearOptions = verdict.options;
            rows.push_back(std::move(row));
        }
    }
    // This is false both when no record is shown and when the record is also the kept one.
    const bool twoRecords = kept != nullptr;
    m_model->SetRows(std::move(rows), twoRecords);

    // The columns are toggled only when their state is wrong. For example, if the kept column is
    // hidden and twoRecords is true, both columns are shown; if it is already shown, nothing
    // changes.
    if (lvCompare->isColumnHidden(kKeptColumn) == twoRecords) {
        lvCompare->setColumnHidden(kDiffColumn, !twoRecords);
        lvCompare->setColumnHidden(kKeptColumn, !twoRecords);
    }
}
