// The value monitor's signals through the window: a signal file opened and
// its values decoded live, a bad file refused whole, a signal defined from
// the bit view kept over a restart and saved, and noise learned from the
// bus no longer highlighting its byte.
#include "bitview.h"
#include "dbc.h"
#include "gridmodel.h"
#include "monitorviews.h"
#include "plotpanel.h"
#include "windowrig.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// 0x281: an Intel counter in byte 1, a Motorola speed over bytes 2-3 at
// 0.01 km/h, a signed Intel temperature in byte 4 with an offset, and a
// two-bit gear with a value table.
const QByteArray kFile = R"(VERSION ""

NS_ :

BS_:

BU_: ECU

BO_ 641 Wheels: 8 ECU
 SG_ Counter : 0|8@1+ (1,0) [0|255] "" Vector__XXX
 SG_ Speed : 15|16@0+ (0.01,0) [0|655.35] "km/h" Vector__XXX
 SG_ Temp : 24|8@1- (0.5,-10) [-74|53.5] "degC" Vector__XXX
 SG_ Gear : 32|2@1+ (1,0) [0|3] "" Vector__XXX

CM_ BO_ 641 "Wheel speeds";
VAL_ 641 Gear 0 "P" 1 "R" 2 "N" 3 "D" ;
)";

void showSignalsOf(WindowRig& rig, const QString& id, const QString& firstFrame = {})
{
    control<QTabWidget>(*rig.form, "PageControl1")->setCurrentWidget(control<QWidget>(*rig.form, "valuesmonitortab"));
    if (!control<QPushButton>(*rig.form, "valuemonitoron")->isChecked())
        rig.click(control<QPushButton>(*rig.form, "valuemonitoron"));
    rig.sendLines(
        {firstFrame.isEmpty() ? id + QStringLiteral(" 8 0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x00") : firstFrame});
    QTRY_VERIFY(gridModel(*rig.form)->findRow(id) > 0);
    auto* grid = control<QTableView>(*rig.form, "StringGrid1");
    const QModelIndex row = gridModel(*rig.form)->index(gridModel(*rig.form)->findRow(id) - 1, 0);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(row).center());
    QAction* show = control<QAction>(*rig.form, "showSignals");
    if (!show->isChecked())
        show->trigger();
    QVERIFY(control<QWidget>(*rig.form, "signalsPane")->isVisible());
}

// The table's Value column by signal name.
QString shown(TForm1& form, const QString& name)
{
    auto* table = control<QTableWidget>(form, "signalTable");
    for (int r = 0; r < table->rowCount(); ++r)
        if (table->item(r, 0)->text() == name)
            return table->item(r, 1)->text();
    return QStringLiteral("<no row>");
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& text)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
        return {};
    return path;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QColor byteBackground(TForm1& form, const QString& id, int byte)
{
    auto* grid = control<QTableView>(form, "StringGrid1");
    auto* highlights = qobject_cast<ByteHighlights*>(grid->itemDelegate());
    return highlights->background(
        gridModel(form)->index(gridModel(form)->findRow(id) - 1, GridModel::byteColumn(byte)));
}

QString frame(int b1, int b2)
{
    return QStringLiteral("0x281 2 0x%1 0x%2")
        .arg(b1, 2, 16, QLatin1Char('0'))
        .arg(b2, 2, 16, QLatin1Char('0'))
        .toUpper()
        .replace(QLatin1String("0X"), QLatin1String("0x"));
}

}  // namespace

class TestSignals : public QObject
{
    Q_OBJECT
private slots:
    void openedFileDecodedLive();
    void badFileRefusedWhole();
    void signalDefinedFromBitsKeptAndSaved();
    void learnedNoiseStopsHighlightingItsByte();
};

