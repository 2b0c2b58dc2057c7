/*
 * Plays the adapter's side of a serial line on the master end of a pty. A poll timer notices the
 * program opening and closing the slave; input runs from readAvailable() through the splitter to
 * handleChunk(), which reports commands and lets a speed token start the traffic. Replies and
 * traffic share one queue, filled by enqueue() and emptied by flushOutgoing(), where byte marks
 * tell when a line has really been written. Nothing can be sent before start() has succeeded and a
 * program is attached, and a close drops what is still queued.
 */
#include "virtualadapter.h"

#include "linetime.h"
#include "protocol.h"

#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Unpaced traffic refills below the low mark, up to the high mark; paced
// traffic stops generating when the reader has fallen this far behind.
constexpr qsizetype kUnpacedLowWater = 4 * 1024;
constexpr qsizetype kUnpacedHighWater = 16 * 1024;
constexpr qsizetype kPacedHighWater = 64 * 1024;
// At line rate a tick earns about 15 bytes, so a 50-byte line takes three to four ticks.
constexpr int kPacedPumpMs = 4;
constexpr qsizetype kWriteChunk = 64 * 1024;

// Must come right after the failing call, before anything else can change errno.
QString systemError(const char* what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

VirtualAdapter::VirtualAdapter(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<ReceivedCommand>();
    m_clock.start();

    m_slavePoll.setInterval(kSlavePollMs);
    connect(&m_slavePoll, &QTimer::timeout, this, &VirtualAdapter::checkSlave);

    m_quietTimer.setSingleShot(true);
    connect(&m_quietTimer, &QTimer::timeout, this, &VirtualAdapter::onQuietGap);

    m_pumpTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_pumpTimer, &QTimer::timeout, this, &VirtualAdapter::pumpTraffic);
}

VirtualAdapter::~VirtualAdapter()
{
    // Receivers may be half torn down by now; closing quietly is enough.
    blockSignals(true);
    stop();
}

void VirtualAdapter::setLinkPath(const QString& path)
{
    m_linkPath = path;
}

void VirtualAdapter::setQuietGapMs(int ms)
{
    m_quietGapMs = qMax(1, ms);
}

bool VirtualAdapter::start()
{
    m_error.clear();
    if (isRunning())
        closeMaster();
    if (!openPty())
        return false;
    if (!placeLink()) {
        closeMaster();
        return false;
    }
    m_slavePoll.start();
    return true;
}

void VirtualAdapter::stop()
{
    closeMaster();
    // closeMaster() keeps m_slavePath, which removeLink() needs to recognise its own link.
    removeLink();
}

// Works on a local descriptor and stores it in m_master only at the end, so a failed step has just
// that one descriptor to close and leaves no half-open port behind.
bool VirtualAdapter::openPty()
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) {
        m_error = systemError("posix_openpt");
        return false;
    }
    auto giveUp = [&](const char* what) {
        m_error = systemError(what);
        ::close(master);
        return false;
    };
    if (::fcntl(master, F_SETFD, FD_CLOEXEC) < 0)
        return giveUp("fcntl(FD_CLOEXEC)");
    const int flags = ::fcntl(master, F_GETFL);
    // readAvailable() reads until EAGAIN and flushOutgoing() writes until the pty is full; with a
    // blocking descriptor either would stall the event loop.
    if (flags < 0 || ::fcntl(master, F_SETFL, flags | O_NONBLOCK) < 0)
        return giveUp("fcntl(O_NONBLOCK)");
    if (::grantpt(master) < 0)
        return giveUp("grantpt");
    if (::unlockpt(master) < 0)
        return giveUp("unlockpt");
    char name[128] = {};
    if (::ptsname_r(master, name, sizeof name) != 0)
        return giveUp("ptsname_r");

    // Termios set through the master apply to the slave: raw, so neither CR
    // translation nor echo can touch a greeting that arrives before the
    // program has configured its side.
    termios tio{};
    if (::tcgetattr(master, &tio) < 0)
        return giveUp("tcgetattr");
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B38400);
    ::cfsetospeed(&tio, B38400);
    if (::tcsetattr(master, TCSANOW, &tio) < 0)
        return giveUp("tcsetattr");

    // A fresh master reports no hang-up until a slave has been opened and
    // closed once; doing that here makes POLLHUP mean "no program attached".
    const int slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave < 0)
        return giveUp("open slave");
    ::close(slave);
    pollfd probe{master, POLLIN, 0};
    if (::poll(&probe, 1, 0) < 0)
        return giveUp("poll");
    // Without this report checkSlave() would take the port for open from the first poll on and
    // never see it close.
    if (!(probe.revents & POLLHUP)) {
        m_error = QStringLiteral("this system does not report a closed pty slave (no POLLHUP on the master)");
        ::close(master);
        return false;
    }

    m_master = master;
    m_slavePath = QString::fromLocal8Bit(name);
    m_readNotifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    m_readNotifier->setEnabled(false);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &VirtualAdapter::readAvailable);
    m_writeNotifier = new QSocketNotifier(m_master, QSocketNotifier::Write, this);
    // Switched on only while output is left over. An idle pty is writable nearly all the time and
    // would keep the event loop busy.
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &VirtualAdapter::flushOutgoing);
    return true;
}

