/*
 * A wizard page for reviewing duplicates, with one tab per kind of record. Each tab has a list
 * whose DupListModel shows that kind's KindReview rows, a box to list every record and a count. A
 * compare pane shows the current record beside the record kept in its group. Exchange(false) shows
 * the tabs of the chosen kinds, regroups, lists the duplicates and starts the similar-contacts
 * pass in a stoppable job. SimilarPassEnded adds the pass's groups below the exact duplicates.
 * Exchange(true) asks for confirmation and commits the ticks. While the pass runs, regrouping, the
 * options and leaving the page are refused. Hiding the page empties the models, because their rows
 * point into the loaded data.
 */
#include "gui/pages/Actdata.h"

#include "gui/pages/ComparePane.h"
#include "gui/pages/DupListModel.h"
#include "gui/pages/RecordText.h"
#include "gui/services/Diagnostics.h"
#include "gui/services/Dupoption.h"
#include "gui/services/FieldText.h"
#include "gui/services/Seams.h"
#include "gui/viewers/Viewers.h"

#include "ACT/CxACTAddr.h"
#include "ACT/CxACTDate.h"
#include "ACT/CxACTNote.h"
#include "ACT/CxACTTask.h"
#include "core/DateText.h"
#include "core/DeletionBackup.h"
#include "core/LoadedData.h"
#include "core/Review.h"
#include "core/Settings.h"
#include "core/Similar.h"
#include "platform/Platform.h"

#include <QAccessible>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

