#pragma once

#include "controls.h"
#include "dropdowncombobox.h"
#include "programfolder.h"
#include "scripteddialogs.h"
#include "tform1.h"
#include "virtualadapter.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

inline const QString kSuccessText = QStringLiteral(
    "Successful connection with ZELTOR Tool, please check in Message List, if you not recieve anything change the "
    "speed!");

// The window in a program folder of its own, and the virtual adapter on a pty
// whose link path is already typed into the port field.
struct WindowRig
{
    explicit WindowRig(int folderParts = TestProgramFolder::Everything) : folder(folderParts)
    {
        adapter.setLinkPath(linkDir.path() + QStringLiteral("/adapter"));
        QObject::connect(&adapter, &VirtualAdapter::slaveOpened, [this] { openedAtMs = adapter.elapsedMs(); });
        form = std::make_unique<TForm1>(folder.path(), &dialogs);
        dialogs.shown.clear();  // start-up errors are another test's business
        control<DropDownComboBox>(*form, "COMPORTS")->setEditText(adapter.linkPath());
        form->show();
    }
    bool start() { return adapter.start(); }
    void click(QWidget* button) { QTest::mouseClick(button, Qt::LeftButton); }
    bool connectAndWait()
    {
        click(control<QPushButton>(*form, "connect"));
        return QTest::qWaitFor([&] { return dialogs.messages().contains(kSuccessText); }, 3000);
    }
    // Connected, with the indicator tick run at least once so that the
    // spinner glyph is not empty.
    bool ready()
    {
        if (!start() || !connectAndWait())
            return false;
        QTest::qWait(250);
        dialogs.shown.clear();
        return true;
    }
    // The port opened by Connect against an adapter that neither greets nor
    // echoes: the program waits, and every line it gets comes from the test.
    bool openSilently()
    {
        adapter.setEchoEnabled(false);
        adapter.setGreetingEnabled(false);
        if (!start())
            return false;
        click(control<QPushButton>(*form, "connect"));
        return QTest::qWaitFor([&] { return adapter.isSlaveOpen(); }, 3000);
    }
    void sendLines(const QStringList& lines)
    {
        QByteArray burst;
        for (const QString& line : lines)
            burst += line.toLatin1() + "\r\n";
        adapter.sendRaw(burst);
    }

    TestProgramFolder folder;
    QTemporaryDir linkDir;
    VirtualAdapter adapter;
    ScriptedDialogs dialogs;
    std::unique_ptr<TForm1> form;
    qint64 openedAtMs = -1;
};