void TestSignals::openedFileDecodedLive()
{
    WindowRig rig;
    QVERIFY(rig.ready());
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("car.dbc"), kFile);
    showSignalsOf(rig, QStringLiteral("0x281"));
    auto* grid = control<QTableView>(*rig.form, "StringGrid1");
    const QModelIndex nameCell =
        gridModel(*rig.form)->index(gridModel(*rig.form)->findRow("0x281") - 1, GridModel::kNameColumn);
    grid->scrollTo(nameCell);
    const QImage before = grid->viewport()->grab(grid->visualRect(nameCell)).toImage();
    rig.dialogs.fileAnswers = {path};
    rig.click(control<QPushButton>(*rig.form, "dbcOpen"));
    QVERIFY(rig.dialogs.errors().isEmpty());
    // The file's message name is painted in the empty Name cell.
    QTRY_VERIFY(grid->viewport()->grab(grid->visualRect(nameCell)).toImage() != before);
    QCOMPARE(control<QLabel>(*rig.form, "dbcFile")->text(), QStringLiteral("car.dbc"));

    // Speed 0x3456 = 13398 -> 133.98; Temp 0xEC = -20 -> -20 * 0.5 - 10.
    rig.sendLines({QStringLiteral("0x281 8 0x07 0x34 0x56 0xEC 0x03 0x00 0x00 0x00")});
    QTRY_COMPARE(shown(*rig.form, QStringLiteral("Counter")), QStringLiteral("7"));
    QCOMPARE(shown(*rig.form, QStringLiteral("Speed")), QStringLiteral("133.98 km/h"));
    QCOMPARE(shown(*rig.form, QStringLiteral("Temp")), QStringLiteral("-20 degC"));
    QCOMPARE(shown(*rig.form, QStringLiteral("Gear")), QStringLiteral("D"));
    rig.sendLines({QStringLiteral("0x281 8 0x08 0x00 0x64 0x14 0x01 0x00 0x00 0x00")});
    QTRY_COMPARE(shown(*rig.form, QStringLiteral("Counter")), QStringLiteral("8"));
    QCOMPARE(shown(*rig.form, QStringLiteral("Speed")), QStringLiteral("1 km/h"));
    QCOMPARE(shown(*rig.form, QStringLiteral("Temp")), QStringLiteral("0 degC"));
    QCOMPARE(shown(*rig.form, QStringLiteral("Gear")), QStringLiteral("R"));

    // Ticked, a signal is plotted as its physical values.
    control<QAction>(*rig.form, "showPlot")->trigger();
    auto* table = control<QTableWidget>(*rig.form, "signalTable");
    table->item(1, 0)->setCheckState(Qt::Checked);
    auto* plot = control<PlotPanel>(*rig.form, "plotPanel");
    // Three frames: the zeros the row began with, then the two above.
    QTRY_COMPARE(plot->signalSeries(0)->count(), 3);
    QCOMPARE(plot->signalSeries(0)->name(), QStringLiteral("Speed (km/h)"));
    QCOMPARE(plot->signalSeries(0)->at(0).y(), 0.0);
    QCOMPARE(plot->signalSeries(0)->at(1).y(), 133.98);
    QCOMPARE(plot->signalSeries(0)->at(2).y(), 1.0);

    // The grid's Name cell stays the user's (empty), and no name file is
    // written for the file's message name.
    const GridModel& model = *gridModel(*rig.form);
    QCOMPARE(model.cell(model.findRow(QStringLiteral("0x281")), GridModel::kNameColumn), QString());
    QVERIFY(!QFile::exists(rig.folder.file(QStringLiteral("ids/0x281.id"))));
    QCOMPARE(model.columnCount(), 14);
}