namespace {

constexpr int kClientWidth = 792;
constexpr int kClientHeight = 366;

const char* const kSelectAllQuestion =
    "You are selecting all Contacts, Calendar, Tasks or Notes information, including "
    "non-duplicate records. Are you sure to continue?";

// Right only when the record belongs to the kind whose column table calls it: each table casts to
// one record type.
template <class Record> const Record* As(const void* record)
{
    return static_cast<const Record*>(record);
}

// The field's own bytes, as the CRM keeps them. The view points into the record, so it lasts as
// long as the record does.
std::string_view Bytes(const char* field)
{
    return field;
}

// A built text for the filter, kept in the row's scratch so that the view outlives the string.
std::string_view ScratchBytes(const std::string& text, char* scratch)
{
    // A text longer than kScratchSize is cut to it. The built string dies when the call returns;
    // the copy in scratch does not.
    const std::size_t size = std::min(text.size(), DupListModel::kScratchSize);
    std::memcpy(scratch, text.data(), size);
    return std::string_view(scratch, size);
}

// Each column has its caption, its starting width, the text shown in the cell and the bytes the
// filter searches. Contacts read their fields directly.
const DupListModel::Column kAddrColumns[] = {
    {"Display Name", 120, [](const void* r) { return FieldText(As<ContactRecord>(r)->FullName); },
     [](const void* r, char*) { return Bytes(As<ContactRecord>(r)->FullName); }},
    {"Email", 120, [](const void* r) { return FieldText(As<ContactRecord>(r)->BusinessEmail); },
     [](const void* r, char*) { return Bytes(As<ContactRecord>(r)->BusinessEmail); }},
    {"Primary Phone", 100, [](const void* r) { return FieldText(As<ContactRecord>(r)->BusinessPhone); },
     [](const void* r, char*) { return Bytes(As<ContactRecord>(r)->BusinessPhone); }},
    {"Company", 100, [](const void* r) { return FieldText(As<ContactRecord>(r)->Company); },
     [](const void* r, char*) { return Bytes(As<ContactRecord>(r)->Company); }},
    {"Title", 100, [](const void* r) { return FieldText(As<ContactRecord>(r)->Title); },
     [](const void* r, char*) { return Bytes(As<ContactRecord>(r)->Title); }},
};

// The times are built texts and not stored fields, so their filter bytes go through the row's
// scratch.
const DupListModel::Column kDateColumns[] = {
    {"Subject", 200, [](const void* r) { return FieldText(As<CalendarRecord>(r)->Regarding); },
     [](const void* r, char*) { return Bytes(As<CalendarRecord>(r)->Regarding); }},
    {"Start Time", 80,
     [](const void* r) { return QString::fromStdString(TimeTextOrNA(As<CalendarRecord>(r)->StartTime)); },
     [](const void* r, char* scratch) {
         return ScratchBytes(TimeTextOrNA(As<CalendarRecord>(r)->StartTime), scratch);
     }},
    {"End Time", 80, [](const void* r) { return QString::fromStdString(TimeTextOrNA(As<CalendarRecord>(r)->EndTime)); },
     [](const void* r, char* scratch) { return ScratchBytes(TimeTextOrNA(As<CalendarRecord>(r)->EndTime), scratch); }},
    {"All Day Event", 100,
     [](const void* r) { return QString::fromLatin1(pagetext::YesNo(As<CalendarRecord>(r)->IsTimeless)); },
     [](const void* r, char*) { return std::string_view(pagetext::YesNo(As<CalendarRecord>(r)->IsTimeless)); }},
    {"Location", 150, [](const void* r) { return FieldText(As<CalendarRecord>(r)->Location); },
     [](const void* r, char*) { return Bytes(As<CalendarRecord>(r)->Location); }},
};

// Importance and Due Date are built from values, not stored; Body is the record's details text.
const DupListModel::Column kTaskColumns[] = {
    {"Subject", 200, [](const void* r) { return FieldText(As<TaskRecord>(r)->Regarding); },
     [](const void* r, char*) { return Bytes(As<TaskRecord>(r)->Regarding); }},
    {"Importance", 80,
     [](const void* r) { return QString::fromLatin1(pagetext::Priority(As<TaskRecord>(r)->Priority)); },
     [](const void* r, char*) { return std::string_view(pagetext::Priority(As<TaskRecord>(r)->Priority)); }},
    {"Due Date", 80, [](const void* r) { return QString::fromStdString(DateTextOrNA(As<TaskRecord>(r)->DueDate)); },
     [](const void* r, char* scratch) { return ScratchBytes(DateTextOrNA(As<TaskRecord>(r)->DueDate), scratch); }},
    {"Body", 240, [](const void* r) { return FieldText(As<TaskRecord>(r)->Details); },
     [](const void* r, char*) { return Bytes(As<TaskRecord>(r)->Details); }},
};

// One wide column: a note is known by its text alone.
const DupListModel::Column kNoteColumns[] = {
    {"Notes", 600, [](const void* r) { return FieldText(As<NoteRecord>(r)->NoteText); },
     [](const void* r, char*) { return Bytes(As<NoteRecord>(r)->NoteText); }},
};

// How the page shows a kind.
struct KindView
{
    // The object names of the sheet, list, box and label: sheetName, listName, allName and
    // countName.
    const char* sheetName;
    // The tab's caption until FillKindList replaces it with the counted form.
    const char* designCaption;
    const char* listName;
    const char* allName;
    const char* allCaption;
    const char* countName;
    // printf formats given the duplicate count: plural above 1, singular for 0 and 1.
    const char* tabPlural;
    const char* tabSingular;
    // A printf format given the kind's total number of records, shown in the count label.
    const char* countFormat;
    // Used in ConfirmDeletion's counts: noun for exactly 1 ticked record, nouns otherwise.
    const char* noun;
    const char* nouns;
    const DupListModel::Column* columns;
    int columnCount;
    // Whole rows are selected for contacts and calendar events, single cells for tasks and notes.
    bool rowSelect;
    // Opens the record's viewer, modal, over `owner`.
    void (*open)(QWidget* owner, void* record, const LoadedData& data);
    // The list's name for a screen reader: the tab's caption without its count.
    const char* listTitle;
};

// Hands the record's pEntry and the kind's util to the kind's viewer; the viewer's signature
// follows the type of Record::pEntry.
template <class Record, class Util>
void OpenViewer(void (*show)(QWidget*, decltype(Record::pEntry), Util*), QWidget* owner, void* record, Util* util)
{
    show(owner, static_cast<Record*>(record)->pEntry, util);
}

// In the order of the kinds: contacts, calendar, tasks, notes. The tabs are added in that order,
// so a kind's entry, its tab index and its controls all line up.
const PerKind<KindView> kKindViews{{{
    {"tAddr", "Contacts", "lvAddr", "cbAddrAll", "Load All Contacts Data", "lblAddrCount", "Contacts (%d Dups)",
     "Contacts (%d Dup)", "%d Contact records in total", "contact", "contacts", kAddrColumns,
     static_cast<int>(std::size(kAddrColumns)), true,
     [](QWidget* owner, void* record, const LoadedData& data) {
         OpenViewer<ContactRecord>(ShowContactDetail, owner, record, data.AddrUtil());
     },
     "Contacts"},
    {"tDate", "Calendar", "lvDate", "cbDateAll", "Load All Calendar Data", "lblDateCount", "Calendar (%d Dups)",
     "Calendar (%d Dup)", "%d Calendar records in total", "calendar event", "calendar events", kDateColumns,
     static_cast<int>(std::size(kDateColumns)), true,
     [](QWidget* owner, void* record, const LoadedData& data) {
         OpenViewer<CalendarRecord>(ShowCalendarDetail, owner, record, data.DateUtil());
     },
     "Calendar"},
    {"tTask", "Task", "lvTask", "cbTaskAll", "Load All Todos and Opportunities Data", "lblTaskCount", "Tasks (%d Dups)",
     "Tasks (%d Dup)", "%d Task records in total", "todo or opportunity", "todos and opportunities", kTaskColumns,
     static_cast<int>(std::size(kTaskColumns)), false,
     [](QWidget* owner, void* record, const LoadedData& data) {
         OpenViewer<TaskRecord>(ShowTaskDetail, owner, record, data.TaskUtil());
     },
     "Tasks"},
    {"tNote", "Notes", "lvNote", "cbNoteAll", "Load All Notes Data", "lblNoteCount", "Notes (%d Dups)",
     "Notes (%d Dup)", "%d Note records in total", "note", "notes", kNoteColumns,
     static_cast<int>(std::size(kNoteColumns)), false,
     [](QWidget* owner, void* record, const LoadedData& data) {
         OpenViewer<NoteRecord>(ShowNoteDetail, owner, record, data.NoteUtil());
     },
     "Notes"},
}}};

QPushButton* MakeButton(const char* name, const char* caption, QWidget* parent)
{
    auto* button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// The colour of the selection in a list that does not have the keyboard.
const QColor kUnfocusedSelection(0xD9, 0xD9, 0xD9);

// Each item takes one line, as in a report list: a line break inside a text is drawn as a blank, so that
// the rows stay one line high and never overlap.
class SingleLineDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Runs each time a cell is drawn, so the text is changed for drawing only and the model's data
    // is left as it is.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // The base class has turned each line feed into a line separator by now.
        QString& text = option->text;
        // A CR followed by LF or a line separator becomes one blank in place of two characters, so
        // "a\r\nb" draws as "a b". Any other break becomes one blank. The loop goes on from the
        // same position, since the text has become shorter.
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c != QLatin1Char('\r') && c != QLatin1Char('\n') && c != QChar::LineSeparator)
                continue;
            const bool pair = c == QLatin1Char('\r') && i + 1 < text.size() &&
                              (text.at(i + 1) == QLatin1Char('\n') || text.at(i + 1) == QChar::LineSeparator);
            text.replace(i, pair ? 2 : 1, QLatin1Char(' '));
        }
        // As in Windows' own lists, the selection is coloured only in the list that has the keyboard, so
        // that a keyboard user sees which list Space and Enter act on.
        if (option->widget && !option->widget->hasFocus()) {
            option->palette.setColor(QPalette::Highlight, kUnfocusedSelection);
            // The selected text keeps the normal text colour, so it stays readable on the grey.
            option->palette.setColor(QPalette::HighlightedText, option->palette.color(QPalette::Text));
        }
    }
};

