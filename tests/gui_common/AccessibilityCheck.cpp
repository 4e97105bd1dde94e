#include "AccessibilityCheck.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <QWidget>

namespace a11ytest {

namespace {

QString Describe(QAccessibleInterface* iface)
{
    QString where;
    if (QObject* object = iface->object()) {
        where = object->objectName().isEmpty() ? QString::fromLatin1(object->metaObject()->className())
                                               : object->objectName();
    } else if (QAccessibleTableCellInterface* cell = iface->tableCellInterface()) {
        QAccessibleInterface* table = iface->parent();
        QObject* view = table ? table->object() : nullptr;
        where = QStringLiteral("%1 row %2 column %3")
                    .arg(view ? view->objectName() : QStringLiteral("?"))
                    .arg(cell->rowIndex())
                    .arg(cell->columnIndex());
    } else if (QAccessibleInterface* parent = iface->parent()) {
        where = QStringLiteral("child %1 of %2").arg(parent->indexOfChild(iface)).arg(Describe(parent));
    }
    return QStringLiteral("role 0x%1 %2").arg(static_cast<int>(iface->role()), 0, 16).arg(where);
}

void Walk(QAccessibleInterface* iface, QStringList& nameless, int depth)
{
    // A hidden page or column reaches nobody; its children are hidden with it.
    const QAccessible::State state = iface->state();
    if (state.invisible || depth > 64)
        return;
    const auto* widget = qobject_cast<const QWidget*>(iface->object());
    // A widget that hands its focus to another (a tab widget to its tabs) is heard as that one.
    const bool handsOn = widget && widget->focusProxy();
    if (state.focusable && !handsOn && iface->text(QAccessible::Name).trimmed().isEmpty())
        nameless << Describe(iface);
    for (int i = 0, n = iface->childCount(); i < n; ++i) {
        if (QAccessibleInterface* child = iface->child(i))
            Walk(child, nameless, depth + 1);
    }
}

} // namespace

void Activate()
{
    QAccessible::setActive(true);
}

QStringList NamelessControls(QWidget* root)
{
    Activate();
    QStringList nameless;
    if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(root))
        Walk(iface, nameless, 0);
    else
        nameless << QStringLiteral("no accessible interface for ") + NameOf(root);
    return nameless;
}

QAccessibleInterface* CellOf(QAbstractItemView* view, int row, int column)
{
    Activate();
    // A list lays its rows out anew only once the events after a change have run, as they have by the time a
    // reader asks.
    QCoreApplication::processEvents();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(view);
    QAccessibleTableInterface* table = iface ? iface->tableInterface() : nullptr;
    return table ? table->cellAt(row, column) : nullptr;
}

QString NameOf(const QWidget* widget)
{
    if (!widget)
        return QStringLiteral("(none)");
    // The part that takes the focus for its control (a spin box's edit, a tab widget's tabs) is the control.
    while (widget->parentWidget() && widget->parentWidget()->focusProxy() == widget)
        widget = widget->parentWidget();
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                          : widget->objectName();
}

QStringList TabCycle(QWidget* start, int limit)
{
    QWidget* window = start->window();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        return {QStringLiteral("(the window never became active)")};
    start->setFocus(Qt::TabFocusReason);
    QStringList names;
    // The start itself, or the part that takes the focus for it.
    QWidget* const first = QApplication::focusWidget();
    QWidget* focus = first;
    if (!first || NameOf(first) != NameOf(start))
        return {QStringLiteral("(%1 does not take the focus)").arg(NameOf(start))};
    for (int i = 0; i < limit; ++i) {
        names << NameOf(focus);
        QTest::keyClick(focus, Qt::Key_Tab);
        focus = QApplication::focusWidget();
        if (focus == first)
            return names;
        if (!focus || focus->window() != window) {
            names << QStringLiteral("(left the window)");
            return names;
        }
    }
    names << QStringLiteral("(no way back to the start)");
    return names;
}

QStringList TabStops(QWidget* window)
{
    QStringList names;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) &&
            !widget->focusProxy() && widget->window() == window)
            names << NameOf(widget);
    }
    return names;
}

} // namespace a11ytest
