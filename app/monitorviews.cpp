/*
 * Draws and feeds the views that show, beside a grid of messages, what the frame analysis knows of
 * each row. The delegate tints byte cells that changed lately, greys those that never did, and
 * fills in a missing name from a lookup. The table model gives the counts and timings of the same
 * rows. Both keep no figures of their own: they take the identifier from the grid's row and ask
 * the analysis afresh, measured against a stored present time, so a view ages only as that time is
 * moved on and it is repainted.
 */
#include "monitorviews.h"

#include "frameanalysis.h"
#include "gridmodel.h"

#include <QPainter>

// ---- ByteHighlights

ByteHighlights::ByteHighlights(const GridModel* grid, const FrameAnalysis* analysis, QObject* parent)
    : QStyledItemDelegate(parent), m_grid(grid), m_analysis(analysis)
{
}

// With the highlights switched off no cell counts as a byte cell, so tint and grey both vanish and
// paint() falls through to the plain drawing.
bool ByteHighlights::isByteCell(const QModelIndex& index) const
{
    return m_on && index.column() >= GridModel::byteColumn(1) && index.column() <= GridModel::byteColumn(8);
}

// An invalid colour means no tint, which paint() tests for. The grid's cell() counts rows from
// one, the index from zero, hence the + 1; the bytes go the other way, with the first byte column
// becoming byte 0.
QColor ByteHighlights::background(const QModelIndex& index) const
{
    if (!isByteCell(index))
        return {};
    qint64 at = -1;
    const FrameAnalysis::Change change = m_analysis->change(m_grid->cell(index.row() + 1, GridModel::kIdColumn),
                                                            index.column() - GridModel::byteColumn(1), &at);
    // A change stamped later than the stored present time counts as age 0, which keeps the
    // strength below from exceeding 150.
    const qint64 age = std::max<qint64>(0, m_nowMs - at);
    if (change == FrameAnalysis::Change::Never || age >= kFadeMs)
        return {};
    // Half-transparent over the view's own base, so the text reads in a
    // light and in a dark palette alike.
    QColor colour = change == FrameAnalysis::Change::Up ? QColor(0, 190, 0) : QColor(230, 30, 30);
    // Fades in a straight line from 150 to nothing: at half of kFadeMs the alpha is 75. The age
    // check above keeps it from going negative.
    colour.setAlpha(int(150 * (kFadeMs - age) / kFadeMs));
    return colour;
}

// True only for a byte that has never changed; one whose tint has faded out is drawn in the normal
// text colour.
bool ByteHighlights::greyed(const QModelIndex& index) const
{
    return isByteCell(index)
           && m_analysis->change(m_grid->cell(index.row() + 1, GridModel::kIdColumn),
                                 index.column() - GridModel::byteColumn(1))
                  == FrameAnalysis::Change::Never;
}

void ByteHighlights::paintFileName(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    // The base draws the cell first, background and selection included, so the looked-up name lies
    // on top of it.
    QStyledItemDelegate::paint(painter, option, index);
    if (!m_nameLookup || !index.data().toString().isEmpty())
        return;
    // The user's own name stays theirs: the file's shows only in its place,
    // set apart, and is never written into the cell.
    const QString name = m_nameLookup(m_grid->cell(index.row() + 1, GridModel::kIdColumn));
    if (name.isEmpty())
        return;
    // The view uses one painter for many cells, so font and pen must be put back or the next cells
    // would inherit them.
    painter->save();
    QFont italic = option.font;
    italic.setItalic(true);
    painter->setFont(italic);
    painter->setPen(option.palette.color(QPalette::Disabled, QPalette::Text));
    // The margins of 3 and 2 are the 5 taken off for the elision: a cell 100 wide leaves 95 for
    // the name.
    painter->drawText(option.rect.adjusted(3, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(italic).elidedText(name, Qt::ElideRight, option.rect.width() - 5));
    painter->restore();
}

void ByteHighlights::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (index.column() == GridModel::kNameColumn) {
        paintFileName(painter, option, index);
        return;
    }
    if (!isByteCell(index)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The option is const, so the grey text colour goes into a copy. The tint is filled in before
    // the base paints, which puts the text over it.
    QStyleOptionViewItem shown(option);
    if (const QColor colour = background(index); colour.isValid())
        painter->fillRect(option.rect, colour);
    else if (greyed(index))
        shown.palette.setColor(QPalette::Text, option.palette.color(QPalette::Disabled, QPalette::Text));
    QStyledItemDelegate::paint(painter, shown, index);
}

// ---- FiguresModel

FiguresModel::FiguresModel(const GridModel* grid, const FrameAnalysis* analysis, QObject* parent)
    : QAbstractTableModel(parent), m_grid(grid), m_analysis(analysis)
{
    // Row for row with the grid: its rows come, go and move, and so do ours.
    connect(grid, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex&, int first, int last) { beginInsertRows({}, first, last); });
    connect(grid, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
    // Each announcement before a change is paired with one after it, and the pairs must stay
    // whole: Qt requires begin and end calls to match, and rowCount() reads the grid directly, so
    // it changes exactly between them.
    connect(grid, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) { beginRemoveRows({}, first, last); });
    connect(grid, &QAbstractItemModel::rowsRemoved, this, [this] { endRemoveRows(); });
    connect(grid, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(grid, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
    connect(grid, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { emit layoutAboutToBeChanged(); });
    connect(grid, &QAbstractItemModel::layoutChanged, this, [this] { emit layoutChanged(); });
}

int FiguresModel::rowCount(const QModelIndex& parent) const
{
    // A table's cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : m_grid->rowCount();
}

int FiguresModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FiguresModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    const FrameAnalysis::Figures f =
        m_analysis->figures(m_grid->cell(index.row() + 1, GridModel::kIdColumn), m_nowMs);
    // An identifier without frames leaves its row blank instead of showing zeros.
    if (f.frames == 0)
        return QString();
    switch (index.column()) {
    case Frames:
        return QString::number(f.frames);
    case Rate:
        return QString::number(f.ratePerSecond, 'f', 1);
    case Period:
        // A period lies between two frames, so a single frame has none to show.
        return f.frames > 1 ? QString::number(f.meanPeriodMs, 'f', 1) : QString();
    default:
        // Milliseconds become seconds with one decimal: 1500 shows as 1.5.
        return QString::number(double(f.sinceLastMs) / 1000.0, 'f', 1);
    }
}

QVariant FiguresModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    switch (section) {
    case Frames:
        return QStringLiteral("Frames");
    case Rate:
        return QStringLiteral("Per s");
    case Period:
        return QStringLiteral("Period ms");
    case SinceLast:
        return QStringLiteral("Last, s ago");
    }
    return {};
}

// The time is stored before the signal, because data() works the figures out from it when the
// views ask again. The rate and the time since the last frame move on even when nothing arrives,
// so the whole table is reported. An empty table is skipped, as its last row would be -1.
void FiguresModel::refresh(qint64 nowMs)
{
    m_nowMs = nowMs;
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1), {Qt::DisplayRole});
}
