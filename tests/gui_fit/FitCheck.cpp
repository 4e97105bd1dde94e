/*
 * Measures the widgets of a shown window against what their text and layouts need, and returns the
 * faults as lines of text. Misfits walks every shown descendant that its owner does not place
 * itself, and CheckControl hands each one to a check for its kind. Every control then also gets
 * the layout, containment and sibling-overlap checks. Each fault line starts with Name, so a test
 * can look for a control's object name in the joined list. MisfitsOnEveryPage repeats Misfits once
 * for each combination of visible pages, then removes repeated lines.
 */
#include "FitCheck.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>

#include <functional>
#include <vector>

#ifdef _WIN32
#include "platform/WindowsApi.h"
#endif

namespace fitcheck {

namespace {

QString SizeText(const QSize& size)
{
    // For example, a control 120 wide and 8 high prints as "120 x 8".
    return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
}

QString ShownText(const QWidget* control)
{
    // Only labels, buttons and group boxes give text, so Name quotes a text only for these kinds.
    if (auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    if (auto* box = qobject_cast<const QGroupBox*>(control))
        return box->title();
    return QString();
}

// The control's name, or its class and text when it has none, and the nearest named control it lies in:
// names such as btnOK repeat across a window's parts.
QString Name(const QWidget* control)
{
    QString name = control->objectName();
    if (name.isEmpty()) {
        name = QString::fromLatin1(control->metaObject()->className());
        const QString text = ShownText(control);
        if (!text.isEmpty())
            name += QStringLiteral(" \"%1\"").arg(text);
    }
    // Only the nearest ancestor with a name not starting with qt_ is added. For example, an
    // unnamed QPushButton "&OK" inside gbOptions reads `QPushButton "&OK" in gbOptions`.
    for (const QWidget* parent = control->parentWidget(); parent; parent = parent->parentWidget()) {
        if (!parent->objectName().isEmpty() && !parent->objectName().startsWith(QLatin1String("qt_"))) {
            name += QStringLiteral(" in ") + parent->objectName();
            break;
        }
    }
    return name;
}

// Inside a list's or memo's viewport controls scroll, and the parts of a tab bar, a drop-down or a spin box
// are placed by their owner: neither is laid out by us.
bool PlacedByItsOwner(const QWidget* control, const QWidget* window)
{
    // The loop stops at the window's parent, so the window itself still counts as an owner when it
    // is one of these kinds.
    for (const QWidget* parent = control->parentWidget(); parent && parent != window->parentWidget();
         parent = parent->parentWidget()) {
        if (qobject_cast<const QTabBar*>(parent) || qobject_cast<const QComboBox*>(parent) ||
            qobject_cast<const QAbstractSpinBox*>(parent))
            return true;
        // This matches a control whose parent is the viewport of a scroll area, and not the
        // viewport itself, so the viewport is still checked.
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
            area && area->viewport() == parent)
            return true;
    }
    return false;
}

// Text as the style lays it out, the mnemonic's ampersand taking no room.
QSize TextSize(const QWidget* control, const QString& text)
{
    // An empty rectangle makes the style return only the size the text takes, and TextShowMnemonic
    // measures "&OK" as "OK".
    return control->style()
        ->itemTextRect(control->fontMetrics(), QRect(), Qt::TextShowMnemonic, control->isEnabled(), text)
        .size();
}

void Fault(QStringList& faults, const QWidget* control, const QString& what)
{
    faults << Name(control) + QStringLiteral(": ") + what;
}

void CheckLabel(QStringList& faults, const QLabel* label)
{
    if (label->text().isEmpty())
        return;
    // The width its longest line (or, wrapped, its longest word) needs, and the height its lines take at
    // the width it has.
    const int needWidth = label->minimumSizeHint().width();
    // heightForWidth gives -1 for a label without word wrap, and then the height of its
    // single-line size hint is used.
    int needHeight = label->heightForWidth(label->width());
    if (needHeight < 0)
        needHeight = label->sizeHint().height();
    // For example, the test's wrapped label is 120 wide but 20 high, while its three copies of the
    // long text need several lines at that width.
    if (label->width() < needWidth || label->height() < needHeight)
        Fault(faults, label,
              QStringLiteral("its text needs %1, the label is %2")
                  .arg(SizeText(QSize(needWidth, needHeight)), SizeText(label->size())));
}

void CheckButton(QStringList& faults, const QAbstractButton* button)
{
    if (button->text().isEmpty())
        return;
    // The option mirrors the button's state so that the style computes the same contents rectangle
    // it uses when it paints.
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    QStyle::SubElement contents;
    if (auto* push = qobject_cast<const QPushButton*>(button)) {
        contents = QStyle::SE_PushButtonContents;
        // Default and auto-default buttons can get an extra frame in some styles, and that frame
        // eats into the contents rectangle.
        if (push->autoDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
        if (push->isDefault())
            option.features |= QStyleOptionButton::DefaultButton;
        if (push->isFlat())
            option.features |= QStyleOptionButton::Flat;
        if (push->menu())
            option.features |= QStyleOptionButton::HasMenu;
    } else if (qobject_cast<const QCheckBox*>(button)) {
        contents = QStyle::SE_CheckBoxContents;
    } else if (qobject_cast<const QRadioButton*>(button)) {
        contents = QStyle::SE_RadioButtonContents;
    } else {
        // Tool buttons show an icon or size to their text themselves.
        if (button->width() < button->sizeHint().width() || button->height() < button->minimumSizeHint().height())
            Fault(faults, button,
                  QStringLiteral("needs %1, is %2").arg(SizeText(button->sizeHint()), SizeText(button->size())));
        // This return matters because `contents` is set only in the three branches that go on to
        // the room check.
        return;
    }
    const QRect room = button->style()->subElementRect(contents, &option, button);
    QSize need = TextSize(button, button->text());
    // An icon sits beside the text with a 4-pixel gap, so it widens the need and may raise it to
    // the icon's height.
    if (!option.icon.isNull())
        need = QSize(need.width() + option.iconSize.width() + 4, qMax(need.height(), option.iconSize.height()));
    if (room.width() < need.width() || room.height() < need.height())
        Fault(faults, button,
              QStringLiteral("its text needs %1, it has room for %2").arg(SizeText(need), SizeText(room.size())));
}

void CheckGroupBox(QStringList& faults, const QGroupBox* box)
{
    if (box->title().isEmpty())
        return;
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.textAlignment = box->alignment();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (box->isCheckable())
        option.subControls |= QStyle::SC_GroupBoxCheckBox;
    if (box->isFlat())
        option.features |= QStyleOptionFrame::Flat;
    // The style sizes the title's room in its own title font: that room must lie inside the box.
    const QRect title = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    // The reported width is the larger of the two needs. For example, a title ending at x 199
    // needs 200.
    if (!box->rect().contains(title) || box->width() < box->minimumSizeHint().width())
        Fault(faults, box,
              QStringLiteral("its title needs %1 wide, the box is %2")
                  .arg(qMax(title.right() + 1, box->minimumSizeHint().width()))
                  .arg(SizeText(box->size())));
}

void CheckTabBar(QStringList& faults, const QTabBar* bar)
{
    // A tab bar narrower than its tabs cuts their captions short or hides some behind scroll buttons.
    const bool across = bar->shape() == QTabBar::RoundedNorth || bar->shape() == QTabBar::RoundedSouth ||
                        bar->shape() == QTabBar::TriangularNorth || bar->shape() == QTabBar::TriangularSouth;
    const QSize need = bar->sizeHint();
    // Horizontal bars are measured across their width and the West and East shapes by their
    // height, since tabs are packed only along that direction.
    if (across ? bar->width() < need.width() : bar->height() < need.height())
        Fault(faults, bar, QStringLiteral("its tabs need %1, it is %2").arg(SizeText(need), SizeText(bar->size())));
}

void CheckComboBox(QStringList& faults, const QComboBox* box)
{
    // The height is checked even for editable drop-downs, whose items are not measured below.
    if (box->height() < box->minimumSizeHint().height())
        Fault(faults, box,
              QStringLiteral("needs %1 high, is %2").arg(box->minimumSizeHint().height()).arg(SizeText(box->size())));
    // An editable drop-down shows its text in a line edit, so the width of its items is not
    // checked.
    if (box->isEditable())
        return;
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = false;
    option.frame = box->hasFrame();
    option.subControls = QStyle::SC_All;
    // The style draws the text a pixel in from each side of the field.
    const int room =
        box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box).width() - 2;
    // Each item wider than the field gives its own fault line. For example, with a field of 80,
    // only the item "Customize Duplicate Checking Rules" is reported.
    for (int i = 0; i < box->count(); ++i) {
        int need = box->fontMetrics().horizontalAdvance(box->itemText(i));
        if (!box->itemIcon(i).isNull())
            need += box->iconSize().width() + 4;
        if (room < need)
            Fault(
                faults, box,
                QStringLiteral("item \"%1\" needs %2 wide, the field is %3").arg(box->itemText(i)).arg(need).arg(room));
    }
}

void CheckEdit(QStringList& faults, const QWidget* edit)
{
    // Room for a few characters of what it holds, and for the full height of a line.
    const QSize least = edit->minimumSizeHint();
    int needWidth = least.width();
    // A line edit needs room for at least five average characters, e.g. 35 pixels at an average of
    // 7. Spin boxes need only their minimumSizeHint.
    if (qobject_cast<const QLineEdit*>(edit))
        needWidth = qMax(needWidth, 5 * edit->fontMetrics().averageCharWidth());
    if (edit->width() < needWidth || edit->height() < least.height())
        Fault(
            faults, edit,
            QStringLiteral("needs %1, is %2").arg(SizeText(QSize(needWidth, least.height())), SizeText(edit->size())));
}

void CheckScrollArea(QStringList& faults, const QAbstractScrollArea* area)
{
    // A list or memo shows at least two lines of a few characters each.
    const QWidget* viewport = area->viewport();
    // The viewport is measured, not the area, so frames and scroll bars do not count as room. With
    // an average character width of 7 and a line spacing of 16, the need is 28 x 32.
    const QSize need(4 * area->fontMetrics().averageCharWidth(), 2 * area->fontMetrics().lineSpacing());
    if (viewport->width() < need.width() || viewport->height() < need.height())
        Fault(faults, area,
              QStringLiteral("shows %1 of its contents, needs %2").arg(SizeText(viewport->size()), SizeText(need)));
}

void CheckHeader(QStringList& faults, const QHeaderView* header)
{
    // Column captions at their full height; a column narrower than its caption is the user's to widen.
    const bool across = header->orientation() == Qt::Horizontal;
    const QSize need = header->sizeHint();
    // A horizontal header is checked only in height and a vertical one only in width, since column
    // and row sizes are left to the user.
    if (across ? header->height() < need.height() : header->width() < need.width())
        Fault(faults, header,
              QStringLiteral("its captions need %1, it is %2").arg(SizeText(need), SizeText(header->size())));
}

void CheckLayout(QStringList& faults, const QWidget* widget)
{
    // Given less than its layout's least, every control in it is squeezed below what it needs.
    const QLayout* layout = widget->layout();
    if (!layout || layout->isEmpty())
        return;
    // totalMinimumSize includes the layout's margins along with the least sizes of its items.
    const QSize least = layout->totalMinimumSize();
    if (widget->width() < least.width() || widget->height() < least.height())
        Fault(faults, widget,
              QStringLiteral("its contents need %1, it is %2").arg(SizeText(least), SizeText(widget->size())));
}

bool Shown(const QWidget* widget)
{
    // Windows are left out because they are checked on their own, and so are zero-sized widgets
    // because they show nothing.
    return widget->isVisible() && !widget->isWindow() && !widget->size().isEmpty();
}

void CheckPlace(QStringList& faults, const QWidget* control, const QWidget* window)
{
    const QWidget* parent = control->parentWidget();
    // The geometry is given in the parent's coordinates. For example, the test's btnOut at x 280
    // and 90 wide ends at 369, past a parent 300 wide.
    if (!parent->rect().contains(control->geometry()))
        Fault(faults, control,
              QStringLiteral("reaches out of %1 (%2 at %3,%4 in %5)")
                  .arg(parent == window || parent->objectName().isEmpty() ? QStringLiteral("its parent")
                                                                          : parent->objectName(),
                       SizeText(control->size()))
                  .arg(control->x())
                  .arg(control->y())
                  .arg(SizeText(parent->size())));
}

void CheckSiblings(QStringList& faults, const QWidget* parent, const QWidget* window)
{
    // Only direct children count, since widgets under different parents are clipped to their own
    // parent.
    std::vector<const QWidget*> shown;
    for (QObject* child : parent->children()) {
        auto* widget = qobject_cast<const QWidget*>(child);
        if (widget && Shown(widget) && !PlacedByItsOwner(widget, window))
            shown.push_back(widget);
    }
    // Each pair is compared once, so an overlap gives a single line naming the earlier child
    // first.
    for (std::size_t i = 0; i < shown.size(); ++i) {
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            if (shown[i]->geometry().intersects(shown[j]->geometry()))
                faults << QStringLiteral("%1 and %2 overlap").arg(Name(shown[i]), Name(shown[j]));
        }
    }
}

void CheckControl(QStringList& faults, const QWidget* control, const QWidget* window)
{
    // The order matters here: QHeaderView is itself a scroll area, so it must be matched before
    // QAbstractScrollArea.
    if (auto* label = qobject_cast<const QLabel*>(control))
        CheckLabel(faults, label);
    else if (auto* button = qobject_cast<const QAbstractButton*>(control))
        CheckButton(faults, button);
    else if (auto* box = qobject_cast<const QGroupBox*>(control))
        CheckGroupBox(faults, box);
    else if (auto* bar = qobject_cast<const QTabBar*>(control))
        CheckTabBar(faults, bar);
    else if (auto* dropDown = qobject_cast<const QComboBox*>(control))
        CheckComboBox(faults, dropDown);
    else if (qobject_cast<const QLineEdit*>(control) || qobject_cast<const QAbstractSpinBox*>(control))
        CheckEdit(faults, control);
    else if (auto* header = qobject_cast<const QHeaderView*>(control))
        CheckHeader(faults, header);
    else if (auto* area = qobject_cast<const QAbstractScrollArea*>(control))
        CheckScrollArea(faults, area);
    // Every control gets these three checks, whatever its kind, and CheckSiblings compares the
    // control's own children.
    CheckLayout(faults, control);
    if (control != window)
        CheckPlace(faults, control, window);
    CheckSiblings(faults, control, window);
}

} // namespace

