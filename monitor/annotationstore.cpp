/*
 * Maps annotation keys to files in two folders and answers from cached listings, so asking for an
 * absent file costs a set lookup instead of a disk access. A directory change marks both listings
 * stale and empties the cache of shown names; the next read() lists its folder again. write()
 * keeps the listing and that cache in step itself, without waiting for the watcher. shownName()
 * builds on read() and shortens the text for display.
 */
#include "annotationstore.h"

#include "annotationfile.h"

#include <QDir>
#include <QFileSystemWatcher>
#include <QRegularExpression>

#include <algorithm>
#include <exception>

AnnotationStore::AnnotationStore(const QString& programFolder, QObject* parent)
    : QObject(parent), m_watcher(new QFileSystemWatcher(this))
{
    m_ids.shownName = QStringLiteral("ids");
    m_notes.shownName = QStringLiteral("notes");
    // Joined without a separator, so programFolder must end in one.
    m_ids.path = programFolder + m_ids.shownName;
    m_notes.path = programFolder + m_notes.shownName;
    // The program folder too, so a notes folder created later is noticed.
    QStringList watched{programFolder};
    for (const Folder* f : {&m_ids, &m_notes})
        if (QFileInfo::exists(f->path))
            watched << f->path;
    m_watcher->addPaths(watched);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this](const QString&) {
        m_ids.listed = false;
        m_notes.listed = false;
        m_shownNames.clear();
        emit namesChanged();
        // The watcher drops a folder that is deleted, so one created again has to be added again.
        for (const Folder* f : {&m_ids, &m_notes})
            if (!m_watcher->directories().contains(f->path) && QFileInfo::exists(f->path))
                m_watcher->addPath(f->path);
    });
}

QString AnnotationStore::fileName(Kind kind, const QString& key)
{
    switch (kind) {
    case Kind::IdName:
        return key + QStringLiteral(".id");
    case Kind::IdNote:
        return key + QStringLiteral("note1.id");
    case Kind::MessageNote:
        break;
    }
    return key + QStringLiteral("note2.id");
}

QString AnnotationStore::path(Kind kind, const QString& key) const
{
    const Folder& folder = kind == Kind::IdName ? m_ids : m_notes;
    return safeChildPath(folder.path, fileName(kind, key));
}

void AnnotationStore::list(Folder& folder)
{
    // Every entry, links and FIFOs included: the read tells a file from
    // anything else, and says so.
    folder.names.clear();
    const QStringList entries = QDir(folder.path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                            | QDir::NoDotAndDotDot);
    for (const QString& name : entries)
        folder.names.insert(name);
    // A missing folder counts as listed with no names, so it is not searched again until a change
    // is reported.
    folder.listed = true;
}

std::optional<QString> AnnotationStore::read(Kind kind, const QString& key)
{
    Folder& folder = folderOf(kind);
    if (!folder.listed)
        list(folder);
    const QString name = fileName(kind, key);
    // An unsafe name yields nothing here, where path() would throw.
    if (!folder.names.contains(name) || !isSafeFileName(name))
        return std::nullopt;
    const AnnotationRead got = readAnnotation(folder.path + QLatin1Char('/') + name);
    if (got.refused.isEmpty() && !got.truncated)
        return got.text;
    // Not opened again for every line of a busy bus: a change in the folder
    // lists it anew.
    if (!got.refused.isEmpty())
        folder.names.remove(name);
    const QString shown = folder.shownName + QLatin1Char('/') + name;
    // m_told survives a new listing, so an entry refused again after a folder change gives no
    // second notice.
    if (!m_told.contains(shown)) {
        m_told.insert(shown);
        emit notice(got.truncated ? QStringLiteral("Read only the first 1 MiB of ") + shown
                                  : QStringLiteral("Ignored %1: %2, not a regular file").arg(shown, got.refused));
    }
    return got.text;
}

void AnnotationStore::write(Kind kind, const QString& key, const QString& text)
{
    Folder& folder = folderOf(kind);
    // Comes first: if it throws, the listing and the cached name stay as they were.
    writeAnnotation(path(kind, key), text);
    if (folder.listed)
        folder.names.insert(fileName(kind, key));
    if (kind == Kind::IdName) {
        m_shownNames.remove(key);
        emit namesChanged();
    }
}

QString AnnotationStore::shownName(const QString& id)
{
    const auto cached = m_shownNames.constFind(id);
    if (cached != m_shownNames.cend())
        return *cached;
    QString shown;
    try {
        shown = read(Kind::IdName, id).value_or(QString());
    } catch (const std::exception&) {
        // A name that cannot be read shows as none; the name dialog says why.
    }
    const qsizetype end = shown.indexOf(QRegularExpression(QStringLiteral("[\\r\\n]")));
    // Trimming follows the cut, so a long line that starts with two spaces shows at most 38
    // characters.
    shown = shown.left(end < 0 ? kShownNameChars : std::min<qsizetype>(end, kShownNameChars)).trimmed();
    // Bounded: at most one entry per name file that exists, and asked for.
    if (m_shownNames.size() > 4096)
        m_shownNames.clear();
    // Empty results are kept too, even after a failed read, so the file is not tried again on each
    // paint.
    m_shownNames.insert(id, shown);
    return shown;
}