// A tick the user changed on one row: a screen reader tells the row's new state at once, as it does for a
// check box, rather than only when the row is read again.
void AnnounceTick(QTreeView* list, const QModelIndex& cell)
{
    // Without an active screen reader nothing is queried, so ticking stays cheap.
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(list);
    QAccessibleTableInterface* table = view ? view->tableInterface() : nullptr;
    QAccessibleInterface* item = table ? table->cellAt(cell.row(), cell.column()) : nullptr;
    // No accessible cell (no table interface, or the cell is not there) means no announcement.
    if (!item)
        return;
    QAccessible::State changed;
    // Only the checked state is named as changed; the reader asks the cell for its new value.
    changed.checked = true;
    QAccessibleStateChangeEvent event(item, changed);
    QAccessible::updateAccessibility(&event);
}

} // namespace

TfmACTData::TfmACTData(Review* review, QWidget* parent) : QWidget(parent), m_pReview(review)
{
    setObjectName(QStringLiteral("fmACTData"));
    resize(kClientWidth, kClientHeight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 6);
    layout->setSpacing(6);

    auto* findRow = new QHBoxLayout;
    edtFind = new QLineEdit(this);
    edtFind->setObjectName(QStringLiteral("edtFind"));
    edtFind->setClearButtonEnabled(true);
    edtFind->setPlaceholderText(QStringLiteral("Text in any column of the list"));
    auto* findLabel = new QLabel(QStringLiteral("&Find"), this);
    findLabel->setBuddy(edtFind);
    findRow->addWidget(findLabel);
    findRow->addWidget(edtFind, 1);
    layout->addLayout(findRow);

    // The tabs are above and the compare pane below, sharing height 3 to 2. No pane can be
    // collapsed.
    pSplit = new QSplitter(Qt::Vertical, this);
    pSplit->setObjectName(QStringLiteral("pSplit"));
    pSplit->setChildrenCollapsible(false);
    pData = new QTabWidget(pSplit);
    pData->setObjectName(QStringLiteral("pData"));
    // One sheet per kind, in the order of kKindViews. CurrentKind maps a tab index back to that
    // same order.
    for (const RecordKind recordKind : kAllRecordKinds) {
        const KindView& info = kKindViews[recordKind];
        KindControls& kind = m_kinds[recordKind];

        kind.sheet = new QWidget(pData);
        kind.sheet->setObjectName(QString::fromLatin1(info.sheetName));
        auto* sheetLayout = new QVBoxLayout(kind.sheet);
        sheetLayout->setContentsMargins(6, 6, 6, 4);
        sheetLayout->setSpacing(4);

        // One model per kind, kept for the page's life. It is refilled by FillKindList and emptied
        // by hideEvent.
        kind.model = new DupListModel(info.columns, info.columnCount, this);
        kind.list = new QTreeView(kind.sheet);
        kind.list->setObjectName(QString::fromLatin1(info.listName));
        kind.list->setRootIsDecorated(false);
        kind.list->setItemsExpandable(false);
        // Rows are all one line high; without this the view would measure every row of a large list.
        kind.list->setUniformRowHeights(true);
        kind.list->setSelectionMode(QAbstractItemView::SingleSelection);
        kind.list->setSelectionBehavior(info.rowSelect ? QAbstractItemView::SelectRows
                                                       : QAbstractItemView::SelectItems);
        kind.list->setAllColumnsShowFocus(info.rowSelect);
        // The lists show the records as loaded; an edit could reach neither the record nor the CRM.
        kind.list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        kind.list->setItemDelegate(new SingleLineDelegate(kind.list));
        kind.list->setModel(kind.model);
        kind.list->setAccessibleName(QString::fromLatin1(info.listTitle));
        kind.list->setAccessibleDescription(QStringLiteral("Ticked records are deleted when you go on. Space ticks or "
                                                           "unticks the current record, Enter opens it."));
        // The user may widen any column; the last one takes the room that is left.
        kind.list->header()->setStretchLastSection(true);
        kind.list->header()->setSectionsMovable(false);
        // Enter, Space and the focus redraws of each list go through eventFilter.
        kind.list->installEventFilter(this);
        // Starting widths from the column table. FillKindList sets them again when the model's
        // column count changes.
        for (int c = 0; c < info.columnCount; ++c)
            kind.list->header()->resizeSection(c, info.columns[c].width);
        sheetLayout->addWidget(kind.list, 1);

        auto* row = new QHBoxLayout;
        kind.allBox = new QCheckBox(QString::fromLatin1(info.allCaption), kind.sheet);
        kind.allBox->setObjectName(QString::fromLatin1(info.allName));
        kind.countLabel = new QLabel(kind.sheet);
        kind.countLabel->setObjectName(QString::fromLatin1(info.countName));
        kind.countLabel->setStyleSheet(QStringLiteral("color: #0000ff;"));
        row->addWidget(kind.allBox);
        row->addStretch(1);
        // Only the contacts sheet gets the label for the similar pass, since only contacts take
        // part in that pass.
        if (recordKind == kAddr) {
            // What the similar pass made of the contacts; shown only while it is switched on.
            lblSimilar = new QLabel(kind.sheet);
            lblSimilar->setObjectName(QStringLiteral("lblSimilar"));
            lblSimilar->hide();
            row->addWidget(lblSimilar);
            row->addSpacing(16);
        }
        row->addWidget(kind.countLabel);
        sheetLayout->addLayout(row);

        pData->addTab(kind.sheet, QString::fromLatin1(info.designCaption));
    }
    pCompare = new ComparePane(pSplit);
    pSplit->addWidget(pData);
    pSplit->addWidget(pCompare);
    pSplit->setStretchFactor(0, 3);
    pSplit->setStretchFactor(1, 2);
    layout->addWidget(pSplit, 1);

    auto* buttons = new QHBoxLayout;
    cbCase = new QCheckBox(QStringLiteral("Case sensitive when checking duplicate items."), this);
    cbCase->setObjectName(QStringLiteral("cbCase"));
    btnKeep = MakeButton("btnKeep", "&Keep This One", this);
    btnKeep->setToolTip(QStringLiteral("The current record stays; the one that stayed until now is ticked for "
                                       "deletion in its place."));
    btnOption = MakeButton("btnOption", "&Options", this);
    btnRefresh = MakeButton("btnRefresh", "&Refresh", this);
    btnSelAll = MakeButton("btnSelAll", "Select All Dups", this);
    btnClear = MakeButton("btnClear", "Clear Selection", this);
    edtFind->setAccessibleDescription(QStringLiteral("Lists only the records with this text in any column"));
    cbCase->setAccessibleDescription(QStringLiteral("Whether letter case counts when records are compared"));
    btnOption->setAccessibleDescription(QStringLiteral("Which fields make two records duplicates, and the search "
                                                       "for similar contacts"));
    btnRefresh->setAccessibleDescription(QStringLiteral("Looks for the duplicates again"));
    btnSelAll->setAccessibleDescription(QStringLiteral("Ticks every listed record of every kind"));
    btnClear->setAccessibleDescription(QStringLiteral("Unticks every listed record of every kind"));
    buttons->addWidget(cbCase);
    buttons->addStretch(1);
    buttons->addWidget(btnKeep);
    buttons->addWidget(btnOption);
    buttons->addWidget(btnRefresh);
    buttons->addWidget(btnSelAll);
    buttons->addWidget(btnClear);
    layout->addLayout(buttons);

    // clicked, not toggled: only the user's click acts, never a tick set by the page itself.
    connect(m_kinds[kAddr].allBox, &QCheckBox::clicked, this, &TfmACTData::cbAddrAllClick);
    connect(m_kinds[kDate].allBox, &QCheckBox::clicked, this, &TfmACTData::cbDateAllClick);
    connect(m_kinds[kTask].allBox, &QCheckBox::clicked, this, &TfmACTData::cbTaskAllClick);
    connect(m_kinds[kNote].allBox, &QCheckBox::clicked, this, &TfmACTData::cbNoteAllClick);
    connect(cbCase, &QCheckBox::clicked, this, &TfmACTData::cbCaseClick);
    connect(btnOption, &QPushButton::clicked, this, &TfmACTData::btnOptionClick);
    connect(btnRefresh, &QPushButton::clicked, this, &TfmACTData::btnRefreshClick);
    connect(btnSelAll, &QPushButton::clicked, this, &TfmACTData::btnSelAllClick);
    connect(btnClear, &QPushButton::clicked, this, &TfmACTData::btnClearClick);
    connect(btnKeep, &QPushButton::clicked, this, &TfmACTData::btnKeepClick);
    // The find text narrows only the list of the tab in view.
    connect(edtFind, &QLineEdit::textChanged, this, [this](const QString& text) { ApplyFilter(CurrentKind(), text); });
    auto* findShortcut = new QShortcut(QKeySequence::Find, this);
    connect(findShortcut, &QShortcut::activated, this, [this] {
        edtFind->setFocus(Qt::ShortcutFocusReason);
        edtFind->selectAll();
    });
    // A tab change moves the filter to the new tab's list (ApplyFilter clears the old one) and
    // shows the new tab's current record in the compare pane.
    connect(pData, &QTabWidget::currentChanged, this, [this] {
        ApplyFilter(CurrentKind(), edtFind->text());
        UpdateCurrentRow();
    });
    // For each list: a new current row or a refilled model updates the compare pane. A single
    // ticked cell is announced to a screen reader.
    for (KindControls& kind : m_kinds) {
        connect(kind.list->selectionModel(), &QItemSelectionModel::currentChanged, this, &TfmACTData::UpdateCurrentRow);
        connect(kind.model, &QAbstractItemModel::modelReset, this, &TfmACTData::UpdateCurrentRow);
        connect(kind.model, &QAbstractItemModel::dataChanged, this,
                [list = kind.list](const QModelIndex& first, const QModelIndex& last, const QList<int>& roles) {
                    // Only a change of one cell with the check state is a tick by the user. A
                    // range change, such as ticking every row, announces nothing.
                    if (first == last && roles.contains(Qt::CheckStateRole))
                        AnnounceTick(list, first);
                });
    }
    connect(m_kinds[kAddr].list, &QAbstractItemView::doubleClicked, this, &TfmACTData::lvAddrDblClick);
    connect(m_kinds[kDate].list, &QAbstractItemView::doubleClicked, this, &TfmACTData::lvDateDblClick);
    connect(m_kinds[kTask].list, &QAbstractItemView::doubleClicked, this, &TfmACTData::lvTaskDblClick);
    connect(m_kinds[kNote].list, &QAbstractItemView::doubleClicked, this, &TfmACTData::lvNoteDblClick);
    // The pass's end comes with its exception, or a null pointer, on the page's side.
    connect(&m_similar, &WorkJob::finished, this, &TfmACTData::SimilarPassEnded);
}