void VirtualAdapter::closeMaster()
{
    if (m_slaveOpen) {
        // Takes in the program's last bytes before the descriptor goes. This may already lead to
        // onSlaveClosed(), and the second call below then returns at once.
        readAvailable();
        onSlaveClosed(false); // the program still holds the slave; it is about to see the hang-up
    }
    m_slavePoll.stop();
    m_quietTimer.stop();
    m_pumpTimer.stop();
    m_trafficRunning = false;
    delete m_readNotifier;
    m_readNotifier = nullptr;
    delete m_writeNotifier;
    m_writeNotifier = nullptr;
    if (m_master >= 0)
        ::close(m_master);
    m_master = -1;
    dropOutgoing();
}

bool VirtualAdapter::placeLink()
{
    if (m_linkPath.isEmpty())
        return true;
    const QByteArray link = QFile::encodeName(m_linkPath);
    struct stat st{};
    // lstat() looks at the link itself, so a dangling symlink left by an earlier run still counts
    // as a symlink and may be replaced.
    if (::lstat(link.constData(), &st) == 0 && !S_ISLNK(st.st_mode)) {
        m_error = QStringLiteral("%1 exists and is not a symlink; not replacing it").arg(m_linkPath);
        return false;
    }
    // Build the new link beside the old one and rename it over, so the path
    // never points nowhere while it is being re-pointed.
    const QByteArray temporary = link + ".new-" + QByteArray::number(::getpid());
    const QByteArray target = QFile::encodeName(m_slavePath);
    ::unlink(temporary.constData());
    if (::symlink(target.constData(), temporary.constData()) < 0) {
        m_error = systemError("symlink") + QStringLiteral(" (%1)").arg(m_linkPath);
        return false;
    }
    if (::rename(temporary.constData(), link.constData()) < 0) {
        m_error = systemError("rename") + QStringLiteral(" (%1)").arg(m_linkPath);
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}

void VirtualAdapter::removeLink()
{
    if (m_linkPath.isEmpty() || m_slavePath.isEmpty())
        return;
    // Only our own link: another adapter may have taken the path over.
    const QByteArray link = QFile::encodeName(m_linkPath);
    char target[256] = {};
    // readlink() adds no terminator, so the length comes from n. It is -1 if the path is missing
    // or not a link, and then nothing is removed.
    const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
    if (n > 0 && QByteArray(target, n) == QFile::encodeName(m_slavePath))
        ::unlink(link.constData());
}

// Reports the error and nothing more; the pty stays open, and the caller decides how to go on.
void VirtualAdapter::fail(const QString& message)
{
    m_error = message;
    emit errorOccurred(message);
}

// The master gets no event when a slave is opened, so each tick compares POLLHUP with m_slaveOpen
// and calls the matching handler when they show a change.
void VirtualAdapter::checkSlave()
{
    if (m_master < 0)
        return;
    pollfd p{m_master, POLLIN, 0};
    if (::poll(&p, 1, 0) < 0) {
        if (errno != EINTR)
            fail(systemError("poll"));
        return;
    }
    const bool hungUp = p.revents & POLLHUP;
    if (!m_slaveOpen && !hungUp) {
        onSlaveOpened();
    } else if (m_slaveOpen && hungUp) {
        readAvailable(); // the program's last bytes come before the hang-up
        onSlaveClosed();
    }
}

void VirtualAdapter::onSlaveOpened()
{
    m_slaveOpen = true;
    // Lets a delayed greeting notice that the port was closed and reopened meanwhile, so it does
    // not land in a later session.
    ++m_session;
    m_speedSetThisSession = false;
    m_readNotifier->setEnabled(true);

    if (m_greetingEnabled) {
        if (m_greetingDelayMs <= 0) {
            sendGreeting();
        } else {
            const quint64 session = m_session;
            QTimer::singleShot(m_greetingDelayMs, this, [this, session] {
                if (m_slaveOpen && m_session == session)
                    sendGreeting();
            });
        }
    }
    // An undelayed greeting is queued before this signal and before any traffic, so it is the
    // first line the program gets.
    emit slaveOpened();

    if (m_trafficStart == TrafficStart::Immediately)
        beginTraffic();
}

void VirtualAdapter::onSlaveClosed(bool discardUnread)
{
    // The poll, a failed read, a failed write and closeMaster() can all report the same close;
    // only the first one counts.
    if (!m_slaveOpen)
        return;
    // Cleared before the flush below, so a speed token in the last chunk is recorded but neither
    // echoed nor answered with traffic.
    m_slaveOpen = false;
    if (m_readNotifier)
        m_readNotifier->setEnabled(false); // POLLHUP would wake it forever
    m_quietTimer.stop();
    if (auto chunk = m_splitter.flush())
        handleChunk(*chunk);

    m_pumpTimer.stop();
    m_trafficRunning = false;
    dropOutgoing();
    if (discardUnread)
        discardSlaveInput();
    emit slaveClosed();
}

void VirtualAdapter::discardSlaveInput()
{
    // What the program left unread would greet it on its next open. Flushing
    // the master only reaches the pty's transfer buffer, not the slave's line
    // discipline, which keeps up to 4 KB across a close; a flush on the slave
    // itself clears both. Closing it again leaves the master hung up, as
    // before. Best effort: if the slave cannot be opened, it stays as it is.
    if (m_master < 0)
        return;
    ::tcflush(m_master, TCIOFLUSH);
    const int slave = ::open(QFile::encodeName(m_slavePath).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave < 0)
        return;
    ::tcflush(slave, TCIOFLUSH);
    ::close(slave);
}

void VirtualAdapter::readAvailable()
{
    if (m_master < 0)
        return;
    QByteArray bytes;
    bool closed = false;
    char buffer[16 * 1024];
    // Reads until nothing is left and handles the bytes as one piece with one arrival time. A
    // close is only remembered here, so the last bytes are handled before onSlaveClosed() runs.
    for (;;) {
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EIO)
            closed = true; // slave closed and nothing left to read
        else if (n < 0 && errno != EAGAIN)
            fail(systemError("read"));
        break;
    }

    if (!bytes.isEmpty()) {
        const qint64 now = elapsedMs();
        m_log.append({now, bytes});
        emit bytesReceived(bytes);
        for (const CommandSplitter::Chunk& chunk : m_splitter.feed(bytes, now))
            handleChunk(chunk);
        // Each read starts the wait afresh, so a command that comes in parts stays whole while the
        // parts arrive closer together than the gap.
        if (m_splitter.hasPending())
            m_quietTimer.start(m_quietGapMs);
    }
    if (closed)
        onSlaveClosed();
}

