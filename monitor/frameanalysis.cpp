/*
 * Keeps a bounded history of decoded frames per identifier, the last counted change of each byte,
 * and masks of bits learned as noise. add() finds or creates the identifier's track, compares its
 * bytes with the frame before and stores the sample; the queries reach the same track through the
 * same folded key. m_order holds the track index of every kept sample in arrival order, so its
 * front tells which track owns the oldest one. Noise lives apart from the tracks and survives
 * clear(). Times passed to add() must not run backwards, since trimming and the searches rely on
 * their order.
 */
#include "frameanalysis.h"

#include "conversions.h"
#include "frameline.h"

#include <algorithm>
#include <bit>

// Returns the shared buffer m_key, so the result holds only until the next call. 0x28A and 0X28a
// both give 0x28a.
const QString& FrameAnalysis::key(QStringView id) const
{
    // Once per frame: an ASCII identifier is folded into a kept buffer.
    m_key.resize(id.size());
    QChar* out = m_key.data();
    for (qsizetype i = 0; i < id.size(); ++i) {
        const char16_t c = id.at(i).unicode();
        if (c >= 0x80) {
            m_key = id.toString().toCaseFolded();
            return m_key;
        }
        out[i] = QChar(c >= u'A' && c <= u'Z' ? char16_t(c + 0x20) : c);
    }
    return m_key;
}

bool FrameAnalysis::add(QStringView line, qint64 ms)
{
    const QStringView id = line.left(frameline::kIdChars);
    const QString& k = key(id);
    auto it = m_index.constFind(k);
    const bool isNew = it == m_index.cend();
    if (isNew) {
        // The size before the append is the new track's index, so the insert has to come first.
        it = m_index.insert(k, std::uint32_t(m_tracks.size()));
        m_tracks.emplace_back();
        if (const auto n = m_noiseIndex.constFind(k); n != m_noiseIndex.cend())
            m_tracks.back().noise = std::int32_t(n.value());
    }
    const std::uint32_t trackIndex = it.value();
    Track& t = m_tracks[trackIndex];
    // A negative t.noise means no slot. Slots are made only while learning, and the code below
    // relies on one being there then.
    if (m_learning && t.noise < 0) {
        t.noise = std::int32_t(m_noise.size());
        m_noiseIndex.insert(k, std::uint32_t(m_noise.size()));
        m_noise.emplace_back();
    }
    Noise* noise = t.noise < 0 ? nullptr : &m_noise[t.noise];
    // The age counts from the last change seen while learning. An expiry of zero or less keeps the
    // mask for good.
    if (noise && !m_learning && m_noiseExpiryMs > 0 && ms - noise->learnedAtMs >= m_noiseExpiryMs)
        noise->bits = {};

    Sample s;
    s.ms = ms;
    bool changed = false;
    for (int b = 0; b < kBytes; ++b) {
        const int at = frameline::byteAt(b + 1) + 2;
        // Minus one marks a byte that is absent or not two hex digits, which keeps it distinct
        // from a real zero.
        int value = -1;
        if (line.size() >= at + 2) {
            const int hi = hexDigitValue(line.at(at).unicode());
            const int lo = hexDigitValue(line.at(at + 1).unicode());
            if (hi >= 0 && lo >= 0)
                value = hi * 16 + lo;
        }
        if (value >= 0) {
            s.bytes[b] = std::uint8_t(value);
            s.present |= std::uint8_t(1u << b);
        }
        // A first frame has nothing to compare with, so it neither reports a change nor teaches
        // noise.
        if (isNew) {
            t.changedAt[b] = -1;
        } else if (value != t.value[b]) {
            // A byte that came or went changed all its bits.
            const auto bits = std::uint8_t(value < 0 || t.value[b] < 0 ? 0xFF : value ^ t.value[b]);
            // While learning, changes go only into the mask and add() returns false. Afterwards,
            // 0x0F to 0x1E flips 0x11; with 0x01 learned as noise, 0x10 is counted.
            if (m_learning) {
                noise->bits[b] |= bits;
                noise->learnedAtMs = ms;
            } else if (const auto counted = std::uint8_t(noise ? bits & ~noise->bits[b] : bits); counted) {
                // The direction compares whole values, noise bits included. As a missing byte is
                // -1, one that appears counts as Up and one that vanishes as Down.
                t.change[b] = value > t.value[b] ? Change::Up : Change::Down;
                t.changedAt[b] = ms;
                t.changedBits[b] = counted;
                changed = true;
            }
        }
        // Stored even when the change was only noise, so the next comparison is with this frame.
        t.value[b] = std::int16_t(value);
    }
    if (t.frames == 0)
        t.firstMs = ms;
    ++t.frames;
    t.lastMs = ms;

    t.samples.push_back(s);
    // One entry per sample: both queues must grow and shrink together, or dropOldest() would
    // remove the wrong sample.
    m_order.push_back(trackIndex);
    // Oldest first, whichever identifier it belongs to.
    while (qint64(m_order.size()) > kMaxSamples)
        dropOldest();
    while (!m_order.empty() && m_tracks[m_order.front()].samples.front().ms < ms - kHistoryMs)
        dropOldest();
    return changed;
}

// Needs a non-empty m_order. The track stays when its last sample goes, keeping its frame count
// and byte values.
void FrameAnalysis::dropOldest()
{
    m_tracks[m_order.front()].samples.pop_front();
    m_order.pop_front();
}

void FrameAnalysis::clear()
{
    m_index.clear();
    m_tracks.clear();
    m_order.clear();
}

