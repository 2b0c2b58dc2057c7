#include "composerbar.h"

#include "anchors.h"
#include "composer.h"
#include "errorguard.h"
#include "fieldsweep.h"
#include "makecontrol.h"
#include "sender.h"
#include "sendfieldmark.h"
#include "usererror.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

ComposerBar::ComposerBar(const ComposerBarParts& parts) : QObject(parts.window), m_sender(parts.sender)
{
    setObjectName(QStringLiteral("composerbar"));
    buildControls(parts.window, *parts.anchors);
    const ErrorGuard& g = *parts.guard;

    // Every change of the command line parses it; every real change of a
    // field names that field in `cell`.
    QObject::connect(newcommand, &QLineEdit::textChanged, this, g.wrap([this] { newcommandChange(); }));
    QObject::connect(idmsg, &QLineEdit::textChanged, cell, [this] { cell->setText(QStringLiteral("0")); });
    for (int k = 0; k < 8; ++k)
        QObject::connect(hexmsg[k], &QLineEdit::textChanged, cell,
                         [this, k] { cell->setText(QString::number(k + 1)); });

    // Send writes the fields unchecked; a field the adapter would not read
    // is marked the moment it changes, whoever changed it.
    new SendFieldMark(idmsg, protocol::SendField::Identifier);
    for (QLineEdit* byte : hexmsg)
        new SendFieldMark(byte, protocol::SendField::DataByte);

    // Other senders wait while the login sequence has the line.
    Sender* sender = m_sender;
    QObject::connect(Button3, &QPushButton::clicked, this,
                     g.wrap([this, sender] { sender->whenFree([this] { Button3Click(); }); }));

    QTimer* sneder = parts.sneder;
    auto* sweep = new FieldSweep(*this, sneder, this);
    QObject::connect(Button1, &QPushButton::clicked, this, g.wrap([sweep] { sweep->Button1Click(); }));
    QObject::connect(sneder, &QTimer::timeout, this, g.wrap([sender, sneder, sweep] {
                         sender->tickWhenFree(sneder, [sweep] { sweep->snederTimer(); });
                     }));
    QObject::connect(sweep, &FieldSweep::status, this, &ComposerBar::status);
}

void ComposerBar::buildControls(QWidget* window, Anchors& a)
{
    idmsg = make<QLineEdit>(window, "idmsg", QStringLiteral("0000"));
    a.place(idmsg, {8, 8, 46, 26}, Anchors::TopRight);
    lenbytes = make<QLineEdit>(window, "lenbytes", QStringLiteral("0"));
    lenbytes->setAlignment(Qt::AlignCenter);
    a.place(lenbytes, {70, 8, 26, 26}, Anchors::TopRight);
    for (int k = 0; k < 8; ++k) {
        const QByteArray name = "hexmsg" + QByteArray::number(k + 1);
        hexmsg[k] = make<QLineEdit>(window, name.constData(), QStringLiteral("000"));
        hexmsg[k]->setAlignment(Qt::AlignCenter);
        a.place(hexmsg[k], {110 + 40 * k, 8, 38, 26}, Anchors::TopRight);
    }
    newcommand = make<QLineEdit>(window, "newcommand");
    newcommand->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // An edit lays out its whole text on every change and paint; a longer
    // received line is cut here. The fields come from its first 47
    // characters, so they are the same as for the whole line.
    newcommand->setMaxLength(kCommandChars);
    a.place(newcommand, {10, 39, 417, 26}, Anchors::Left | Anchors::Top | Anchors::Right);
    for (QLineEdit* e : {idmsg, lenbytes, newcommand})
        makeNavy(e);
    for (QLineEdit* e : hexmsg)
        makeNavy(e);

    Button3 = makeButton(window, "Button3", QStringLiteral("Send"));
    a.place(Button3, {436, 8, 66, 57}, Anchors::TopRight);
    op = makeButton(window, "op", QStringLiteral("Oposite"));
    op->setEnabled(false);
    op->setToolTip(QStringLiteral("Sending oposite message, you can activate it from CAN Line Tools Tab"));
    a.place(op, {507, 8, 67, 57}, Anchors::TopRight);

    // The sweep's button and field number and the copy into the code
    // generator lie outside the designed window; they sit in the free strip
    // beside the logo, in view at every width the window takes.
    app4 = make<QCheckBox>(window, "app4", QStringLiteral("4App"));
    app4->setToolTip(QStringLiteral("While ticked, each received-frame line the composer reads replaces the Code "
                                    "Generator's text with its send command"));
    a.place(app4, {54, 703, 60, 19}, Anchors::Left | Anchors::Bottom);
    Button1 = makeButton(window, "Button1", QStringLiteral(">"));
    Button1->setToolTip(QStringLiteral("Starts or stops the sweep: every 200 ms the field changed last (numbered "
                                       "beside: 0 the ID, 1 to 8 a byte) goes up by 1 and the frame is sent"));
    Button1->setStyleSheet(QStringLiteral("QPushButton { background-color: #0066CC; color: white; }"));
    a.place(Button1, {118, 705, 18, 14}, Anchors::Left | Anchors::Bottom);
    cell = make<QLabel>(window, "cell", QStringLiteral("0"));
    cell->setToolTip(QStringLiteral("Field stepped by >"));
    a.place(cell, {140, 705, 16, 14}, Anchors::Left | Anchors::Bottom);
}

