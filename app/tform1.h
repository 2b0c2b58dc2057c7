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
class ListCommands;
class MessageListPage;
class GridModel;
class LineListModel;
class ListBox;
class MarkTabBar;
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

public slots:
    // One line the handshake passed on: the activity mark, the value
    // monitor and the message list.
    void SerialRxData(const ReceivedLine& line);
    void Timer2Timer();
    void TimerTimer();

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

    QString spinnerGlyph() const;
    QString counterText() const;
    // A note for the status line that the counters, rewritten with every
    // received line, would hide at once: it stands before them for
    // kNoticeMs, so it can be read on a busy bus too.
    void showStatusNotice(const QString& text);
    void setTabCaption(QWidget* page, const QString& caption);
    void setTabCaption(QWidget* page, QStringView prefix, const QString& glyph);
    int tabIndex(QWidget* page) const;

    // The files of the message list and of the run list.
    static inline const QString kMessageLists = QStringLiteral("CANBUS Msg lists|*.mml");


    const QString m_programFolder;
    const SettingsFiles m_settings;
    Dialogs* m_dialogs;
    ErrorGuard m_guard;
    ListCommands* m_lists = nullptr;
    Anchors* m_anchors = nullptr;
    ComposerBar* m_composer = nullptr;

    // Working storage that the user never sees.
    int m_circlesIndex = -1;  // selected item of the spinner, -1 for none
    bool m_tickDue = false;   // a tick waits for the batch that is due
    QList<ListBox*> m_listBoxes;
    // After a received line the tick goes on turning the activity mark for
    // this long: a little over the gap between the lines of a bus as slow
    // as one line a second, so that even such a bus keeps it turning, while
    // a stop of the traffic still shows within about a second.
    static constexpr int kReceivingMs = 1200;
    QElapsedTimer m_lineClock;  // since the last non-empty received line
    QElapsedTimer m_listTurned;     // since a line last turned the Message List's mark
    QElapsedTimer m_monitorTurned;  // and the Values Monitor's
    // The pages in tab order, and each tab's caption as last set.
    static constexpr std::size_t kPages = 7;
    std::array<QWidget*, kPages> m_tabPages{};
    MarkTabBar* m_tabBar = nullptr;  // PageControl1's
    std::array<QString, kPages> m_tabCaptions;
    static constexpr int kNoticeMs = 10000;
    QString m_statusNotice;
    QTimer* m_noticeTimer = nullptr;

    // Controls, named as the window names them; from outside they are found
    // by objectName.
    QTabWidget* PageControl1 = nullptr;
    IdGroup* GroupBox1 = nullptr;
    FilterGroup* GroupBox2 = nullptr;
    QLabel* Statusbar = nullptr;
    QWidget* readingstatus = nullptr;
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