bool TfmACTData::Exchange(bool save)
{
    // The pass reads the groups and the records that the one and the other would change.
    if (IsFindingSimilar())
        return false;
    if (save) {
        // No, or a closed message, keeps the wizard on this page with nothing committed.
        if (!ConfirmDeletion())
            return false;
        CommitChecks();
        return true;
    }
    // The tabs of the kinds that are not chosen are hidden, and from here on IsKindShown only
    // lists, groups, ticks and commits the visible kinds.
    for (const RecordKind kind : kAllRecordKinds)
        pData->setTabVisible(KindIndex(kind), IsChosen(kind, AppSettings.AppFlag));
    // Hiding can leave the current tab invisible; the first visible kind then becomes current. If
    // every kind is hidden, nothing changes.
    if (!pData->isTabVisible(pData->currentIndex())) {
        for (const RecordKind kind : kAllRecordKinds) {
            if (IsKindShown(kind)) {
                pData->setCurrentIndex(KindIndex(kind));
                break;
            }
        }
    }
    // Clearing sends textChanged, so the list in view loses any filter left from the last visit.
    edtFind->clear();
    // The box shows the rule the groups are made by; setChecked sends no click, so nothing regroups twice.
    cbCase->setChecked(AppSettings.CaseSensitive);
    RefreshGroups();
    // Duplicates only, and the "load all" boxes are unticked to match.
    FillLists(true);
    // The first tab's first row is current and the list has the keyboard, so the review can start at once.
    for (const RecordKind kind : kAllRecordKinds) {
        if (IsKindShown(kind)) {
            pData->setCurrentIndex(KindIndex(kind));
            MakeFirstRowCurrent(kind);
            m_kinds[kind].list->setFocus();
            break;
        }
    }
    // Started after the lists are filled, so the exact duplicates can be reviewed while the pass
    // runs.
    StartSimilarPass();
    return true;
}

