#pragma once

#include <QByteArray>

// One line of a candump log, "(1735328451.212249) can0 294#048C00026445000C",
// classified so that replay can keep the frames the adapter can express
// (standard identifier, 0-8 data bytes) and count the rest.
struct CandumpLine
{
    enum class Kind { Frame, Remote, Extended, ErrorFrame, FdFrame, Malformed, Blank };

    Kind kind = Kind::Malformed;
    int id = -1;
    QByteArray data;

    static CandumpLine parse(const QByteArray& line);

    // The adapter's line for this frame; empty unless kind is Frame.
    QByteArray frameLine() const;
};
