/*
 * Builds the ACT! calendar viewer and fills it from one CalendarRecord. The constructor creates
 * four tabs (General, Recurrence, Notes, Misc Fields), and the two Make functions lay out the
 * first two. The Recurrence tab holds a nested tab control with one page per recurrence kind, plus
 * a range group. FillControls resets the visible tab and runs one filler per tab. FillRecurrence
 * shows only the nested page that matches the record's RecurType, and hides the whole Recurrence
 * tab when the type is outside the daily-to-yearly range.
 */
#include "gui/viewers/Actdatedetail.h"

#include "gui/viewers/Viewers.h"

#include "ACT/ACTRecords.h"
#include "ACT/CxACTDate.h"
#include "core/DateText.h"
#include "core/RecordWords.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace viewers;

namespace {

using namespace recordwords;

// By the weekday bits: bit 0 Sunday to bit 6 Saturday.
constexpr struct
{
    // The object name of the day's check box, and the caption it shows.
    const char* name;
    const char* caption;
} kDays[7] = {
    {"cbSunday", "Sunday"},     {"cbMonday", "Monday"}, {"cbTuesday", "Tuesday"},   {"cbWednesday", "Wednesday"},
    {"cbThursday", "Thursday"}, {"cbFriday", "Friday"}, {"cbSaturday", "Saturday"},
};

// Anything without a word of its own is an appointment.
int EventTypeIndex(std::int32_t type)
{
    // The drop-down lists event types from 0 in order, as FillGeneral fills it, so a type with a
    // word is also its item index.
    return EventType(type) ? type : 0;
}

// The shared width of the recurrence start and end boxes.
constexpr int kDateBoxWidth = 110;

QLabel* MakeLabel(const char* text, QWidget* parent)
{
    return new QLabel(QString::fromLatin1(text), parent);
}

} // namespace

TfmACTDateDetail::TfmACTDateDetail(QWidget* owner)
    : TfmACTRecordDetail(owner, "fmACTDateDetail", "ACT! Calendar Record Details",
                         "View detail information of the ACT! Calendar record.")
{
    pDate = MakePageControl("pDate", this);
    tGen = AddPage(pDate, "tGen", "General");
    tRecur = AddPage(pDate, "tRecur", "Recurrence");
    tNotes = AddPage(pDate, "tNotes", "Notes");
    tMisc = AddPage(pDate, "tMisc", "Misc Fields");
    Body()->addWidget(pDate, 1);

    MakeGeneralPage();
    MakeRecurrencePage();

    memNotes = MakeMemo("memNotes", tNotes);
    (new QVBoxLayout(tNotes))->addWidget(memNotes);

    lvMisc = MakeList("lvMisc", {{"Field Name", 180}, {"Field Content", 300}}, tMisc);
    (new QVBoxLayout(tMisc))->addWidget(lvMisc);

    pDate->setCurrentWidget(tGen);
}

void TfmACTDateDetail::MakeGeneralPage()
{
    // Captions sit in columns 0, 2 and 4; their edits sit in 1, 3 and 5.
    auto* grid = new QGridLayout(tGen);
    grid->setContentsMargins(14, 14, 14, 14);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    // A span of 5 stretches the description across all three caption/edit pairs of the row below
    // it. Location does the same.
    edtDesc = AddEditRow(grid, 0, 0, "Description:", "edtDesc", tGen, 5);
    edtDate = AddEditRow(grid, 1, 0, "Date:", "edtDate", tGen);
    edtStartTime = AddEditRow(grid, 1, 2, "Start time:", "edtStartTime", tGen);
    edtEndTime = AddEditRow(grid, 1, 4, "End time:", "edtEndTime", tGen);
    edtLocation = AddEditRow(grid, 2, 0, "Location:", "edtLocation", tGen, 5);
    QLabel* typeLabel = MakeLabel("Event Type:", tGen);
    grid->addWidget(typeLabel, 3, 0);
    cbType = MakeDropDown("cbType", tGen);
    typeLabel->setBuddy(cbType);
    grid->addWidget(cbType, 3, 1);
    cbAllday = MakeCheckBox("cbAllday", "All day event", tGen);
    cbPrivate = MakeCheckBox("cbPrivate", "Is Private", tGen);
    grid->addWidget(cbAllday, 4, 1);
    grid->addWidget(cbPrivate, 5, 1);
    // Only the edit columns stretch, so captions keep their width.
    for (int column : {1, 3, 5})
        grid->setColumnStretch(column, 1);
    // Row 6 is empty and takes the spare height, keeping the controls at the top.
    grid->setRowStretch(6, 1);
}

