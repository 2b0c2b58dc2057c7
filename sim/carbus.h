#pragma once

#include "trafficsource.h"

#include <QList>

#include <vector>

// A deterministic simulated car bus: a few dozen standard identifiers, each
// sent with its own period (10 ms - 1 s) and phase. A 90-second drive cycle
// (idle, accelerate, cruise, brake) moves speed, rpm, gear and pedals;
// temperatures and fuel drift slowly; fast frames carry a rolling counter and
// a checksum. Frames come out in bus-time order; the same seed always gives
// the same sequence.
class CarBus : public TrafficSource
{
public:
    struct Message
    {
        int id = 0;
        int periodMs = 0;
        int length = 0;
    };

    struct Frame
    {
        qint64 atMs = 0; // bus time
        int id = 0;
        QByteArray data;
    };

    explicit CarBus(quint64 seed = 1);

    bool next(QByteArray& line) override;
    Frame nextFrame();

    static QList<Message> messages();

private:
    enum class Content;
    struct Slot
    {
        Message message;
        Content content;
        bool guarded = false; // rolling counter + checksum
        qint64 dueMs = 0;
        quint8 counter = 0;
        QByteArray fixed; // seeded payload of the generic nodes
    };

    quint64 random();
    int jitter(int range);
    QByteArray payload(Slot& slot, qint64 t);

    std::vector<Slot> m_slots;
    quint64 m_state;
    qint64 m_cycleOffsetMs = 0;
    double m_odometerKm = 48213.4;
    qint64 m_lastOdometerMs = 0;
};