// Tab visibility is where the page keeps which kinds were chosen at its last entry.
bool TfmACTData::IsKindShown(DataKind kind) const
{
    return pData->isTabVisible(KindIndex(kind));
}

TfmACTData::DataKind TfmACTData::CurrentKind() const
{
    const int index = pData->currentIndex();
    // With no current tab (index -1) or an index outside the kinds, contacts are taken.
    return index >= 0 && index < kRecordKindCount ? kAllRecordKinds[static_cast<std::size_t>(index)] : kAddr;
}

void TfmACTData::RefreshGroups()
{
    // Groups are rebuilt with the current AppSettings, for the visible kinds only.
    for (const RecordKind kind : kAllRecordKinds)
        if (IsKindShown(kind))
            m_pReview->Kind(kind).Regroup(AppSettings);
}

void TfmACTData::RegroupAndList()
{
    // The pass reads the groups, so they are not rebuilt under it; the button or click that came
    // here does nothing.
    if (IsFindingSimilar())
        return;
    RefreshGroups();
    FillLists(true);
    StartSimilarPass();
}

void TfmACTData::StartSimilarPass()
{
    KindReview& contacts = m_pReview->Kind(kAddr);
    // No pass when it is switched off, contacts are hidden, the review does not search for similar
    // records, or no contacts were loaded. The label is hidden in each of these cases.
    if (!AppSettings.FindSimilar || !IsKindShown(kAddr) || !contacts.FindsSimilar() ||
        !m_pReview->Data().DupList(kAddr)) {
        ShowSimilarState(QString());
        return;
    }
    // Clamped once and captured by value, so the job works with the same score that the label
    // shows afterwards.
    m_similarThreshold = similar::ClampThreshold(AppSettings.SimilarThreshold);
    // The findings of an earlier pass are dropped before the job can write new ones.
    m_similarFindings = SimilarFindings();
    ShowSimilarState(QStringLiteral("Looking for similar contacts..."));
    // Sent before Start, so the data stays while the job reads it. If Start fails, workEnded
    // balances it.
    emit workStarted();
    // The pass takes seconds on large databases: off the GUI thread, and the user may stop it.
    const bool started = m_similar.Start(
        parentWidget(),
        [this, &contacts, threshold = m_similarThreshold](WorkProgress& progress) {
            // Runs on the job's thread and writes only m_similarFindings. SimilarPassEnded reads
            // them after the job's end.
            m_similarFindings = contacts.SimilarPass(threshold, &progress);
        },
        WorkJob::Stoppable::Yes);
    if (!started) {
        ShowSimilarState(QString());
        emit workEnded();
    }
}

void TfmACTData::SimilarPassEnded(std::exception_ptr error)
{
    // The exact duplicates were listed before the pass and stay; the similar groups follow them.
    KindControls& controls = m_kinds[kAddr];
    // The current record's index is noted before the list is refilled, so it can be found again
    // among the new rows.
    const int current = controls.model->IndexAt(controls.list->currentIndex().row());
    try {
        // found is false after an error, or when TakeSimilar takes nothing; the label treats the
        // latter as a cancelled search. The findings are emptied either way.
        const bool found = !error && m_pReview->Kind(kAddr).TakeSimilar(m_similarFindings);
        m_similarFindings = SimilarFindings();
        FillKindList(kAddr, true);
        const int row = controls.model->RowOfIndex(current);
        if (row >= 0)
            controls.list->setCurrentIndex(controls.model->index(row, 0));
        else
            MakeFirstRowCurrent(kAddr);
        const KindReview& contacts = m_pReview->Kind(kAddr);
        // The similar rows come after the exact duplicates, from SimilarFrom on. For example, 40
        // rows with SimilarFrom 34 gives 6 similar contacts.
        const std::size_t similar = contacts.Rows().Count() - contacts.SimilarFrom();
        if (error || !found)
            ShowSimilarState(error ? QStringLiteral("The search for similar contacts failed: exact duplicates only.")
                                   : QStringLiteral("Search for similar contacts cancelled: exact duplicates only."));
        else if (similar == 0)
            ShowSimilarState(QStringLiteral("No similar contacts from score %1 up").arg(m_similarThreshold));
        else
            ShowSimilarState(QStringLiteral("%1 similar %2 from score %3 up, below the duplicates")
                                 .arg(similar)
                                 .arg(similar == 1 ? QStringLiteral("contact") : QStringLiteral("contacts"))
                                 .arg(m_similarThreshold));
    } catch (...) {
        // workEnded is sent exactly once, whether the relisting throws or not.
        emit workEnded();
        throw;
    }
    emit workEnded();
    if (error) {
        LogFailure("Looking for similar contacts", error);
        // The report comes after workEnded, so the page is free again while it is shown.
        ShowBugReport(window(), QStringLiteral("Looking for similar contacts stopped with an unexpected error; the "
                                               "exact duplicates are listed as before. ") +
                                    FailureText(error));
    }
}

