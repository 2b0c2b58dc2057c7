#pragma once

#include <QImage>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

// The largest difference of any colour channel between two images of the
// same size (-1 when the sizes differ). A picture laid over a background may
// differ from drawing straight onto it by the rounding of a blend.
inline int worstChannelDifference(const QImage& first, const QImage& second)
{
    if (first.size() != second.size())
        return -1;
    const QImage a = first.convertToFormat(QImage::Format_ARGB32);
    const QImage b = second.convertToFormat(QImage::Format_ARGB32);
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return worst;
}

// What the window's backing store holds where the widget lies: what the
// screen shows of it (the offscreen platform's screen grabs the store).
inline QImage shownOnScreen(const QWidget* widget)
{
    const QWidget* window = widget->window();
    const QRect area(widget->mapTo(window, QPoint(0, 0)), widget->size());
    return window->screen()
        ->grabWindow(window->winId(), area.x(), area.y(), area.width(), area.height())
        .toImage();
}

// What the screen shows of the widget once its paints have run: the same
// twice, 50 ms of the event loop apart (at most a few seconds). On a loaded
// machine a paint the window asked for may come well after a short wait.
inline QImage settledOnScreen(const QWidget* widget)
{
    QImage shown = shownOnScreen(widget);
    for (int i = 0; i < 60; ++i) {
        QTest::qWait(50);
        QImage now = shownOnScreen(widget);
        if (now == shown)
            break;
        shown = std::move(now);
    }
    return shown;
}

// Whether the screen shows the widget as it would be drawn now.
inline bool shownAsDrawnNow(QWidget* widget)
{
    const QImage shown = shownOnScreen(widget);
    return shown == widget->grab().toImage().convertToFormat(shown.format());
}
