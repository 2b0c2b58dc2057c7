#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <bit>
#include <cstdint>
#include <deque>
#include <utility>
#include <limits>

// What the value monitor shows beside the grid's own cells, per identifier:
// which data bytes changed and which way, how often frames come, and the
// recent history of the bytes for a plot. Fed with every frame line the grid
// shows and told the time by the caller (milliseconds of any steady clock),
// so it is tested without a clock or a window. Identifiers are matched as
// the grid matches them: without regard to case.
class FrameAnalysis
{
public:
    static constexpr int kBytes = 8;
    // A byte's direction of its last change.
    enum class Change : std::int8_t { Never, Up, Down };

    struct Sample
    {
        qint64 ms = 0;
        std::array<std::uint8_t, kBytes> bytes{};
        std::uint8_t present = 0;  // bit k: byte k + 1 was in the line
        // The data bytes up to the first one missing.
        int length() const { return std::countr_one(unsigned(present)); }
    };

    struct Figures
    {
        qint64 frames = 0;
        double ratePerSecond = 0;  // over the last kRateWindowMs
        double meanPeriodMs = 0;   // first to last frame; 0 below two frames
        qint64 sinceLastMs = -1;   // -1 without a frame
    };

    static constexpr qint64 kRateWindowMs = 3000;
    // The plot looks back at most this far: older samples are dropped.
    static constexpr qint64 kHistoryMs = 120000;
    // The history of all identifiers together holds at most this many
    // samples (each with its place in the arrival order): the oldest go
    // first. Well under 64 MB also with the containers' own overhead.
    static constexpr qint64 kMaxSamples = (40 << 20) / qint64(sizeof(Sample) + sizeof(std::uint32_t));

    // A frame line as the grid shows it: "0x281 8 0x01 0x02 ...". Returns
    // whether a data byte of a known identifier changed in a bit that is
    // not noise.
    bool add(QStringView line, qint64 ms);
    // Forgets the frames, as when the grid is emptied; the noise learned
    // about the bus stays.
    void clear();

    // Noise: bits that change while nobody does anything (counters,
    // checksums). While learning, every bit that changes becomes noise;
    // afterwards a change of noise bits alone is no change. Marks older
    // than the expiry (0: never) are forgotten.
    void setLearningNoise(bool on) { m_learning = on; }
    bool isLearningNoise() const { return m_learning; }
    void setNoiseExpiryMs(qint64 ms) { m_noiseExpiryMs = ms; }
    qint64 noiseExpiryMs() const { return m_noiseExpiryMs; }
    void forgetNoise(const QString& id);
    void forgetAllNoise();
    // Byte k's noise bits as they stand at nowMs.
    std::uint8_t noiseBits(const QString& id, int k, qint64 nowMs) const;
    // Noise bits and the identifiers that have any, at nowMs.
    std::pair<int, int> noiseCount(qint64 nowMs) const;
    // The bits of byte k's last change that counted (not noise).
    std::uint8_t changedBits(const QString& id, int k) const;
    // The identifier's last frame: false when none came.
    bool lastFrame(const QString& id, Sample* out) const;

    // Byte k (0..7) of the identifier: its last change and when (-1: never).
    Change change(const QString& id, int k, qint64* atMs = nullptr) const;
    Figures figures(const QString& id, qint64 nowMs) const;
    // The identifier's samples from fromMs on (up to toMs), oldest first;
    // more than maxSamples are thinned to evenly spaced ones, the newest
    // included, so the cost follows what is shown rather than the rate.
    QList<Sample> history(const QString& id, qint64 fromMs, qsizetype maxSamples = -1,
                          qint64 toMs = std::numeric_limits<qint64>::max()) const;

    qint64 sampleCount() const { return qint64(m_order.size()); }
    // Samples, their order entries and the per-identifier state, in bytes.
    qint64 approximateBytes() const;

private:
    struct Noise
    {
        std::array<std::uint8_t, kBytes> bits{};
        qint64 learnedAtMs = 0;
    };
    struct Track
    {
        std::array<std::int16_t, kBytes> value{};  // -1: not in the last line
        std::array<qint64, kBytes> changedAt{};
        std::array<Change, kBytes> change{};
        std::array<std::uint8_t, kBytes> changedBits{};
        std::int32_t noise = -1;  // in m_noise, kept over clear()
        qint64 frames = 0;
        qint64 firstMs = 0;
        qint64 lastMs = 0;
        std::deque<Sample> samples;
    };

    const Track* find(const QString& id) const;
    const QString& key(QStringView id) const;
    void dropOldest();

    QHash<QString, std::uint32_t> m_index;  // folded identifier -> track
    std::deque<Track> m_tracks;
    std::deque<std::uint32_t> m_order;  // the track of every sample, oldest first
    QHash<QString, std::uint32_t> m_noiseIndex;
    std::deque<Noise> m_noise;
    bool m_learning = false;
    qint64 m_noiseExpiryMs = 0;
    mutable QString m_key;
};
