/*
 * Builds a page of line tools and connects its controls to two helpers, one for the messages and
 * one for the node login. Clicks and edits pass through the error guard into the helpers, and the
 * message helper answers with signals that fill the fields or clear the repeat box. The widgets
 * themselves hold the input, which is read at the moment it is used. A small hex to decimal
 * converter works within the page alone.
 */
#include "linetoolspage.h"

#include "anchors.h"
#include "conversions.h"
#include "errorguard.h"
#include "makecontrol.h"
#include "nodelogin.h"
#include "oppositemessage.h"
#include "sender.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

// The login helper gets a function that reads hexlogin, not its text, because the field is only
// created later in buildControls(). That function must not be called before then. The guard is
// captured by reference and the sender is kept for opClick(), so both have to outlive the page.
LineToolsPage::LineToolsPage(ToolPort& port, Sender& sender, const ErrorGuard& guard, QWidget* parent)
    : QWidget(parent),
      m_sender(sender),
      m_opposite(new OppositeMessage(port, this)),
      m_login(new NodeLogin(
          port, sender, [this] { return hexlogin->text(); },
          [&guard](const std::function<void()>& action) { return guard.run(action); }, this))
{
    setObjectName(QStringLiteral("TabSheet5"));
    // The controls must exist before wireEvents(), which connects to their pointers.
    buildControls();
    wireEvents(guard);
}

// Places are x, y, width and height on the page's design size. A message field at 8 with width 490
// ends at 498, six pixels before its button at 504; the button ends at 558, as the titles do (240
// + 318).
void LineToolsPage::buildControls()
{
    auto* a = new Anchors(this, kPageDesign);
    const int fullWidth = Anchors::Left | Anchors::Top | Anchors::Right;
    auto title = [&](const char* name, const QString& text, int y) {
        auto* l = make<QLabel>(this, name, text);
        l->setFont(uiFont(19));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        a->place(l, {240, y, 318, 28}, Anchors::TopRight);
        return l;
    };
    auto line = [&](const char* name, int y) {
        auto* f = make<QFrame>(this, name);
        f->setFrameShape(QFrame::HLine);
        f->setFrameShadow(QFrame::Plain);
        // Disabled, the line is drawn from the palette's disabled colours.
        f->setEnabled(false);
        a->place(f, {8, y, 552, 1}, fullWidth);
        return f;
    };

    Label13 = title("Label13", QStringLiteral("Oposite message"), 2);
    oposite = makeCheck(this, "oposite", QStringLiteral("Oposite Message Send"), false);
    a->place(oposite, {8, 8, 200, 19});
    opositemessage = make<QLineEdit>(this, "opositemessage", QStringLiteral("*0000000000000000000000000000"));
    a->place(opositemessage, {8, 34, 490, 23}, fullWidth);
    Button7 = makeButton(this, "Button7", QStringLiteral("Get"));
    a->place(Button7, {504, 33, 54, 25}, Anchors::TopRight);
    Shape1 = line("Shape1", 64);

    Label12 = title("Label12", QStringLiteral("Repeatable Message"), 68);
    repeatmessage = makeCheck(this, "repeatmessage", QStringLiteral("Repeated Message"), false);
    a->place(repeatmessage, {8, 74, 200, 19});
    opositemessage1 = make<QLineEdit>(this, "opositemessage1", QStringLiteral("*0000000000000000000000000000"));
    a->place(opositemessage1, {8, 100, 490, 23}, fullWidth);
    Button8 = makeButton(this, "Button8", QStringLiteral("Get"));
    a->place(Button8, {504, 99, 54, 25}, Anchors::TopRight);
    Shape2 = line("Shape2", 130);

    Label11 = title("Label11", QStringLiteral("Login to car node"), 134);
    oposite1 = makeCheck(this, "oposite1", QStringLiteral("Login to Node"), false);
    a->place(oposite1, {8, 140, 200, 19});
    hexlogin = make<QLineEdit>(this, "hexlogin", QStringLiteral("0x00"));
    a->place(hexlogin, {8, 166, 60, 23});
    Button9 = makeButton(this, "Button9", QStringLiteral("Gen Keep MSG"));
    a->place(Button9, {380, 165, 100, 25}, Anchors::TopRight);
    LoginToCpu = makeButton(this, "LoginToCpu", QStringLiteral("Login"));
    a->place(LoginToCpu, {486, 165, 72, 25}, Anchors::TopRight);
    Shape3 = line("Shape3", 222);

    Edit2 = make<QLineEdit>(this, "Edit2");
    a->place(Edit2, {10, 232, 44, 23});
    Edit1 = make<QLineEdit>(this, "Edit1", QStringLiteral("000"));
    // Read-only stops typing but not setText(), through which Edit2Change() writes the result.
    Edit1->setReadOnly(true);
    Edit1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*")), Edit1));
    a->place(Edit1, {72, 232, 44, 23});
    Label10 = make<QLabel>(this, "Label10", QStringLiteral("HEX TO DEC"));
    Label10->setFont(uiFont(19));
    Label10->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label10->setEnabled(false);
    a->place(Label10, {340, 229, 218, 28}, Anchors::TopRight);
}

void LineToolsPage::wireEvents(const ErrorGuard& guard)
{
    const ErrorGuard& g = guard;
    NodeLogin* login = m_login;
    QObject::connect(LoginToCpu, &QPushButton::clicked, this, g.wrap([login] { login->LoginToCpuClick(); }));
    QObject::connect(Button9, &QPushButton::clicked, this, g.wrap([login] { login->Button9Click(); }));

    OppositeMessage* opposite = m_opposite;
    // toggled also reports changes made by code, which clicked would not.
    QObject::connect(oposite, &QCheckBox::toggled, this,
                     g.wrap([this, opposite] { opposite->opositeChange(oposite->isChecked()); }));
    QObject::connect(Button7, &QPushButton::clicked, this, g.wrap([opposite] { opposite->Button7Click(); }));
    QObject::connect(Button8, &QPushButton::clicked, this, g.wrap([opposite] { opposite->Button8Click(); }));
    QObject::connect(opositemessage1, &QLineEdit::textChanged, this,
                     g.wrap([opposite] { opposite->opositemessage1Change(); }));
    QObject::connect(opposite, &OppositeMessage::opEnabledChanged, this, &LineToolsPage::opEnabledChanged);
    QObject::connect(opposite, &OppositeMessage::opositemessageGot, opositemessage, &QLineEdit::setText);
    // Filling the field this way emits textChanged if the text differs, so a fetched message
    // reaches opositemessage1Change() just as a typed one does.
    QObject::connect(opposite, &OppositeMessage::opositemessage1Got, opositemessage1, &QLineEdit::setText);
    QObject::connect(opposite, &OppositeMessage::repeatmessageCleared, repeatmessage,
                     [this] { repeatmessage->setChecked(false); });

    QObject::connect(Edit2, &QLineEdit::textChanged, this, g.wrap([this] { Edit2Change(); }));
}

// The box and the text are read inside the passed function, so if it runs later it uses their
// state at that time, not at the click.
void LineToolsPage::opClick()
{
    // Other senders wait while the login sequence has the line.
    m_sender.whenFree([this] { m_opposite->opClick(oposite->isChecked(), opositemessage->text()); });
}

// Runs on every change of the text, clearing included. The number is written without padding: 31
// shows as "31", although the field starts as "000".
void LineToolsPage::Edit2Change()
{
    Edit1->setText(QString::number(hexToDec(QStringView(Edit2->text()))));
}
