/*
 * Draws the score histogram and answers its tool tips. SetCounts stores the 101 counts and keeps
 * their total, which HasPairs reads to choose between the chart and the placeholder text;
 * SetThreshold only repaints when the clamped value changes. Every geometry question goes through
 * PlotRect and BarLeft, which are worked out again from the current size and font on each call.
 * Because of that, the painted bars, the threshold line from ThresholdX and the score that ScoreAt
 * finds under the pointer always agree, even after a resize.
 */
#include "gui/services/ScoreHistogram.h"

#include "ServicesInternal.h"

#include <QEvent>
#include <QHelpEvent>
#include <QLocale>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// One slot for each score from 0 to 100 inclusive, the same size as Counts.
constexpr int kScores = 101;
const QColor kListedBar(0, 112, 192);
const QColor kOtherBar(176, 176, 176);
const QColor kThresholdLine(200, 40, 40);
const QColor kAxis(96, 96, 96);
const char* const kNoPairs = "Switch the similar pass on and press OK: the scores of the compared pairs show here.";

} // namespace

ScoreHistogram::ScoreHistogram(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pScores"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ScoreHistogram::SetCounts(const Counts& counts)
{
    m_counts = counts;
    m_total = 0;
    for (const std::uint64_t count : m_counts)
        m_total += count;
    // The widget-wide tip appears only outside the bars, because event() answers over a bar with
    // that bar's own count.
    setToolTip(HasPairs() ? QStringLiteral("Compared pairs per score, on a log scale") : QString());
    update();
}

void ScoreHistogram::SetThreshold(int threshold)
{
    // For example, 0 becomes 1 and 150 becomes 100; an unchanged value skips the repaint.
    threshold = std::clamp(threshold, 1, kScores - 1);
    if (threshold == m_threshold)
        return;
    m_threshold = threshold;
    update();
}

std::uint64_t ScoreHistogram::PairsFrom(int threshold) const
{
    std::uint64_t pairs = 0;
    // Clamping the start means 0 or less counts every pair, and 101 or more counts none because
    // the loop never runs.
    for (int score = std::clamp(threshold, 0, kScores); score < kScores; ++score)
        pairs += m_counts[static_cast<std::size_t>(score)];
    return pairs;
}

QRect ScoreHistogram::PlotRect() const
{
    const QFontMetrics metrics = fontMetrics();
    // Room for the half of "100" that stands beyond the last bar, and for the numbers below the axis.
    const int side = metrics.horizontalAdvance(QStringLiteral("100")) / 2 + 2;
    return rect().adjusted(side, 6, -side, -(metrics.height() + 6));
}

double ScoreHistogram::BarLeft(int score) const
{
    const QRect plot = PlotRect();
    // The plot width is split into 101 equal slots; with the plot's left edge at 10 and a width of
    // 303, score 20 starts at 10 + 303 * 20 / 101 = 70.
    return plot.left() + plot.width() * static_cast<double>(score) / kScores;
}

int ScoreHistogram::ThresholdX() const
{
    return HasPairs() ? static_cast<int>(std::lround(BarLeft(m_threshold))) : -1;
}

int ScoreHistogram::ScoreAt(int x) const
{
    const QRect plot = PlotRect();
    if (x < plot.left() || x > plot.right() || plot.width() <= 0)
        return -1;
    // This inverts BarLeft: with the same plot, x = 70 gives (70 - 10) * 101 / 303 = 20.
    return std::min(kScores - 1, static_cast<int>((x - plot.left()) * kScores / plot.width()));
}

QSize ScoreHistogram::sizeHint() const
{
    // No taller than the rules dialog has room for at its design size, which would make it grow to give
    // the chart height it does not need; the dialog's layout stretches it to whatever room there is.
    return {360, 100};
}

QSize ScoreHistogram::minimumSizeHint() const
{
    return {202, 72};
}

bool ScoreHistogram::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && HasPairs()) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const int score = ScoreAt(help->pos().x());
        if (score >= 0) {
            const std::uint64_t count = m_counts[static_cast<std::size_t>(score)];
            QToolTip::showText(help->globalPos(),
                               QStringLiteral("Score %1: %2 %3")
                                   .arg(score)
                                   .arg(QLocale(QLocale::English).toString(static_cast<qulonglong>(count)))
                                   .arg(count == 1 ? QStringLiteral("pair") : QStringLiteral("pairs")),
                               this);
            // Consuming the event keeps the base class from replacing the bar's count with the
            // general tip.
            return true;
        }
    }
    return QWidget::event(event);
}

void ScoreHistogram::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    painter.setPen(QPen(palette().mid().color(), FrameLineWidth(this)));
    painter.drawRect(FrameRect(this));

    if (!HasPairs()) {
        painter.setPen(palette().placeholderText().color());
        painter.drawText(rect().adjusted(12, 6, -12, -6), Qt::AlignCenter | Qt::TextWordWrap,
                         QString::fromLatin1(kNoPairs));
        return;
    }

    const QRect plot = PlotRect();
    const std::uint64_t most = *std::max_element(m_counts.begin(), m_counts.end());
    // HasPairs guarantees most is at least 1, so the scale is positive; heights follow log(1 +
    // count) / log(1 + most), and with most = 999 a bar of 9 is a third of the plot.
    const double scale = std::log1p(static_cast<double>(most));
    for (int score = 0; score < kScores; ++score) {
        const std::uint64_t count = m_counts[static_cast<std::size_t>(score)];
        if (count == 0)
            continue;
        // A single pair still shows.
        const double height = std::max(1.0, plot.height() * std::log1p(static_cast<double>(count)) / scale);
        const double left = BarLeft(score);
        // Bars get a one-pixel gap only when each slot is at least 2 pixels wide, meaning a plot
        // of 202 or more; otherwise they touch, and they are never narrower than one pixel.
        const double width = std::max(1.0, BarLeft(score + 1) - left - (plot.width() >= 2 * kScores ? 1 : 0));
        painter.fillRect(QRectF(left, plot.bottom() + 1 - height, width, height),
                         score >= m_threshold ? kListedBar : kOtherBar);
    }

    painter.setPen(kAxis);
    painter.drawLine(plot.left(), plot.bottom() + 1, plot.right(), plot.bottom() + 1);
    const QFontMetrics metrics = fontMetrics();
    for (int score = 0; score <= 100; score += 20) {
        // Each tick sits in the middle of its score's slot, and its number is centred in a box
        // twice its width.
        const int x = static_cast<int>(std::lround(BarLeft(score) + (BarLeft(score + 1) - BarLeft(score)) / 2));
        painter.drawLine(x, plot.bottom() + 1, x, plot.bottom() + 4);
        const QString number = QString::number(score);
        const int width = metrics.horizontalAdvance(number);
        painter.drawText(QRect(x - width, plot.bottom() + 4, 2 * width, metrics.height()), Qt::AlignCenter, number);
    }

    QPen line(kThresholdLine);
    line.setWidth(2);
    painter.setPen(line);
    const int x = ThresholdX();
    // The line falls on the left edge of the threshold's bar, between the grey bars and the
    // coloured ones.
    painter.drawLine(x, plot.top(), x, plot.bottom() + 1);
}
