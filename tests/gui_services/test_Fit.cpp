// The shared windows at the scale the run was started with: nothing cut off or on top of something else,
// and the logo drawn for the screen's pixels rather than enlarged from a smaller picture.
#include "FitCheck.h"
#include "GuiTestUtil.h"

#include "gui/services/CxCommWaitWindow.h"
#include "gui/services/Diagnostics.h"
#include "gui/services/DiagnosticsDialogs.h"
#include "gui/services/HeaderBand.h"
#include "gui/services/WaitWindow.h"

#include "core/Settings.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <new>
#include <stdexcept>

namespace {

using guitest::WaitFor;

TEST(Fit, WaitWindowWithAndWithoutCancel)
{
    SKIP_WHERE_FIT_IS_NOT_MEASURED();
    QWidget owner;
    owner.resize(300, 200);
    owner.show();
    for (const bool cancellable : {false, true}) {
        SCOPED_TRACE(cancellable ? "with Cancel" : "without Cancel");
        ASSERT_TRUE(cancellable ? StartWaitWindow(&owner, [] {}) : StartWaitWindow(&owner));
        SetWaitWindowText("Looking for similar contacts...");
        CxCommWaitWindow* wait = CurrentWaitWindow();
        ASSERT_NE(wait, nullptr);
        wait->stopTicking();
        EXPECT_EVERYTHING_FITS(wait);
        if (QPushButton* cancel = wait->cancelButton()) {
            // The button's second text must fit as well as its first.
            cancel->click();
            EXPECT_EQ(cancel->text(), "Stopping...");
            EXPECT_EVERYTHING_FITS(wait);
        }
        StopWaitWindow();
        ASSERT_TRUE(WaitFor([] { return CurrentWaitWindow() == nullptr; }));
    }
}

// The wait window's border covers its outermost pixels on every side, as thick as the scale rounds to, at
// 150 % too, where a line a point wide would fall between pixels.
TEST(Fit, WaitWindowBorderLiesOnItsOutermostPixels)
{
    QWidget owner;
    owner.resize(300, 200);
    owner.show();
    ASSERT_TRUE(StartWaitWindow(&owner));
    CxCommWaitWindow* wait = CurrentWaitWindow();
    ASSERT_NE(wait, nullptr);
    wait->stopTicking();
    const QImage picture = wait->grab().toImage();
    StopWaitWindow();
    ASSERT_TRUE(WaitFor([] { return CurrentWaitWindow() == nullptr; }));

    const int line = std::max(1, static_cast<int>(std::lround(fitcheck::ExpectedScale())));
    const int width = picture.width();
    const int height = picture.height();
    const QColor border(96, 96, 96);
    struct
    {
        const char* side;
        QPoint outermost;
        QPoint step; // inwards
    } const sides[] = {
        {"top", {width / 2, 0}, {0, 1}},
        {"bottom", {width / 2, height - 1}, {0, -1}},
        {"left", {0, height / 2}, {1, 0}},
        {"right", {width - 1, height / 2}, {-1, 0}},
    };
    for (const auto& side : sides) {
        SCOPED_TRACE(side.side);
        for (int i = 0; i < line; ++i)
            EXPECT_EQ(picture.pixelColor(side.outermost + i * side.step), border) << "pixel " << i << " inwards";
        EXPECT_EQ(picture.pixelColor(side.outermost + line * side.step), QColor(Qt::white));
    }
}

TEST(Fit, TroubleshootingDialog)
{
    SKIP_WHERE_FIT_IS_NOT_MEASURED();
    for (const int level : {0, 1, 3}) {
        SCOPED_TRACE(level);
        AppSettingsData settings = AppSettings;
        settings.EnableDebug = true;
        settings.LogLevel = level;
        TfmDebug dialog(nullptr, settings);
        dialog.show();
        EXPECT_EVERYTHING_FITS(&dialog);
    }
}

TEST(Fit, BugReportDialogWithEachText)
{
    SKIP_WHERE_FIT_IS_NOT_MEASURED();
    // The last one, far longer than the dialog was drawn for, makes it grow.
    const QString texts[] = {QString(), FailureText(std::make_exception_ptr(std::bad_alloc())),
                             FailureText(std::make_exception_ptr(std::runtime_error("lost"))),
                             QStringLiteral("The helper reported an error while reading the records. ").repeated(12)};
    for (const QString& what : texts) {
        SCOPED_TRACE(what.toStdString());
        TfmDump dialog(nullptr, what);
        dialog.show();
        EXPECT_EVERYTHING_FITS(&dialog);
    }
}

// A window keeps its design size while its contents fit in it; otherwise it takes what they need, a fixed
// one growing about its middle, a resizable one taking that as the least it may be made.
TEST(ContentsFitting, DesignSizeUnlessTheContentsNeedMore)
{
    const QString shortText = QStringLiteral("Fits.");
    const QString longText = QStringLiteral("A text that needs many lines at this width. ").repeated(20);
    struct
    {
        const char* what;
        bool resizable;
        bool longer;
    } const cases[] = {
        {"fixed, contents fit", false, false},
        {"fixed, contents need more", false, true},
        {"resizable, contents fit", true, false},
        {"resizable, contents need more", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        if (c.resizable) {
            window.setMinimumSize(300, 120);
            window.resize(300, 120);
        } else {
            window.setFixedSize(300, 120);
        }
        window.move(200, 100);
        auto* layout = new QVBoxLayout(&window);
        auto* label = new QLabel(shortText, &window);
        label->setWordWrap(true);
        layout->addWidget(label);
        auto* button = new QPushButton(QStringLiteral("&OK"), &window);
        layout->addWidget(button);
        KeepContentsFitting(&window, QSize(300, 120), c.resizable);
        window.show();
        ASSERT_TRUE(WaitFor([&] { return window.isVisible(); }));
        QCoreApplication::processEvents();
        const QPoint centre = window.geometry().center();
        if (c.longer) {
            label->setText(longText);
            QCoreApplication::processEvents();
        }
        const QSize least = c.resizable ? window.minimumSize() : window.size();
        if (!c.longer) {
            EXPECT_EQ(least, QSize(300, 120));
        } else {
            EXPECT_EQ(least.width(), 300);
            EXPECT_GT(least.height(), 120);
            EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        }
        if (c.resizable) {
            EXPECT_EQ(window.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        } else {
            EXPECT_EQ(window.minimumSize(), window.maximumSize());
            // To the pixel, as halving an odd growth rounds.
            EXPECT_LE((window.geometry().center() - centre).manhattanLength(), 2);
        }
        EXPECT_TRUE(fitcheck::Misfits(&window).isEmpty()) << fitcheck::Misfits(&window).join('\n').toStdString();
    }
}

QImage LogoPicture(int pixels)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    DrawLogo(painter, QRectF(0, 0, pixels, pixels));
    return image;
}

// The share of pixels whose colour differs by more than edge smoothing explains.
double ShareDiffering(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 1.0;
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            differing += std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                   std::abs(qBlue(p) - qBlue(q))}) > 40;
        }
    }
    return double(differing) / (a.width() * a.height());
}

