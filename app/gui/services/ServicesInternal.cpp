/*
 * Holds small widget helpers shared by the service sources: an event filter that turns a completed
 * left click into a callback, centring of a window on a screen, and the width and rectangle of a
 * frame line that lands on whole device pixels.
 */
#include "ServicesInternal.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QRectF>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

class ClickFilter : public QObject
{
public:
    // The filter is a child of the widget, so it is deleted together with it.
    ClickFilter(QWidget* widget, std::function<void()> action) : QObject(widget), m_action(std::move(action)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            auto* widget = static_cast<QWidget*>(watched);
            // Released elsewhere, the press was taken back.
            if (mouse->button() == Qt::LeftButton && widget->rect().contains(mouse->position().toPoint()))
                m_action();
        }
        // The widget still gets the release, because the filter only watches it.
        return false;
    }

private:
    std::function<void()> m_action;
};

} // namespace

void OnLeftClick(QWidget* widget, std::function<void()> action)
{
    widget->installEventFilter(new ClickFilter(widget, std::move(action)));
}

void CentreOnScreen(QWidget* window, QWidget* owner)
{
    QScreen* screen = owner ? owner->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect desktop = screen->geometry();
    // This uses the window's current size, so that size must be set before the call.
    window->move(desktop.x() + (desktop.width() - window->width()) / 2,
                 desktop.y() + (desktop.height() - window->height()) / 2);
}

qreal FrameLineWidth(const QWidget* widget)
{
    const qreal ratio = widget->devicePixelRatioF();
    // At a ratio of 1.5, round gives 2, so the width is 2 / 1.5 logical, which is exactly 2 device
    // pixels; max keeps ratios that round to 0 at one pixel.
    return std::max<qreal>(1, std::round(ratio)) / ratio;
}

QRectF FrameRect(const QWidget* widget)
{
    const qreal half = FrameLineWidth(widget) / 2;
    // Insetting by half the width keeps the centred stroke inside the widget.
    return QRectF(widget->rect()).adjusted(half, half, -half, -half);
}
