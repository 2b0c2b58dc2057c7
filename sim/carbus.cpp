/*
 * Simulates the periodic CAN traffic of a car that repeats one drive cycle. Time is virtual:
 * nextFrame() takes the slot due earliest, has payload() fill its bytes for that moment and moves
 * the slot on by its period, without reading a clock. Start offsets, filler bytes and noise come
 * from one seeded generator, so a seed gives the same frames as long as the number and order of
 * random() calls stay the same.
 */
#include "carbus.h"

#include "protocol.h"

#include <algorithm>
#include <cmath>

// Selects the byte layout in payload(). The constructor assigns it by position, not by identifier.
enum class CarBus::Content {
    Steering, Engine, Torque, Brake, WheelSpeeds, VehicleSpeed, Gear, Yaw, Abs, Temperatures, Fuel, Battery,
    Climate, Lights, Doors, Odometer, Cruise, Seatbelts, Tyres, Dash, Ambient, Generic
};

namespace {

// The length must cover the offsets that payload() writes for this message. A guarded one needs
// its last two bytes left free by the layout.
struct Definition
{
    int id;
    int periodMs;
    int length;
    bool guarded; // rolling counter + checksum in the last two bytes
    CarBus::Message message() const { return {id, periodMs, length}; }
};

// Identifiers, periods and lengths, in the order the bus model builds them.
constexpr Definition kDefinitions[] = {
    {0x0A0, 10, 8, true},    {0x0C0, 10, 8, true},   {0x0C8, 10, 6, true},    {0x0D0, 20, 4, true},
    {0x110, 20, 8, true},   {0x130, 20, 4, true},   {0x150, 50, 2, false},   {0x1A0, 20, 8, true},
    {0x1F0, 50, 5, false},   {0x200, 100, 4, false}, {0x220, 500, 3, false},  {0x260, 100, 2, false},
    {0x2A0, 200, 6, false},  {0x300, 100, 3, false}, {0x320, 1000, 2, false}, {0x350, 1000, 6, false},
    {0x380, 50, 4, false},   {0x3A0, 500, 2, false}, {0x3C0, 1000, 8, false}, {0x400, 100, 8, true},
    {0x420, 1000, 2, false}, {0x4A0, 100, 8, false}, {0x4B8, 200, 7, false},  {0x4D0, 500, 5, false},
    {0x510, 40, 8, false},   {0x530, 100, 3, false}, {0x580, 250, 8, false},  {0x5A4, 1000, 4, false},
    {0x610, 500, 6, false},  {0x6F1, 1000, 8, false},
};

constexpr qint64 kCycleMs = 90000;

// Eases in and out with zero slope at both ends: 0.25 gives about 0.16, 0.5 gives 0.5. Input
// outside 0 to 1 is clamped.
double smoothStep(double x)
{
    x = std::clamp(x, 0.0, 1.0);
    return x * x * (3 - 2 * x);
}

// The drive cycle: 15 s idle, 20 s accelerating to 100 km/h, 25 s cruising,
// 15 s braking, 15 s standing.
double speedKmh(qint64 t)
{
    const double p = static_cast<double>(t % kCycleMs);
    if (p < 15000)
        return 0;
    if (p < 35000)
        return 100 * smoothStep((p - 15000) / 20000);
    if (p < 60000)
        return 100 + 3 * std::sin(p / 2000.0);
    if (p < 75000)
        return 100 * (1 - smoothStep((p - 60000) / 15000));
    return 0;
}

// The result, 0 to 5, also indexes the table in rpmFor(), so a further gear needs a further entry
// there.
int gearFor(double kmh)
{
    if (kmh < 0.5)
        return 0;
    if (kmh < 20)
        return 1;
    if (kmh < 40)
        return 2;
    if (kmh < 60)
        return 3;
    if (kmh < 80)
        return 4;
    return 5;
}

// Standing gives the idle speed of 780, since gear 0 has factor 0. At 100 km/h in gear 5 it is 780
// + 100 * 27 = 3480.
double rpmFor(double kmh)
{
    constexpr double kPerKmh[] = {0, 110, 62, 44, 34, 27};
    return std::min(6500.0, 780 + kmh * kPerKmh[gearFor(kmh)]);
}

bool accelerating(qint64 t)
{
    const qint64 p = t % kCycleMs;
    return p >= 15000 && p < 35000;
}

bool braking(qint64 t)
{
    const qint64 p = t % kCycleMs;
    return p >= 60000 && p < 75000;
}

// High byte first. Values outside the range stick to its ends instead of wrapping: -5 is written
// as 0, 70000 as 0xFFFF.
void put16(QByteArray& data, int at, int value)
{
    const auto v = static_cast<quint16>(std::clamp(value, 0, 0xFFFF));
    data[at] = static_cast<char>(v >> 8);
    data[at + 1] = static_cast<char>(v & 0xFF);
}

void put8(QByteArray& data, int at, int value)
{
    data[at] = static_cast<char>(std::clamp(value, 0, 0xFF));
}

} // namespace

