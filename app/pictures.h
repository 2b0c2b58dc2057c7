#pragma once

#include <QIcon>
#include <QPixmap>

// The window's pictures, drawn rather than shipped as image files.
namespace pictures {
QPixmap banner();
QPixmap device();
QPixmap logo();
QIcon windowIcon();
} // namespace pictures
