#pragma once

#include <QWidget>

class QLabel;
class QPlainTextEdit;

// The "About & Help" page: what the adapter is, with its pictures.
class AboutPage : public QWidget
{
    Q_OBJECT
public:
    explicit AboutPage(QWidget* parent = nullptr);

private:
    QLabel* Image3 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QPlainTextEdit* Memo2 = nullptr;
    QLabel* Image4 = nullptr;
};