// Fills grid row 0 with "Every", a fixed-width number box and the unit text. Callers place their
// other controls from row 1.
QLineEdit* TfmACTDateDetail::AddEveryRow(QGridLayout* grid, const char* name, const char* unit, QWidget* page)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    QLabel* every = MakeLabel("Every", page);
    row->addWidget(every);
    QLineEdit* edit = MakeEdit(name, page);
    edit->setFixedWidth(60);
    // Read as the row reads: "Every", the number, the unit.
    every->setBuddy(edit);
    // Strips the unit's punctuation, so "weeks on:" is read as "weeks on" and "days." as "days".
    edit->setAccessibleDescription(QString::fromLatin1(unit).remove(QLatin1Char(':')).remove(QLatin1Char('.')));
    row->addWidget(edit);
    row->addWidget(MakeLabel(unit, page));
    row->addStretch(1);
    // A column span of -1 lets the row run across every column the grid has.
    grid->addLayout(row, 0, 0, 1, -1);
    return edit;
}

void TfmACTDateDetail::MakeRecurrencePage()
{
    auto* layout = new QVBoxLayout(tRecur);
    pRecur = MakePageControl("pRecur", tRecur);
    tDaily = AddPage(pRecur, "tDaily", "Daily");
    tWeekly = AddPage(pRecur, "tWeekly", "Weekly");
    tMonthly = AddPage(pRecur, "tMonthly", "Monthly");
    tYearly = AddPage(pRecur, "tYearly", "Yearly");
    layout->addWidget(pRecur, 1);

    auto* daily = new QGridLayout(tDaily);
    edtRecurDays = AddEveryRow(daily, "edtRecurDays", "days.", tDaily);
    daily->setRowStretch(1, 1);

    auto* weekly = new QGridLayout(tWeekly);
    weekly->setVerticalSpacing(8);
    edtRecurWeeks = AddEveryRow(weekly, "edtRecurWeeks", "weeks on:", tWeekly);
    // Laid out Monday first, as a week reads.
    for (int i = 0; i < 7; ++i) {
        // i runs over the layout order while day indexes kDays and m_days. i = 0 gives Monday (day
        // 1) and i = 6 wraps to Sunday (day 0).
        const int day = (i + 1) % 7;
        m_days[day] = MakeCheckBox(kDays[day].name, kDays[day].caption, tWeekly);
        // Four boxes per row: Monday to Thursday fill row 1, and Friday, Saturday and Sunday fill
        // columns 0 to 2 of row 2.
        weekly->addWidget(m_days[day], 1 + i / 4, i % 4);
    }
    weekly->setRowStretch(3, 1);

    auto* monthly = new QGridLayout(tMonthly);
    edtRecurMonths = AddEveryRow(monthly, "edtRecurMonths", "months", tMonthly);
    monthly->addWidget(MakeLabel("By:", tMonthly), 1, 0);
    rbtnDate = MakeRadioButton("rbtnDate", "Date", tMonthly);
    rbtnDay = MakeRadioButton("rbtnDay", "Day", tMonthly);
    monthly->addWidget(rbtnDate, 1, 1);
    monthly->addWidget(rbtnDay, 1, 2);
    monthly->setColumnStretch(3, 1);
    monthly->setRowStretch(2, 1);

    auto* yearly = new QGridLayout(tYearly);
    edtRecurYears = AddEveryRow(yearly, "edtRecurYears", "years", tYearly);
    yearly->addWidget(MakeLabel("By:", tYearly), 1, 0);
    rbtnYearDate = MakeRadioButton("rbtnYearDate", "Date", tYearly);
    rbtnYearDay = MakeRadioButton("rbtnYearDay", "Day", tYearly);
    yearly->addWidget(rbtnYearDate, 1, 1);
    yearly->addWidget(rbtnYearDay, 1, 2);
    yearly->setColumnStretch(3, 1);
    yearly->setRowStretch(2, 1);

    // AddEditRow puts the Start caption and box in columns 0 and 1. Column 2 is a 24-pixel gap,
    // and the end choices sit in columns 3 and 4.
    auto* range = new QGroupBox(QStringLiteral(" Recurrence Range "), tRecur);
    range->setObjectName(QStringLiteral("gbRecurRange"));
    auto* rangeGrid = new QGridLayout(range);
    rangeGrid->setHorizontalSpacing(8);
    edtRecurStart = AddEditRow(rangeGrid, 0, 0, "Start:", "edtRecurStart", range);
    rbtnNoEnd = MakeRadioButton("rbtnNoEnd", "No end date", range);
    rbtnEndBy = MakeRadioButton("rbtnEndBy", "End by", range);
    edtRecurEnd = MakeEdit("edtRecurEnd", range);
    edtRecurEnd->setAccessibleName(QStringLiteral("End date"));
    rangeGrid->setColumnMinimumWidth(2, 24);
    rangeGrid->addWidget(rbtnNoEnd, 0, 3);
    rangeGrid->addWidget(rbtnEndBy, 1, 3);
    rangeGrid->addWidget(edtRecurEnd, 1, 4);
    // The same width for both dates, so the end box lines up in size with the start box.
    for (QLineEdit* date : {edtRecurStart, edtRecurEnd})
        date->setFixedWidth(kDateBoxWidth);
    rangeGrid->setColumnStretch(5, 1);
    layout->addWidget(range);
}

