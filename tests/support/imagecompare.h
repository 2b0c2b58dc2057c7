#pragma once

#include <QImage>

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
