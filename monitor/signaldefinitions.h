#pragma once

#include "dbc.h"
#include "settingsfiles.h"

#include <QObject>

// The signals the value monitor decodes: a signal file the user opened, with
// the signals the user defined or removed since. Changes are kept at once in
// settings/signals.dbc, so none is lost before the user saves them into a
// file of their own; the file last opened or saved is remembered in
// settings/dbc.set and read again at start.
class SignalDefinitions : public QObject
{
    Q_OBJECT
public:
    // Signal files of common cars run to a few megabytes.
    static constexpr qsizetype kReadLimit = 32 << 20;

    explicit SignalDefinitions(const SettingsFiles& settings, QObject* parent = nullptr);

    // What the last run left; throws with the reason when a file cannot be
    // read, and then holds no signals.
    void load();
    // Replaces all signals with the file's; throws "<path>: line N: expected
    // ..." for a file that is not a signal file, and then changes nothing.
    // Signals changed and not saved are moved aside first: returns where to
    // (empty when there were none).
    QString open(const QString& path);
    // Writes all signals as a signal file other tools read, whole or not at
    // all, and remembers it.
    void save(const QString& path);

    // Adds or replaces a signal of an identifier ("0x1A0"); throws with the
    // reason for a name or bits a signal file cannot hold.
    void define(const QString& id, const dbc::Signal& signal);
    void remove(const QString& id, const QString& name);

    const dbc::Database& database() const { return m_database; }
    const dbc::Message* message(const QString& id) const;
    QString messageName(const QString& id) const;
    // The file the signals came from or went to last; empty for none.
    QString path() const { return m_path; }
    bool hasUnsavedChanges() const { return m_unsaved; }

    // "0x1A0" as a standard identifier; -1 for anything else.
    static int identifier(const QString& id);

signals:
    void changed();

private:
    void keepWorkingCopy();

    SettingsFiles m_settings;
    dbc::Database m_database;
    QString m_path;
    bool m_unsaved = false;
};
