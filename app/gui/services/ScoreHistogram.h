#pragma once

#include <QWidget>

#include <array>
#include <cstdint>

// How the pairs of the last similar-records pass scored: a bar per score from 0 to 100, its height the
// number of pairs on a log scale (the few high scores would vanish beside the many low ones on a straight
// one), and a line where the threshold cuts. Bars from the threshold up, the pairs that are listed, are
// drawn in colour; a bar tells its count in its tool tip. Without a counted pair it shows a short text
// instead.
class ScoreHistogram : public QWidget
{
    Q_OBJECT
public:
    using Counts = std::array<std::uint64_t, 101>;

    explicit ScoreHistogram(QWidget* parent = nullptr);

    void SetCounts(const Counts& counts);
    // 1 to 100; other values are held to that.
    void SetThreshold(int threshold);
    int Threshold() const { return m_threshold; }

    // Whether any pair is counted.
    bool HasPairs() const { return m_total > 0; }
    std::uint64_t TotalPairs() const { return m_total; }
    // The pairs that score `threshold` or more.
    std::uint64_t PairsFrom(int threshold) const;

    // Where the threshold's line is drawn; -1 while nothing is counted.
    int ThresholdX() const;
    // The score whose bar is at `x`; -1 outside the bars.
    int ScoreAt(int x) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Where the bars stand, without the axis and its numbers.
    QRect PlotRect() const;
    // The left edge of a score's bar.
    double BarLeft(int score) const;

    Counts m_counts{};
    std::uint64_t m_total = 0;
    int m_threshold = 80;
};
