#include "monitorviews.h"

#include "frameanalysis.h"
#include "gridmodel.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QValueAxis>

// ---- ByteHighlights

ByteHighlights::ByteHighlights(const GridModel* grid, const FrameAnalysis* analysis, QObject* parent)
    : QStyledItemDelegate(parent), m_grid(grid), m_analysis(analysis)
{
}

bool ByteHighlights::isByteCell(const QModelIndex& index) const
{
    return m_on && index.column() >= GridModel::byteColumn(1) && index.column() <= GridModel::byteColumn(8);
}

QColor ByteHighlights::background(const QModelIndex& index) const
{
    if (!isByteCell(index))
        return {};
    qint64 at = -1;
    const FrameAnalysis::Change change = m_analysis->change(m_grid->cell(index.row() + 1, GridModel::kIdColumn),
                                                            index.column() - GridModel::byteColumn(1), &at);
    const qint64 age = std::max<qint64>(0, m_nowMs - at);
    if (change == FrameAnalysis::Change::Never || age >= kFadeMs)
        return {};
    // Half-transparent over the view's own base, so the text reads in a
    // light and in a dark palette alike.
    QColor colour = change == FrameAnalysis::Change::Up ? QColor(0, 190, 0) : QColor(230, 30, 30);
    colour.setAlpha(int(150 * (kFadeMs - age) / kFadeMs));
    return colour;
}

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
    QStyledItemDelegate::paint(painter, option, index);
    if (!m_nameLookup || !index.data().toString().isEmpty())
        return;
    // The user's own name stays theirs: the file's shows only in its place,
    // set apart, and is never written into the cell.
    const QString name = m_nameLookup(m_grid->cell(index.row() + 1, GridModel::kIdColumn));
    if (name.isEmpty())
        return;
    painter->save();
    QFont italic = option.font;
    italic.setItalic(true);
    painter->setFont(italic);
    painter->setPen(option.palette.color(QPalette::Disabled, QPalette::Text));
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
    if (f.frames == 0)
        return QString();
    switch (index.column()) {
    case Frames:
        return QString::number(f.frames);
    case Rate:
        return QString::number(f.ratePerSecond, 'f', 1);
    case Period:
        return f.frames > 1 ? QString::number(f.meanPeriodMs, 'f', 1) : QString();
    default:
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

void FiguresModel::refresh(qint64 nowMs)
{
    m_nowMs = nowMs;
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1), {Qt::DisplayRole});
}

// ---- PlotPanel

