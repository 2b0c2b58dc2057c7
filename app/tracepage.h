#pragma once

#include "tracemodel.h"

#include <QElapsedTimer>
#include <QWidget>

#include <functional>

class Dialogs;
class ErrorGuard;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;

// What the trace page works on.
struct TraceParts
{
    TraceModel* trace = nullptr;
    // Whether the ID list holds the identifier.
    std::function<bool(int id)> idListed;
    Dialogs* dialogs = nullptr;
    const ErrorGuard* guard = nullptr;
};

// The Trace page: every frame received and sent, in order, with its time,
// direction and name. It follows the newest row until the user scrolls away
// or pauses; a filter narrows what is shown; the rows shown can be copied
// or saved as a candump log.
class TracePage : public QWidget
{
    Q_OBJECT
public:
    explicit TracePage(const TraceParts& parts, QWidget* parent = nullptr);

    // Rows are shown at most this often: painting a screenful of them costs
    // more than handling a batch of lines, and the eye reads no faster.
    static constexpr qint64 kShowMs = 333;

    // Shows the lines that came, and the newest of them while following.
    void publish();
    // A batch of received lines ended: they show now, or once kShowMs have
    // passed since rows were last shown.
    void batchEnded();
    // A line was sent: it shows soon after, by the same measure.
    void publishSoon();
    // The ID list changed: its filter applies anew, a moment later.
    void idListChanged();

    void copyClick();
    void saveClick();

signals:
    void status(const QString& text);

private:
    void buildControls();
    void applyFilter();
    void showCount();

    TraceParts p;
    bool m_following = true;
    QTimer* m_showTimer = nullptr;
    QElapsedTimer m_sinceShown;

    QPushButton* tracepause = nullptr;
    QComboBox* tracetime = nullptr;
    QLabel* tracecount = nullptr;
    QLineEdit* tracefilter = nullptr;
    QCheckBox* traceonlylisted = nullptr;
    QTableView* tracelist = nullptr;
    QPushButton* tracecopy = nullptr;
    QPushButton* tracesave = nullptr;
    QPushButton* traceclear = nullptr;
    QTimer* m_refilter = nullptr;
};
