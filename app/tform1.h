#pragma once

#include "errorguard.h"
#include "listfile.h"
#include "settingsfiles.h"
#include "toolport.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <limits>
#include <memory>

class Anchors;
class ByteHighlights;
class CaptureFeeder;
class CapturePlayer;
class CaptureRecorder;
class FiguresModel;
class FrameAnalysis;
class PlotPanel;
class QSplitter;
class QSortFilterProxyModel;
class CodeGenerator;
class FieldSweep;
class NodeLogin;
class OppositeMessage;
class RunListPlayer;
class AnnotationStore;
class ReceivePipeline;
class ValueMonitorPage;
class Connection;
class ConnectionPage;
class Dialogs;
class FilterGroup;
class IdGroup;
class ListCommands;
class MessageListPage;
class DropDownComboBox;
class GridModel;
class LineListModel;
class MarkTabBar;
class QAbstractItemView;
class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QTabWidget;
class QTableView;
class ListBox;
class QTimer;
class Sender;
class SerialLink;
struct ReceivedLine;

// The one window of the program. It builds every control, owns the models,
// the serial link and the timers, and wires each event to its handler.
class TForm1 : public QWidget, private ToolPort
{
    Q_OBJECT
public:
    static constexpr int kDesignWidth = 988;
    static constexpr int kDesignHeight = 730;
    // The most characters `newcommand` holds (the line edit's own default).
    static constexpr int kCommandChars = 32767;

    // programFolder ends with "/": the data folders templates/, settings/,
    // ids/ and notes/ lie in it.
    TForm1(const QString& programFolder, Dialogs* dialogs, QWidget* parent = nullptr);
    ~TForm1() override;

    // Puts a text into the command line and parses it at once, as every
    // writer of the command line does; throws when the parse fails so the
    // writer stops there.
    void writeNewcommand(const QString& text) override;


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
    void Button3Click();
    void newcommandChange();
    void Edit2Change();
    void Button11Click();
    void MenuItem31Click();
    void delprtmsg1Click();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString programFolder() const { return m_programFolder; }
    QString dataPath(const QString& relative) const { return m_programFolder + relative; }

    void FormCreate();
    void FormResize();

    void buildComposer();
    void buildPages();
    void buildMessageListPage(QWidget* page);
    void buildRunListPage(QWidget* page);
    void buildCodeGeneratorPage(QWidget* page);
    void buildLineToolsPage(QWidget* page);
    void buildAboutPage(QWidget* page);
    void buildGroups();
    void buildMenus();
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
    QLineEdit* composerEdit(int field) const;
    // The composer fields' texts as they stand.
    ComposerTexts composerTexts() const override;

    QString filtersSelectedText() const;

    void bindListCommands();

    const QString m_programFolder;
    const SettingsFiles m_settings;
    Dialogs* m_dialogs;
    ErrorGuard m_guard;
    ListCommands* m_lists = nullptr;
    Anchors* m_anchors = nullptr;

    // Working storage that the user never sees.
    QString fullhexmsg = QStringLiteral("0x00");
    int m_circlesIndex = -1;  // selected item of the spinner, -1 for none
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
    QLineEdit* idmsg = nullptr;
    QLineEdit* lenbytes = nullptr;
    std::array<QLineEdit*, 8> hexmsg{};
    QLineEdit* newcommand = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* op = nullptr;
    QPushButton* Button1 = nullptr;
    QCheckBox* app4 = nullptr;
    QLabel* cell = nullptr;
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
    QWidget* runlisttab = nullptr;
    QWidget* TabSheet4 = nullptr;
    QWidget* TabSheet5 = nullptr;
    QWidget* TabSheet1 = nullptr;

    // Message list page

    // Value monitor page
    std::unique_ptr<FrameAnalysis> m_analysis;

    // Run list page
    QPushButton* Button2 = nullptr;
    QCheckBox* repeatcrun = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* Button11 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QSlider* TrackBar1 = nullptr;
    QLabel* Label2 = nullptr;

    // Code generator page
    QPlainTextEdit* codegenerator = nullptr;
    QPushButton* Button10 = nullptr;

    // CAN line tools page
    QFrame* Shape1 = nullptr;
    QFrame* Shape2 = nullptr;
    QFrame* Shape3 = nullptr;
    QLabel* Label13 = nullptr;
    QCheckBox* oposite = nullptr;
    QPushButton* Button7 = nullptr;
    QLineEdit* opositemessage = nullptr;
    QLabel* Label12 = nullptr;
    QCheckBox* repeatmessage = nullptr;
    QPushButton* Button8 = nullptr;
    QLineEdit* opositemessage1 = nullptr;
    QLabel* Label11 = nullptr;
    QCheckBox* oposite1 = nullptr;
    QLineEdit* hexlogin = nullptr;
    QPushButton* Button9 = nullptr;
    QPushButton* LoginToCpu = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* Label10 = nullptr;

    // About page
    QLabel* Image3 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QPlainTextEdit* Memo2 = nullptr;
    QLabel* Image4 = nullptr;

    QMenu* prtmenu1 = nullptr;
    QAction* loadfromfile1 = nullptr;
    QAction* savelist1 = nullptr;
    QAction* MenuItem29 = nullptr;
    QAction* MenuItem30 = nullptr;
    QAction* MenuItem31 = nullptr;
    QAction* delprtmsg1 = nullptr;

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

    // The automation tools, each wired to the controls it works on.
    void buildTools();
    RunListPlayer* m_player = nullptr;
    OppositeMessage* m_opposite = nullptr;
    FieldSweep* m_sweep = nullptr;
    NodeLogin* m_login = nullptr;
    CodeGenerator* m_generator = nullptr;
    // The tools' way to the composer and the serial line.
    int cellField() const override;
    void writeFields(const FieldWrites& writes) override;
    void send() override;
    void write(const QByteArray& bytes) override;
};
