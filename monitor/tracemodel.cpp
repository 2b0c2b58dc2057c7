/*
 * Keeps the bus traffic as 32-byte records and serves it to views as table rows. addReceived() and
 * addSent() parse a line and hand it to add(), which appends it; views learn of it when publish()
 * runs, which trims the history first and inserts new rows second. A line is known by a sequence
 * number, m_firstSeq plus its place in m_lines, so m_shown and the row marks stay valid while the
 * front is removed. lineAt() turns a row into a line for display and export. passes() decides what
 * a filter shows and keeps its answers per identifier until refilter() discards them.
 */
#include "tracemodel.h"

#include "candumpline.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>

namespace {

// A cache entry is either Unknown or a sum of the two bits: 0 is worked out with neither, 3 is
// both. Unknown is -1, which has both bits set, so it must be ruled out before the bits are
// tested.
enum IdCache : qint8 { Unknown = -1, Listed = 1, Matches = 2 };

// Pads to three digits, so 160 gives "0x0A0"; the prefix is added after toUpper() and keeps its
// small x.
QString idText(int id)
{
    return QStringLiteral("0x") + QString::number(id, 16).toUpper().rightJustified(3, QLatin1Char('0'));
}

// "0x1DC, 0x2A0" or "476": identifiers, else nothing.
std::vector<int> idList(const QString& text)
{
    // One part that does not fit voids the whole list, and the filter then works as a text search:
    // "0x1DC, 476" gives 476 twice, while "0x1DC," has an empty part and gives nothing. Decimal
    // takes four digits, so the range is checked again below.
    static const QRegularExpression item(QStringLiteral("^\\s*(0[xX][0-9a-fA-F]{1,3}|[0-9]{1,4})\\s*$"));
    std::vector<int> ids;
    for (const QString& part : text.split(QLatin1Char(','))) {
        const QRegularExpressionMatch m = item.match(part);
        if (!m.hasMatch())
            return {};
        bool ok = false;
        const QString digits = m.captured(1);
        const int id = digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? digits.mid(2).toInt(&ok, 16)
                                                                                    : digits.toInt(&ok, 10);
        if (!ok || id > 0x7FF)
            return {};
        ids.push_back(id);
    }
    return ids;
}

} // namespace

TraceModel::TraceModel(QObject* parent) : QAbstractTableModel(parent)
{
    // The array starts as zeros, which would mean "worked out, not listed" and hide the frames
    // under a filter.
    m_idPasses.fill(Unknown);
}

void TraceModel::addReceived(const QByteArray& line, const Time& at)
{
    int id = 0;
    QByteArray data;
    Line l{at.steadyUs, at.wallUs, kNoDelta, 0, 0, 0, {}};
    if (!parseFrameLine(line, &id, &data)) {
        l.flags = Text;
        add(l, line);
        return;
    }
    l.id = quint16(id);
    l.length = quint8(data.size());
    // The record has room for 8 bytes, so this copy needs a parsed payload no longer than that.
    std::memcpy(l.data.data(), data.constData(), size_t(data.size()));
    add(l, {});
}

void TraceModel::addSent(const QByteArray& bytes, const Time& at)
{
    int id = 0;
    QByteArray data;
    Line l{at.steadyUs, at.wallUs, kNoDelta, 0, 0, Sent, {}};
    if (!parseSendCommand(bytes, &id, &data)) {
        // Added to the Sent flag rather than replacing it, so unparsed bytes still show as "Tx".
        l.flags |= Text;
        add(l, bytes);
        return;
    }
    l.id = quint16(id);
    l.length = quint8(data.size());
    std::memcpy(l.data.data(), data.constData(), size_t(data.size()));
    add(l, {});
}

