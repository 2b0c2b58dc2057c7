#pragma once

#include <QStringList>

// The machine's serial ports, by device path, in a stable (natural) order.
QStringList availableSerialPorts();
