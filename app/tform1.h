#pragma once

#include "errorguard.h"
#include "listfile.h"
#include "settingsfiles.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <limits>
#include <memory>

class AboutPage;
class Anchors;
class FrameAnalysis;
class CodeGeneratorPage;
class ComposerBar;
class FieldSweep;
class AnnotationStore;
class ReceivePipeline;
class ValueMonitorPage;
class ConnectionPage;
class Dialogs;
class FilterGroup;
class IdGroup;
class Indicators;
class ListCommands;
class MessageListPage;
class GridModel;
class LineListModel;
class ListBox;
class MarkTabWidget;
class QCheckBox;
class QLabel;
class QLineEdit;
class RunListPage;
class QPushButton;
class QTabWidget;
class LineToolsPage;
class QTimer;
class Sender;
class SerialLink;
struct ReceivedLine;

// The one window of the program. It builds the composer row, the groups and
// the pages, owns the models, the serial link and the timers, and wires each
// event to its handler.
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
    QString programFolder() const { return m_programFolder; }
    QString dataPath(const QString& relative) const { return m_programFolder + relative; }

    void FormCreate();
    void FormResize();

    void buildBottomRow();
    void buildPages();
    void buildGroups();
    void buildTimers();
    void buildPipeline();
    void wireEvents();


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

    // Working storage that the user never sees.

    // Controls, named as the window names them; from outside they are found
    // by objectName.
    MarkTabWidget* PageControl1 = nullptr;
    IdGroup* GroupBox1 = nullptr;
    FilterGroup* GroupBox2 = nullptr;
    QLabel* Image1 = nullptr;
    QLineEdit* intervaltext = nullptr;
    QLabel* Label6 = nullptr;

    ConnectionPage* connection = nullptr;
    MessageListPage* messagelisttab = nullptr;
    ValueMonitorPage* valuesmonitortab = nullptr;
    RunListPage* runlisttab = nullptr;
    CodeGeneratorPage* TabSheet4 = nullptr;
    LineToolsPage* TabSheet5 = nullptr;
    AboutPage* TabSheet1 = nullptr;

    // Message list page

    // Value monitor page
    std::unique_ptr<FrameAnalysis> m_analysis;


    // Timers
    QTimer* Timer = nullptr;
    QTimer* Timer2 = nullptr;
    QTimer* testconnection = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* sneder = nullptr;
    QTimer* sneder2 = nullptr;

    // Models and the serial link
    LineListModel* idlistModel = nullptr;
    LineListModel* idlistfilterModel = nullptr;
    LineListModel* filtersModel = nullptr;
    LineListModel* prmsgsModel = nullptr;
    GridModel* gridModel = nullptr;
    SerialLink* Serial = nullptr;
    Sender* m_sender = nullptr;
    AnnotationStore* annotations = nullptr;
    ReceivePipeline* pipeline = nullptr;

    // The tools' controls wired to the pages they work on.
    void buildTools();
};
