/*
 * Builds a temporary folder tree on disk, its parts chosen by bit flags, and lets a test name,
 * write and read files in it by relative path. The tree is removed with the object, so nothing
 * that uses its path should outlive it.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// A throw-away program folder laid out as the build lays out the real one:
// templates/empty.vmf, settings/comport.set, ids/, notes/.
class TestProgramFolder
{
public:
    // Single bits, so a caller can leave a part out: Template | Settings is 3 and makes neither
    // ids nor notes.
    enum Part { Template = 1, Settings = 2, Ids = 4, Notes = 8, Everything = 15 };

    explicit TestProgramFolder(int parts = Everything, const QByteArray& settings = QByteArray())
    {
        QDir root(m_dir.path());
        root.mkpath(QStringLiteral("templates"));
        if (parts & Template)
            QFile::copy(QString::fromLocal8Bit(qgetenv("ZELTOR_SOURCE_DIR")) + "/data/templates/empty.vmf",
                        root.filePath(QStringLiteral("templates/empty.vmf")));
        if (parts & Settings) {
            root.mkpath(QStringLiteral("settings"));
            write(QStringLiteral("settings/comport.set"), settings);
        }
        if (parts & Ids)
            root.mkpath(QStringLiteral("ids"));
        if (parts & Notes)
            root.mkpath(QStringLiteral("notes"));
    }

    QString path() const { return m_dir.path() + QLatin1Char('/'); }
    QString file(const QString& relative) const { return path() + relative; }

    void write(const QString& relative, const QByteArray& bytes) const
    {
        QFile f(file(relative));
        // On a failed open QVERIFY marks the test failed and leaves this function only; the caller
        // carries on.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read(const QString& relative) const
    {
        QFile f(file(relative));
        // A file that cannot be opened reads the same as an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_dir;
};
