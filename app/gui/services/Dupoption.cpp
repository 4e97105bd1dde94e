/*
 * Builds the duplicate-criteria dialog from constant tables. kTabs makes the tabs, kBoxes puts one
 * checkbox per rule field into a column of its tab's grid, and kMatchBoxes adds the "Also count as
 * equal" group to the contacts tab. Every box backed by a settings flag is recorded in
 * m_flagBoxes, so Exchange can copy in either direction through member pointers. On the similar
 * tab, UpdateSimilar keeps the threshold row, the histogram and its caption in step; it runs at
 * construction, after Exchange, after new scores and on each box or spin change. OK writes the
 * boxes into the copy and accepts, while Cancel leaves the copy untouched.
 */
#include "gui/services/Dupoption.h"

#include "gui/services/HeaderBand.h"
#include "gui/services/ScoreHistogram.h"

#include "core/Similar.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Design client size: the dialog starts fixed at this size, and KeepContentsFitting may grow it
// when the laid-out contents need more.
constexpr int kClientWidth = 534;
constexpr int kClientHeight = 498;
constexpr int kHeaderHeight = 72;

// changeable false disables every box built for that tab; name becomes the tab page's object name.
struct TabInfo
{
    const char* name;
    const char* caption;
    bool changeable;
};

// A tab's index here is the index BoxInfo::tab uses and the index pMain->widget() returns, because
// the tabs are added in this order; the similar tab comes after them, at index 3.
constexpr TabInfo kTabs[] = {
    {"tAddr", "Contacts", true},
    {"tDate", "Calendar", false},
    {"tTask", "Task", false},
};

// column runs from 1 to kColumns and the constructor subtracts 1; a null flag shows the box but
// leaves it out of m_flagBoxes, so Exchange never reads or sets it.
struct BoxInfo
{
    int tab;
    const char* name;
    const char* caption;
    int column;
    bool AppSettingsData::*flag;
};

// In keyboard order per tab.
constexpr BoxInfo kBoxes[] = {
    {0, "cbAddrDisplayName", "Display Name", 1, &AppSettingsData::AddrDisplayName},
    {0, "cbAddrEmail", "Email", 1, &AppSettingsData::AddrEmail},
    {0, "cbAddrPhone", "Phone", 1, &AppSettingsData::AddrPhone},
    {0, "cbAddrAddr", "Address", 1, &AppSettingsData::AddrAddress},
    {0, "cbAddrCompany", "Company Name", 2, &AppSettingsData::AddrCompanyName},
    {0, "cbAddrTitle", "Job Title", 2, &AppSettingsData::AddrTitle},
    {0, "cbAddrIM", "Instant Messaging", 2, &AppSettingsData::AddrIM},
    {0, "cbAddrWebsite", "Web Site", 2, &AppSettingsData::AddrWebSite},
    {0, "cbAddrDate", "Date", 3, nullptr},
    {0, "cbAddrNote", "Notes", 3, &AppSettingsData::AddrNote},
    {1, "cbDateSubject", "Subject", 1, &AppSettingsData::DateSubject},
    {1, "cbDateStartTime", "Start Time", 1, &AppSettingsData::DateStartTime},
    {1, "cbDateEndTime", "End Time", 1, &AppSettingsData::DateEndTime},
    {1, "cbDateAllDayEvent", "All Day Event", 1, &AppSettingsData::DateAllDayEvent},
    {1, "cbDateLocation", "Location", 2, &AppSettingsData::DateLocation},
    {1, "cbDateNote", "Notes", 2, &AppSettingsData::DateNote},
    {2, "cbTaskSubject", "Subject", 1, &AppSettingsData::TaskSubject},
    {2, "cbTaskImportance", "Priority", 1, &AppSettingsData::TaskImportance},
    {2, "cbTaskDueDate", "Due Date", 1, &AppSettingsData::TaskDueDate},
    {2, "cbTaskNote", "Notes", 1, &AppSettingsData::TaskNote},
};

// Each BoxInfo::column must be at most this, or the rows table and the grid are indexed past their
// columns.
constexpr int kColumns = 3;

