#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QTimer;
class ToolPort;

// What the player reads of the run list and its page, at the moment it needs it.
struct RunListSource
{
    std::function<int()> lineCount;         // lines the user sees
    std::function<QString(int)> line;       // line i, verbatim
    std::function<bool()> repeat;           // `repeatcrun` ticked
    std::function<QString()> spinnerGlyph;  // empty when none is selected
};

// Sends the run list's lines one per tick of `Timer1` through the composer,
// once or over and over.
class RunListPlayer : public QObject
{
    Q_OBJECT
public:
    RunListPlayer(ToolPort& port, QTimer* Timer1, RunListSource source, QObject* parent = nullptr);

    static const QString kPlayCaption;
    static const QString kStopCaption;

public slots:
    void Button2Click();
    void Timer1Timer();
    void Memo1Change();
    void TrackBar1Change(int ms);

signals:
    void tabCaptionChanged(const QString& caption);
    void buttonCaptionChanged(const QString& caption);
    // What the progress bar shows: value within 0..maximum.
    void progressChanged(int value, int maximum);
    void intervalChanged(const QString& text);
    void status(const QString& text);

private:
    void showProgress();

    ToolPort& m_port;
    QTimer* m_timer;
    RunListSource m_source;
    int m_position = 0;   // the line the next tick plays
    int m_maximum = 100;  // the line count as the player last saw it
};
