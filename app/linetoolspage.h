#pragma once

#include <QWidget>

class ErrorGuard;
class NodeLogin;
class OppositeMessage;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class Sender;
class ToolPort;

// The "CAN Line Tools" page: the stored Oposite command, the repeatable
// message, the login to a node and the hex-to-decimal converter. The
// Oposite button itself sits in the composer row.
class LineToolsPage : public QWidget
{
    Q_OBJECT
public:
    LineToolsPage(ToolPort& port, Sender& sender, const ErrorGuard& guard, QWidget* parent = nullptr);

public slots:
    // The composer row's Oposite button: sends the stored command.
    void opClick();
    void Edit2Change();

signals:
    void opEnabledChanged(bool enabled);

private:
    void buildControls();
    void wireEvents(const ErrorGuard& guard);

    Sender& m_sender;
    OppositeMessage* m_opposite;
    NodeLogin* m_login;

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
};
