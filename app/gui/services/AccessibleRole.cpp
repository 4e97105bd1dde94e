/*
 * Makes a marked plain widget be reported to assistive tools as a window: a property marks it, and
 * a factory installed once answers for marked widgets.
 */
#include "gui/services/AccessibleRole.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace {

const char* const kAsWindow = "velloranAccessibleAsWindow";

QAccessibleInterface* WindowFactory(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType() || !object->property(kAsWindow).toBool())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
}

} // namespace

void AccessibleAsWindow(QWidget* window)
{
    // The static local installs the factory only on the first call.
    static const bool factoryInstalled = (QAccessible::installFactory(WindowFactory), true);
    Q_UNUSED(factoryInstalled);
    window->setProperty(kAsWindow, true);
}