// Takes the record by value and completes it with its delta or its text index. The identifier of a
// frame indexes m_lastUs, so it must be below 2048. No row changes here.
void TraceModel::add(Line line, const QByteArray& text)
{
    // Without a connect time set before, the first line becomes the zero point of "Since Connect".
    if (m_connectUs == 0)
        m_connectUs = line.steadyUs;
    if (line.flags & Text) {
        // The data bytes of a text line hold a running index, not a position. It stays right when
        // older texts are popped, because m_firstText grows by one for each of them.
        const quint64 index = m_firstText + m_texts.size();
        std::memcpy(line.data.data(), &index, sizeof index);
        m_texts.push_back(text.left(kTextChars));
    } else {
        qint64& last = m_lastUs[line.id];
        // The first frame of an identifier, or one whose time runs backwards, keeps kNoDelta.
        // Longer gaps stop at kNoDelta - 1, about 4295 seconds, so that a real gap cannot read as
        // "none". Sent and received frames share the same predecessor.
        if (last != 0 && line.steadyUs >= last)
            line.deltaUs = quint32(std::min<qint64>(line.steadyUs - last, kNoDelta - 1));
        last = line.steadyUs;
    }
    m_lines.push_back(line);
}

void TraceModel::publish()
{
    // Past the capacity: the oldest lines go, with their rows.
    const qint64 excess = qint64(m_lines.size()) - m_capacity;
    if (excess > 0) {
        const quint64 newFirst = m_firstSeq + quint64(excess);
        int rows = 0;
        // Counts the shown rows among the lines about to go. m_shown is in ascending order, so the
        // scan can stop at the first line that stays.
        if (m_filtered) {
            while (rows < int(m_shown.size()) && m_shown[size_t(rows)] < newFirst)
                ++rows;
        } else {
            rows = int(std::min(newFirst, m_publishedSeq) - std::min(m_shownFirstSeq, m_publishedSeq));
        }
        // Must come before the lines are touched, since a view may still read the old rows while
        // it is told. An empty range must not be announced.
        if (rows > 0)
            beginRemoveRows({}, 0, rows - 1);
        for (qint64 i = 0; i < excess; ++i) {
            // Texts lie in the same order as their lines, so the front text belongs to the front
            // line and both go together.
            if (m_lines.front().flags & Text) {
                m_texts.pop_front();
                ++m_firstText;
            }
            m_lines.pop_front();
        }
        m_firstSeq = newFirst;
        m_dropped += excess;
        m_shown.erase(m_shown.begin(), m_shown.begin() + (m_filtered ? rows : 0));
        m_shownFirstSeq = std::max(m_shownFirstSeq, newFirst);
        // Catches up when unpublished lines were dropped; otherwise the insertion below would
        // start before m_firstSeq.
        m_publishedSeq = std::max(m_publishedSeq, newFirst);
        if (rows > 0)
            endRemoveRows();
    }
    // Comes after the trimming, so the capacity holds during a hold too and old rows can still
    // disappear from the top.
    if (m_held)
        return;
    const quint64 newest = m_firstSeq + m_lines.size();
    if (newest == m_publishedSeq)
        return;
    if (!m_filtered) {
        const int first = rowCount();
        // Unfiltered, moving m_publishedSeq is itself the insertion, as rowCount() is computed
        // from it. It therefore has to happen between begin and end.
        beginInsertRows({}, first, first + int(newest - m_publishedSeq) - 1);
        m_publishedSeq = newest;
        endInsertRows();
        return;
    }
    // The passing lines are collected first because beginInsertRows() needs their number before
    // m_shown grows.
    std::vector<quint64> passing;
    for (quint64 seq = m_publishedSeq; seq < newest; ++seq) {
        if (passes(m_lines[size_t(seq - m_firstSeq)]))
            passing.push_back(seq);
    }
    // Moved even when nothing passes, so that rejected lines are not tested again at the next
    // call.
    m_publishedSeq = newest;
    if (passing.empty())
        return;
    const int first = rowCount();
    beginInsertRows({}, first, first + int(passing.size()) - 1);
    m_shown.insert(m_shown.end(), passing.begin(), passing.end());
    endInsertRows();
}

void TraceModel::setHeld(bool held)
{
    m_held = held;
    if (!held)
        publish();
}

// Numbering restarts at 0 and the first frame of an identifier has no delta again. Connect time,
// filter, hold and capacity stay as they are.
void TraceModel::clear()
{
    beginResetModel();
    m_lines.clear();
    m_texts.clear();
    m_firstText = 0;
    m_firstSeq = m_publishedSeq = m_shownFirstSeq = 0;
    m_shown.clear();
    m_dropped = 0;
    m_lastUs.fill(0);
    endResetModel();
}

void TraceModel::setCapacity(qint64 lines)
{
    // At least one line is kept; a smaller capacity trims at once through publish().
    m_capacity = std::max<qint64>(1, lines);
    publish();
}

