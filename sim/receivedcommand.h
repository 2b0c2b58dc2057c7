#pragma once

#include <QByteArray>
#include <QMetaType>

#include <array>

// A transmit command as the adapter received it from the program:
// "*" + identifier (4 decimal digits) + 8 bytes (3 decimal digits each).
// The raw text is always kept; the fields are filled only when the text has
// exactly that shape.
struct ReceivedCommand
{
    enum class Status { Decoded, WrongLength, NotDigits };

    QByteArray raw;
    qint64 atMs = 0; // arrival of the first byte, on the adapter's clock
    Status status = Status::WrongLength;
    int id = -1;
    std::array<int, 8> bytes{};

    bool isDecoded() const { return status == Status::Decoded; }

    static ReceivedCommand fromText(const QByteArray& raw, qint64 atMs);
};

Q_DECLARE_METATYPE(ReceivedCommand)
