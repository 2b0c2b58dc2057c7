#pragma once

// The fixed columns of a received frame line, "0x281 8 0x01 0x02 ...", as
// 0-based character positions.
namespace frameline {

inline constexpr int kIdChars = 5;   // "0x281": the identifier text
inline constexpr int kLengthAt = 6;  // the data length digit
inline constexpr int kDataAt = 8;    // the data part, from the first "0x"
inline constexpr int kByteChars = 4; // "0x01"

// Where data byte k (1..8) starts.
constexpr int byteAt(int k)
{
    return kDataAt + 5 * (k - 1);
}

} // namespace frameline
