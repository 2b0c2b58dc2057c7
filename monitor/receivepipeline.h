#pragma once

#include <QObject>
#include <QSet>
#include <QString>

class AnnotationStore;
class FrameAnalysis;
class GridModel;
class LineListModel;
class QItemSelectionModel;

// The window's switches; each control writes its own when toggled.
struct PipelineSettings
{
    bool valuemonitoron = false;   // "Listen" of the value monitor
    bool onlyexists = false;       // "Update if exists"
    bool onlystrong = false;       // "Show these IDs:"
    bool strongfilter = false;     // "Filters these IDs:"
    bool addids = true;            // "Add IDs"
    bool listen = false;           // "Listen" of the message list
    bool filterit = true;          // "Filter!"
    bool checkaddtofilter = true;  // "Add all new"
    bool dontrepeat = false;       // "Do not repeat messages"
    bool scrollcheck = false;      // "Scroll to newest"
};

// The lists and the grid the branches change.
struct PipelineModels
{
    LineListModel* idlist = nullptr;
    LineListModel* idlistfilter = nullptr;
    LineListModel* filters = nullptr;
    LineListModel* prmsgs = nullptr;
    GridModel* grid = nullptr;
    // The grid view's current cell, and what the value monitor shows beside
    // the grid.
    QItemSelectionModel* gridSelection = nullptr;
    FrameAnalysis* analysis = nullptr;
    AnnotationStore* annotations = nullptr;
};

// The two branches that a received frame line runs through: the value
// monitor update and the message-list update. What they did beyond the
// models is told once per batch of lines, by signals.
class ReceivePipeline : public QObject
{
    Q_OBJECT
public:
    explicit ReceivePipeline(const PipelineModels& models, QObject* parent = nullptr);

    // Why a line that ran the message list's filters is not in the list.
    enum Hidden : unsigned {
        HiddenKnown = 1,        // an entry of the filter list, with "Filter!" on
        HiddenIdFiltered = 2,   // its identifier is in the ID filter list, with "Filters these IDs:" on
        HiddenIdNotShown = 4,   // its identifier is not, with "Show these IDs:" on
        HiddenRepeat = 8,       // the last line again, with "Do not repeat messages" on
    };

    PipelineSettings& settings() { return m_settings; }
    // The activity glyph a changed grid row is marked with.
    void setGlyph(const QString& glyph) { m_glyph = glyph; }

    // Runs both branches for a line beginning "0x"; other lines are ignored.
    // atUs: when it came, on the steady clock.
    void handleLine(const QString& line, qint64 atUs);
    // Tells what the lines since the last call did.
    void endBatch();

    const QString& lastmsg() const { return m_lastmsg; }

    // Removes leading and trailing characters up to the space (control
    // characters and blanks).
    static QString trimBlanks(const QString& text);
    static QStringView trimBlanks(QStringView text);

signals:
    // A line joined the message list.
    void messageListTurned();
    // A line reached its grid row.
    void valueMonitorTurned();
    // A line passed the message list's filters (the green dot).
    void readingStatus();
    // The newest message is to be current, selected and in view.
    void followNewest();
    // A line changed a data byte of an identifier seen before.
    void bytesChanged();
    // A notes file that exists could not be read; told once per file.
    void failed(const QString& text);
    // Lines of the batch that ran the message list's filters did not join
    // it, for these reasons (Hidden flags).
    void linesHidden(unsigned reasons);

private:
    enum Activity : unsigned { ListTurned = 1, MonitorTurned = 2, Reading = 4, Follow = 8, Changed = 16 };
    void valueMonitor(const QString& line, qint64 atUs);
    void messageList(QString msg, qint64 atUs);
    QString annotation(int kind, const QString& key);
    int currentGridRow() const;

    PipelineModels v;
    PipelineSettings m_settings;
    QString m_glyph;
    unsigned m_activity = 0;
    unsigned m_hidden = 0;
    QString m_lastmsg;
    QSet<QString> m_reportedFailures;
};