void TestSignals::badFileRefusedWhole()
{
    WindowRig rig;
    QVERIFY(rig.ready());
    QTemporaryDir dir;
    const QString good = writeFile(dir, QStringLiteral("car.dbc"), kFile);
    QByteArray broken = kFile;
    broken.replace(" SG_ Temp : 24|8@1-", " SG_ Temp : 24 8@1-");  // line 12
    const QString bad = writeFile(dir, QStringLiteral("broken.dbc"), broken);
    showSignalsOf(rig, QStringLiteral("0x281"));
    rig.dialogs.fileAnswers = {good, bad};
    rig.click(control<QPushButton>(*rig.form, "dbcOpen"));
    QTRY_COMPARE(control<QTableWidget>(*rig.form, "signalTable")->rowCount(), 4);
    rig.click(control<QPushButton>(*rig.form, "dbcOpen"));

    const QStringList errors = rig.dialogs.errors();
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(QStringLiteral("broken.dbc"))
                 && errors.first().contains(QStringLiteral("line 12")),
             qPrintable(errors.first()));
    // The signals that were there stay, all of them.
    QCOMPARE(control<QTableWidget>(*rig.form, "signalTable")->rowCount(), 4);
    QCOMPARE(control<QLabel>(*rig.form, "dbcFile")->text(), QStringLiteral("car.dbc"));
}

void TestSignals::signalDefinedFromBitsKeptAndSaved()
{
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("mine.dbc"));
    WindowRig rig;
    QVERIFY(rig.ready());
    showSignalsOf(rig, QStringLiteral("0x1A0"));

    // A drag over byte 2 from its bit 0 to its bit 7, in Intel order.
    auto* bits = control<BitView>(*rig.form, "bitView");
    QTest::mousePress(bits, Qt::LeftButton, {}, bits->bitRect(8).center());
    QTest::mouseMove(bits, bits->bitRect(12).center());
    QTest::mouseMove(bits, bits->bitRect(15).center());
    QTest::mouseRelease(bits, Qt::LeftButton, {}, bits->bitRect(15).center());
    QCOMPARE(bits->chosen(), std::uint64_t(0xFF00));
    QCOMPARE(control<QSpinBox>(*rig.form, "signalStart")->value(), 8);
    QCOMPARE(control<QSpinBox>(*rig.form, "signalLength")->value(), 8);
    // A click takes a bit out again: byte 2's bit 7 and the run is 8..14.
    QTest::mouseClick(bits, Qt::LeftButton, {}, bits->bitRect(15).center());
    QCOMPARE(bits->chosen(), std::uint64_t(0x7F00));
    QCOMPARE(control<QSpinBox>(*rig.form, "signalLength")->value(), 7);

    QTest::keyClicks(control<QLineEdit>(*rig.form, "signalName"), QStringLiteral("Pedal"));
    control<QLineEdit>(*rig.form, "signalFactor")->setText(QStringLiteral("0.5"));
    QTest::keyClicks(control<QLineEdit>(*rig.form, "signalUnit"), QStringLiteral("%"));
    rig.click(control<QPushButton>(*rig.form, "signalDefine"));
    QVERIFY2(rig.dialogs.errors().isEmpty(), qPrintable(rig.dialogs.errors().join('\n')));
    rig.sendLines({QStringLiteral("0x1A0 8 0x00 0xC8 0x00 0x00 0x00 0x00 0x00 0x00")});
    // 0xC8 & 0x7F = 72, * 0.5.
    QTRY_COMPARE(shown(*rig.form, QStringLiteral("Pedal")), QStringLiteral("36 %"));

    // A name a signal file cannot hold is refused, and nothing changes.
    control<QLineEdit>(*rig.form, "signalName")->setText(QStringLiteral("2 pedals"));
    rig.click(control<QPushButton>(*rig.form, "signalDefine"));
    QCOMPARE(rig.dialogs.errors().size(), 1);
    QCOMPARE(control<QTableWidget>(*rig.form, "signalTable")->rowCount(), 1);

    // Kept over a restart before any save.
    const QString folder = rig.folder.path();
    rig.form.reset();
    {
        ScriptedDialogs dialogs;
        TForm1 form(folder, &dialogs);
        QVERIFY(dialogs.errors().isEmpty());
        const dbc::Database kept = dbc::read(readAll(folder + QStringLiteral("settings/signals.dbc")));
        QVERIFY(kept.message(0x1A0));
        QCOMPARE(kept.message(0x1A0)->signalList.size(), 1);
        // Saved to a file of the user's: the file holds it, and the working
        // copy is gone.
        dialogs.fileAnswers = {saved};
        control<QTabWidget>(form, "PageControl1")->setCurrentWidget(control<QWidget>(form, "valuesmonitortab"));
        control<QAction>(form, "showSignals")->setChecked(true);
        QTest::mouseClick(control<QPushButton>(form, "dbcSave"), Qt::LeftButton);
        QVERIFY2(dialogs.errors().isEmpty(), qPrintable(dialogs.errors().join('\n')));
        QVERIFY(!QFile::exists(folder + QStringLiteral("settings/signals.dbc")));
    }
    const dbc::Database back = dbc::read(readAll(saved));
    const dbc::Message* m = back.message(0x1A0);
    QVERIFY(m);
    QCOMPARE(m->signalList.size(), 1);
    const dbc::Signal& s = m->signalList.first();
    QCOMPARE(s.name, QStringLiteral("Pedal"));
    QCOMPARE(s.startBit, 8);
    QCOMPARE(s.length, 7);
    QCOMPARE(s.order, dbc::ByteOrder::Intel);
    QCOMPARE(s.factor, 0.5);
    QCOMPARE(s.unit, QStringLiteral("%"));
}

