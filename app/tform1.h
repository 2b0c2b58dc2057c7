#pragma once

#include "errorguard.h"
#include "listfile.h"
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

class AboutPage;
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
class CodeGeneratorPage;
class FieldSweep;
class AnnotationStore;
class ReceivePipeline;
class Connection;
class Dialogs;
class DropDownComboBox;
class GridModel;
class LineListModel;
class MarkTabBar;
class QAbstractItemView;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class RunListPage;
class QPushButton;
class QTabWidget;
class QTableView;
class LineToolsPage;
class ListBox;
class QTimer;
class Sender;
class SerialLink;
struct ReceivedLine;

// The one window of the program. It builds the composer row, the groups and
// the pages, owns the models, the serial link and the timers, and wires each
// event to its handler.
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

    // The current entry of a single-selection list: its selected row, or -1.
    static int selectedRow(QAbstractItemView* list);

    // Whether a successful handshake shows its box (--quiet turns it off).
    void setSuccessBoxShown(bool shown);
    // A recording into this file starts with the next successful connection
    // (--record).
    void setRecordAtConnect(const QString& path) { m_recordAtConnect = path; }
    // Feeds a capture as "Open capture…" does; speedUp 0 is as fast as
    // possible. Errors are shown in the error box.
    void openCaptureFile(const QString& path, int speedUp);