void TfmACTData::ShowSimilarState(const QString& text)
{
    // An empty text hides the label, so no blank gap stays in the row.
    lblSimilar->setText(text);
    lblSimilar->setVisible(!text.isEmpty());
}

bool TfmACTData::ConfirmDeletion()
{
    QStringList counts;
    // Summed over the visible kinds. lastOfGroup counts ticked records whose whole group is
    // ticked; withoutCopies counts ticked records with no equal record.
    std::size_t ticked = 0;
    std::size_t lastOfGroup = 0;
    std::size_t withoutCopies = 0;
    bool contacts = false;
    for (const RecordKind kind : kAllRecordKinds) {
        if (!IsKindShown(kind))
            continue;
        const TickSummary summary = m_pReview->Kind(kind).Summary();
        if (summary.ticked == 0)
            continue;
        ticked += summary.ticked;
        lastOfGroup += summary.groupsLeftEmpty;
        withoutCopies += summary.withoutCopies;
        contacts = contacts || kind == kAddr;
        const KindView& info = kKindViews[kind];
        counts.append(QStringLiteral("    %1 %2")
                          .arg(summary.ticked)
                          .arg(QLatin1String(summary.ticked == 1 ? info.noun : info.nouns)));
    }
    // Nothing ticked: no question is asked, and Exchange goes on to commit no ticks.
    if (ticked == 0)
        return true;

    QString text = QStringLiteral("Delete these records from the ACT! database?\n\n") + counts.join(QLatin1Char('\n'));
    std::string documents;
    // The folder shown is where the backup will be made. Without a documents folder the user is
    // told that nothing will be deleted, but may still go on.
    if (platform::documentsFolder(documents))
        text += QStringLiteral("\n\nBefore anything is deleted, a copy of each of them is saved in a new folder, "
                               "named after the date and time, in:\n") +
                QString::fromStdString(BackupRootFolder(documents));
    else
        text += QStringLiteral("\n\nNo documents folder was found for the backup of these records: without a "
                               "backup nothing will be deleted.");
    // What the CRM keeps under a contact never reaches our data, so no copy of it can be made.
    if (contacts)
        text += QStringLiteral("\nThe copy does not hold the notes and history that ACT! keeps under a deleted "
                               "contact.");
    // Singular and plural are separate texts, for 1 and for more than 1; 0 adds nothing.
    if (lastOfGroup == 1)
        text += QStringLiteral("\n\nWARNING: 1 ticked record is the last of its group: every record of that group is "
                               "ticked, so none of them would remain.");
    else if (lastOfGroup > 1)
        text += QStringLiteral("\n\nWARNING: %1 ticked records are the last of their groups: every record of those "
                               "groups is ticked, so none of them would remain.")
                    .arg(lastOfGroup);
    if (withoutCopies == 1)
        text +=
            QStringLiteral("\n\nWARNING: 1 ticked record is not a duplicate at all: no other record is equal to it.");
    else if (withoutCopies > 1)
        text += QStringLiteral("\n\nWARNING: %1 ticked records are not duplicates at all: no other record is equal to "
                               "them.")
                    .arg(withoutCopies);
    // Any warning changes the icon from a question to a warning. Only Yes goes on; Yes is also the
    // default button.
    const bool warned = lastOfGroup > 0 || withoutCopies > 0;
    return seams::ShowMessage(this, warned ? QMessageBox::Warning : QMessageBox::Question,
                              QStringLiteral("Confirmation"), text, QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::Yes) == QMessageBox::Yes;
}

void TfmACTData::FillLists(bool dupsOnly)
{
    if (IsKindShown(kAddr))
        FillAddrList(dupsOnly);
    if (IsKindShown(kDate))
        FillDateList(dupsOnly);
    if (IsKindShown(kTask))
        FillTaskList(dupsOnly);
    if (IsKindShown(kNote))
        FillNoteList(dupsOnly);
    // The boxes are unticked to match the duplicate-only lists. setChecked sends no click, so no
    // list is filled twice.
    if (dupsOnly)
        for (KindControls& kind : m_kinds)
            kind.allBox->setChecked(false);
}

void TfmACTData::FillAddrList(bool dupsOnly)
{
    FillKindList(kAddr, dupsOnly);
}

void TfmACTData::FillDateList(bool dupsOnly)
{
    FillKindList(kDate, dupsOnly);
}

void TfmACTData::FillTaskList(bool dupsOnly)
{
    FillKindList(kTask, dupsOnly);
}

void TfmACTData::FillNoteList(bool dupsOnly)
{
    FillKindList(kNote, dupsOnly);
}

