/*
 * Holds one signal database in memory and keeps it in step with two files: the one opened or saved
 * last, and a working copy rewritten after each edit. load() takes the mere existence of the
 * working copy as the sign of unsaved changes, so open() and save() delete it once the new path is
 * remembered. Edits go through keepWorkingCopy(), which announces them before writing.
 */
#include "signaldefinitions.h"

#include "atomicfile.h"
#include "regularfile.h"
#include "usererror.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace {

// Only parse errors are reworded here, with the absolute path and line; errors from reading the
// file pass through unchanged.
dbc::Database readSignalFile(const QString& path, RegularFile::Links links)
{
    const QByteArray bytes = readWholeRegularFile(path, SignalDefinitions::kReadLimit, links);
    try {
        return dbc::read(bytes);
    } catch (const dbc::ReadError& e) {
        throwUserError(QStringLiteral("%1: line %2: expected %3")
                           .arg(QFileInfo(path).absoluteFilePath())
                           .arg(e.line())
                           .arg(e.expected()));
    }
}

}  // namespace

SignalDefinitions::SignalDefinitions(const SettingsFiles& settings, QObject* parent)
    : QObject(parent), m_settings(settings)
{
}

void SignalDefinitions::load()
{
    // Emptied before reading, so a throw below cannot leave the previous signals beside the new
    // path.
    m_database = {};
    m_path = m_settings.signalPath();
    const QString working = m_settings.workingSignalsFile();
    // The user's changes, when there are any, hold the opened file's signals
    // too; else the remembered file as it is now.
    m_unsaved = QFileInfo::exists(working);
    if (m_unsaved)
        m_database = readSignalFile(working, RegularFile::Links::Refuse);
    else if (!m_path.isEmpty())
        m_database = readSignalFile(m_path, RegularFile::Links::Follow);
    emit changed();
}

QString SignalDefinitions::open(const QString& path)
{
    // Parsed into a local first: a throw here leaves the members and the working copy untouched.
    dbc::Database database = readSignalFile(path, RegularFile::Links::Follow);
    QString keptAt;
    if (m_unsaved) {
        const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        keptAt =
            QFileInfo(m_settings.workingSignalsFile()).absolutePath() + QStringLiteral("/signals-%1.dbc").arg(stamp);
        // The stamp counts whole seconds, so a second open within the same one finds the plain
        // name taken and tries the suffix -2, then -3.
        for (int n = 2; QFileInfo::exists(keptAt); ++n)
            keptAt = QFileInfo(m_settings.workingSignalsFile()).absolutePath() +
                     QStringLiteral("/signals-%1-%2.dbc").arg(stamp).arg(n);
        // Must run while m_database still holds the unsaved changes; if it throws, they remain
        // current.
        writeFileInFolderAtomically(keptAt, dbc::write(m_database));
    }
    m_database = std::move(database);
    m_path = QFileInfo(path).absoluteFilePath();
    m_settings.saveSignalPath(m_path);
    // If it stayed, the next load() would prefer it and bring back the replaced signals.
    QFile::remove(m_settings.workingSignalsFile());
    m_unsaved = false;
    emit changed();
    return keptAt;
}

void SignalDefinitions::save(const QString& path)
{
    // Written first, so a throw keeps the old path, the unsaved mark and the working copy.
    writeFileAtomically(path, dbc::write(m_database));
    m_path = QFileInfo(path).absoluteFilePath();
    m_settings.saveSignalPath(m_path);
    QFile::remove(m_settings.workingSignalsFile());
    m_unsaved = false;
    emit changed();
}

int SignalDefinitions::identifier(const QString& id)
{
    if (!id.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        return -1;
    bool ok = false;
    const uint value = QStringView(id).mid(2).toUInt(&ok, 16);
    // "0x1A0" gives 416; "0x800" is past the 11-bit range and a bare "0x" has no digits, so both
    // give -1.
    return ok && value <= 0x7FF ? int(value) : -1;
}

void SignalDefinitions::define(const QString& id, const dbc::Signal& signal)
{
    const int number = identifier(id);
    if (number < 0)
        throwUserError(QStringLiteral("\"%1\" is not a standard identifier").arg(id));
    if (!dbc::isValidName(signal.name))
        throwUserError(QStringLiteral("\"%1\" cannot name a signal: use letters, digits and _, "
                                      "not starting with a digit")
                           .arg(signal.name));
    if (signal.length < 1 || signal.length > 64 || dbc::bitsOf(signal).isEmpty())
        throwUserError(QStringLiteral("The signal's bits do not fit in 8 data bytes"));
    // The edit is made on a copy, so a throw from setSignal() leaves the current signals and
    // m_unsaved as they were.
    dbc::Database changed = m_database;
    changed.setSignal(std::uint32_t(number), signal);
    m_database = std::move(changed);
    m_unsaved = true;
    keepWorkingCopy();
}

void SignalDefinitions::remove(const QString& id, const QString& name)
{
    const int number = identifier(id);
    if (number < 0 || !m_database.removeSignal(std::uint32_t(number), name))
        return;
    m_unsaved = true;
    keepWorkingCopy();
}

void SignalDefinitions::keepWorkingCopy()
{
    // Shown at once, kept right after: a failed write is reported, and the
    // signals stay as the user made them for a Save.
    emit changed();
    writeFileInFolderAtomically(m_settings.workingSignalsFile(), dbc::write(m_database));
}

// The result comes from m_database, which load(), open() and define() replace whole: look it up
// again after a change rather than keeping the pointer.
const dbc::Message* SignalDefinitions::message(const QString& id) const
{
    const int number = identifier(id);
    return number < 0 ? nullptr : m_database.message(std::uint32_t(number));
}

QString SignalDefinitions::messageName(const QString& id) const
{
    const dbc::Message* m = message(id);
    return m ? m->name : QString();
}
