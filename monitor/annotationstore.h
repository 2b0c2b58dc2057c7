#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

class QFileSystemWatcher;

// The name and note files beside the program: ids/<id>.id,
// notes/<id>note1.id and notes/<frame>note2.id. The receive pipeline asks for
// a note on nearly every frame, so which files exist is cached per folder and
// refreshed when the folder changes on disk.
class AnnotationStore : public QObject
{
    Q_OBJECT
public:
    enum class Kind { IdName, IdNote, MessageNote };

    explicit AnnotationStore(const QString& programFolder, QObject* parent = nullptr);

    // The file name of an annotation, such as "0x281.id".
    static QString fileName(Kind kind, const QString& key);
    // Full path; throws when the key would name a file outside its folder.
    QString path(Kind kind, const QString& key) const;

    // The text of the file, or nothing when there is no such file (also
    // when the key cannot name a file in its folder). Throws when the file
    // exists but cannot be read.
    std::optional<QString> read(Kind kind, const QString& key);
    // Writes the file whole; throws with the reason when it cannot, and
    // refuses to write through a link or over anything but a regular file.
    void write(Kind kind, const QString& key, const QString& text);

    // What a view shows as the name of an identifier ("0x281"): the first
    // line of its ids/ file, at most kShownNameChars characters; empty when
    // it has none. Kept until the folder or that name changes, so a view may
    // ask on every paint.
    static constexpr int kShownNameChars = 40;
    QString shownName(const QString& id);

signals:
    // An entry that was not read (a link, FIFO, device or folder), or a file
    // read only in part, such as "Ignored notes/0x281note1.id: a link, not a
    // regular file". Said once per entry and program run: a busy bus asks
    // for the same note again and again.
    void notice(const QString& text);
    // A name may have changed: views that show names paint again.
    void namesChanged();

private:
    struct Folder
    {
        QString path;
        QString shownName; // "ids" or "notes", as notices name it
        QSet<QString> names;
        bool listed = false;
    };
    Folder& folderOf(Kind kind) { return kind == Kind::IdName ? m_ids : m_notes; }
    void list(Folder& folder);

    Folder m_ids;
    Folder m_notes;
    QSet<QString> m_told;
    QHash<QString, QString> m_shownNames;
    QFileSystemWatcher* m_watcher;
};
