// The line lists: the commands all of them share, bound once per list, and
// each group's own operations.
#include "composer.h"
#include "frameline.h"
#include "linelistmodel.h"
#include "listbox.h"
#include "listcommands.h"
#include "messagelistpage.h"
#include "runlisttext.h"
#include "filtergroup.h"
#include "tform1.h"

#include <QAction>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>

void TForm1::bindListCommands()
{
    const QString messageLists = QStringLiteral("CANBUS Msg lists|*.mml");
    m_lists->bindFiles(loadfromfile1, savelist1, messageLists, [this] { return runListLines(Memo1); },
                  [this](const QStringList& lines) { setRunListLines(Memo1, lines); });
}

// The run list's menu.

void TForm1::Button11Click()
{
    appendRunListText(Memo1, sendCommandText(composerTexts()));
}

QString TForm1::filtersSelectedText() const
{
    return GroupBox2->selectedText();
}

void TForm1::MenuItem31Click()
{
    appendRunListText(Memo1, filtersSelectedText());
}

void TForm1::delprtmsg1Click()
{
    Memo1->clear();
}
