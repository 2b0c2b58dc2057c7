#pragma once

#include <QByteArray>

// Cuts the adapter's byte stream into lines at CR LF. A lone CR or LF ends
// nothing, there is no length limit, and bytes of an unfinished line wait for
// the rest. Searching resumes where the last search stopped, so a long
// unfinished line costs linear time however it is delivered.
class LineSplitter
{
public:
    void append(const QByteArray& bytes);
    bool hasLine() const { return m_lineEnd >= 0; }
    // The next complete line without its CR LF, or an empty array when no
    // complete line is buffered.
    QByteArray takeLine();
    // How many complete lines that are not empty wait to be taken.
    qsizetype countLines() const;
    bool isEmpty() const { return m_buffer.size() == m_head; }
    qsizetype bufferedBytes() const { return m_buffer.size() - m_head; }
    void clear();

private:
    void findLineEnd();

    QByteArray m_buffer;
    qsizetype m_head = 0;      // bytes before this are consumed
    qsizetype m_scanFrom = 0;  // no CR LF starts before this
    qsizetype m_lineEnd = -1;  // index of the CR of the next CR LF, or -1
};
