#pragma once

#include <QByteArray>
#include <QByteArrayView>

// One line of a candump log, "(1735328451.212249) can0 294#048C00026445000C",
// classified so that replay can keep the frames the adapter can express
// (standard identifier, 0-8 data bytes) and count the rest.
struct CandumpLine
{
    enum class Kind { Frame, Remote, Extended, ErrorFrame, FdFrame, Malformed, Blank };

    Kind kind = Kind::Malformed;
    int id = -1;
    QByteArray data;
    // The time stamp in microseconds since the epoch; set whenever the line
    // has one, whatever its kind.
    qint64 micros = -1;

    static CandumpLine parse(const QByteArray& line);

    // The adapter's line for this frame; empty unless kind is Frame.
    QByteArray frameLine() const;

    // The interface name a recording gives the adapter.
    static constexpr char kInterface[] = "zeltor0";
    // "(seconds.micros) zeltor0 ID#DATA" and a line end, as candump -l writes
    // a standard frame.
    static QByteArray format(qint64 micros, int id, QByteArrayView data);
};

// Reads the adapter's frame line "0x281 3 0x01 0x02 0x03": true, with the
// identifier and the data bytes, only for a line of exactly that shape.
bool parseFrameLine(QByteArrayView line, int* id, QByteArray* data);

// Reads a transmit command "*" + four decimal digits + eight times three:
// true, with the identifier and the eight bytes, for a standard frame only.
bool parseSendCommand(QByteArrayView text, int* id, QByteArray* data);
