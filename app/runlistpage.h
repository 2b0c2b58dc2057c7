#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class ErrorGuard;
class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QTimer;
class Sender;
class ToolPort;

// What the run list page works with beyond its own controls.
struct RunListParts
{
    ToolPort& port;
    Sender& sender;
    const ErrorGuard& guard;
    QTimer* Timer1;  // each tick plays one line
    std::function<QString()> spinnerGlyph;
    // The selected entry of the message filters, or empty.
    std::function<QString()> filtersSelectedText;
    // Binds a load and a save command to the list's lines through the
    // window's list file dialogs, which all lists share.
    std::function<void(QAction* load, QAction* save, const std::function<QStringList()>& lines,
                       const std::function<void(const QStringList&)>& replace)>
        bindListFiles;
};

// The "Run List" page: commands the player sends one per tick, once or over
// and over, and the menu that fills the list.
class RunListPage : public QWidget
{
    Q_OBJECT
public:
    explicit RunListPage(const RunListParts& parts, QWidget* parent = nullptr);

public slots:
    void Button11Click();
    void MenuItem31Click();
    void delprtmsg1Click();

signals:
    void captionChanged(const QString& caption);
    void status(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildMenu();
    void wireEvents(const RunListParts& parts);

    ToolPort& m_port;
    std::function<QString()> m_filtersSelectedText;

    QPushButton* Button2 = nullptr;
    QCheckBox* repeatcrun = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* Button11 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QSlider* TrackBar1 = nullptr;
    QLabel* Label2 = nullptr;

    QMenu* prtmenu1 = nullptr;
    QAction* loadfromfile1 = nullptr;
    QAction* savelist1 = nullptr;
    QAction* MenuItem29 = nullptr;
    QAction* MenuItem30 = nullptr;
    QAction* MenuItem31 = nullptr;
    QAction* delprtmsg1 = nullptr;
};
