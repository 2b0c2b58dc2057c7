#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <sys/stat.h>

// Files that come from outside (notes, settings, templates, captures, list
// files, recordings) are opened once and judged by what was opened: a check
// made on the name before or after the open could be overtaken by a rename,
// and a FIFO or device opened by mistake would hang the window.

// What an entry is when it is not a regular file: "a link", "a FIFO", ...
QString entryKind(mode_t mode);

// One open regular file; closes it when it goes.
class RegularFile
{
public:
    enum class Links { Refuse, Follow };

    // Opens whatever stands at path with `flags` (O_RDONLY, or O_WRONLY with
    // O_CREAT and the like), never waiting for a FIFO's writer or reader and,
    // unless `links` says Follow (a file the user picked in a dialog), never
    // following a link at the name. Anything but a regular file is closed
    // again and only described (refused()). A name that does not exist is
    // missing(); other failures throw "Unable to open file "<full path>":
    // <system reason>".
    static RegularFile open(const QString& path, int flags, Links links = Links::Refuse, mode_t mode = 0666);

    RegularFile() = default;
    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&& other) noexcept;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    ~RegularFile();

    bool isOpen() const { return m_fd >= 0; }
    int handle() const { return m_fd; }
    bool missing() const { return m_missing; }
    // Empty for an open file or a missing one; else what stood at the name.
    const QString& refused() const { return m_refused; }
    // The open file's status, as it was at the open.
    const struct stat& status() const { return m_status; }
    void close();

private:
    int m_fd = -1;
    bool m_missing = false;
    QString m_refused;
    struct stat m_status{};
};

struct RegularFileRead
{
    std::optional<QByteArray> bytes; // nothing: no regular file at that name
    QString refused;                 // what stood there instead
    bool truncated = false;          // the file is longer than the limit
};

// The start of a regular file, up to `limit` bytes; see RegularFile::open.
// Throws "Unable to open file ..." when a regular file cannot be read.
RegularFileRead readRegularFile(const QString& path, qsizetype limit,
                                RegularFile::Links links = RegularFile::Links::Refuse);

// Throws "Unable to open file "<full path>": <reason>" for a read that found
// no regular file: it was missing, or `read.refused` stood there.
[[noreturn]] void throwNotRead(const QString& path, const RegularFileRead& read);

// The same for a file that must be there and whole: throws "Unable to open
// file "<full path>": <reason>" when it is missing, is no regular file or is
// longer than `limit`.
QByteArray readWholeRegularFile(const QString& path, qsizetype limit,
                                RegularFile::Links links = RegularFile::Links::Refuse);