public slots:
    void COMPORTSDropDown();
    // One line the handshake passed on: the activity mark, the value
    // monitor and the message list.
    void SerialRxData(const ReceivedLine& line);
    void Timer2Timer();
    void TimerTimer();
    void Button3Click();
    void newcommandChange();
    void idlistSelectionChange();
    void idlistfilterSelectionChange();
    void StringGrid1Click();
    void StringGrid1DblClick();
    void Button4Click();
    void Button12Click();
    void sizeautoClick();
    void Button6Click();
    void adidClick();
    void addidClick();
    void addallClick();
    void strongfilterChange();
    void onlystrongChange();
    void filtersClick();
    void prmsgsClick();
    void addfiltermsgClick();
    void MenuItem6Click();
    void MenuItem5Click();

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
    void buildConnectionPage(QWidget* page);
    void buildMessageListPage(QWidget* page);
    void buildValueMonitorPage(QWidget* page);
    void buildIdsGroup();
    void buildFiltersGroup();
    void buildMenus();
    void buildTimers();
    void buildPipeline();
    void buildMonitorViews();
    // The view-only parts of the value monitor page: which are on, kept in
    // settings/ between runs.
    void loadMonitorViews();
    void saveMonitorViews();
    void showMonitorViews();
    void monitorTick();
    // Milliseconds on the clock received lines are stamped with.
    static qint64 monitorNow();
    void buildConnection();
    void showConnected(bool connected);
    void wireEvents();

    QString spinnerGlyph() const;
    void loadTemplate();
    QString counterText() const;
    // A note for the status line that the counters, rewritten with every
    // received line, would hide at once: it stands before them for
    // kNoticeMs, so it can be read on a busy bus too.
    void showStatusNotice(const QString& text);
    void setTabCaption(QWidget* page, const QString& caption);
    void setTabCaption(QWidget* page, QStringView prefix, const QString& glyph);
    int tabIndex(QWidget* page) const;
    void showIdName(const QString& id);
    QLineEdit* composerEdit(int field) const;
    // The composer fields' texts as they stand.
    ComposerTexts composerTexts() const override;

    // Makes the newest message current, selected and in view when a received
    // line asked for it.
    void followNewest();
    // Shows the messages containing the text (any letter case), or all of
    // them again for an empty text.
    void searchMessages(const QString& text);
    void quietly(const std::function<void()>& change);
    // The selected entries of the message list in list order, joined by
    // CR LF; empty without a current entry.
    // maxChars bounds each entry's text (for the command field, which holds
    // no more than its maximum length).
    QString prmsgsSelectedText(qsizetype maxChars = std::numeric_limits<qsizetype>::max()) const;
    QString filtersSelectedText() const;
    // The files of the message list and of the run list.
    static inline const QString kMessageLists = QStringLiteral("CANBUS Msg lists|*.mml");

    // The list file commands: one open and one save dialog shared by all
    // lists, each proposing the file last chosen in it.
    void loadListFile(const QString& filter, TextEncoding& encoding,
                      const std::function<void(const QStringList&)>& replace);
    void saveListFile(const QString& filter, TextEncoding encoding, const QStringList& lines);
    void bindListFiles(QAction* load, QAction* save, const QString& filter,
                       const std::function<QStringList()>& lines,
                       const std::function<void(const QStringList&)>& replace);

    // What one line list offers in its menu and buttons: the same commands
    // for every list, each bound to that list's own items.
    struct ListCommands
    {
        ListBox* view = nullptr;
        LineListModel* model = nullptr;
        QString fileFilter = {};  // of the open and save dialogs
        QAction* load = nullptr;
        QAction* save = nullptr;
        QList<QObject*> deleteCurrent = {};  // menu items and buttons
        QList<QObject*> clear = {};
        QAction* sort = nullptr;  // its mark is the sorted mode
        // Menu items that stand for a check box: a click turns the box over.
        QList<std::pair<QAction*, QCheckBox*>> mirrors = {};
    };
    void bindList(const ListCommands& list);
    void bindListCommands();
    void bindCommand(QObject* source, const std::function<void()>& command);
    // The entry a delete removes, or -1.
    static int currentRow(QAbstractItemView* list);

    const QString m_programFolder;
    Dialogs* m_dialogs;
    ErrorGuard m_guard;
    Anchors* m_anchors = nullptr;

    // Working storage that the user never sees.
    QString idname;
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
    bool m_followNewest = false;  // a received line asked to follow the newest message
    // The pages in tab order, and each tab's caption as last set.
    static constexpr std::size_t kPages = 7;
    std::array<QWidget*, kPages> m_tabPages{};
    MarkTabBar* m_tabBar = nullptr;  // PageControl1's
    std::array<QString, kPages> m_tabCaptions;
    bool m_quietSelection = false;
    static constexpr int kNoticeMs = 10000;
    QString m_statusNotice;
    QTimer* m_noticeTimer = nullptr;
    QString m_openDialogFile;
    QString m_saveDialogFile;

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
    QGroupBox* GroupBox1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QLabel* Statusbar = nullptr;
    QWidget* readingstatus = nullptr;
    QLabel* Image1 = nullptr;
    QLineEdit* intervaltext = nullptr;
    QLabel* Label6 = nullptr;

    QWidget* connection = nullptr;
    QWidget* messagelisttab = nullptr;
    QWidget* valuesmonitortab = nullptr;
    RunListPage* runlisttab = nullptr;
    CodeGeneratorPage* TabSheet4 = nullptr;
    LineToolsPage* TabSheet5 = nullptr;
    AboutPage* TabSheet1 = nullptr;

    // Connection page
    QLabel* Image2 = nullptr;
    QLabel* Label3 = nullptr;
    DropDownComboBox* COMPORTS = nullptr;
    QLabel* Label4 = nullptr;
    DropDownComboBox* COMPORTS1 = nullptr;
    QPushButton* connect = nullptr;
    QPushButton* dsc = nullptr;
    QLabel* Label5 = nullptr;
    // Captures: recording, opening and playing candump logs.
    QPushButton* recordCapture = nullptr;
    QPushButton* openCapture = nullptr;
    QComboBox* captureRate = nullptr;
    QProgressBar* captureProgress = nullptr;
    QPushButton* stopCapture = nullptr;
    QPushButton* playCapture = nullptr;
    QCheckBox* playOnlyIds = nullptr;

    // Message list page
    QPushButton* listen = nullptr;
    ListBox* prmsgs = nullptr;
    // A search narrows what is shown: the matching messages in a list of
    // their own over the message list, which stays as it is.
    QLineEdit* msgsearch = nullptr;
    ListBox* prmsgsfound = nullptr;
    QSortFilterProxyModel* m_found = nullptr;
    QCheckBox* showtime = nullptr;

    // Value monitor page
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
    QTimer* monitorTimer = nullptr;
    std::unique_ptr<FrameAnalysis> m_analysis;
    ByteHighlights* m_highlights = nullptr;
    FiguresModel* m_figures = nullptr;
    qint64 m_fadeUntilMs = -1;
    int m_monitorTicks = 0;

    // "IDs:" group
    QCheckBox* addids = nullptr;
    ListBox* idlist = nullptr;
    QLineEdit* ManID = nullptr;
    QPushButton* adid = nullptr;
    QPushButton* addid = nullptr;
    QPushButton* removeid = nullptr;
    QPushButton* addall = nullptr;
    QPushButton* removeall = nullptr;
    QCheckBox* onlystrong = nullptr;
    QCheckBox* strongfilter = nullptr;
    ListBox* idlistfilter = nullptr;

    // "Message filters:" group
    QCheckBox* checkaddtofilter = nullptr;
    QCheckBox* filterit = nullptr;
    QLabel* clrfilterlist = nullptr;
    ListBox* filters = nullptr;
    QPushButton* removefiltermsg = nullptr;
    QPushButton* addfiltermsg = nullptr;

    // Popup menus and their items
    QMenu* idsmenu = nullptr;
    QAction* autoaddids = nullptr;
    QAction* loadids = nullptr;
    QAction* saveids = nullptr;
    QAction* delid = nullptr;
    QAction* clearid = nullptr;
    QAction* sortids = nullptr;
    QMenu* filtersmenu = nullptr;
    QAction* addallnewtofilter = nullptr;
    QAction* filteradded = nullptr;
    QAction* loadfilters = nullptr;
    QAction* savefilters = nullptr;
    QAction* delselmsg = nullptr;
    QAction* clearallfilters = nullptr;
    QAction* sortfilters = nullptr;
    QMenu* prtmenu = nullptr;
    QAction* dontrepeat = nullptr;
    QAction* scrollcheck = nullptr;
    QAction* loadfromfile = nullptr;
    QAction* savelist = nullptr;
    QAction* MenuItem6 = nullptr;
    QAction* MenuItem5 = nullptr;
    QAction* delprtmsg = nullptr;
    QAction* clearallprt = nullptr;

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
    Connection* m_connection = nullptr;
    AnnotationStore* annotations = nullptr;
    ReceivePipeline* pipeline = nullptr;

    // The automation tools, each wired to the controls it works on.
    void buildTools();
    FieldSweep* m_sweep = nullptr;
    void buildCaptures();
    void recordCaptureClick();
    void openCaptureClick();
    void playCaptureClick();
    void showCaptureState();
    CaptureRecorder* m_recorder = nullptr;
    CaptureFeeder* m_feeder = nullptr;
    CapturePlayer* m_capturePlayer = nullptr;
    QString m_recordAtConnect;
    QString m_captureFile;
    // The tools' way to the composer and the serial line.
    int cellField() const override;
    void writeFields(const FieldWrites& writes) override;
    void send() override;
    void write(const QByteArray& bytes) override;
};