void TraceModel::setTimeMode(TimeMode mode)
{
    m_timeMode = mode;
    emit headerDataChanged(Qt::Horizontal, TimeColumn, TimeColumn);
    if (rowCount() > 0)
        emit dataChanged(index(0, TimeColumn), index(rowCount() - 1, TimeColumn));
}

void TraceModel::namesChanged()
{
    // Names take part in the filter.
    if (!m_filterText.isEmpty() && m_filterIds.empty()) {
        refilter();
    } else if (rowCount() > 0) {
        emit dataChanged(index(0, NameColumn), index(rowCount() - 1, NameColumn));
    }
}

void TraceModel::setFilter(const QString& text, std::function<bool(int)> listed)
{
    m_filterText = text.trimmed();
    m_filterIds = idList(m_filterText);
    m_listed = std::move(listed);
    refilter();
}

// Rebuilds the rows as a model reset, so views lose their selection and current index. Answers of
// m_listed and of the name source are cached, and this is where they are asked for anew.
void TraceModel::refilter()
{
    beginResetModel();
    m_idPasses.fill(Unknown);
    m_filtered = !m_filterText.isEmpty() || m_listed;
    m_shown.clear();
    m_shownFirstSeq = m_firstSeq;
    if (m_filtered) {
        // Stops at m_publishedSeq, so lines waiting for publish() or for the end of a hold stay
        // hidden.
        for (quint64 seq = m_firstSeq; seq < m_publishedSeq; ++seq) {
            if (passes(m_lines[size_t(seq - m_firstSeq)]))
                m_shown.push_back(seq);
        }
    }
    endResetModel();
}

bool TraceModel::passes(const Line& line) const
{
    if (line.flags & Text) {
        // A text has no identifier: only a text filter can show it.
        return !m_listed && m_filterIds.empty()
               && (QString::fromLatin1(textOf(line)).contains(m_filterText, Qt::CaseInsensitive)
                   || kNotAFrame.contains(m_filterText, Qt::CaseInsensitive));
    }
    // Filled from a const method. The list and the names are asked once per identifier, not once
    // per line, which matters when a million lines are filtered again.
    qint8& cached = const_cast<qint8&>(m_idPasses[line.id]);
    if (cached == Unknown) {
        cached = 0;
        if (!m_listed || m_listed(line.id))
            cached |= Listed;
        if (m_filterIds.empty()) {
            if (idText(line.id).contains(m_filterText, Qt::CaseInsensitive)
                || nameOf(line).contains(m_filterText, Qt::CaseInsensitive))
                cached |= Matches;
        } else if (std::find(m_filterIds.begin(), m_filterIds.end(), line.id) != m_filterIds.end()) {
            cached |= Matches;
        }
    }
    if (!(cached & Listed))
        return false;
    if (m_filterText.isEmpty() || (cached & Matches))
        return true;
    // The bytes differ from line to line, so this search is not cached. They are searched as
    // displayed, with spaces: "1D 2A" can be found, "1D2A" cannot.
    return m_filterIds.empty() && dataText(line).contains(m_filterText, Qt::CaseInsensitive);
}

int TraceModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return m_filtered ? int(m_shown.size()) : int(m_publishedSeq - m_shownFirstSeq);
}

int TraceModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// The row must be below rowCount(); callers check that. The reference ends when publish() drops
// the line or clear() runs.
const TraceModel::Line& TraceModel::lineAt(int row) const
{
    const quint64 seq = m_filtered ? m_shown[size_t(row)] : m_shownFirstSeq + quint64(row);
    return m_lines[size_t(seq - m_firstSeq)];
}

quint64 TraceModel::textIndex(const Line& line) const
{
    quint64 index = 0;
    std::memcpy(&index, line.data.data(), sizeof index);
    return index;
}

QByteArray TraceModel::textOf(const Line& line) const
{
    return m_texts[size_t(textIndex(line) - m_firstText)];
}

QString TraceModel::nameOf(const Line& line) const
{
    if (line.flags & Text)
        return kNotAFrame;
    return m_name ? m_name(line.id) : QString();
}