void TfmACTData::FillKindList(DataKind kind, bool dupsOnly)
{
    KindControls& controls = m_kinds[kind];
    KindReview& review = m_pReview->Kind(kind);
    // Without a loaded list for the kind, the model is emptied and the counts are left as they
    // were.
    if (!m_pReview->Data().DupList(kind)) {
        // Never keep rows that point into data that is gone.
        controls.model->Clear();
        return;
    }
    if (dupsOnly)
        review.ListDuplicates();
    else
        review.ListAll();
    const int columns = controls.model->columnCount();
    // The model is given the review's rows and the review itself; the rows stay owned by the
    // review.
    controls.model->Show(&review.Rows(), &review);
    // The Match column comes and goes with what the rows have to say; the others keep their widths.
    if (controls.model->columnCount() != columns)
        for (int c = 0; c < controls.model->columnCount(); ++c)
            controls.list->header()->resizeSection(c, controls.model->ColumnWidth(c));

    const KindView& info = kKindViews[kind];
    const int dups = static_cast<int>(review.DuplicateCount());
    // The plural form is used only above 1: 0 gives "Contacts (0 Dup)", 1 gives "(1 Dup)", 2 gives
    // "Contacts (2 Dups)".
    pData->setTabText(KindIndex(kind), QString::asprintf(dups > 1 ? info.tabPlural : info.tabSingular, dups));
    controls.countLabel->setText(QString::asprintf(info.countFormat, static_cast<int>(review.RecordTotal())));
}

void TfmACTData::CommitChecks()
{
    // Only visible kinds are committed; the ticks of hidden kinds are never handed on.
    for (const RecordKind kind : kAllRecordKinds)
        if (IsKindShown(kind))
            m_pReview->Kind(kind).Commit();
}

void TfmACTData::CheckAllItems(DataKind kind, bool tick)
{
    // Ticks only the rows the model has, so a filtered or duplicate-only list ticks no more than
    // it shows.
    if (IsKindShown(kind))
        m_kinds[kind].model->SetAllChecked(tick);
}

void TfmACTData::CheckAllKinds(bool tick)
{
    for (const RecordKind kind : kAllRecordKinds)
        if (IsKindShown(kind))
            CheckAllItems(kind, tick);
}

void TfmACTData::cbAddrAllClick()
{
    // A ticked box lists every record of the kind; an unticked box lists the duplicates only.
    FillAddrList(!m_kinds[kAddr].allBox->isChecked());
}

void TfmACTData::cbDateAllClick()
{
    FillDateList(!m_kinds[kDate].allBox->isChecked());
}

void TfmACTData::cbTaskAllClick()
{
    FillTaskList(!m_kinds[kTask].allBox->isChecked());
}

void TfmACTData::cbNoteAllClick()
{
    FillNoteList(!m_kinds[kNote].allBox->isChecked());
}

void TfmACTData::btnSelAllClick()
{
    // When any kind lists all its records, Select All would tick records that are not duplicates,
    // so the user is asked first; No and Cancel both stop.
    bool anyAll = false;
    for (const KindControls& kind : m_kinds)
        anyAll = anyAll || kind.allBox->isChecked();
    if (anyAll) {
        const auto answer = seams::ShowMessage(this, QMessageBox::Question, QStringLiteral("Confirmation"),
                                               QString::fromLatin1(kSelectAllQuestion),
                                               QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer != QMessageBox::Yes)
            return;
    }
    CheckAllKinds(true);
}

void TfmACTData::btnClearClick()
{
    CheckAllKinds(false);
}

void TfmACTData::cbCaseClick()
{
    if (IsFindingSimilar())
        return;
    // The settings are changed as a copy and assigned back whole, as btnOptionClick does with the
    // dialog's settings.
    AppSettingsData settings = AppSettings;
    settings.CaseSensitive = cbCase->isChecked();
    AppSettings = settings;
    RegroupAndList();
}

void TfmACTData::btnRefreshClick()
{
    RegroupAndList();
}

void TfmACTData::btnOptionClick()
{
    // The dialog can change the rules the pass uses, so it does not open while the pass runs.
    if (IsFindingSimilar())
        return;
    auto* dialog = new TfmDupOption(this, AppSettings);
    dialog->Exchange(false);
    // The dialog gets the distribution of the similar scores from the last pass, to go with its
    // threshold.
    dialog->SetSimilarScores(m_pReview->Kind(kAddr).SimilarHistogram());
    const int result = seams::ExecDialog(dialog);
    // The settings are read before the dialog is deleted; they take effect only if the dialog was
    // accepted.
    const AppSettingsData edited = dialog->Settings();
    delete dialog;
    if (result == QDialog::Accepted) {
        AppSettings = edited;
        RegroupAndList();
    }
}

void* TfmACTData::SelectedRecord(DataKind kind) const
{
    const QTreeView* list = m_kinds[kind].list;
    // A double click acts on the selected cell's row, Enter on the current index (eventFilter).
    // The two can differ when nothing is selected.
    const QModelIndexList selected = list->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return nullptr;
    return m_kinds[kind].model->RecordAt(selected.first().row());
}

void* TfmACTData::CurrentRecord(DataKind kind) const
{
    const QModelIndex current = m_kinds[kind].list->currentIndex();
    return current.isValid() ? m_kinds[kind].model->RecordAt(current.row()) : nullptr;
}

void TfmACTData::OpenRecord(DataKind kind, void* record)
{
    // No record, no viewer. The viewer is modal over this page.
    if (record)
        kKindViews[kind].open(this, record, m_pReview->Data());
}

void TfmACTData::lvAddrDblClick()
{
    OpenRecord(kAddr, SelectedRecord(kAddr));
}

void TfmACTData::lvDateDblClick()
{
    OpenRecord(kDate, SelectedRecord(kDate));
}

void TfmACTData::lvTaskDblClick()
{
    OpenRecord(kTask, SelectedRecord(kTask));
}