void VirtualAdapter::onQuietGap()
{
    if (auto chunk = m_splitter.flush())
        handleChunk(*chunk);
}

void VirtualAdapter::handleChunk(const CommandSplitter::Chunk& chunk)
{
    // Malformed commands are stored and reported too; their status tells what was wrong.
    if (chunk.text.startsWith('*')) {
        const ReceivedCommand command = ReceivedCommand::fromText(chunk.text, chunk.atMs);
        m_commands.append(command);
        emit commandReceived(command);
        return;
    }
    if (!protocol::isSpeedToken(chunk.text))
        return; // kept in the raw log only

    const QString token = QString::fromLatin1(chunk.text);
    m_speedTokens.append(token);
    m_currentSpeed = token;
    emit speedTokenReceived(token);
    if (!m_slaveOpen)
        return;
    // The echo goes out first, so the program has its answer before the first frame line.
    if (m_echoEnabled)
        sendLine(chunk.text);
    m_speedSetThisSession = true;
    if (m_trafficStart == TrafficStart::AfterSpeedToken)
        beginTraffic();
}

void VirtualAdapter::sendLine(const QByteArray& line)
{
    enqueue(line + protocol::kLineEnd, false, true);
    flushOutgoing();
}

void VirtualAdapter::sendRaw(const QByteArray& bytes)
{
    enqueue(bytes, false, false);
    flushOutgoing();
}