PlotPanel::PlotPanel(const FrameAnalysis* analysis, QWidget* parent) : QWidget(parent), m_analysis(analysis)
{
    auto* controls = new QHBoxLayout;
    controls->setContentsMargins(0, 0, 0, 0);
    controls->addWidget(new QLabel(QStringLiteral("Last"), this));
    m_seconds = new QSpinBox(this);
    m_seconds->setObjectName(QStringLiteral("plotSeconds"));
    m_seconds->setRange(10, 120);
    m_seconds->setSingleStep(10);
    m_seconds->setValue(30);
    m_seconds->setSuffix(QStringLiteral(" s"));
    controls->addWidget(m_seconds);
    m_wordChoice = new QComboBox(this);
    m_wordChoice->setObjectName(QStringLiteral("plotWord"));
    m_wordChoice->addItem(QStringLiteral("No 16-bit value"), -1);
    for (int k = 1; k < 8; ++k) {
        m_wordChoice->addItem(QStringLiteral("Bytes %1-%2 big-endian").arg(k).arg(k + 1), (k - 1) * 2);
        m_wordChoice->addItem(QStringLiteral("Bytes %1-%2 little-endian").arg(k).arg(k + 1), (k - 1) * 2 + 1);
    }
    controls->addWidget(m_wordChoice);
    m_freeze = new QCheckBox(QStringLiteral("Freeze"), this);
    m_freeze->setObjectName(QStringLiteral("plotFreeze"));
    controls->addWidget(m_freeze);
    controls->addStretch();

    m_chart = new QChart;
    m_chart->setMargins(QMargins(2, 2, 2, 2));
    m_chart->legend()->setAlignment(Qt::AlignRight);
    m_time = new QValueAxis(m_chart);
    m_time->setTitleText(QStringLiteral("seconds ago"));
    m_time->setLabelFormat(QStringLiteral("%d"));
    m_byteAxis = new QValueAxis(m_chart);
    m_byteAxis->setRange(0, 255);
    m_byteAxis->setLabelFormat(QStringLiteral("%d"));
    m_wordAxis = new QValueAxis(m_chart);
    m_wordAxis->setRange(0, 65535);
    m_wordAxis->setLabelFormat(QStringLiteral("%d"));
    m_chart->addAxis(m_time, Qt::AlignBottom);
    m_chart->addAxis(m_byteAxis, Qt::AlignLeft);
    m_chart->addAxis(m_wordAxis, Qt::AlignRight);
    m_wordAxis->hide();
    // Eight lines, eight colours that read on a light and a dark plot.
    static const QColor kColours[] = {QColor(0x1f, 0x77, 0xb4), QColor(0xff, 0x7f, 0x0e), QColor(0x2c, 0xa0, 0x2c),
                                      QColor(0xd6, 0x27, 0x28), QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b),
                                      QColor(0xe3, 0x77, 0xc2), QColor(0x17, 0xbe, 0xcf)};
    for (int k = 0; k < 8; ++k) {
        m_bytes[k] = new QLineSeries(m_chart);
        m_bytes[k]->setName(QStringLiteral("Byte %1").arg(k + 1));
        m_bytes[k]->setColor(kColours[k]);
        m_chart->addSeries(m_bytes[k]);
        m_bytes[k]->attachAxis(m_time);
        m_bytes[k]->attachAxis(m_byteAxis);
    }
    m_word = new QLineSeries(m_chart);
    m_word->setName(QStringLiteral("16-bit"));
    m_word->setColor(QColor(0x7f, 0x7f, 0x7f));
    m_chart->addSeries(m_word);
    m_word->attachAxis(m_time);
    m_word->attachAxis(m_wordAxis);
    m_word->hide();
    // A click on a legend entry turns its line off or on; the entry stays.
    const auto markers = m_chart->legend()->markers();
    for (QLegendMarker* marker : markers) {
        connect(marker, &QLegendMarker::clicked, this, [marker] {
            QAbstractSeries* series = marker->series();
            series->setVisible(!series->isVisible());
            marker->setVisible(true);
            QColor label = marker->labelBrush().color();
            label.setAlphaF(series->isVisible() ? 1.0 : 0.4);
            marker->setLabelBrush(label);
        });
    }
    // The 16-bit line's legend entry is there only while one is chosen.
    m_chart->legend()->markers(m_word).constFirst()->setVisible(false);
    connect(m_wordChoice, &QComboBox::currentIndexChanged, this, [this] {
        const bool on = m_wordChoice->currentData().toInt() >= 0;
        m_word->setVisible(on);
        m_wordAxis->setVisible(on);
        m_chart->legend()->markers(m_word).constFirst()->setVisible(on);
    });

    m_view = new QChartView(m_chart, this);
    m_view->setObjectName(QStringLiteral("plotView"));
    m_view->setRenderHint(QPainter::Antialiasing, false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 0);
    layout->setSpacing(2);
    layout->addLayout(controls);
    layout->addWidget(m_view, 1);
}

void PlotPanel::setIdentifier(const QString& id)
{
    m_id = id;
    m_chart->setTitle(id);
}

bool PlotPanel::isFrozen() const
{
    return m_freeze->isChecked();
}

void PlotPanel::refresh(qint64 nowMs)
{
    const qint64 windowMs = qint64(m_seconds->value()) * 1000;
    const QList<FrameAnalysis::Sample> samples = m_analysis->history(m_id, nowMs - windowMs, kMaxPoints);
    const int word = m_wordChoice->currentData().toInt();
    const int hi = word >= 0 ? word / 2 + (word % 2) : 0;  // big-endian: the first byte is the high one
    const int lo = word >= 0 ? word / 2 + 1 - (word % 2) : 0;
    QList<QPointF> points[8];
    QList<QPointF> words;
    for (const FrameAnalysis::Sample& s : samples) {
        const double x = double(s.ms - nowMs) / 1000.0;
        for (int k = 0; k < 8; ++k)
            if (s.present & (1u << k))
                points[k].append({x, double(s.bytes[k])});
        if (word >= 0 && (s.present & (1u << hi)) && (s.present & (1u << lo)))
            words.append({x, double(s.bytes[hi] * 256 + s.bytes[lo])});
    }
    for (int k = 0; k < 8; ++k)
        m_bytes[k]->replace(points[k]);
    m_word->replace(words);
    m_time->setRange(-double(windowMs) / 1000.0, 0);
}
