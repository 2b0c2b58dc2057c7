#pragma once

#include <QSet>
#include <QString>

#include <functional>

class AnnotationStore;
class GridModel;
class LineListModel;

// The window's switches, as they stand when a line arrives.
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
    AnnotationStore* annotations = nullptr;
};

// What the branches do to the window beyond the models.
struct PipelineHooks
{
    std::function<QString()> spinnerGlyph;
    std::function<void(const QString&)> messageListCaption;   // "Message List " + glyph
    std::function<void(const QString&)> valueMonitorCaption;  // "Values Monitor " + glyph
    std::function<int()> currentGridRow;                      // grid row of the current cell, -1 for none
    std::function<void()> showReadingStatus;
    std::function<void()> scrollToNewest;                     // the newest message current, selected, in view
    std::function<void(const QString&)> reportError;
    // A line the grid's row now shows; optional.
    std::function<void(const QString&)> rowShown;
};

// The two branches that a received frame line runs through: the value
// monitor update and the message-list update.
class ReceivePipeline
{
public:
    ReceivePipeline(const PipelineModels& models, PipelineHooks hooks);

    // Runs both branches for a line beginning "0x"; other lines are ignored.
    void handleLine(const QString& line, const PipelineSettings& settings);

    const QString& lastmsg() const { return m_lastmsg; }

    // Removes leading and trailing characters up to the space (control
    // characters and blanks).
    static QString trimBlanks(const QString& text);
    static QStringView trimBlanks(QStringView text);

private:
    void valueMonitor(const QString& line, const PipelineSettings& s);
    void messageList(QString msg, const PipelineSettings& s);
    QString annotation(int kind, const QString& key);

    PipelineModels v;
    PipelineHooks m_hooks;
    QString m_lastmsg;
    QSet<QString> m_reportedFailures;
};