QString TraceModel::timeText(const Line& line) const
{
    const auto seconds = [](qint64 us) {
        // The fraction is padded to six digits: 1234567 becomes "1.234567" and 5 becomes
        // "0.000005".
        return QStringLiteral("%1.%2").arg(us / 1'000'000).arg(us % 1'000'000, 6, 10, QLatin1Char('0'));
    };
    switch (m_timeMode) {
    case TimeMode::Absolute: {
        // The rows painted together mostly share their second: its local
        // time of day is worked out once.
        const qint64 second = line.wallUs / 1'000'000;
        if (second != m_clockSecond) {
            m_clockSecond = second;
            m_clockText = QDateTime::fromSecsSinceEpoch(second).toString(QStringLiteral("HH:mm:ss."));
        }
        return m_clockText + QString::number(line.wallUs % 1'000'000).rightJustified(6, QLatin1Char('0'));
    }
    case TimeMode::SinceConnect: {
        // Negative for a line older than the connect time. The sign is put in front because the
        // remainder would be negative too: -250000 gives "-0.250000".
        const qint64 us = line.steadyUs - m_connectUs;
        return us < 0 ? QLatin1Char('-') + seconds(-us) : seconds(us);
    }
    case TimeMode::DeltaPerId:
        break;
    }
    // Text lines carry no delta, so their cell is empty in this mode.
    return line.deltaUs == kNoDelta ? QString() : seconds(line.deltaUs);
}

QString TraceModel::dataText(const Line& line) const
{
    if (line.flags & Text)
        return QString::fromLatin1(textOf(line));
    QString out;
    out.reserve(3 * qsizetype(line.length));
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (int i = 0; i < line.length; ++i) {
        if (i > 0)
            out += QLatin1Char(' ');
        out += QLatin1Char(kHex[line.data[size_t(i)] >> 4]);
        out += QLatin1Char(kHex[line.data[size_t(i)] & 15]);
    }
    return out;
}

QVariant TraceModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Line& line = lineAt(index.row());
    const bool text = line.flags & Text;
    // The two own roles are answered before the column is looked at, so they hold for the whole
    // row.
    if (role == SentRole)
        return bool(line.flags & Sent);
    if (role == NotFrameRole)
        return text;
    if (role == Qt::TextAlignmentRole && (index.column() == TimeColumn || index.column() == LengthColumn))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    switch (Column(index.column())) {
    case TimeColumn:
        return timeText(line);
    case DirColumn:
        return line.flags & Sent ? QStringLiteral("Tx") : QStringLiteral("Rx");
    case IdColumn:
        return text ? QString() : idText(line.id);
    case NameColumn:
        return nameOf(line);
    case LengthColumn:
        return text ? QString() : QString::number(line.length);
    case DataColumn:
        return dataText(line);
    case ColumnCount:
        break;
    }
    return {};
}

QVariant TraceModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Indexed by Column, so the order must follow that enum.
    static const char* const kTitles[] = {"Time", "Dir", "ID", "Name", "Len", "Data"};
    if (section == TimeColumn) {
        switch (m_timeMode) {
        case TimeMode::Absolute:
            return QStringLiteral("Time");
        case TimeMode::SinceConnect:
            return QStringLiteral("Time (s)");
        case TimeMode::DeltaPerId:
            return QStringLiteral("Δ ID (s)");
        }
    }
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(kTitles[section]) : QVariant();
}

QString TraceModel::rowsText(const QList<int>& rows) const
{
    QString out;
    for (int row : rows) {
        // Row numbers outside the model are skipped, so a selection that has gone stale does no
        // harm.
        if (row < 0 || row >= rowCount())
            continue;
        QStringList cells;
        for (int c = 0; c < ColumnCount; ++c)
            cells << data(index(row, c)).toString();
        out += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return out;
}

QByteArray TraceModel::shownAsCandump(qint64* frames) const
{
    QByteArray out;
    qint64 count = 0;
    for (int row = 0, rows = rowCount(); row < rows; ++row) {
        const Line& line = lineAt(row);
        // Left out of the count as well, so the number reported is that of the log lines written.
        if (line.flags & Text)
            continue;
        out += CandumpLine::format(line.wallUs, line.id,
                                   QByteArrayView(reinterpret_cast<const char*>(line.data.data()), line.length));
        ++count;
    }
    if (frames)
        *frames = count;
    return out;
}