QStringList Misfits(QWidget* window)
{
    QStringList faults;
    // A hidden window has zero-sized or unplaced children, so it gives one fault instead of a list
    // of false ones.
    if (!window->isVisible()) {
        faults << Name(window) + QStringLiteral(": not shown, so nothing in it can be measured");
        return faults;
    }
    // findChildren does not include the window itself, so its layout and its direct children are
    // checked here.
    CheckLayout(faults, window);
    CheckSiblings(faults, window, window);
    for (QWidget* control : window->findChildren<QWidget*>()) {
        if (Shown(control) && !PlacedByItsOwner(control, window))
            CheckControl(faults, control, window);
    }
    return faults;
}

QStringList MisfitsOnEveryPage(QWidget* window)
{
    // Parents come before their children here, so an inner page control is reached only on the outer
    // page that holds it.
    const QList<QTabWidget*> pageControls = window->findChildren<QTabWidget*>();
    QStringList faults;
    // The recursion takes one page control at a time in list order, and runs Misfits only once
    // every page control has been set. For example, an outer control with 2 pages, holding an
    // inner one with 3 pages on its second page, gives 1 + 3 = 4 runs.
    std::function<void(qsizetype)> visit = [&](qsizetype next) {
        if (next == pageControls.size()) {
            // This runs the events posted by the page switches before anything is measured.
            QCoreApplication::processEvents();
            faults << Misfits(window);
            return;
        }
        QTabWidget* pages = pageControls[next];
        // This is checked at visit time, after the outer controls have chosen their pages, so an
        // inner control on a hidden page is passed over.
        if (!pages->isVisible()) {
            visit(next + 1);
            return;
        }
        const int current = pages->currentIndex();
        for (int i = 0; i < pages->count(); ++i) {
            if (!pages->isTabVisible(i))
                continue;
            pages->setCurrentIndex(i);
            visit(next + 1);
        }
        // This restores the page the user had, leaving the window as it was found.
        pages->setCurrentIndex(current);
    };
    visit(0);
    QCoreApplication::processEvents();
    // Controls outside the switched pages are measured on every run, so their faults would
    // otherwise repeat.
    faults.removeDuplicates();
    return faults;
}

QString WhyNotMeasured()
{
#ifdef _WIN32
    // The Wine loader exports wine_get_version from its ntdll, and Windows' own ntdll does not.
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (ntdll && GetProcAddress(ntdll, "wine_get_version"))
        return QStringLiteral("under Wine the texts are set in Wine's fallback font, which is wider than Windows' "
                              "own: measuring them says nothing about what users see; the Linux build measures "
                              "the layout");
#endif
    return QString();
}

double ExpectedScale()
{
    bool ok = false;
    const double scale = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    // An unset or unparsable variable, or a value of 0 or less, gives 1.0. For example, "1.5"
    // gives 1.5.
    return ok && scale > 0 ? scale : 1.0;
}

} // namespace fitcheck