void TfmACTDateDetail::FillControls(const CalendarRecord& r)
{
    pDate->setCurrentWidget(tGen);
    FillGeneral(r);
    FillRecurrence(r);
    // MultiLineText turns CR and CRLF line ends into the newlines the memo breaks on.
    memNotes->setPlainText(MultiLineText(FieldText(r.Details)));
    FillMisc(r);
}

void TfmACTDateDetail::FillGeneral(const CalendarRecord& r)
{
    SetEditText(edtDesc, FieldText(r.Regarding));
    // Always formatted: an empty start shows no date and the time 00:00:00.
    SetEditText(edtDate, QString::fromStdString(DateText(r.StartTime)));
    SetEditText(edtStartTime, QString::fromStdString(TimeText(r.StartTime)));
    SetEditText(edtEndTime, QString::fromStdString(TimeText(r.EndTime)));
    SetEditText(edtLocation, FieldText(r.Location));
    cbAllday->setChecked(r.IsTimeless);
    cbPrivate->setChecked(r.IsPrivate);
    // Cleared first so that filling again for another record does not list the types twice.
    cbType->clear();
    // Stops at the first type EventType has no word for. That count is the number of items.
    for (std::int32_t type = 0; EventType(type); ++type)
        cbType->addItem(QString::fromLatin1(EventType(type)));
    cbType->setCurrentIndex(EventTypeIndex(r.EventType));
}

void TfmACTDateDetail::FillRecurrence(const CalendarRecord& r)
{
    const std::int32_t type = r.RecurType;
    // Any type outside RecurDaily to RecurYearly counts as no recurrence. The early return then
    // leaves the hidden page untouched.
    const bool recurs = type >= RecurDaily && type <= RecurYearly;
    SetPageVisible(pDate, tRecur, recurs);
    if (!recurs)
        return;

    // Exactly one nested page stays visible, the one for the type. The switch then makes it
    // current.
    SetPageVisible(pRecur, tDaily, type == RecurDaily);
    SetPageVisible(pRecur, tWeekly, type == RecurWeekly);
    SetPageVisible(pRecur, tMonthly, type == RecurMonthly);
    SetPageVisible(pRecur, tYearly, type == RecurYearly);
    // Each kind shows the same interval number, so it is formatted once.
    const QString interval = QString::asprintf("%d", r.RecurInterval);
    switch (type) {
    case RecurDaily:
        pRecur->setCurrentWidget(tDaily);
        SetEditText(edtRecurDays, interval);
        break;
    case RecurWeekly:
        pRecur->setCurrentWidget(tWeekly);
        SetEditText(edtRecurWeeks, interval);
        for (int day = 0; day < 7; ++day)
            m_days[day]->setChecked((r.RecurDays >> day) & 1);
        break;
    case RecurMonthly:
        pRecur->setCurrentWidget(tMonthly);
        SetEditText(edtRecurMonths, interval);
        (r.RecurByDate == kRecurByDate ? rbtnDate : rbtnDay)->setChecked(true);
        break;
    case RecurYearly:
        pRecur->setCurrentWidget(tYearly);
        SetEditText(edtRecurYears, interval);
        (r.RecurByDate == kRecurByDate ? rbtnYearDate : rbtnYearDay)->setChecked(true);
        break;
    }

    // The range: from the event's first day, to the recurrence's end when it has one.
    SetEditText(edtRecurStart, QString::fromStdString(DateText(r.StartTime)));
    // An end date at or below kNoRecurEnd counts as no end: No end date is checked and the end box
    // is emptied.
    const bool ends = r.RecurEndDate > kNoRecurEnd;
    (ends ? rbtnEndBy : rbtnNoEnd)->setChecked(true);
    SetEditText(edtRecurEnd, ends ? QString::fromStdString(DateText(r.RecurEndDate)) : QString());
}

void TfmACTDateDetail::FillMisc(const CalendarRecord& r)
{
    ListRows rows;
    // Unlike contacts and notes, a negative date gives no row here.
    if (r.CreateTime > 0)
        rows.push_back({QStringLiteral("Create Time"), QString::fromStdString(DateTimeText(r.CreateTime))});
    if (r.EditDate > 0)
        rows.push_back({QStringLiteral("Edit Date"), QString::fromStdString(DateTimeText(r.EditDate))});
    FillList(lvMisc, rows);
}

// Opens the calendar viewer for one entry, handing the entry and util to OpenViewer with
// TfmACTDateDetail as the viewer type.
void ShowCalendarDetail(QWidget* owner, CommDate* entry, CxACTDateUtil* util)
{
    OpenViewer<TfmACTDateDetail>(owner, entry, util);
}
