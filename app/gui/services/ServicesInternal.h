#pragma once

// Shared between the service sources only.

// Forgets the targets recorded by ShellOpen in test mode (part of seams::ClearRecorded).
void ClearShellOpenedTargets();

#include <QtGlobal>

#include <functional>

class QRectF;
class QWidget;

// Runs `action` when a left click is released over `widget` (labels that act like links).
void OnLeftClick(QWidget* widget, std::function<void()> action);

// Moves a window of the given size to the middle of its owner's screen (or the primary one).
void CentreOnScreen(QWidget* window, QWidget* owner);

// A frame line around the edge of `widget`, in whole pixels of its screen: as wide as the scale rounds to
// (two at 200 %), and the rectangle a pen of that width outlines so that the line covers exactly the
// widget's outermost pixels. A line one point wide at the widget's edge would fall partly outside it, or
// between pixels, at 150 %.
qreal FrameLineWidth(const QWidget* widget);
QRectF FrameRect(const QWidget* widget);
