#pragma once

#include <QByteArray>

// Supplies the adapter's received-frame lines, one at a time, in bus order.
// Pacing is the adapter's business; a source only says what comes next.
class TrafficSource
{
public:
    virtual ~TrafficSource() = default;

    // The next frame line without line end; false once the source is spent.
    virtual bool next(QByteArray& line) = 0;
};
