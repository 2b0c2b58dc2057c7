#pragma once

// One way to word failures that reach the user: the operation throws
// std::runtime_error whose what() is the message in UTF-8, and the caller
// shows userErrorText() in an error box.

#include <QString>

#include <exception>
#include <stdexcept>

[[noreturn]] inline void throwUserError(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}

inline QString userErrorText(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}