CarBus::CarBus(quint64 seed)
    : m_state(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull)
{
    // Lets each seed enter the drive cycle at its own point.
    m_cycleOffsetMs = static_cast<qint64>(random() % kCycleMs);
    for (const Definition& d : kDefinitions) {
        Slot slot;
        slot.message = d.message();
        // A random phase within the first period, so that messages of equal period need not all
        // fall due at once.
        slot.dueMs = static_cast<qint64>(random() % static_cast<quint64>(d.periodMs));
        slot.guarded = d.guarded;
        slot.fixed = QByteArray(d.length, '\0');
        // Drawn for every slot, though just the Generic ones use the bytes. Skipping the others
        // would shift the numbers drawn afterwards.
        for (char& c : slot.fixed)
            c = static_cast<char>(random() & 0xFF);
        m_slots.push_back(slot);
    }
    // Paired with kDefinitions by index: 0x0A0 is Steering, 0x420 is Ambient, and the nine after
    // it are Generic. An identifier inserted in the middle shifts the meaning of those behind it.
    const Content contents[] = {Content::Steering,     Content::Engine,   Content::Torque,    Content::Brake,
                                Content::WheelSpeeds,  Content::VehicleSpeed, Content::Gear,  Content::Yaw,
                                Content::Abs,          Content::Temperatures, Content::Fuel,  Content::Battery,
                                Content::Climate,      Content::Lights,   Content::Doors,     Content::Odometer,
                                Content::Cruise,       Content::Seatbelts, Content::Tyres,    Content::Dash,
                                Content::Ambient};
    for (size_t i = 0; i < m_slots.size(); ++i)
        m_slots[i].content = i < std::size(contents) ? contents[i] : Content::Generic;
}

QList<CarBus::Message> CarBus::messages()
{
    QList<Message> out;
    for (const Definition& d : kDefinitions)
        out.append(d.message());
    return out;
}

