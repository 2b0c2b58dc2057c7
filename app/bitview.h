#pragma once

#include <QWidget>

#include <cstdint>
#include <optional>
#include <utility>

class FrameAnalysis;

// The selected row's 64 data bits: one line per byte, its bit 7 on the
// left as the byte is written, numbered as signal files number them
// (byte * 8 + bit). A changed bit is coloured as the grid colours its byte,
// a noise bit is hatched, the bits of the signal being defined are framed.
// A click adds or removes a bit; a drag chooses the run of bits between two
// bits in the chosen byte order.
class BitView : public QWidget
{
    Q_OBJECT
public:
    enum class Look { Absent, Steady, Up, Down, Noise };

    explicit BitView(const FrameAnalysis* analysis, QWidget* parent = nullptr);

    void setIdentifier(const QString& id);
    // Repaints with the bits as they stand at nowMs.
    void refresh(qint64 nowMs);

    // Drags run in Motorola order (as the bits are read, left to right,
    // line by line) or in Intel order (up through each byte, then the next).
    void setMotorolaOrder(bool on) { m_motorola = on; }
    std::uint64_t chosen() const { return m_chosen; }
    void setChosen(std::uint64_t bits);
    // Bits that belong to a defined signal, drawn underlined.
    void setDefined(std::uint64_t bits);
    // The chosen bits as one run in the drag order: its start as signal
    // files number it (Intel: the lowest bit, Motorola: the highest) and its
    // length; nothing when they are not one run.
    std::optional<std::pair<int, int>> chosenRun() const;

    Look look(int bit) const;
    QRect bitRect(int bit) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void chosenChanged(std::uint64_t bits);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int bitAt(const QPoint& pos) const;
    std::uint64_t run(int from, int to) const;
    QSize cell() const;

    const FrameAnalysis* m_analysis;
    QString m_id;
    qint64 m_nowMs = 0;
    bool m_motorola = false;
    std::uint64_t m_chosen = 0;
    std::uint64_t m_defined = 0;
    std::uint64_t m_before = 0;  // chosen when the drag began
    int m_anchor = -1;
    bool m_dragged = false;
};
