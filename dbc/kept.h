#pragma once

// Shared by the reader and the writer: how Database::m_kept marks the places
// of what the tool regenerates, and the extent of a signal's bits.

#include "dbc.h"

#include <QByteArray>

namespace dbc::detail {

// Kept statements start with their keyword, so neither of these can be one:
// they mark the places where the messages and their VAL_ lines go.
inline const QByteArray messagesHere;
inline const QByteArray valuesHere = QByteArrayLiteral(" VAL_");

// The last data byte a signal touches (start bits 0..511, lengths 1..64).
inline int lastByte(const Signal& signal)
{
    if (signal.order == ByteOrder::Intel)
        return (signal.startBit + signal.length - 1) / 8;
    // Motorola runs from its most significant bit down through the start byte,
    // then on through the following bytes.
    const int inFirstByte = signal.startBit % 8 + 1;
    const int rest = signal.length - inFirstByte;
    return signal.startBit / 8 + (rest > 0 ? (rest + 7) / 8 : 0);
}

inline bool fitsIn64Bytes(const Signal& signal)
{
    return signal.length >= 1 && signal.length <= 64 && signal.startBit >= 0 && signal.startBit < 512 &&
           lastByte(signal) < 64;
}

}  // namespace dbc::detail
