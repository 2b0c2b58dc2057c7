#include "receivepipeline.h"

#include "annotationstore.h"
#include "frameanalysis.h"
#include "frameline.h"
#include "gridmodel.h"
#include "linelistmodel.h"

#include <QItemSelectionModel>

#include <exception>
#include <utility>

using frameline::kIdChars;

ReceivePipeline::ReceivePipeline(const PipelineModels& models, QObject* parent) : QObject(parent), v(models) {}

QStringView ReceivePipeline::trimBlanks(QStringView text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= 0x20)
        ++first;
    while (last > first && text.at(last - 1).unicode() <= 0x20)
        --last;
    return text.mid(first, last - first);
}

QString ReceivePipeline::trimBlanks(const QString& text)
{
    // Nothing to trim: the same text, shared.
    const QStringView trimmed = trimBlanks(QStringView(text));
    return trimmed.size() == text.size() ? text : trimmed.toString();
}

void ReceivePipeline::handleLine(const QString& line, qint64 atUs)
{
    if (!line.startsWith(QLatin1String("0x")))
        return;
    if (m_settings.valuemonitoron)
        valueMonitor(line, atUs);
    if (m_settings.listen)
        messageList(line, atUs);
}

void ReceivePipeline::endBatch()
{
    // Once per batch: the views need not hear of each line of a batch that
    // nobody sees.
    const unsigned activity = std::exchange(m_activity, 0u);
    if (activity & MonitorTurned)
        emit valueMonitorTurned();
    if (activity & Changed)
        emit bytesChanged();
    if (activity & Reading)
        emit readingStatus();
    if (activity & ListTurned)
        emit messageListTurned();
    if (activity & Follow)
        emit followNewest();
    if (const unsigned hidden = std::exchange(m_hidden, 0u))
        emit linesHidden(hidden);
}

int ReceivePipeline::currentGridRow() const
{
    const QModelIndex current = v.gridSelection ? v.gridSelection->currentIndex() : QModelIndex();
    return current.isValid() ? current.row() + 1 : -1;
}

QString ReceivePipeline::annotation(int kind, const QString& key)
{
    // A file that exists but cannot be read leaves its cell empty; the run
    // goes on, and the failure is told once per file.
    try {
        return v.annotations->read(static_cast<AnnotationStore::Kind>(kind), key).value_or(QString());
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what());
        if (!m_reportedFailures.contains(text)) {
            m_reportedFailures.insert(text);
            emit failed(text);
        }
    }
    return QString();
}

void ReceivePipeline::valueMonitor(const QString& line, qint64 atUs)
{
    const PipelineSettings& s = m_settings;
    const QString id = line.left(kIdChars);
    GridModel& grid = *v.grid;

    // The monitor's own filters. The row is looked up once: the
    // filters change nothing.
    int target = grid.findRow(id);
    if (s.onlyexists && target < 0)
        return;
    if (s.onlystrong && !v.idlistfilter->contains(id))
        return;
    if (s.strongfilter && v.idlistfilter->contains(id))
        return;

    // The identifier's row, or a new one under the titles.
    if (target < 0) {
        grid.insertTopRow();
        target = 1;
        const QString name = annotation(int(AnnotationStore::Kind::IdName), id);
        const QString note = annotation(int(AnnotationStore::Kind::IdNote), id);
        if (!name.isEmpty() || !note.isEmpty())
            grid.editRow(target, [&](QStringList& row) {
                row[GridModel::kNameColumn] = name;
                row[GridModel::kNote1Column] = note;
            });
    }

    const QString trimmedLine = trimBlanks(line);
    QString note2;
    bool note2Changes = false;
    // Whether the grid row's first ten cells, joined, are the trimmed line.
    auto rowReads = [&](int gridRow) {
        return gridRow > 0
                   ? grid.cellsReadAs(gridRow, GridModel::kIdColumn, GridModel::byteColumn(8), trimmedLine)
                   : trimmedLine.isEmpty();
    };
    grid.editRow(target, [&](QStringList& row) {
        // A busy bus repeats most frames as they were: a cell is written,
        // and the views told, only when it changes.
        bool changed = false;
        auto put = [&](int column, QStringView text) {
            if (row.at(column) != text) {
                row[column] = text.toString();
                changed = true;
            }
        };
        // Change marker, caption, identifier.
        const bool differs = !rowReads(target);
        put(GridModel::kMarkerColumn, differs ? QStringView(m_glyph) : QStringView(u" "));
        m_activity |= MonitorTurned;
        put(GridModel::kIdColumn, id);

        // The text of the row the user is on, before the new bytes.
        const int current = currentGridRow();
        note2Changes = !rowReads(current);

        // Data cells, as far as the line reaches.
        const QStringView text(line);
        const qsizetype length = text.size();
        if (length > frameline::kLengthAt)
            put(GridModel::kLengthColumn, text.mid(frameline::kLengthAt, 1));
        for (int k = 1; k <= 8; ++k)
            if (length >= frameline::byteAt(k) + frameline::kByteChars)
                put(GridModel::byteColumn(k), text.mid(frameline::byteAt(k), frameline::kByteChars));

        // Note 2 follows the frame's exact content.
        if (note2Changes && !row.at(GridModel::kNote2Column).isEmpty()) {
            row[GridModel::kNote2Column].clear();
            changed = true;
        }
        return changed;
    });
    if (note2Changes) {
        note2 = annotation(int(AnnotationStore::Kind::MessageNote), trimmedLine);
        if (!note2.isEmpty())
            grid.setCell(target, GridModel::kNote2Column, note2);
    }

    if (v.analysis && v.analysis->add(line, atUs / 1000))
        m_activity |= Changed;

    // New identifiers join the ID list.
    if (s.addids)
        v.idlist->appendIfNew(id);
}

void ReceivePipeline::messageList(QString msg, qint64 atUs)
{
    const PipelineSettings& s = m_settings;
    // A line of an identifier "Filters these IDs:" holds does not join the
    // filter list. A new line joins it with the look-up that tells it is new.
    const bool strong = s.strongfilter && v.idlistfilter->contains(msg.left(kIdChars));
    bool known = false;
    if (s.checkaddtofilter && !strong)
        known = v.filters->appendIfNew(msg) < 0;
    else if (s.filterit)
        known = v.filters->contains(msg);
    // A known line ends the branch.
    if (s.filterit && known) {
        m_hidden |= HiddenKnown;
        return;
    }
    if (strong) {
        msg.clear();
        m_hidden |= HiddenIdFiltered;
    }
    // The identifier always comes from the line as it now stands.
    if (s.onlystrong && !v.idlistfilter->contains(msg.left(kIdChars))) {
        if (!msg.isEmpty())
            m_hidden |= HiddenIdNotShown;
        msg.clear();
    }
    // New identifiers join the ID list.
    if (s.addids && !msg.isEmpty())
        v.idlist->appendIfNew(msg.left(kIdChars));
    // The green dot.
    m_activity |= Reading;
    // The list, unless the line repeats the last one and repeats are hidden.
    if (!msg.isEmpty()) {
        if (!s.dontrepeat || msg != m_lastmsg) {
            v.prmsgs->append(msg, atUs);
            m_activity |= ListTurned;
        } else {
            m_hidden |= HiddenRepeat;
        }
        m_lastmsg = msg;
    }
    // Follow the newest line.
    if (s.scrollcheck)
        m_activity |= Follow;
}
