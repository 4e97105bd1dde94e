// The fit check must see each kind of fault in a small window made to show it, and nothing in one
// laid out as it should be.
#include "FitCheck.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The control is returned so that creating, naming and placing it fit in one expression.
template <class Control> Control* Named(Control* control, const char* name)
{
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

// The test looks for `culprit` in the joined fault lines, which works because Name puts the object
// name at the start of each line.
struct Case
{
    const char* what;
    // Fills the window; the fault found must name `culprit`.
    std::function<void(QWidget*)> build;
    const char* culprit;
};

// This text is far wider than the 50 to 120 pixels the cases give their controls.
const char* const kLongText = "Customize Duplicate Checking Rules";

const Case kCases[] = {
    {"a label narrower than its text",
     [](QWidget* w) { Named(new QLabel(kLongText, w), "lblNarrow")->setGeometry(10, 10, 60, 30); }, "lblNarrow"},
    {"a label lower than its text",
     [](QWidget* w) { Named(new QLabel("Low", w), "lblLow")->setGeometry(10, 10, 100, 4); }, "lblLow"},
    {"a wrapped label lower than its lines",
     [](QWidget* w) {
         // Three copies of the long text wrap to many lines at 120 wide, far taller than the 20
         // pixels given.
         auto* label = Named(new QLabel(QString(kLongText) + " " + kLongText + " " + kLongText, w), "lblWrapped");
         label->setWordWrap(true);
         label->setGeometry(10, 10, 120, 20);
     },
     "lblWrapped"},
    {"a button narrower than its text",
     [](QWidget* w) { Named(new QPushButton(kLongText, w), "btnNarrow")->setGeometry(10, 10, 90, 30); }, "btnNarrow"},
    {"a check box narrower than its text",
     [](QWidget* w) { Named(new QCheckBox(kLongText, w), "cbNarrow")->setGeometry(10, 10, 80, 24); }, "cbNarrow"},
    {"a group box narrower than its title",
     [](QWidget* w) { Named(new QGroupBox(kLongText, w), "gbNarrow")->setGeometry(10, 10, 50, 60); }, "gbNarrow"},
    {"a drop-down narrower than an item",
     [](QWidget* w) {
         auto* box = Named(new QComboBox(w), "cbxNarrow");
         box->addItems({"Short", kLongText});
         // The field of a 90-wide drop-down is narrower than the long item, while "Short" fits.
         box->setGeometry(10, 10, 90, 28);
     },
     "cbxNarrow"},
    {"a page control narrower than its tabs",
     [](QWidget* w) {
         auto* pages = Named(new QTabWidget(w), "pNarrow");
         for (const char* caption : {"Contacts (12 Dups)", "Calendar (3 Dups)", "Tasks (1 Dup)", "Notes (4 Dups)"})
             pages->addTab(new QWidget, caption);
         // At 150 wide, the four captions cannot all be shown in full on the tab bar.
         pages->setGeometry(10, 10, 150, 100);
     },
     "pNarrow"},
    {"an edit box lower than a line",
     [](QWidget* w) { Named(new QLineEdit("text", w), "edtLow")->setGeometry(10, 10, 120, 8); }, "edtLow"},
    {"a control reaching out of its parent",
     [](QWidget* w) { Named(new QPushButton("&OK", w), "btnOut")->setGeometry(280, 10, 90, 30); }, "btnOut"},
    {"two controls over each other",
     [](QWidget* w) {
         // Spanning 10 to 99 across and 10 to 39 down, this button overlaps the next one, which
         // spans 60 to 149 and 20 to 49.
         Named(new QPushButton("&OK", w), "btnFirst")->setGeometry(10, 10, 90, 30);
         Named(new QPushButton("&Cancel", w), "btnSecond")->setGeometry(60, 20, 90, 30);
     },
     "btnFirst"},
    {"a layout given less than it needs",
     [](QWidget* w) {
         // The three long-text buttons in a row need far more than 300, so the layout check names
         // pSqueezed.
         auto* inner = Named(new QWidget(w), "pSqueezed");
         auto* row = new QHBoxLayout(inner);
         for (int i = 0; i < 3; ++i)
             row->addWidget(new QPushButton(kLongText, inner));
         inner->setGeometry(0, 0, 300, 60);
     },
     "pSqueezed"},
};

TEST(FitCheck, FindsEachKindOfFault)
{
    // Each case gets a fresh window, so one case's controls never cause another's faults.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        window.setObjectName("fmTest");
        // A fixed 300 x 200 window gives every case the same parent area, and the btnOut case
        // depends on that width.
        window.setFixedSize(300, 200);
        c.build(&window);
        window.show();
        // The paged check is used, so the tab widget case also runs every page.
        const QStringList faults = fitcheck::MisfitsOnEveryPage(&window);
        ASSERT_FALSE(faults.isEmpty());
        EXPECT_TRUE(faults.join('\n').contains(QString::fromLatin1(c.culprit))) << faults.join('\n').toStdString();
    }
}

TEST(FitCheck, FindsNothingInAWindowLaidOutByItsLayouts)
{
    // This test expects no faults at all, so it is skipped where the font makes text widths
    // meaningless.
    SKIP_WHERE_FIT_IS_NOT_MEASURED();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* pages = new QTabWidget(&window);
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(new QCheckBox(kLongText, page));
    auto* wrapped = new QLabel(QString(kLongText) + " " + kLongText + " " + kLongText, page);
    wrapped->setWordWrap(true);
    pageLayout->addWidget(wrapped);
    pages->addTab(page, "Contacts (12 Dups)");
    pages->addTab(new QLabel("Second page"), "Calendar (3 Dups)");
    layout->addWidget(pages);
    auto* group = new QGroupBox(kLongText, &window);
    auto* groupRow = new QHBoxLayout(group);
    groupRow->addWidget(new QLineEdit(group));
    // Narrower than the style's least width for a button with text, yet the text fits.
    auto* browse = new QPushButton("...", group);
    // CheckButton compares the text with the contents rectangle and not with the style's least
    // button width, so this 32-pixel button passes.
    browse->setFixedWidth(32);
    groupRow->addWidget(browse);
    auto* box = new QComboBox(group);
    box->addItems({"Short", kLongText});
    groupRow->addWidget(box);
    layout->addWidget(group);
    // Hidden controls may lie anywhere.
    (new QPushButton("&Hidden", &window))->hide();
    // The window is shown before measuring, as Misfits requires, and its layouts give every
    // control its size.
    window.show();
    const QStringList faults = fitcheck::MisfitsOnEveryPage(&window);
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

} // namespace
