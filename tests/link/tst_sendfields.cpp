// The check of one transmit-command field against the adapter's reading of a
// whole command: a field that passes is read back as its own value wherever
// it stands, a field that fails makes the command unreadable.
#include "candumpline.h"
#include "protocol.h"

#include <QTest>

using protocol::SendField;

class TestSendFields : public QObject
{
    Q_OBJECT
private slots:
    void fieldAgreesWithCommand_data();
    void fieldAgreesWithCommand();
    void twoWrongFieldsCanHideEachOther();
};

namespace {

// A frame of valid fields, each different, so a shifted field shows.
QStringList plainFields()
{
    return {QStringLiteral("0641"), QStringLiteral("001"), QStringLiteral("002"), QStringLiteral("003"),
            QStringLiteral("004"),  QStringLiteral("005"), QStringLiteral("006"), QStringLiteral("007"),
            QStringLiteral("008")};
}

QByteArray commandOf(const QStringList& fields)
{
    return "*" + fields.join(QString()).toLatin1();
}

} // namespace

void TestSendFields::fieldAgreesWithCommand_data()
{
    QTest::addColumn<SendField>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");

    const auto id = [](const char* name, const QString& text, bool valid) {
        QTest::addRow("identifier %s", name) << SendField::Identifier << text << valid;
    };
    id("0000", QStringLiteral("0000"), true);
    id("0291", QStringLiteral("0291"), true);
    id("2047", QStringLiteral("2047"), true);
    id("2048", QStringLiteral("2048"), false);
    id("4095 from 0xFFF", QStringLiteral("4095"), false);
    id("hex 0x123", QStringLiteral("0x123"), false);
    id("hex 0x12", QStringLiteral("0x12"), false);
    id("three digits", QStringLiteral("291"), false);
    id("five digits", QStringLiteral("02047"), false);
    id("empty", QString(), false);
    id("leading space", QStringLiteral(" 291"), false);
    id("trailing space", QStringLiteral("291 "), false);
    id("letter", QStringLiteral("01a1"), false);
    id("minus", QStringLiteral("-001"), false);
    id("plus", QStringLiteral("+001"), false);
    id("full-width digits", QStringLiteral("\uFF10\uFF12\uFF19\uFF11"), false);
    id("Arabic-Indic digits", QStringLiteral("0\u0662\u0669\u0661"), false);

    const auto byte = [](const char* name, const QString& text, bool valid) {
        QTest::addRow("byte %s", name) << SendField::DataByte << text << valid;
    };
    byte("000", QStringLiteral("000"), true);
    byte("007", QStringLiteral("007"), true);
    byte("255", QStringLiteral("255"), true);
    byte("256", QStringLiteral("256"), false);
    byte("999", QStringLiteral("999"), false);
    byte("one digit", QStringLiteral("1"), false);
    byte("four digits", QStringLiteral("0255"), false);
    byte("empty", QString(), false);
    byte("leading space", QStringLiteral(" 12"), false);
    byte("letter", QStringLiteral("01a"), false);
    byte("minus", QStringLiteral("-01"), false);
    byte("point", QStringLiteral("1.0"), false);
    byte("full-width digits", QStringLiteral("\uFF10\uFF11\uFF12"), false);
}

void TestSendFields::fieldAgreesWithCommand()
{
    QFETCH(SendField, kind);
    QFETCH(QString, text);
    QFETCH(bool, valid);

    QCOMPARE(protocol::isSendField(kind, text), valid);

    // The same text at every place of its kind in an otherwise plain frame.
    const QList<int> places = kind == SendField::Identifier ? QList<int>{0} : QList<int>{1, 2, 3, 4, 5, 6, 7, 8};
    for (int place : places) {
        QStringList fields = plainFields();
        fields[place] = text;
        int id = -1;
        QByteArray data;
        const QByteArray command = commandOf(fields);
        QVERIFY2(parseSendCommand(command, &id, &data) == valid, command.constData());
        if (!valid)
            continue;
        QByteArray bytes;
        for (int k = 1; k <= 8; ++k)
            bytes += char(fields[k].toInt());
        QCOMPARE(id, fields[0].toInt());
        QCOMPARE(data, bytes);
    }
}

// Each field has to be checked on its own: a field one digit too long and
// the next one digit too short make a command the adapter reads, but as
// another frame than the fields show.
void TestSendFields::twoWrongFieldsCanHideEachOther()
{
    QStringList fields = plainFields();
    fields[0] = QStringLiteral("00641");
    fields[1] = QStringLiteral("01");
    QVERIFY(!protocol::isSendField(SendField::Identifier, fields[0]));
    QVERIFY(!protocol::isSendField(SendField::DataByte, fields[1]));
    int id = -1;
    QByteArray data;
    QVERIFY(parseSendCommand(commandOf(fields), &id, &data));
    QCOMPARE(id, 64);
    QCOMPARE(data.front(), char(101));
}

QTEST_MAIN(TestSendFields)
#include "tst_sendfields.moc"
