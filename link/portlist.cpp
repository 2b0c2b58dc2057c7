/*
 * Collects the device path Qt reports for each port, sorts by numeric value so ttyS9 precedes
 * ttyS10, and drops repeated paths.
 */
#include "portlist.h"

#include <QCollator>
#include <QSerialPortInfo>

#include <algorithm>

QStringList availableSerialPorts()
{
    QStringList ports;
    const auto infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : infos)
        ports << info.systemLocation();
    QCollator collator;
    collator.setNumericMode(true);
    std::sort(ports.begin(), ports.end(),
              [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    ports.removeDuplicates();
    return ports;
}