void VirtualAdapter::enqueue(const QByteArray& bytes, bool trafficLine, bool countsAsLine)
{
    if (!m_slaveOpen || m_master < 0 || bytes.isEmpty())
        return;
    m_out.append(bytes);
    m_bytesQueued += bytes.size();
    // The mark holds the running byte total at the end of the line, so lineWritten() can compare
    // it with m_bytesWritten however the writes are cut. With 100 bytes queued so far, a 20-byte
    // line ends at 120.
    if (countsAsLine)
        m_marks.push_back({m_bytesQueued, trafficLine,
                           m_keepWritten ? bytes.chopped(qsizetype(qstrlen(protocol::kLineEnd))) : QByteArray()});
}

// Writes until the queue is empty or the pty is full, and leaves the rest to the write notifier. A
// partial write only moves m_outPos forward.
void VirtualAdapter::flushOutgoing()
{
    if (m_master < 0)
        return;
    while (m_outPos < m_out.size()) {
        const size_t size = static_cast<size_t>(qMin(m_out.size() - m_outPos, kWriteChunk));
        // Taken before the write, as the program may read the bytes before write() returns.
        const qint64 before = linetime::steadyMicros();
        const ssize_t n = ::write(m_master, m_out.constData() + m_outPos, size);
        if (n > 0) {
            m_outPos += n;
            m_bytesWritten += n;
            lineWritten(before);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            break;
        if (n < 0 && errno == EIO) {
            onSlaveClosed();
            return;
        }
        fail(systemError("write"));
        dropOutgoing();
        return;
    }

    if (m_outPos >= m_out.size()) {
        m_out.clear();
        m_outPos = 0;
    } else if (m_outPos > 1024 * 1024) {
        m_out.remove(0, m_outPos);
        m_outPos = 0;
    }
    setWriteWatch(m_outPos < m_out.size());

    // This keeps unpaced traffic going: the pump refills once less than 4 KB is waiting. It goes
    // through the timer and not a direct call, because pumpTraffic() itself calls this method.
    if (m_trafficRunning && m_pacer.mode() == Pacer::Mode::Unpaced && bytesPending() < kUnpacedLowWater
        && !m_pumpTimer.isActive())
        m_pumpTimer.start(0);
    checkTrafficFinished();
}

void VirtualAdapter::lineWritten(qint64 steadyUs)
{
    // One write can finish several lines or none. A mark ending at 120 stays while m_bytesWritten
    // is 119 and goes at 120; lines finished by the same write share its time.
    while (!m_marks.empty() && m_marks.front().end <= m_bytesWritten) {
        ++m_linesSent;
        if (m_marks.front().traffic)
            ++m_trafficSent;
        if (m_keepWritten)
            m_written.append({steadyUs, std::move(m_marks.front().text)});
        m_marks.pop_front();
    }
}

void VirtualAdapter::dropOutgoing()
{
    // Taking unsent traffic lines out of the count makes the limit apply to lines that went out,
    // and keeps checkTrafficFinished() from waiting for them.
    for (const LineMark& mark : m_marks) {
        if (mark.traffic)
            --m_trafficQueued; // never reached the program
    }
    m_marks.clear();
    m_out.clear();
    m_outPos = 0;
    m_bytesQueued = m_bytesWritten;
    setWriteWatch(false);
}

void VirtualAdapter::setWriteWatch(bool on)
{
    if (m_writeNotifier && m_writeNotifier->isEnabled() != on)
        m_writeNotifier->setEnabled(on);
}

void VirtualAdapter::setTrafficSource(std::unique_ptr<TrafficSource> source)
{
    stopTraffic();
    m_source = std::move(source);
    m_heldLine.reset();
    m_trafficSpent = false;
    m_finishReported = false;
    // If a program is attached and would have had traffic by now, the new source starts without
    // waiting for another token.
    if (m_slaveOpen && (m_trafficStart == TrafficStart::Immediately || m_speedSetThisSession))
        beginTraffic();
}

void VirtualAdapter::setPacing(Pacer::Mode mode, int framesPerSecond)
{
    const bool wasRunning = m_trafficRunning;
    // Stopping and beginning again restarts the pacer and sets up the pump timer for the new mode.
    // The held line is kept, so no frame is lost.
    stopTraffic();
    m_pacer.setMode(mode, framesPerSecond);
    if (wasRunning)
        beginTraffic();
}

bool VirtualAdapter::startTraffic()
{
    if (!m_slaveOpen || !m_source)
        return false;
    beginTraffic();
    return m_trafficRunning;
}

void VirtualAdapter::stopTraffic()
{
    m_trafficRunning = false;
    m_pumpTimer.stop();
}

void VirtualAdapter::beginTraffic()
{
    // Each speed token can lead here, and without the m_trafficRunning test a repeated one would
    // restart the pacer in mid-stream.
    if (!m_source || !m_slaveOpen || m_trafficRunning || m_trafficSpent)
        return;
    m_trafficRunning = true;
    m_finishReported = false;
    m_pacer.restart(elapsedMs());
    if (m_pacer.mode() == Pacer::Mode::Unpaced) {
        // Unpaced, the timer fires once whenever flushOutgoing() asks for more. It is not started
        // here, because the direct call below makes the first fill.
        m_pumpTimer.setSingleShot(true);
        m_pumpTimer.setInterval(0);
    } else {
        m_pumpTimer.setSingleShot(false);
        m_pumpTimer.setInterval(kPacedPumpMs);
        m_pumpTimer.start();
    }
    pumpTraffic();
}

void VirtualAdapter::pumpTraffic()
{
    if (!m_trafficRunning || !m_slaveOpen || !m_source)
        return;
    const bool unpaced = m_pacer.mode() == Pacer::Mode::Unpaced;
    const qsizetype highWater = unpaced ? kUnpacedHighWater : kPacedHighWater;
    const qint64 now = elapsedMs();

    while (bytesPending() < highWater) {
        if (m_trafficLimit > 0 && m_trafficQueued >= m_trafficLimit) {
            finishTraffic();
            break;
        }
        // A line the pacer refused is kept for a later tick, since the source cannot take it back.
        if (!m_heldLine) {
            QByteArray line;
            if (!m_source->next(line)) {
                finishTraffic();
                break;
            }
            m_heldLine = line;
        }
        const qsizetype lineBytes = m_heldLine->size() + 2;
        if (!m_pacer.mayEmit(now, lineBytes))
            break;
        enqueue(*m_heldLine + protocol::kLineEnd, true, true);
        m_pacer.emitted(lineBytes);
        ++m_trafficQueued;
        m_heldLine.reset();
    }
    flushOutgoing();
}

void VirtualAdapter::finishTraffic()
{
    m_trafficRunning = false;
    // While this is set beginTraffic() does nothing, so reopening the port or sending another
    // token does not start the traffic again.
    m_trafficSpent = true;
    m_pumpTimer.stop();
    checkTrafficFinished();
}

void VirtualAdapter::checkTrafficFinished()
{
    // The source can be spent while lines still wait in the queue, so the signal is held back
    // until as many traffic lines are written as were queued. m_finishReported then keeps it from
    // being repeated.
    if (!m_trafficSpent || m_finishReported || m_trafficSent < m_trafficQueued)
        return;
    m_finishReported = true;
    emit trafficFinished();
}

void VirtualAdapter::sendGreeting()
{
    sendLine(protocol::kGreeting);
}

void VirtualAdapter::sendCanError()
{
    sendLine(protocol::kCanError);
}

QList<QByteArray> VirtualAdapter::malformedLines()
{
    return {
        "0x2G1 2 0x01 0x02",                                        // not hex
        "0x281 9 0x01 0x02 0x03 0x04 0x05 0x06 0x07 0x08 0x09",     // length 9
        "0x281 8 0x01 0x02",                                        // fewer bytes than announced
        "0x281 2 0x01 0x02 0x03",                                   // more bytes than announced
        "0x281",                                                    // identifier only
        "",                                                         // empty line
        "0x281 2 0x1 0x02",                                         // one-digit byte
        "0x1ff 1 0xab",                                             // lower-case hex
        "281 2 01 02",                                              // no 0x
        "0x281  2 0x01 0x02",                                       // double space
        "0xFFF 1 0x00",                                             // beyond 11 bits
        "0x281 8 0x01 0x02 0x03 0x04 0x05 0x06 0x07 0x08 trailing", // trailing text
        "CAN_ERRO",                                                 // cut short
        "ZELTOR To",                                                // cut short
    };
}

void VirtualAdapter::sendMalformedLines()
{
    for (const QByteArray& line : malformedLines())
        sendLine(line);
}

void VirtualAdapter::sendBinaryLine(int length)
{
    // Every byte value except the line end, so it stays one line.
    QByteArray line;
    line.reserve(length);
    // Seeded from the number of lines sent, so the content changes as a run goes on but is the
    // same again at the same line count.
    quint32 x = 0x2545F491u + static_cast<quint32>(m_linesSent);
    while (line.size() < length) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        const char c = static_cast<char>(x & 0xFF);
        if (c != '\r' && c != '\n')
            line.append(c);
    }
    sendLine(line);
}

