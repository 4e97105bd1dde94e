#pragma once

// Finds what a window shows cut off or on top of something else: a text wider or taller than its label,
// button, check box, group box title, tab or drop-down, a control reaching out of its parent, two visible
// controls of one parent lying over each other, and edit boxes and lists squeezed below what they need to
// show anything. Every GUI test program runs its windows through it, at every scale CTest starts it with
// (QT_SCALE_FACTOR).

#include <QString>
#include <QStringList>

class QWidget;

namespace fitcheck {

// What does not fit in `window` as it is shown now, one line per fault naming the control; empty when
// everything fits. The window must be shown.
QStringList Misfits(QWidget* window);

// Misfits() with each page of every page control (QTabWidget) brought to the front in turn, inner page
// controls on each page of the outer ones; the current pages are put back afterwards.
QStringList MisfitsOnEveryPage(QWidget* window);

// Why measuring texts here would say nothing about what users see, or empty where it does. Under Wine the
// texts are set in Wine's fallback font, which is wider than Windows' own.
QString WhyNotMeasured();

// The device pixel ratio the tests run at: QT_SCALE_FACTOR, 1 without it.
double ExpectedScale();

} // namespace fitcheck

// Skips the test where WhyNotMeasured() says so.
#define SKIP_WHERE_FIT_IS_NOT_MEASURED()                                                                               \
    do {                                                                                                               \
        const QString why = fitcheck::WhyNotMeasured();                                                                \
        if (!why.isEmpty())                                                                                            \
            GTEST_SKIP() << why.toStdString();                                                                         \
    } while (false)

// Fails the test with one line per fault when something in `window` does not fit, on any of its pages.
#define EXPECT_EVERYTHING_FITS(window)                                                                                 \
    do {                                                                                                               \
        const QStringList misfits = fitcheck::MisfitsOnEveryPage(window);                                              \
        EXPECT_TRUE(misfits.isEmpty()) << "at scale " << fitcheck::ExpectedScale() << ":\n"                            \
                                       << misfits.join(QLatin1Char('\n')).toStdString();                               \
    } while (false)