struct MatchBoxInfo
{
    const char* name;
    const char* caption;
    const char* tip;
    bool AppSettingsData::*flag;
};

// "Also count as equal", below the contact boxes. The mnemonics stay clear of "&OK" and "&Cancel".
constexpr MatchBoxInfo kMatchBoxes[] = {
    {"cbMatchBlanks", "Extra &blanks (all kinds)",
     "Leading and trailing spaces, tabs and line breaks are ignored and every run of them inside a text "
     "counts as one space, in every compared field of contacts, calendar, tasks and notes.",
     &AppSettingsData::MatchBlanks},
    {"cbMatchPunct", "&Punctuation in names",
     "The characters . , ' and - are ignored in Display Name, first, middle and last name and Company Name: "
     "\"David Q. Scott\" equals \"David Q Scott\".",
     &AppSettingsData::MatchPunct},
    {"cbMatchPhone", "Phone &digits only",
     "Phone numbers compare by their digits only: \"(505) 555-6363\" equals \"505.555.6363\".",
     &AppSettingsData::MatchPhone},
    {"cbMatchEmail", "&E-mail in any case",
     "E-mail addresses compare without regard to letter case, even when the review step's case box is ticked.",
     &AppSettingsData::MatchEmail},
};

const char* const kFindSimilarTip =
    "After the exact duplicates, look for contacts that are most likely one person although the rules see "
    "them differ: a typo, a nickname, swapped names, a missing field. They are listed below the exact "
    "duplicates with their score and why, and never ticked for you: tick the ones that should go.";
const char* const kScoreText =
    "A pair's score is the probability, in percent, that its two contacts are one person, as learnt from "
    "your own records. Pairs from this score up are listed below the exact duplicates.";

