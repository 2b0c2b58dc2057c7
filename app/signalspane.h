#pragma once

#include <QHash>
#include <QStringList>
#include <QWidget>

#include <cstdint>

class BitView;
class Dialogs;
class ErrorGuard;
class FrameAnalysis;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTimer;
class SignalDefinitions;
namespace dbc {
struct Signal;
}

// What the signals pane works on.
struct SignalsParts
{
    FrameAnalysis* analysis = nullptr;
    SignalDefinitions* definitions = nullptr;
    Dialogs* dialogs = nullptr;
    const ErrorGuard* guard = nullptr;
};

// Under the value monitor's grid, view-only: the selected row's signals as
// physical values, its bits, the noise learned about the bus, and a small
// form to define a signal from bits; signal files are opened and saved here.
class SignalsPane : public QWidget
{
    Q_OBJECT
public:
    // "A few seconds of doing nothing": long enough for slow counters.
    static constexpr int kLearnMs = 5000;

    explicit SignalsPane(const SignalsParts& parts, QWidget* parent = nullptr);

    void setIdentifier(const QString& id);
    QString identifier() const { return m_id; }
    // Shows the values and bits as they stand at nowMs.
    void refresh(qint64 nowMs);
    // The names of the signals ticked for the plot.
    QStringList plotted() const;

signals:
    void status(const QString& text);
    void plottedChanged();

private:
    void buildControls();
    void showSignals();
    void showValues();
    void pickSignal(int row);
    void fillForm(const dbc::Signal& s);
    dbc::Signal formSignal() const;
    void chosenBits(std::uint64_t bits);
    void formBitsChanged();
    void dbcOpenClick();
    void dbcSaveClick();
    void signalDefineClick();
    void signalRemoveClick();
    void learnNoiseClick();
    void learnEnded();
    void showNoise(const QString& text);

    SignalsParts p;
    QString m_id;
    qint64 m_nowMs = 0;
    QHash<QString, QStringList> m_ticked;  // per identifier: the signals plotted

    QPushButton* dbcOpen = nullptr;
    QPushButton* dbcSave = nullptr;
    QLabel* dbcFile = nullptr;
    BitView* bitView = nullptr;
    QPushButton* learnNoise = nullptr;
    QPushButton* forgetNoise = nullptr;
    QComboBox* noiseExpiry = nullptr;
    QLabel* noiseStatus = nullptr;
    QTimer* learnTimer = nullptr;
    QTableWidget* signalTable = nullptr;
    QLineEdit* signalName = nullptr;
    QSpinBox* signalStart = nullptr;
    QSpinBox* signalLength = nullptr;
    QComboBox* signalOrder = nullptr;
    QCheckBox* signalSigned = nullptr;
    QLineEdit* signalFactor = nullptr;
    QLineEdit* signalOffset = nullptr;
    QLineEdit* signalUnit = nullptr;
    QPushButton* signalDefine = nullptr;
    QPushButton* signalRemove = nullptr;
    QLabel* signalHint = nullptr;
};
