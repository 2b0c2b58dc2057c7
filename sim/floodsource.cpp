/*
 * Builds each frame line from a single counter, so the sequence is the same on every run and never
 * ends.
 */
#include "floodsource.h"

#include "protocol.h"

bool FloodSource::next(QByteArray& line)
{
    const quint64 n = m_count++;
    // 37 is odd, so stepping by it visits every identifier before repeating.
    const int id = static_cast<int>((n * 37) % 0x800);
    // n % 5 gives 0 to 4, so the length never falls below the four bytes that the number fills.
    const int length = 4 + static_cast<int>(n % 5);

    QByteArray data(length, '\0');
    const auto number = static_cast<quint32>(n);
    data[0] = static_cast<char>(number >> 24);
    data[1] = static_cast<char>(number >> 16);
    data[2] = static_cast<char>(number >> 8);
    data[3] = static_cast<char>(number);
    quint32 mix = number * 2654435761u;
    for (int i = 4; i < length; ++i) {
        mix ^= mix >> 13;
        data[i] = static_cast<char>(mix >> (8 * (i - 4)));
    }
    line = protocol::frameLine(id, data);
    return true;
}