// The state moves by a fixed step and the result is mixed from it; the unsigned arithmetic is
// meant to wrap at 64 bits.
quint64 CarBus::random()
{
    // splitmix64: same numbers on every platform and library
    quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Both ends are included: a range of 3 takes the remainder by 7 and gives -3 to 3.
int CarBus::jitter(int range)
{
    return static_cast<int>(random() % static_cast<quint64>(2 * range + 1)) - range;
}

// The traffic has no end, so this returns true each time. The frame's time is not passed on.
bool CarBus::next(QByteArray& line)
{
    const Frame frame = nextFrame();
    line = protocol::frameLine(frame.id, frame.data);
    return true;
}

CarBus::Frame CarBus::nextFrame()
{
    // Earliest due first; ties go to the lower index so the order is fixed.
    auto it = std::min_element(m_slots.begin(), m_slots.end(),
                               [](const Slot& a, const Slot& b) { return a.dueMs < b.dueMs; });
    Slot& slot = *it;
    Frame frame;
    frame.atMs = slot.dueMs;
    frame.id = slot.message.id;
    // The payload sees the time shifted by the cycle offset, while atMs stays on the unshifted
    // time line.
    frame.data = payload(slot, slot.dueMs + m_cycleOffsetMs);
    // Added to the due time itself, so the period is exact and does not drift.
    slot.dueMs += slot.message.periodMs;
    return frame;
}

// Not a pure function of t: a call advances the slot's counter, the generator and, for the
// odometer, the distance. It must run once per frame, in order of time.
QByteArray CarBus::payload(Slot& slot, qint64 t)
{
    const int length = slot.message.length;
    QByteArray d(length, '\0');
    const double kmh = speedKmh(t);
    const double rpm = rpmFor(kmh);
    const double minutes = static_cast<double>(t) / 60000.0;

    switch (slot.content) {
    case Content::Steering: {
        // In tenths of a degree, so 25 degrees is 250. Zero lies at 0x8000 to leave room for both
        // directions: -250 is sent as 0x7F06.
        const int angle = static_cast<int>(kmh > 1 ? 25 * std::sin(t / 3500.0) * 10 : 0); // 0.1 degree
        put16(d, 0, angle + 0x8000);
        put16(d, 2, 0x8000 + jitter(3));
        put8(d, 4, kmh > 1 ? 1 : 0);
        break;
    }
    case Content::Engine:
        // In quarter revolutions: 780 rpm is 3120 before the noise.
        put16(d, 0, static_cast<int>(rpm * 4) + jitter(8));
        // High while accelerating, moderate while rolling, and 0 when braking or standing.
        put8(d, 2, accelerating(t) ? 38 + jitter(2) : (kmh > 1 && !braking(t) ? 16 + jitter(1) : 0));
        put8(d, 3, 0x11); // engine running, no faults
        put16(d, 4, static_cast<int>(rpm) / 2);
        break;
    case Content::Torque:
        put16(d, 0, accelerating(t) ? 180 + jitter(5) : 40 + jitter(2));
        put16(d, 2, 300);
        break;
    case Content::Brake:
        put8(d, 0, braking(t) ? 1 : 0);
        put8(d, 1, braking(t) ? 105 + jitter(3) : 0); // 4 kPa
        break;
    case Content::WheelSpeeds: {
        // Four 12-bit speeds in 0.1 km/h, packed into six bytes.
        quint64 packed = 0;
        for (int w = 0; w < 4; ++w) {
            // Clamped to 12 bits, since a larger or negative value would spill into the
            // neighbouring wheel.
            const int v = std::clamp(static_cast<int>(kmh * 10) + (kmh > 1 ? jitter(2) : 0), 0, 0xFFF);
            packed = (packed << 12) | static_cast<quint64>(v);
        }
        // Writes the 48 bits from the top byte down. Four wheels at 100 km/h without noise, 0x3E8
        // each, give 3E 83 E8 3E 83 E8.
        for (int i = 0; i < 6; ++i)
            d[i] = static_cast<char>(packed >> (8 * (5 - i)));
        break;
    }
    case Content::VehicleSpeed:
        put16(d, 0, static_cast<int>(kmh * 100));
        break;
    case Content::Gear:
        put8(d, 0, gearFor(kmh));
        put8(d, 1, kmh > 0.5 ? 0x44 : 0x50); // 'D' while moving, 'P' when standing
        break;
    case Content::Yaw:
        put16(d, 0, 0x8000 + static_cast<int>(kmh * std::sin(t / 3500.0) * 2) + jitter(2));
        put16(d, 2, 0x8000 + jitter(4));
        put16(d, 4, 0x8000 + (braking(t) ? -300 : accelerating(t) ? 150 : 0) + jitter(4));
        break;
    case Content::Abs:
        put8(d, 0, 0x00);
        put8(d, 1, braking(t) ? 0x02 : 0x00);
        put16(d, 2, static_cast<int>(kmh * 100));
        put8(d, 4, slot.counter);
        break;
    case Content::Temperatures: {
        // Warms from 20 towards 90 degrees with a time constant of 3 minutes, about 64 after the
        // first three. The 40 added below lets values down to -40 fit an unsigned byte.
        const double coolant = 20 + 70 * (1 - std::exp(-minutes / 3.0));
        const double oil = 20 + 75 * (1 - std::exp(-minutes / 5.0));
        put8(d, 0, static_cast<int>(coolant) + 40);
        put8(d, 1, static_cast<int>(oil) + 40);
        put8(d, 2, static_cast<int>(rpm / 100));
        put8(d, 3, 0);
        break;
    }
    case Content::Fuel:
        // Falls by 0.2 a minute from 62 and stops at 5, sent doubled: 124 down to 10.
        put8(d, 0, static_cast<int>(std::max(5.0, 62 - minutes * 0.2) * 2));
        put16(d, 1, static_cast<int>(kmh > 1 ? 650 : 80) + jitter(10)); // 0.01 l/h
        break;
    case Content::Battery:
        put16(d, 0, 14100 + jitter(40));
        break;
    case Content::Climate:
        put8(d, 0, 21 * 2);
        put8(d, 1, 3);
        put8(d, 2, minutes > 2 ? 0x01 : 0x00);
        put16(d, 3, minutes > 2 ? 1200 + jitter(30) : 0);
        break;
    case Content::Lights:
        put8(d, 0, (t % kCycleMs) > 45000 ? 0x03 : 0x01);
        put8(d, 1, braking(t) ? 0x10 : 0x00);
        break;
    case Content::Doors:
        // This window lies in the standing phase, so the door does not open while the car moves.
        put8(d, 0, (t % kCycleMs) >= 80000 && (t % kCycleMs) < 85000 ? 0x01 : 0x00);
        put8(d, 1, kmh > 10 ? 0x0F : 0x00); // locks
        break;
    case Content::Odometer: {
        // The first call may have no earlier time to measure from. After that, speed times elapsed
        // hours is added: 100 km/h over 1000 ms is about 0.028 km.
        if (m_lastOdometerMs > 0)
            m_odometerKm += kmh * static_cast<double>(t - m_lastOdometerMs) / 3600000.0;
        m_lastOdometerMs = t;
        const auto tenths = static_cast<quint32>(m_odometerKm * 10);
        d[0] = static_cast<char>(tenths >> 24);
        d[1] = static_cast<char>(tenths >> 16);
        d[2] = static_cast<char>(tenths >> 8);
        d[3] = static_cast<char>(tenths);
        // The same tenths again, but rolling over to 0 after 9999, that is every 1000 km.
        put16(d, 4, static_cast<int>(m_odometerKm * 10) % 10000);
        break;
    }
    case Content::Cruise:
        put8(d, 0, (t % kCycleMs) >= 40000 && (t % kCycleMs) < 60000 ? 0x01 : 0x00);
        put8(d, 1, 100);
        put8(d, 2, slot.counter);
        break;
    case Content::Seatbelts:
        put8(d, 0, 0x01);
        break;
    case Content::Tyres:
        for (int w = 0; w < 4; ++w)
            put8(d, w, 230 + jitter(2)); // kPa / 1
        for (int w = 0; w < 4; ++w)
            put8(d, 4 + w, 25 + static_cast<int>(minutes) + 40);
        break;
    case Content::Dash:
        put16(d, 0, static_cast<int>(kmh));
        put16(d, 2, static_cast<int>(rpm));
        put8(d, 4, gearFor(kmh));
        // The coolant formula of Temperatures once more; the two messages agree only while both
        // are kept alike.
        put8(d, 5, static_cast<int>(20 + 70 * (1 - std::exp(-minutes / 3.0))) + 40);
        break;
    case Content::Ambient:
        put8(d, 0, 18 * 2 + 80 + static_cast<int>(std::sin(minutes / 7.0) * 4));
        break;
    case Content::Generic:
        // Random but constant bytes, apart from a counter in the low nibble of the first: 0xA7
        // with counter 3 becomes 0xA3.
        d = slot.fixed;
        d[0] = static_cast<char>((static_cast<quint8>(d.at(0)) & 0xF0) | slot.counter);
        break;
    }

    if (slot.guarded) {
        // Counter in the low nibble of the second-last byte, checksum last.
        const int c = length - 2;
        // Set before the sum, because the checksum covers the counter as well.
        d[c] = static_cast<char>((static_cast<quint8>(d.at(c)) & 0xF0) | slot.counter);
        // Starts from the identifier's low byte. A standing Brake frame, 0x0D0 with counter 3,
        // sums to 0xD3 and gets 0x2C; identifier byte and data bytes then add up to 0xFF in the
        // low eight bits.
        int sum = slot.message.id & 0xFF;
        for (int i = 0; i < length - 1; ++i)
            sum += static_cast<quint8>(d.at(i));
        d[length - 1] = static_cast<char>(~sum & 0xFF);
    }
    // Counts per slot, 15 going back to 0, and also for messages that do not send it.
    slot.counter = (slot.counter + 1) & 0x0F;
    return d;
}