void VirtualAdapter::sendCrStorm(int count)
{
    sendRaw(QByteArray(count, '\r'));
}

void VirtualAdapter::sendLfStorm(int count)
{
    sendRaw(QByteArray(count, '\n'));
}

void VirtualAdapter::sendOverlongLine(qsizetype length)
{
    // Looks like frame lines run together, with no line end anywhere.
    const QByteArray pattern = protocol::frameLine(0x7FF, QByteArray(8, '\xFF')) + ' ';
    QByteArray text;
    text.reserve(length);
    while (text.size() < length)
        text.append(pattern);
    text.truncate(length);
    sendRaw(text);
}

void VirtualAdapter::hangUp()
{
    if (!isRunning())
        return;
    // If a program was attached, slaveClosed() is emitted from in here, before hungUp(). The link
    // goes as well, so opening that path fails until start() runs again.
    closeMaster();
    removeLink();
    emit hungUp();
}

QByteArray VirtualAdapter::receivedBytes() const
{
    QByteArray all;
    for (const ReceivedChunk& chunk : m_log)
        all.append(chunk.bytes);
    return all;
}

// Clears the records only; bytes still in the splitter stay and can complete a command later.
void VirtualAdapter::clearReceived()
{
    m_log.clear();
    m_commands.clear();
    m_speedTokens.clear();
}
