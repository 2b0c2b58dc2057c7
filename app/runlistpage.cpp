/*
 * Builds the run list page and joins its editor, buttons and menu to a player that sends the
 * lines. The player gets the list through callbacks that read the controls, and answers with
 * signals for captions, progress and the interval. Whatever fills the list, be it a file, the
 * composer's texts or a filter entry, goes through the run list text functions, so lines are
 * stored one way. The controls have to exist before the menu, and both before the wiring.
 */
#include "runlistpage.h"

#include "anchors.h"
#include "composer.h"
#include "errorguard.h"
#include "makecontrol.h"
#include "runlistplayer.h"
#include "runlisttext.h"
#include "sender.h"
#include "toolport.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

RunListPage::RunListPage(const RunListParts& parts, QWidget* parent)
    : QWidget(parent), m_port(parts.port), m_filtersSelectedText(parts.filtersSelectedText)
{
    setObjectName(QStringLiteral("runlisttab"));
    buildControls();
    buildMenu();
    wireEvents(parts);
}

void RunListPage::buildControls()
{
    auto* a = new Anchors(this, kPageDesign);
    Button2 = makeButton(this, "Button2", QStringLiteral("\u25B6\uFE0F Send"));
    a->place(Button2, {8, 6, 90, 25});
    repeatcrun = makeCheck(this, "repeatcrun", QStringLiteral("Repeat"), false);
    a->place(repeatcrun, {104, 9, 70, 19});
    ProgressBar1 = make<QProgressBar>(this, "ProgressBar1");
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    a->place(ProgressBar1, {180, 10, 294, 18}, Anchors::Left | Anchors::Top | Anchors::Right);
    Button11 = makeButton(this, "Button11", QStringLiteral("Get"));
    a->place(Button11, {481, 6, 75, 25}, Anchors::TopRight);
    Memo1 = make<QPlainTextEdit>(this, "Memo1");
    // With this policy Qt emits a signal in place of opening the editor's standard menu, which
    // leaves room for prtmenu1.
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    makeNavy(Memo1);
    a->place(Memo1, {8, 38, 552, 544}, Anchors::All);
    TrackBar1 = make<QSlider>(this, "TrackBar1", Qt::Horizontal);
    TrackBar1->setRange(10, 2000);
    TrackBar1->setTickInterval(10);
    TrackBar1->setTickPosition(QSlider::TicksBelow);
    // Set before wireEvents connects valueChanged, so the player does not hear of this 200; the
    // tooltip and Label2 state the same value by hand.
    TrackBar1->setValue(200);
    TrackBar1->setToolTip(QStringLiteral("200 ms"));
    TrackBar1->hide();
    a->place(TrackBar1, {180, 4, 120, 30});
    Label2 = make<QLabel>(this, "Label2", QStringLiteral("200 ms"));
    Label2->hide();
    a->place(Label2, {304, 10, 60, 17});
}

void RunListPage::buildMenu()
{
    prtmenu1 = new QMenu(this);
    prtmenu1->setObjectName(QStringLiteral("prtmenu1"));
    loadfromfile1 = makeItem(prtmenu1, "loadfromfile1", QStringLiteral("Load messages from file.."));
    savelist1 = makeItem(prtmenu1, "savelist1", QStringLiteral("Save messages to file..."));
    MenuItem29 = prtmenu1->addSeparator();
    MenuItem29->setObjectName(QStringLiteral("MenuItem29"));
    MenuItem30 = makeItem(prtmenu1, "MenuItem30", QStringLiteral("Add message from the form"));
    MenuItem30->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    MenuItem31 = makeItem(prtmenu1, "MenuItem31", QStringLiteral("Add message from filter"));
    MenuItem31->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    delprtmsg1 = makeItem(prtmenu1, "delprtmsg1", QStringLiteral("Delete all"));

    // The shortcut pair acts through the run list when it has the focus.
    for (QAction* item : {MenuItem30, MenuItem31})
        item->setShortcutContext(Qt::WidgetShortcut);
    // With the widget context a shortcut listens on the widgets that hold its action, and the
    // focus is normally in the editor rather than in the menu. Hence the editor holds the two
    // actions as well.
    Memo1->addActions({MenuItem30, MenuItem31});
    popupOn(Memo1, prtmenu1);
}

