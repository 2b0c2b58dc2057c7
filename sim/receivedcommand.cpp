/*
 * Checks a received text against the fixed command shape and decodes its fields only when both
 * digits and length fit.
 */
#include "receivedcommand.h"

#include "protocol.h"

ReceivedCommand ReceivedCommand::fromText(const QByteArray& raw, qint64 atMs)
{
    ReceivedCommand out;
    out.raw = raw;
    out.atMs = atMs;

    const QByteArray digits = raw.startsWith('*') ? raw.mid(1) : raw;
    for (char c : digits) {
        if (c < '0' || c > '9') {
            out.status = Status::NotDigits;
            return out;
        }
    }
    if (!raw.startsWith('*') || raw.size() != protocol::kSendCommandLength) {
        out.status = Status::WrongLength;
        return out;
    }

    out.status = Status::Decoded;
    out.id = digits.left(4).toInt();
    // Byte i starts after the four identifier digits and i groups of three, so byte 2 begins at
    // index 10.
    for (int i = 0; i < 8; ++i)
        out.bytes[i] = digits.mid(4 + 3 * i, 3).toInt();
    return out;
}
