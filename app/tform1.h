#pragma once

#include "errorguard.h"
#include "settingsfiles.h"

#include <QString>
#include <QWidget>

#include <memory>

class Anchors;
class AnnotationStore;
class CodeGeneratorPage;
class ComposerBar;
class ConnectionPage;
class Dialogs;
class FilterGroup;
class FrameAnalysis;
class GridModel;
class IdGroup;
class Indicators;
class LineListModel;
class LineToolsPage;
class ListCommands;
class MarkTabWidget;
class MessageListPage;
class QLineEdit;
class QTimer;
class RunListPage;
class Sender;
class SerialLink;
class TraceModel;
class TracePage;
class ValueMonitorPage;

// The one window of the program. It owns the models, the serial link and the
// timers, builds the composer row, the groups, the pages and the indicators,
// and wires each event to its handler.
class TForm1 : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kDesignWidth = 988;
    static constexpr int kDesignHeight = 730;

    // programFolder ends with "/": the data folders templates/, settings/,
    // ids/ and notes/ lie in it.
    TForm1(const QString& programFolder, Dialogs* dialogs, QWidget* parent = nullptr);
    ~TForm1() override;

    // Whether a successful handshake shows its box (--quiet turns it off).
    void setSuccessBoxShown(bool shown);
    // A recording into this file starts with the next successful connection
    // (--record).
    void setRecordAtConnect(const QString& path);
    // Feeds a capture as "Open capture…" does; speedUp 0 is as fast as
    // possible. Errors are shown in the error box.
    void openCaptureFile(const QString& path, int speedUp);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildBottomRow();
    void buildPages();
    void buildGroups();
    void buildTimers();
    void buildPipeline();
    void wireEvents();
    void wireTrace();
    void showNamesAsToolTips();

    // The files of the message list and of the run list.
    static inline const QString kMessageLists = QStringLiteral("CANBUS Msg lists|*.mml");

    const QString m_programFolder;
    const SettingsFiles m_settings;
    Dialogs* m_dialogs;
    ErrorGuard m_guard;
    ListCommands* m_lists = nullptr;
    Anchors* m_anchors = nullptr;
    ComposerBar* m_composer = nullptr;
    Indicators* m_indicators = nullptr;

    // Controls, named as the window names them; from outside they are found
    // by objectName.
    MarkTabWidget* PageControl1 = nullptr;
    IdGroup* GroupBox1 = nullptr;
    FilterGroup* GroupBox2 = nullptr;
    QLineEdit* intervaltext = nullptr;

    ConnectionPage* connection = nullptr;
    MessageListPage* messagelisttab = nullptr;
    ValueMonitorPage* valuesmonitortab = nullptr;
    RunListPage* runlisttab = nullptr;
    CodeGeneratorPage* TabSheet4 = nullptr;
    LineToolsPage* TabSheet5 = nullptr;
    TracePage* tracetab = nullptr;

    std::unique_ptr<FrameAnalysis> m_analysis;

    QTimer* Timer = nullptr;
    QTimer* Timer2 = nullptr;
    QTimer* testconnection = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* sneder = nullptr;

    // Models and the serial link
    LineListModel* idlistModel = nullptr;
    LineListModel* idlistfilterModel = nullptr;
    LineListModel* filtersModel = nullptr;
    LineListModel* prmsgsModel = nullptr;
    GridModel* gridModel = nullptr;
    TraceModel* traceModel = nullptr;
    SerialLink* Serial = nullptr;
    Sender* m_sender = nullptr;
    AnnotationStore* annotations = nullptr;
};
