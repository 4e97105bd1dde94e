#pragma once

// What a screen reader and a keyboard user meet in a window, through Qt's accessibility interfaces (those
// the platform hands to assistive tools) and real key presses.

#include <QString>
#include <QStringList>

class QAbstractItemView;
class QAccessibleInterface;
class QWidget;

namespace a11ytest {

// Qt builds the interfaces for assistive tools only once one asks; the tests ask in its place.
void Activate();

// Every object in the accessible tree under `root` (the cells of lists included) that can take the focus,
// is shown, and has no name a screen reader could say: one line each, its role and where it is.
QStringList NamelessControls(QWidget* root);

// The interface of a cell, as a screen reader reaches it through the list's table.
QAccessibleInterface* CellOf(QAbstractItemView* view, int row, int column);

// Presses Tab from `start` (which gets the focus first) until the focus comes back to it: the object names
// of the widgets it passed, `start` first. Stops after `limit` presses, or when the focus leaves the window.
QStringList TabCycle(QWidget* start, int limit = 100);

// The widgets of `window` that Tab should reach: shown, enabled, taking the focus by Tab, and not handing it
// on to another; by object name.
QStringList TabStops(QWidget* window);

// The object name of a widget, or its class where it has none; the part of a control that takes the focus for
// it (a spin box's edit, a tab widget's tabs) by the control's.
QString NameOf(const QWidget* widget);

} // namespace a11ytest
