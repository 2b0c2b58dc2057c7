/*
 * Shows generated code in a text field that is filled in two ways: a click on Get runs the
 * generator, whose lineAdded signal appends a line each time, while setCode() replaces everything.
 */
#include "codegeneratorpage.h"

#include "anchors.h"
#include "codegenerator.h"
#include "errorguard.h"
#include "makecontrol.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>

CodeGeneratorPage::CodeGeneratorPage(ToolPort& port, const ErrorGuard& guard, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TabSheet4"));
    auto* a = new Anchors(this, kPageDesign);
    Button10 = makeButton(this, "Button10", QStringLiteral("Get"));
    a->place(Button10, {481, 6, 75, 25}, Anchors::TopRight);
    codegenerator = make<QPlainTextEdit>(this, "codegenerator");
    codegenerator->setPlainText(QStringLiteral("codegenerator"));
    codegenerator->setLineWrapMode(QPlainTextEdit::NoWrap);
    makeNavy(codegenerator);
    a->place(codegenerator, {8, 38, 552, 544}, Anchors::All);

    // Owned by the page, so the pointer captured by the click handler stays valid while the page
    // can receive the click.
    auto* generator = new CodeGenerator(port, this);
    QObject::connect(Button10, &QPushButton::clicked, this, guard.wrap([generator] { generator->Button10Click(); }));
    QObject::connect(generator, &CodeGenerator::lineAdded, codegenerator, [this](const QString& command) {
        // Inserted at the end rather than replacing the text: the user's
        // scroll position and undo history stay.
        QTextCursor end(codegenerator->document());
        end.movePosition(QTextCursor::End);
        // The line break goes first, so the command starts below the existing text and no empty
        // line is left at the end.
        end.insertText(QStringLiteral("\n") + command);
    });
}

void CodeGeneratorPage::setCode(const QString& text)
{
    codegenerator->setPlainText(text);
}