// The header band's logo has as many pixels as the screen gives its size (twice as many each way at
// 200 %), and they are the logo drawn at that size, not a picture of its size in points enlarged.
TEST(Fit, HeaderLogoIsDrawnForTheScreensPixels)
{
    QWidget host;
    auto* band = new HeaderBand(72, "lblStep", &host);
    host.resize(500, 72);
    band->resize(500, 72);
    host.show();
    auto* logo = band->findChild<QWidget*>("imgLogo");
    ASSERT_NE(logo, nullptr);
    const double scale = fitcheck::ExpectedScale();
    EXPECT_DOUBLE_EQ(logo->devicePixelRatioF(), scale);

    const QPixmap shown = logo->grab();
    const int pixels = static_cast<int>(std::lround(logo->width() * scale));
    ASSERT_EQ(shown.size(), QSize(pixels, pixels)) << "the logo is " << logo->width() << " points wide";
    EXPECT_DOUBLE_EQ(shown.devicePixelRatio(), scale);
    const QImage picture = shown.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_LT(ShareDiffering(picture, LogoPicture(pixels)), 0.01);
    if (scale >= 1.5) {
        // The comparison tells a sharp logo from an enlarged one.
        const QImage enlarged = LogoPicture(logo->width()).scaled(pixels, pixels);
        EXPECT_GT(ShareDiffering(enlarged, LogoPicture(pixels)), 0.01);
    }
}

// The windows' icon has a picture of its own for the pixels of each small size at this scale.
TEST(Fit, WindowIconIsSharpAtThisScale)
{
    const double scale = fitcheck::ExpectedScale();
    const QIcon icon = LogoIcon();
    for (const int points : {16, 32}) {
        SCOPED_TRACE(points);
        const int pixels = static_cast<int>(std::lround(points * scale));
        const QPixmap picture = icon.pixmap(QSize(points, points), scale);
        ASSERT_EQ(picture.size(), QSize(pixels, pixels));
        QImage drawn(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::white);
        QPainter painter(&drawn);
        painter.drawPixmap(QRect(0, 0, pixels, pixels), picture);
        painter.end();
        EXPECT_LT(ShareDiffering(drawn, LogoPicture(pixels)), 0.01);
    }
}

} // namespace