void TfmACTData::lvNoteDblClick()
{
    OpenRecord(kNote, SelectedRecord(kNote));
}

void TfmACTData::btnKeepClick()
{
    const DataKind kind = CurrentKind();
    if (!IsKindShown(kind))
        return;
    DupListModel* model = m_kinds[kind].model;
    // The model's row is mapped to the review's index, which the filter can make differ from the
    // row. -1 means no current row.
    const int index = model->IndexAt(m_kinds[kind].list->currentIndex().row());
    if (index < 0)
        return;
    // KeepThisOne returns the index of the record that stayed until now, or kNotKept when nothing
    // changed. Both rows are then redrawn.
    const std::ptrdiff_t previous = m_pReview->Kind(kind).KeepThisOne(static_cast<std::size_t>(index));
    if (previous == KindReview::kNotKept)
        return;
    model->RecordsChanged({index, static_cast<int>(previous)});
    // The copies of the group are now compared with another record.
    model->MatchChanged();
    UpdateCurrentRow();
}

void TfmACTData::ToggleCurrentTick(DataKind kind)
{
    const QModelIndex current = m_kinds[kind].list->currentIndex();
    // No current row means no toggle; the model changes the tick and sends dataChanged, which
    // AnnounceTick picks up.
    if (current.isValid())
        m_kinds[kind].model->SetChecked(current.row(), !m_kinds[kind].model->IsChecked(current.row()));
}

void TfmACTData::MakeFirstRowCurrent(DataKind kind)
{
    QTreeView* list = m_kinds[kind].list;
    // An empty list is left with no current row, and the compare pane then shows nothing.
    if (m_kinds[kind].model->rowCount() > 0)
        list->setCurrentIndex(m_kinds[kind].model->index(0, 0));
}

void TfmACTData::UpdateCurrentRow()
{
    const DataKind kind = CurrentKind();
    const KindReview& review = m_pReview->Kind(kind);
    const DupListModel* model = m_kinds[kind].model;
    // A hidden kind, or no current row, gives index -1; the pane is then emptied.
    const int index = IsKindShown(kind) ? model->IndexAt(m_kinds[kind].list->currentIndex().row()) : -1;
    const void* record = index >= 0 ? model->Record(index) : nullptr;
    const void* kept = nullptr;
    QString why;
    if (record) {
        const auto row = static_cast<std::size_t>(index);
        // A similar record is compared with the record that stays in its similar group; the full view lists
        // it among every record, where only the groups know it.
        kept = review.KeptOfRow(row);
        if (!kept && review.ListsAll() && !IsFindingSimilar())
            kept = review.SimilarGroups().KeptOf(record);
        // The explanation of the match is given only in the duplicate listing, where rows belong
        // to groups.
        if (!review.ListsAll())
            why = MatchExplanation(review, row);
    }
    // A record that is itself the kept one is compared with nothing. Keep is enabled only for a
    // record in a group that another record stays in.
    pCompare->ShowRecords(kind, record, kept == record ? nullptr : kept, AppSettings, why);
    btnKeep->setEnabled(kept && kept != record);
}

void TfmACTData::ApplyFilter(DataKind kind, const QString& text)
{
    // One list is narrowed at a time: the one in view.
    if (m_filteredKind != kind)
        m_kinds[m_filteredKind].model->SetFilter(QString());
    // Only one list is filtered at a time: the one in view, as the earlier line clears the old
    // one.
    m_filteredKind = kind;
    DupListModel* model = m_kinds[kind].model;
    // The same text again does nothing, so switching back to a tab with its filter unchanged keeps
    // its current row.
    if (model->Filter() == text)
        return;
    const int current = model->IndexAt(m_kinds[kind].list->currentIndex().row());
    model->SetFilter(text);
    // The current record stays current when it is still shown.
    const int row = model->RowOfIndex(current);
    if (row >= 0)
        m_kinds[kind].list->setCurrentIndex(model->index(row, 0));
    else
        MakeFirstRowCurrent(kind);
}

bool TfmACTData::eventFilter(QObject* watched, QEvent* event)
{
    // The selection's colour follows the focus (SingleLineDelegate): the whole row, not only its first cell.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        // The lists are redrawn on a focus change, because SingleLineDelegate colours the
        // selection by focus.
        for (const KindControls& kind : m_kinds)
            if (watched == kind.list)
                kind.list->viewport()->update();
    }
    if (event->type() == QEvent::KeyPress) {
        for (const RecordKind kind : kAllRecordKinds) {
            if (watched != m_kinds[kind].list)
                continue;
            const auto* key = static_cast<QKeyEvent*>(event);
            // Any modifier other than the keypad's leaves the key to the view, so Shift+Space or
            // Ctrl+Enter keep the view's own behaviour.
            if (key->modifiers() & ~Qt::KeypadModifier)
                return false;
            switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // Enter opens the current record (not the selected one), and the view never sees
                // the key.
                OpenRecord(kind, CurrentRecord(kind));
                return true;
            case Qt::Key_Space:
                // Space toggles the current row's tick; returning true keeps the view from also
                // acting on Space.
                ToggleCurrentTick(kind);
                return true;
            default:
                return false;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfmACTData::hideEvent(QHideEvent* event)
{
    // Leaving the page (not a minimised window): the next load frees the records the rows point at, and
    // the ticks are committed or given up by then anyway.
    if (isHidden()) {
        // The models are emptied before the records are freed, so no row is left pointing at freed
        // data, and the compare pane lets go of its records too.
        for (KindControls& kind : m_kinds)
            kind.model->Clear();
        pCompare->ShowRecords(kAddr, nullptr, nullptr, AppSettings);
    }
    QWidget::hideEvent(event);
}