void RunListPage::wireEvents(const RunListParts& parts)
{
    const ErrorGuard& g = parts.guard;
    RunListSource source;
    // Read at the moment of the call, so the player gets the text as edited by then and not a copy
    // from the start.
    source.lineCount = [this] { return runListLineCount(Memo1); };
    // Counts from 0, as block numbers do. A number past the end gives an invalid block, whose text
    // is empty.
    source.line = [this](int i) { return runListLine(Memo1->document()->findBlockByNumber(i)); };
    source.repeat = [this] { return repeatcrun->isChecked(); };
    source.spinnerGlyph = parts.spinnerGlyph;
    QTimer* timer = parts.Timer1;
    // A child of the page, so the pointer the slots below capture stays good as long as the page
    // does. The source is moved from and must not be used after this.
    auto* player = new RunListPlayer(parts.port, timer, std::move(source), this);
    // The slots outlive the parts reference, so they capture the sender's own address and not
    // parts.
    Sender* sender = &parts.sender;
    QObject::connect(Button2, &QPushButton::clicked, this, g.wrap([player] { player->Button2Click(); }));
    // Other senders wait while the login sequence has the line.
    QObject::connect(timer, &QTimer::timeout, this, g.wrap([sender, timer, player] {
                         sender->tickWhenFree(timer, [player] { player->Timer1Timer(); });
                     }));
    // Also fires for changes made by code: loading a file, appending and Delete all reach the
    // player just as typing does.
    QObject::connect(Memo1, &QPlainTextEdit::textChanged, this, g.wrap([player] { player->Memo1Change(); }));
    QObject::connect(TrackBar1, &QSlider::valueChanged, this,
                     g.wrap([this, player] { player->TrackBar1Change(TrackBar1->value()); }));
    QObject::connect(player, &RunListPlayer::tabCaptionChanged, this, &RunListPage::captionChanged);
    QObject::connect(player, &RunListPlayer::buttonCaptionChanged, Button2, &QPushButton::setText);
    QObject::connect(player, &RunListPlayer::progressChanged, ProgressBar1, [this](int value, int maximum) {
        // The range goes first because a progress bar ignores a value outside it: with the old
        // maximum at 10, a report of 30 of 50 would be dropped.
        ProgressBar1->setRange(0, maximum);
        ProgressBar1->setValue(value);
    });
    QObject::connect(player, &RunListPlayer::intervalChanged, this, [this](const QString& text) {
        Label2->setText(text);
        TrackBar1->setToolTip(text);
    });
    QObject::connect(player, &RunListPlayer::status, this, &RunListPage::status);

    QObject::connect(Button11, &QPushButton::clicked, this, g.wrap([this] { Button11Click(); }));
    QObject::connect(MenuItem30, &QAction::triggered, this, g.wrap([this] { Button11Click(); }));
    QObject::connect(MenuItem31, &QAction::triggered, this, g.wrap([this] { MenuItem31Click(); }));
    QObject::connect(delprtmsg1, &QAction::triggered, this, g.wrap([this] { delprtmsg1Click(); }));
    // Files pass through the same two functions as the rest of the page, so characters that would
    // split a block survive a load and a save.
    parts.bindListFiles(loadfromfile1, savelist1, [this] { return runListLines(Memo1); },
                        [this](const QStringList& lines) { setRunListLines(Memo1, lines); });
    Memo1->installEventFilter(this);
}

bool RunListPage::eventFilter(QObject* watched, QEvent* event)
{
    // A Qt text editor claims Ctrl+A for Select All when it is asked through a shortcut override
    // event; returning true keeps such an event from it.
    if (watched == Memo1 && isListMenuShortcut(event))
        return true;  // left unaccepted, so the menu's shortcut fires
    return QWidget::eventFilter(watched, event);
}

void RunListPage::Button11Click()
{
    appendRunListText(Memo1, sendCommandText(m_port.composerTexts()));
}

void RunListPage::MenuItem31Click()
{
    appendRunListText(Memo1, m_filtersSelectedText());
}

void RunListPage::delprtmsg1Click()
{
    // Clearing a plain text editor also drops its undo history, so the deleted list cannot be
    // brought back with Undo.
    Memo1->clear();
}