// Word wrap gives the label a height for its width, which the contents fitter asks the layout for
// when it sizes the dialog.
QLabel* MakeText(const char* text, QWidget* parent)
{
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

TfmDupOption::TfmDupOption(QWidget* owner, const AppSettingsData& settings) : QDialog(owner), m_settings(settings)
{
    setObjectName(QStringLiteral("fmDupOption"));
    setWindowTitle(QStringLiteral("Set Velloran Options"));
    setFixedSize(kClientWidth, kClientHeight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A null step name gives a band with the logo and title only.
    layout->addWidget(new HeaderBand(kHeaderHeight, nullptr, this));

    auto* body = new QVBoxLayout;
    body->setContentsMargins(20, 14, 20, 14);
    body->setSpacing(8);
    body->addWidget(
        MakeText("You may customize the duplicate criteria here, Velloran will check the data fields below:", this));
    body->addWidget(MakeText(
        "If two records have the same content in the selected fields, they will be treated as Duplicates.", this));
    body->addSpacing(6);

    pMain = new QTabWidget(this);
    pMain->setObjectName(QStringLiteral("pMain"));
    // Kept by tab index so that the boxes, and later the match group, can be placed after every
    // tab exists.
    QGridLayout* grids[std::size(kTabs)];
    for (std::size_t i = 0; i < std::size(kTabs); ++i) {
        auto* tab = new QWidget(pMain);
        tab->setObjectName(QString::fromLatin1(kTabs[i].name));
        grids[i] = new QGridLayout(tab);
        grids[i]->setContentsMargins(24, 20, 24, 20);
        grids[i]->setHorizontalSpacing(32);
        grids[i]->setVerticalSpacing(10);
        for (int column = 0; column < kColumns; ++column)
            grids[i]->setColumnStretch(column, 1);
        pMain->addTab(tab, QString::fromLatin1(kTabs[i].caption));
    }

    // Next free row per tab and column, all starting at 0. For example, contacts column 1 takes
    // Display Name, Email, Phone and Address at rows 0 to 3, while column 3 takes Date at row 0
    // and Notes at row 1.
    int rows[std::size(kTabs)][kColumns] = {};
    for (const BoxInfo& info : kBoxes) {
        QWidget* tab = pMain->widget(info.tab);
        auto* box = new QCheckBox(QString::fromLatin1(info.caption), tab);
        box->setObjectName(QString::fromLatin1(info.name));
        // A tab whose rules are fixed stays selectable, so its rules can be seen; only its boxes are off.
        box->setEnabled(kTabs[info.tab].changeable);
        int& row = rows[info.tab][info.column - 1];
        grids[info.tab]->addWidget(box, row++, info.column - 1, Qt::AlignTop);
        // Only the contacts "Date" box has no flag, so it stays unticked and unsaved.
        if (info.flag)
            m_flagBoxes.push_back({box, info.flag});
    }

    // The options change how the ticked fields compare; they tick no field themselves.
    auto* gbMatch = new QGroupBox(QStringLiteral("Also count as equal"), pMain->widget(0));
    gbMatch->setObjectName(QStringLiteral("gbMatch"));
    auto* matchGrid = new QGridLayout(gbMatch);
    matchGrid->setHorizontalSpacing(32);
    matchGrid->setColumnStretch(0, 1);
    matchGrid->setColumnStretch(1, 1);
    for (std::size_t i = 0; i < std::size(kMatchBoxes); ++i) {
        const MatchBoxInfo& info = kMatchBoxes[i];
        auto* box = new QCheckBox(QString::fromLatin1(info.caption), gbMatch);
        box->setObjectName(QString::fromLatin1(info.name));
        box->setToolTip(QString::fromLatin1(info.tip));
        // Two boxes per row, filled across: i = 0, 1 go to row 0 in columns 0 and 1, and i = 2, 3
        // go to row 1.
        matchGrid->addWidget(box, static_cast<int>(i / 2), static_cast<int>(i % 2));
        m_flagBoxes.push_back({box, info.flag});
    }
    // The contacts grid holds four rows at this point (columns 1 and 2 each have four boxes), so
    // the group lands in row 4 and spans all three columns.
    grids[0]->addWidget(gbMatch, grids[0]->rowCount(), 0, 1, kColumns);

    // An empty stretching row below the last one keeps the boxes packed at the top of each tab.
    for (auto* grid : grids)
        grid->setRowStretch(grid->rowCount(), 1);

    auto* similarTab = new QWidget(pMain);
    similarTab->setObjectName(QStringLiteral("tSimilar"));
    auto* similar = new QVBoxLayout(similarTab);
    similar->setContentsMargins(16, 12, 16, 10);
    similar->setSpacing(6);
    // F and S are no other box's or button's mnemonic.
    cbFindSimilar = new QCheckBox(QStringLiteral("&Find similar contacts"), similarTab);
    cbFindSimilar->setObjectName(QStringLiteral("cbFindSimilar"));
    cbFindSimilar->setToolTip(QString::fromLatin1(kFindSimilarTip));
    // Listed with the other flag boxes, so Exchange ticks and saves it like any rule.
    m_flagBoxes.push_back({cbFindSimilar, &AppSettingsData::FindSimilar});
    similar->addWidget(cbFindSimilar);
    // The threshold, its label and its unit are switched on and off together.
    pThreshold = new QWidget(similarTab);
    auto* thresholdRow = new QHBoxLayout(pThreshold);
    thresholdRow->setContentsMargins(0, 0, 0, 0);
    auto* lblThreshold = new QLabel(QStringLiteral("&Score from"), pThreshold);
    lblThreshold->setObjectName(QStringLiteral("lblThreshold"));
    seThreshold = new QSpinBox(pThreshold);
    seThreshold->setObjectName(QStringLiteral("seThreshold"));
    // The default is set here, so the box holds a valid value even if Exchange(false) is never
    // called.
    seThreshold->setRange(1, 100);
    seThreshold->setValue(kDefaultSimilarThreshold);
    seThreshold->setToolTip(QStringLiteral("Similar pairs scoring this or more are listed (1 to 100)."));
    // The "&S" mnemonic of the label moves focus to the spin box.
    lblThreshold->setBuddy(seThreshold);
    thresholdRow->addWidget(lblThreshold);
    thresholdRow->addWidget(seThreshold);
    thresholdRow->addWidget(new QLabel(QStringLiteral("up"), pThreshold));
    thresholdRow->addStretch(1);
    similar->addWidget(pThreshold);
    similar->addWidget(MakeText(kScoreText, similarTab));
    pScores = new ScoreHistogram(similarTab);
    // The line below the chart says in words what it shows.
    pScores->setAccessibleName(QStringLiteral("Scores of the compared pairs"));
    // Stretch 1 gives the chart whatever height the tab has left.
    similar->addWidget(pScores, 1);
    lblScores = new QLabel(similarTab);
    lblScores->setObjectName(QStringLiteral("lblScores"));
    similar->addWidget(lblScores);
    pMain->addTab(similarTab, QStringLiteral("Similar"));

    body->addWidget(pMain, 1);
    layout->addLayout(body, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(20, 0, 20, 16);
    buttons->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnOK->setMinimumWidth(90);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setMinimumWidth(90);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    connect(cbFindSimilar, &QCheckBox::toggled, this, &TfmDupOption::UpdateSimilar);
    connect(seThreshold, &QSpinBox::valueChanged, this, &TfmDupOption::UpdateSimilar);
    // Brings the threshold row and the caption in line with the initial unticked box and the
    // default threshold.
    UpdateSimilar();

    connect(btnOK, &QPushButton::clicked, this, &TfmDupOption::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Not resizable: the fitter fixes the size and, if it must grow, moves the dialog by half the
    // growth so that it stays centred.
    KeepContentsFitting(this, QSize(kClientWidth, kClientHeight), false);
    // Centred on the primary screen's free area at the design size; with no primary screen the
    // position is left as it is.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

bool TfmDupOption::Exchange(bool save)
{
    for (const FlagBox& item : m_flagBoxes) {
        if (save)
            m_settings.*item.flag = item.box->isChecked();
        else
            item.box->setChecked(m_settings.*item.flag);
    }
    // The box shows a stored value out of range as the pass reads it; only a change is written back.
    const int stored = similar::ClampThreshold(m_settings.SimilarThreshold);
    if (!save)
        seThreshold->setValue(stored);
    else if (seThreshold->value() != stored)
        m_settings.SimilarThreshold = seThreshold->value();
    // setChecked and setValue emit signals only on a real change, so this call covers the case
    // where loading changed nothing.
    UpdateSimilar();
    return true;
}

// The array index is the score, from 0 to 100, and the element is the number of pairs that scored
// it.
void TfmDupOption::SetSimilarScores(const std::array<std::uint64_t, 101>& pairs)
{
    pScores->SetCounts(pairs);
    // The caption's counts depend on the new data even when the threshold has not moved.
    UpdateSimilar();
}

void TfmDupOption::UpdateSimilar()
{
    // The spin box stays settable only while the similar pass is on; the chart still follows its
    // value either way.
    pThreshold->setEnabled(cbFindSimilar->isChecked());
    const int threshold = seThreshold->value();
    pScores->SetThreshold(threshold);
    // With no pairs there is nothing to count, so the caption is emptied and the chart alone
    // speaks.
    if (!pScores->HasPairs()) {
        lblScores->clear();
        return;
    }
    // The English locale keeps digit grouping the same on every system: 12345 becomes "12,345".
    const QLocale english(QLocale::English);
    const std::uint64_t listed = pScores->PairsFrom(threshold);
    // For example, listed = 1, threshold = 80 and 4560 compared give "1 pair from 80 up, of 4,560
    // compared"; any other count takes "pairs".
    lblScores->setText(QStringLiteral("%1 %2 from %3 up, of %4 compared")
                           .arg(english.toString(static_cast<qulonglong>(listed)),
                                listed == 1 ? QStringLiteral("pair") : QStringLiteral("pairs"))
                           .arg(threshold)
                           .arg(english.toString(static_cast<qulonglong>(pScores->TotalPairs()))));
}

void TfmDupOption::btnOKClick()
{
    // The copy is filled before accept(), so exec() returns Accepted with Settings() already
    // holding the choices.
    Exchange(true);
    accept();
}