void FrameAnalysis::forgetNoise(const QString& id)
{
    // The slot is reset in place, because tracks and m_noiseIndex refer to it by position.
    if (const auto n = m_noiseIndex.constFind(key(id)); n != m_noiseIndex.cend())
        m_noise[n.value()] = Noise();
}

void FrameAnalysis::forgetAllNoise()
{
    for (Noise& n : m_noise)
        n = Noise();
}

std::uint8_t FrameAnalysis::noiseBits(const QString& id, int k, qint64 nowMs) const
{
    // Also for a row not seen since the grid was emptied.
    const auto at = m_noiseIndex.constFind(key(id));
    if (at == m_noiseIndex.cend() || k < 0 || k >= kBytes)
        return 0;
    const Noise& n = m_noise[at.value()];
    // Must match the expiry test in add(), which clears a mask only when the next frame arrives.
    const bool expired = !m_learning && m_noiseExpiryMs > 0 && nowMs - n.learnedAtMs >= m_noiseExpiryMs;
    return expired ? 0 : n.bits[k];
}

std::pair<int, int> FrameAnalysis::noiseCount(qint64 nowMs) const
{
    int bits = 0;
    int ids = 0;
    for (auto it = m_noiseIndex.cbegin(); it != m_noiseIndex.cend(); ++it) {
        int here = 0;
        for (int k = 0; k < kBytes; ++k)
            here += std::popcount(unsigned(noiseBits(it.key(), k, nowMs)));
        // Masks 0x03 and 0x10 in one identifier add 3 bits and 1 identifier; expired masks add
        // nothing.
        bits += here;
        ids += here > 0;
    }
    return {bits, ids};
}

std::uint8_t FrameAnalysis::changedBits(const QString& id, int k) const
{
    const Track* t = find(id);
    return t && k >= 0 && k < kBytes ? t->changedBits[k] : 0;
}

bool FrameAnalysis::lastFrame(const QString& id, Sample* out) const
{
    const Track* t = find(id);
    if (!t || t->samples.empty())
        return false;
    *out = t->samples.back();
    return true;
}

// The pointer is good only until add() or clear() next changes m_tracks.
const FrameAnalysis::Track* FrameAnalysis::find(const QString& id) const
{
    const auto it = m_index.constFind(key(id));
    return it == m_index.cend() ? nullptr : &m_tracks[it.value()];
}

FrameAnalysis::Change FrameAnalysis::change(const QString& id, int k, qint64* atMs) const
{
    const Track* t = find(id);
    if (!t || k < 0 || k >= kBytes) {
        if (atMs)
            *atMs = -1;
        return Change::Never;
    }
    if (atMs)
        *atMs = t->changedAt[k];
    return t->change[k];
}

FrameAnalysis::Figures FrameAnalysis::figures(const QString& id, qint64 nowMs) const
{
    Figures f;
    const Track* t = find(id);
    if (!t || t->frames == 0)
        return f;
    f.frames = t->frames;
    f.sinceLastMs = std::max<qint64>(0, nowMs - t->lastMs);
    // Covers the track's whole life, not just the kept samples: frames at 0, 100 and 200 ms have
    // two gaps, so 100 ms.
    if (t->frames > 1)
        f.meanPeriodMs = double(t->lastMs - t->firstMs) / double(t->frames - 1);
    // The frames of the window, over the window, or over the time since the
    // first frame while that is shorter.
    const qint64 from = nowMs - kRateWindowMs;
    qint64 inWindow = 0;
    for (auto s = t->samples.crbegin(); s != t->samples.crend() && s->ms > from; ++s)
        inWindow += s->ms <= nowMs;
    // Five frames, the first 500 ms ago, give 10 per second if the window is longer than that.
    const qint64 span = std::min(kRateWindowMs, nowMs - t->firstMs);
    if (span > 0)
        f.ratePerSecond = double(inWindow) * 1000.0 / double(span);
    return f;
}

QList<FrameAnalysis::Sample> FrameAnalysis::history(const QString& id, qint64 fromMs, qsizetype maxSamples,
                                                    qint64 toMs) const
{
    QList<Sample> out;
    const Track* t = find(id);
    if (!t)
        return out;
    // Both ends are included, and a toMs before fromMs gives an empty range.
    const auto first = std::lower_bound(t->samples.cbegin(), t->samples.cend(), fromMs,
                                        [](const Sample& s, qint64 ms) { return s.ms < ms; });
    const auto end = std::upper_bound(first, t->samples.cend(), toMs,
                                      [](qint64 ms, const Sample& s) { return ms < s.ms; });
    const qsizetype n = end - first;
    // A negative maxSamples means no limit.
    if (maxSamples < 0 || n <= maxSamples) {
        out.reserve(n);
        for (auto s = first; s != end; ++s)
            out.append(*s);
        return out;
    }
    out.reserve(maxSamples);
    // Picks evenly spaced samples and keeps both the oldest and the newest: 4 out of 10 are
    // indexes 0, 3, 6 and 9. A limit of 1 gives the newest.
    for (qsizetype i = 0; i < maxSamples; ++i)
        out.append(*(first + (maxSamples > 1 ? (n - 1) - (n - 1) * (maxSamples - 1 - i) / (maxSamples - 1) : n - 1)));
    return out;
}

qint64 FrameAnalysis::approximateBytes() const
{
    return qint64(m_order.size()) * qint64(sizeof(Sample) + sizeof(std::uint32_t)) +
           qint64(m_tracks.size()) * qint64(sizeof(Track) + 64);
}
