#pragma once

#include <QAbstractTableModel>
#include <QByteArray>
#include <QByteArrayList>
#include <QString>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

// Every line of the bus in the order it came or went: the frames read from
// the adapter, the texts written to it, and the other lines the adapter
// writes (greeting, echo, "CAN_ERROR"), each with its time. A bounded
// history: past the capacity the oldest go first, and are counted.
//
// New lines wait until publish(), which shows them in one step (once per
// received batch), so that a view catches up once however many came.
class TraceModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { TimeColumn, DirColumn, IdColumn, NameColumn, LengthColumn, DataColumn, ColumnCount };
    enum class TimeMode { Absolute, SinceConnect, DeltaPerId };
    // True for a row of a text written to the adapter.
    static constexpr int SentRole = Qt::UserRole + 1;
    // True for a line that is not a CAN frame.
    static constexpr int NotFrameRole = Qt::UserRole + 2;
    static constexpr qint64 kDefaultCapacity = 1'000'000;
    // The longest a text line is kept: a line that is not a frame is told
    // apart by its start, and a flood of long lines must not grow memory.
    static constexpr qsizetype kTextChars = 120;
    static inline const QString kNotAFrame = QStringLiteral("not a frame");

    struct Time
    {
        qint64 steadyUs = 0;
        qint64 wallUs = 0;
    };

    explicit TraceModel(QObject* parent = nullptr);

    // A line read from the adapter (without its line end), or fed from a
    // capture with the capture's times.
    void addReceived(const QByteArray& line, const Time& at);
    // Bytes written to the adapter.
    void addSent(const QByteArray& bytes, const Time& at);
    // Shows what came since the last publish(): removes what the capacity
    // dropped, then appends the new rows that pass the filter.
    void publish();
    // Held: new lines are kept but not shown until the hold ends.
    void setHeld(bool held);
    bool isHeld() const { return m_held; }
    void clear();

    void setCapacity(qint64 lines);
    // Lines kept, shown or not, and lines dropped from the start.
    qint64 keptCount() const { return qint64(m_lines.size()); }
    qint64 droppedCount() const { return m_dropped; }

    // "Since Connect" counts from this steady time.
    void setConnectTime(qint64 steadyUs) { m_connectUs = steadyUs; }
    void setTimeMode(TimeMode mode);
    TimeMode timeMode() const { return m_timeMode; }

    // Names shown for identifiers; namesChanged() repaints them.
    void setNameSource(std::function<QString(int id)> source) { m_name = std::move(source); }
    void namesChanged();

    // What rows are shown: a list of identifiers ("0x1DC,0x2A0", also
    // decimal), else a text found in the identifier's name or the row's
    // text, letter case aside; and, when given, only identifiers listed.
    // Empty text and no list: every row.
    void setFilter(const QString& text, std::function<bool(int id)> listed = {});
    // The filter as set, applied again to every kept line (the list of
    // identifiers changed).
    void refilter();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The rows as tab-separated text, one line each, as the view shows them.
    QString rowsText(const QList<int>& rows) const;
    // The shown frames as a candump log (texts that are no frame are left
    // out); the number of frames through `frames`.
    QByteArray shownAsCandump(qint64* frames = nullptr) const;

private:
    enum Flag : quint8 { Sent = 1, Text = 2 };
    // One line in 32 bytes: the history may hold a million.
    struct Line
    {
        qint64 steadyUs;
        qint64 wallUs;
        quint32 deltaUs;  // to the identifier's frame before, kNoDelta without one
        quint16 id;
        quint8 length;
        quint8 flags;
        std::array<quint8, 8> data;  // a text line: the index of its text
    };
    static_assert(sizeof(Line) == 32);
    static constexpr quint32 kNoDelta = 0xFFFFFFFFu;

    void add(Line line, const QByteArray& text);
    const Line& lineAt(int row) const;
    quint64 textIndex(const Line& line) const;
    QByteArray textOf(const Line& line) const;
    bool passes(const Line& line) const;
    QString timeText(const Line& line) const;
    QString dataText(const Line& line) const;
    QString nameOf(const Line& line) const;

    std::deque<Line> m_lines;
    std::deque<QByteArray> m_texts;
    quint64 m_firstText = 0;  // index of m_texts.front()
    quint64 m_firstSeq = 0;   // sequence number of m_lines.front()
    qint64 m_dropped = 0;
    qint64 m_capacity = kDefaultCapacity;
    // Lines up to (not including) this sequence number are shown.
    quint64 m_publishedSeq = 0;
    // The sequence numbers of the shown rows while a filter is set; without
    // one every published line is a row.
    bool m_filtered = false;
    std::deque<quint64> m_shown;
    quint64 m_shownFirstSeq = 0;  // unfiltered: the first row's line
    bool m_held = false;

    std::array<qint64, 2048> m_lastUs{};  // per identifier, for the deltas; 0: none yet
    qint64 m_connectUs = 0;
    TimeMode m_timeMode = TimeMode::Absolute;
    std::function<QString(int)> m_name;
    mutable qint64 m_clockSecond = -1;
    mutable QString m_clockText;

    QString m_filterText;
    std::vector<int> m_filterIds;
    std::function<bool(int)> m_listed;
    std::array<qint8, 2048> m_idPasses{};  // per identifier: 1 shown, 0 not, -1 not worked out yet
};