QString ComposerBar::commandText() const
{
    return newcommand->text();
}

QLineEdit* ComposerBar::composerEdit(int field) const
{
    switch (static_cast<ComposerField>(field)) {
    case ComposerField::IdMsg:
        return idmsg;
    case ComposerField::LenBytes:
        return lenbytes;
    case ComposerField::FullHexMsg:
    case ComposerField::CodeGenerator:
        return nullptr;
    default:
        break;
    }
    return hexmsg[static_cast<size_t>(cellOf(static_cast<ComposerField>(field)) - 1)];
}

void ComposerBar::newcommandChange()
{
    const ParseOutcome outcome = parseCommand(newcommand->text(), app4->isChecked());
    // Applied one by one: each field's change event moves `cell` as it goes.
    for (const FieldWrite& write : outcome.writes) {
        switch (write.field) {
        case ComposerField::FullHexMsg:
            fullhexmsg = write.text;
            break;
        case ComposerField::CodeGenerator:
            emit codeParsed(write.text);
            break;
        default:
            composerEdit(static_cast<int>(write.field))->setText(write.text);
            break;
        }
    }
    if (!outcome.error.isEmpty())
        throwUserError(outcome.error);
}

void ComposerBar::writeNewcommand(const QString& text)
{
    // The field keeps its first maxLength() characters: a text it already
    // holds that way changes nothing.
    if (newcommand->text() == QStringView(text).left(newcommand->maxLength()))
        return;
    {
        // Parsed right here, so that a failing parse stops the writer.
        const QSignalBlocker blocker(newcommand);
        newcommand->setText(text);
    }
    newcommandChange();
}

ComposerTexts ComposerBar::composerTexts() const
{
    ComposerTexts texts;
    texts.idmsg = idmsg->text();
    texts.lenbytes = lenbytes->text();
    for (size_t k = 0; k < hexmsg.size(); ++k)
        texts.hexmsg[k] = hexmsg[k]->text();
    texts.fullhexmsg = fullhexmsg;
    return texts;
}

void ComposerBar::Button3Click()
{
    m_sender->write(sendCommandText(composerTexts()).toLatin1());
}

int ComposerBar::cellField() const
{
    bool ok = false;
    const int field = cell->text().toInt(&ok);
    return ok ? field : -1;
}

void ComposerBar::writeFields(const FieldWrites& writes)
{
    // One by one, so each real change moves `cell` as typing would.
    for (const FieldWrite& write : writes)
        composerEdit(static_cast<int>(write.field))->setText(write.text);
}

void ComposerBar::send()
{
    Button3Click();
}

void ComposerBar::write(const QByteArray& bytes)
{
    m_sender->write(bytes);
}
