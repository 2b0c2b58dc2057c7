/*
 * Builds its whole page in the constructor: a banner with three white captions over it, a
 * read-only text below and a picture to the right of the text. An Anchors object owned by the page
 * places each control and refits them all when the page is resized. The captions are siblings of
 * the banner, not its children, so they lie on top only because they are created after it.
 */
#include "aboutpage.h"

#include "anchors.h"
#include "makecontrol.h"
#include "pictures.h"

#include <QLabel>
#include <QPlainTextEdit>

AboutPage::AboutPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TabSheet1"));
    auto* a = new Anchors(this, kPageDesign);
    Image3 = makePicture(this, "Image3", pictures::banner());
    a->place(Image3, {8, 8, 553, 130}, Anchors::Left | Anchors::Top | Anchors::Right);
    auto bannerText = [&](const char* name, const QString& text, int pixelSize, int y, int h) {
        auto* l = make<QLabel>(this, name, text);
        l->setFont(uiFont(pixelSize, true));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, Qt::white);
        l->setPalette(p);
        // Spans x 260 to 550, with the banner ending at 561; both right edges are anchored, so the
        // distance of 11 stays.
        a->place(l, {260, y, 290, h}, Anchors::TopRight);
        return l;
    };
    Label7 = bannerText("Label7", QStringLiteral("ZELTOR Tool"), 24, 24, 32);
    Label8 = bannerText("Label8", QStringLiteral("FOR DEVELOPERS"), 19, 58, 26);
    Label9 = bannerText("Label9", QStringLiteral("Software version: 0.9"), 13, 86, 20);

    Memo2 = make<QPlainTextEdit>(this, "Memo2");
    Memo2->setReadOnly(true);
    Memo2->setFrameShape(QFrame::NoFrame);
    Memo2->setPlainText(QStringLiteral(
        "What is ZELTOR Tool?\n"
        "A small device for adding extras to your car. It plugs into the OBD2 socket, so installing it "
        "takes a moment and needs no wiring.\n\n"
        "Who builds it?\n"
        "ZELTOR builds and programs every unit by hand, for developers who work on a car's CAN bus.\n\n"
        "What does it look like?\n"
        "A black plastic box with a 16-pin female OBD2 jack on one end and a heat-resistant sticker "
        "on top.\n\n"
        "What is inside?\n"
        "Four small boards: the main controller, a reprogrammable ATmega328P; the CAN bus module, an "
        "MCP2515; a Bluetooth 2.0 controller; and the assembly board that joins them."));
    // The text ends at x 343 and the picture starts at 351. On a page 100 wider the text ends at
    // 443 and the picture starts at 451, so the gap stays 8.
    a->place(Memo2, {8, 146, 335, 434}, Anchors::All);
    Image4 = makePicture(this, "Image4", pictures::device());
    a->place(Image4, {351, 146, 210, 166}, Anchors::TopRight);
}
