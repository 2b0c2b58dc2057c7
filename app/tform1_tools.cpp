// The automation tools' controls wired to the pages they work on, and their
// reports to the status line.
#include "codegeneratorpage.h"
#include "composerbar.h"
#include "indicators.h"
#include "linetoolspage.h"
#include "runlistpage.h"
#include "tform1.h"

#include <QLabel>
#include <QPushButton>

void TForm1::buildTools()
{
    const ErrorGuard& g = m_guard;

    QObject::connect(m_composer, &ComposerBar::codeParsed, TabSheet4, &CodeGeneratorPage::setCode);
    QPushButton* op = m_composer->oppositeButton();
    QObject::connect(op, &QPushButton::clicked, TabSheet5, g.wrap([this] { TabSheet5->opClick(); }));
    QObject::connect(TabSheet5, &LineToolsPage::opEnabledChanged, op, &QPushButton::setEnabled);
    QObject::connect(m_composer, &ComposerBar::status, m_indicators, &Indicators::showStatus);
}
