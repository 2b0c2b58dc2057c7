/*
 * Cuts a byte stream into lines at CR LF; a lone CR or LF stays part of its line. Taken bytes
 * remain in the buffer before m_head, and m_lineEnd is the index of the CR that ends the first
 * unread line, or -1 while none is complete. Both append and takeLine keep it current.
 */
#include "linesplitter.h"

#include <cstring>

void LineSplitter::append(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    // Drop consumed bytes once they are the larger part, so the buffer stays
    // proportional to what is still unread.
    if (m_head > 0 && m_head >= m_buffer.size() / 2) {
        m_buffer.remove(0, m_head);
        m_scanFrom -= m_head;
        if (m_lineEnd >= 0)
            m_lineEnd -= m_head;
        m_head = 0;
    }
    m_buffer.append(bytes);
    // A line already waiting stays the first one; takeLine searches on behind it.
    if (m_lineEnd < 0)
        findLineEnd();
}

void LineSplitter::findLineEnd()
{
    const char* data = m_buffer.constData();
    const qsizetype size = m_buffer.size();
    qsizetype i = qMax(m_scanFrom, m_head);
    while (i + 1 < size) {
        // The last byte is left out so that data[i + 1] stays inside the buffer.
        const void* cr = std::memchr(data + i, '\r', static_cast<size_t>(size - 1 - i));
        if (!cr)
            break;
        i = static_cast<const char*>(cr) - data;
        if (data[i + 1] == '\n') {
            m_lineEnd = i;
            m_scanFrom = i;
            return;
        }
        ++i;
    }
    // A CR as the very last byte may still be followed by its LF.
    m_scanFrom = qMax(m_head, size - 1);
    m_lineEnd = -1;
}

QByteArray LineSplitter::takeLine()
{
    // An empty line returns the same value, but moves m_head on by 2.
    if (m_lineEnd < 0)
        return {};
    QByteArray line(m_buffer.constData() + m_head, m_lineEnd - m_head);
    m_head = m_lineEnd + 2;
    m_scanFrom = m_head;
    m_lineEnd = -1;
    if (m_head == m_buffer.size()) {
        m_buffer.clear();
        m_head = 0;
        m_scanFrom = 0;
    } else {
        findLineEnd();
    }
    return line;
}

qsizetype LineSplitter::countLines() const
{
    qsizetype count = 0;
    const QByteArrayView rest = QByteArrayView(m_buffer).sliced(m_head);
    qsizetype start = 0;
    for (qsizetype end = rest.indexOf("\r\n"); end >= 0; end = rest.indexOf("\r\n", start)) {
        // Empty lines are not counted: "a\r\n\r\nb\r\n" gives 2.
        count += end > start ? 1 : 0;
        start = end + 2;
    }
    return count;
}

void LineSplitter::clear()
{
    m_buffer.clear();
    m_head = 0;
    m_scanFrom = 0;
    m_lineEnd = -1;
}