void TestSignals::learnedNoiseStopsHighlightingItsByte()
{
    WindowRig rig;
    QVERIFY(rig.ready());
    showSignalsOf(rig, QStringLiteral("0x281"), frame(0, 0x55));
    auto* learn = control<QPushButton>(*rig.form, "learnNoise");
    // Byte 1 counts 0..15 in its low bits, byte 2 stays, while learning.
    rig.click(learn);
    QVERIFY(learn->isChecked());
    for (int n = 0; n < 40; ++n) {
        rig.sendLines({frame(n % 16, 0x55)});
        QTest::qWait(10);
    }
    QTRY_COMPARE(gridModel(*rig.form)->cell(gridModel(*rig.form)->findRow("0x281"), GridModel::byteColumn(1)),
                 QStringLiteral("0x07"));
    rig.click(learn);  // done before its time
    QVERIFY(!learn->isChecked());
    QCOMPARE(control<QLabel>(*rig.form, "noiseStatus")->text(), QStringLiteral("Noise: 4 bits in 1 ID"));

    // The counter goes on: its byte no longer lights up.
    rig.sendLines({frame(8, 0x55)});
    QTRY_COMPARE(gridModel(*rig.form)->cell(gridModel(*rig.form)->findRow("0x281"), GridModel::byteColumn(1)),
                 QStringLiteral("0x08"));
    QVERIFY(!byteBackground(*rig.form, "0x281", 1).isValid());
    auto* bits = control<BitView>(*rig.form, "bitView");
    QTRY_COMPARE(bits->look(3), BitView::Look::Noise);
    QCOMPARE(bits->look(4), BitView::Look::Steady);
    // The other byte still does, and so does a bit of the counter's byte
    // that never changed while learning.
    rig.sendLines({frame(9, 0x56)});
    QTRY_VERIFY(byteBackground(*rig.form, "0x281", 2).isValid());
    QVERIFY(!byteBackground(*rig.form, "0x281", 1).isValid());
    // 0x55 to 0x56: its bit 0 went down, its bit 1 up.
    QTRY_COMPARE(bits->look(8), BitView::Look::Down);
    QCOMPARE(bits->look(9), BitView::Look::Up);
    rig.sendLines({frame(0x19, 0x56)});
    QTRY_VERIFY(byteBackground(*rig.form, "0x281", 1).isValid());

    // Forgotten for the row: the counter lights its byte again.
    rig.click(control<QPushButton>(*rig.form, "forgetNoise"));
    QTRY_VERIFY(!byteBackground(*rig.form, "0x281", 1).isValid());
    rig.sendLines({frame(0x1A, 0x56)});
    QTRY_VERIFY(byteBackground(*rig.form, "0x281", 1).isValid());
    QVERIFY(rig.dialogs.errors().isEmpty());
}

QTEST_MAIN(TestSignals)
#include "tst_signals.moc"
