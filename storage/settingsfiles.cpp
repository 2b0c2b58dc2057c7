/*
 * Reads and writes the small files of one settings folder, whose path is the only state; nothing
 * is cached, so each call goes to the disk. Reads pass through readRegularFile and writes through
 * writeFileInFolderAtomically. A missing port file is an error, while a missing signal path or
 * switches file gives an empty result.
 */
#include "settingsfiles.h"

#include "atomicfile.h"
#include "regularfile.h"

QString SettingsFiles::portFile() const
{
    return m_folder + QStringLiteral("/comport.set");
}

QString SettingsFiles::monitorFile() const
{
    return m_folder + QStringLiteral("/monitor.set");
}

QString SettingsFiles::signalPathFile() const
{
    return m_folder + QStringLiteral("/dbc.set");
}

QString SettingsFiles::workingSignalsFile() const
{
    return m_folder + QStringLiteral("/signals.dbc");
}

QString SettingsFiles::signalPath() const
{
    const RegularFileRead read = readRegularFile(signalPathFile(), kReadLimit);
    if (!read.refused.isEmpty())
        throwNotRead(signalPathFile(), read);
    if (!read.bytes)
        return {};
    // split() gives one entry even for an empty file, so first() is valid. trimmed() also removes
    // the CR of a CR LF line end.
    return QString::fromUtf8(read.bytes->split('\n').first().trimmed());
}

void SettingsFiles::saveSignalPath(const QString& path) const
{
    writeFileInFolderAtomically(signalPathFile(), path.toUtf8() + "\n");
}

QString SettingsFiles::portName() const
{
    // Only the first line counts, so a longer file is cut, not refused.
    RegularFileRead read = readRegularFile(portFile(), kReadLimit);
    if (!read.bytes)
        throwNotRead(portFile(), read);
    const QByteArray& text = *read.bytes;
    qsizetype end = 0;
    // Stops at CR or LF, so "COM3\r\n" gives "COM3"; outer blanks stay, unlike in signalPath().
    while (end < text.size() && text[end] != '\r' && text[end] != '\n')
        ++end;
    return QString::fromUtf8(text.left(end));
}

void SettingsFiles::savePortName(const QString& name) const
{
    writeFileInFolderAtomically(portFile(), name.toUtf8() + "\r\n");
}

SettingsFiles::Switches SettingsFiles::monitorSwitches() const
{
    const RegularFileRead read = readRegularFile(monitorFile(), kReadLimit);
    if (!read.refused.isEmpty())
        throwNotRead(monitorFile(), read);
    Switches switches;
    if (!read.bytes)
        return switches;
    for (const QByteArray& line : read.bytes->split('\n')) {
        const QList<QByteArray> pair = line.trimmed().split('=');
        // Blank lines and lines like "a=b=1", which splits into three parts, are skipped. A value
        // other than "1" counts as off, and repeated keys are all kept.
        if (pair.size() == 2)
            switches.append({pair.at(0), pair.at(1) == "1"});
    }
    return switches;
}

void SettingsFiles::saveMonitorSwitches(const Switches& switches) const
{
    QByteArray text;
    for (const auto& [key, on] : switches)
        text += key + (on ? "=1\n" : "=0\n");
    writeFileInFolderAtomically(monitorFile(), text);
}
