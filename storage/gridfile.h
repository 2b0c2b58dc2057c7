#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A grid of text cells kept as TAB-separated UTF-8 text (.vmf): the first line
// is the header row, every further line one data row.
struct GridData
{
    QStringList header;
    QList<QStringList> rows; // file order

    // Cells per row; header and every row hold exactly this many after parsing.
    int columnCount() const;
};

// Reading never fails: every byte sequence gives some grid (see gridfile.cpp
// for how malformed quoting is resolved).
GridData parseGridFile(const QByteArray& bytes);

// Every line, header first, ends with CR LF and holds the same number of cells:
// columnCount, or the length of the longest row if that is larger, so no cell
// is ever dropped. Cells holding a character <= U+0020 or a double quote are
// quoted with inner quotes doubled.
QByteArray serializeGridFile(const QStringList& header, const QList<QStringList>& rows,
                             int columnCount);

// The largest grid file read: far beyond any real monitor's rows.
inline constexpr qsizetype kGridReadLimit = 64 * 1024 * 1024;

// Reads only a regular file, never through a link (see readWholeRegularFile);
// throws "Unable to open file ..." for anything else or a longer file.
GridData loadGridFile(const QString& path);

// Atomic; throws "Unable to create file ..." like writeFileAtomically().
void saveGridFile(const QString& path, const QStringList& header,
                  const QList<QStringList>& rows, int columnCount);
