#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <array>

class Anchors;
class ConnectionPage;
class LineListModel;
class MarkTabBar;
class MarkTabWidget;
class QLabel;
class QTimer;
class QWidget;
class ReceivePipeline;
class RunListPage;
class SerialLink;

// What the indicators show and where.
struct IndicatorParts
{
    // The window the status line and the green dot belong to, and its
    // anchors that place them.
    QWidget* window = nullptr;
    Anchors* anchors = nullptr;
    // The tabs whose captions carry the marks, and the pages that mark theirs.
    MarkTabWidget* pages = nullptr;
    ConnectionPage* connection = nullptr;
    QWidget* messageList = nullptr;
    QWidget* valueMonitor = nullptr;
    RunListPage* runList = nullptr;
    SerialLink* serial = nullptr;
    ReceivePipeline* pipeline = nullptr;
    // The lists whose sizes the status line counts.
    const LineListModel* prmsgs = nullptr;
    const LineListModel* ids = nullptr;
    const LineListModel* filters = nullptr;
};

// What shows that the program is alive: the status line with its counters
// and notices, the green dot of a shown line, the connection mark and the
// spinner in the tab captions and on the Connection page.
class Indicators : public QObject
{
    Q_OBJECT
public:
    explicit Indicators(const IndicatorParts& parts);

    QString spinnerGlyph() const;
    // A non-empty line came in: the activity mark turns.
    void lineReceived();
    void showCounters();
    // Timer2's turn of the spinner and the captions' marks.
    void tick();

public slots:
    void showStatus(const QString& text);
    // A note for the status line that the counters, rewritten with every
    // received line, would hide at once: it stands before them for
    // kNoticeMs, so it can be read on a busy bus too.
    void showNotice(const QString& text);
    // A recording in progress stands before the counters while it lasts, on
    // every page; empty when none is.
    void showRecording(const QString& text);

private:
    QString counterText() const;
    void setTabCaption(QWidget* page, const QString& caption);
    void setTabCaption(QWidget* page, QStringView prefix, const QString& glyph);
    int tabIndex(QWidget* page) const;

    IndicatorParts m_parts;
    QLabel* Statusbar = nullptr;
    QWidget* readingstatus = nullptr;

    int m_circlesIndex = -1;  // selected item of the spinner, -1 for none
    // After a received line the tick goes on turning the activity mark for
    // this long: a little over the gap between the lines of a bus as slow
    // as one line a second, so that even such a bus keeps it turning, while
    // a stop of the traffic still shows within about a second.
    static constexpr int kReceivingMs = 1200;
    QElapsedTimer m_lineClock;      // since the last non-empty received line
    QElapsedTimer m_listTurned;     // since a line last turned the Message List's mark
    QElapsedTimer m_monitorTurned;  // and the Values Monitor's
    // The pages in tab order, and each tab's caption as last set.
    QList<QWidget*> m_tabPages;
    MarkTabBar* m_tabBar = nullptr;
    QList<QString> m_tabCaptions;
    static constexpr int kNoticeMs = 10000;
    QString m_statusNotice;
    QString m_recording;
    QTimer* m_noticeTimer = nullptr;
};
