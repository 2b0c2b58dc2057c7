#pragma once

#include "settingsfiles.h"

#include <QWidget>

#include <array>
#include <functional>

class AnnotationStore;
class ByteHighlights;
class Dialogs;
class ErrorGuard;
class FiguresBeside;
class FiguresModel;
class FrameAnalysis;
class GridModel;
class PlotPanel;
class QAction;
class QCheckBox;
class QItemSelectionModel;
class QKeyEvent;
class QMenu;
class QPushButton;
class QSplitter;
class QTableView;
class QTimer;
class SignalDefinitions;
class SignalsPane;
class ToolPort;

// What the value monitor page works on.
struct ValueMonitorParts
{
    GridModel* grid = nullptr;
    FrameAnalysis* analysis = nullptr;
    AnnotationStore* annotations = nullptr;
    ToolPort* composer = nullptr;
    // The command line's text as it stands (Note 2 is named from it).
    std::function<QString()> commandText;
    Dialogs* dialogs = nullptr;
    const ErrorGuard* guard = nullptr;
    QString programFolder;  // ends with "/"
    SettingsFiles settings;  // which views are on, kept between runs
};

// The Values Monitor page: the grid of one row per identifier, its sorting,
// Auto Size and Clear All, the names and notes typed into it, and beside it,
// view-only, the byte highlights, the per-identifier figures and the plot.
class ValueMonitorPage : public QWidget
{
    Q_OBJECT
public:
    explicit ValueMonitorPage(const ValueMonitorParts& parts, QWidget* parent = nullptr);

    QPushButton* listenButton() const { return valuemonitoron; }
    QCheckBox* onlyExistsBox() const { return onlyexists; }
    // The grid's current cell, which the receive pipeline reads.
    QItemSelectionModel* gridSelection() const;

    // Fills the grid from templates/empty.vmf; throws when it cannot be read.
    void loadTemplate();
    // A received frame changed a byte: its highlight starts to fade.
    void bytesChanged();
    // A batch of received lines was handled.
    void batchEnded();

    void StringGrid1Click();
    void StringGrid1DblClick();
    void Button4Click();
    void Button12Click();
    void sizeautoClick();
    void Button6Click();

signals:
    // A click on a row picked its identifier.
    void idPicked(const QString& id);
    void status(const QString& text);

private:
    void buildControls();
    void buildViews();
    void loadViews();
    void saveViews();
    void showViews();
    void monitorTick();
    bool viewKeyPressed(QTableView* view, const QKeyEvent* key);
    void openHeaderMenu(QTableView* view);
    QString dataPath(const QString& relative) const { return p.programFolder + relative; }
    QString currentId() const;
    void plotSignals();

    ValueMonitorParts p;
    QString idname;

    QPushButton* valuemonitoron = nullptr;
    QCheckBox* onlyexists = nullptr;
    QPushButton* Button12 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* sizeauto = nullptr;
    QPushButton* Button6 = nullptr;
    QTableView* StringGrid1 = nullptr;
    QPushButton* Button5 = nullptr;
    // Beside the grid, view-only: the figures of each row, the plot, and the
    // header's menu that turns them and the byte highlights on and off.
    QSplitter* monitorSplitter = nullptr;
    QSplitter* figuresSplitter = nullptr;
    QTableView* idFigures = nullptr;
    PlotPanel* plotPanel = nullptr;
    std::array<QAction*, 4> figuresColumns{};
    QAction* byteHighlights = nullptr;
    QAction* showPlot = nullptr;
    QAction* showSignals = nullptr;
    SignalsPane* signalsPane = nullptr;
    SignalDefinitions* m_definitions = nullptr;
    QMenu* headerMenu = nullptr;  // the same actions, opened from the keyboard
    QTimer* monitorTimer = nullptr;
    ByteHighlights* m_highlights = nullptr;
    FiguresModel* m_figures = nullptr;
    FiguresBeside* m_figuresBeside = nullptr;
    qint64 m_fadeUntilMs = -1;
    int m_monitorTicks = 0;
    qint64 m_lastTickMs = 0;
};
