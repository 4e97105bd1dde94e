#pragma once

class QWidget;

// Assistive tools take a window made of a plain widget (the wizard, the wait window) for a pane inside some
// other window, so a screen reader would not tell it as a window with its title. This one is told as a
// window. To be called before anything asks for the widget's accessible interface, in its constructor.
void AccessibleAsWindow(QWidget* window);
