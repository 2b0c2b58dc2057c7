#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

// The one owner of the files in settings/: comport.set, the port of the last
// successful connection on its first line, and monitor.set, which value
// monitor views show, one "key=1" or "key=0" a line. Users edit and share
// dbc.set, the signal file last opened or saved on its first line, and
// signals.dbc, the signals as the user changed them since. Users edit and
// share these files, so they are read as outside input: regular files only, never
// through a link, never waiting on a FIFO, at most kReadLimit bytes.
class SettingsFiles
{
public:
    static constexpr qsizetype kReadLimit = 64 * 1024;
    using Switches = QList<std::pair<QByteArray, bool>>;

    SettingsFiles() = default;
    // folder: the settings folder itself (".../settings").
    explicit SettingsFiles(const QString& folder) : m_folder(folder) {}

    QString portFile() const;
    QString monitorFile() const;
    QString signalPathFile() const;
    QString workingSignalsFile() const;

    // The first line of comport.set. Throws "Unable to open file ..." when
    // the file is missing or is no regular file.
    QString portName() const;
    // Writes the name and CR LF, whole or not at all and never through a
    // link; throws "Unable to create file ..." or "Refusing to write ...".
    void savePortName(const QString& name) const;

    // The switches monitor.set holds, in file order; none when the file does
    // not exist. Throws "Unable to open file ..." when something other than
    // a regular file stands there, or a regular file cannot be read.
    Switches monitorSwitches() const;
    void saveMonitorSwitches(const Switches& switches) const;

    // The first line of dbc.set; empty when there is none.
    QString signalPath() const;
    void saveSignalPath(const QString& path) const;

private:
    QString m_folder;
};
