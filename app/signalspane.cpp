/*
 * Shows the signals defined for one identifier with their latest values, lets the user define,
 * remove and tick them for the plot, and runs the learning of noise bits. Definitions live in
 * p.definitions: its changed signal makes showSignals rebuild the table, while refresh updates the
 * values in place. The form and the bit view follow each other, chosen bits filling in start and
 * length and changed fields choosing bits, with signal blockers to stop echoes. Slots wrapped by
 * the error guard may throw user errors, as the form's number parsing does.
 */
#include "signalspane.h"

#include "bitview.h"
#include "dbc.h"
#include "dialogs.h"
#include "errorguard.h"
#include "frameanalysis.h"
#include "linetime.h"
#include "signaldefinitions.h"
#include "usererror.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>


namespace {

// The order has to match the header labels set in buildControls; ColumnCount, being last, is the
// number of columns.
enum Column { NameColumn, ValueColumn, RawColumn, BitsColumn, ColumnCount };

// Bit numbers must lie in 0 to 63, as a wider shift is undefined. Bits 0 and 9 give 1 + 512 = 513;
// an empty list gives 0.
std::uint64_t maskOf(const QList<int>& bits)
{
    std::uint64_t mask = 0;
    for (int bit : bits)
        mask |= std::uint64_t(1) << bit;
    return mask;
}

// Writes the bits as a DBC file does: an unsigned Intel signal of 16 bits from bit 8 reads
// 8|16@1+, and the signed Motorola one 8|16@0-.
QString bitsText(const dbc::Signal& s)
{
    return QStringLiteral("%1|%2@%3%4")
        .arg(s.startBit)
        .arg(s.length)
        .arg(s.order == dbc::ByteOrder::Intel ? 1 : 0)
        .arg(s.isSigned ? QLatin1Char('-') : QLatin1Char('+'));
}

// Reads with the C locale, so the decimal sign is a point whatever the system's language. An empty
// field is no number either and throws, with the field's name in the message.
double number(const QLineEdit* field, const QString& what)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(field->text().trimmed(), &ok);
    if (!ok)
        throwUserError(QStringLiteral("The %1 must be a number, like 0.5 or -40").arg(what));
    return value;
}

// Fifteen digits are what a double holds reliably: 0.1 shows as 0.1, where 17 digits would show
// 0.10000000000000001.
QString numberText(double value)
{
    return QString::number(value, 'g', 15);
}

}  // namespace

SignalsPane::SignalsPane(const SignalsParts& parts, QWidget* parent) : QWidget(parent), p(parts)
{
    // The widgets must exist before they can be connected, and whatever buildControls sets on them
    // reaches no slot yet.
    buildControls();
    const ErrorGuard& g = *p.guard;
    connect(dbcOpen, &QPushButton::clicked, this, g.wrap([this] { dbcOpenClick(); }));
    connect(dbcSave, &QPushButton::clicked, this, g.wrap([this] { dbcSaveClick(); }));
    connect(signalDefine, &QPushButton::clicked, this, g.wrap([this] { signalDefineClick(); }));
    connect(signalRemove, &QPushButton::clicked, this, g.wrap([this] { signalRemoveClick(); }));
    connect(learnNoise, &QPushButton::clicked, this, g.wrap([this] { learnNoiseClick(); }));
    connect(learnTimer, &QTimer::timeout, this, g.wrap([this] { learnEnded(); }));
    connect(forgetNoise, &QPushButton::clicked, this, g.wrap([this] {
        p.analysis->forgetNoise(m_id);
        showNoise(QStringLiteral("Noise of %1 forgotten").arg(m_id));
        bitView->update();
    }));
    // Each entry carries its time in milliseconds, with 0 for keeping. Filling the list in
    // buildControls came before this connection, so the analysis hears of later choices alone.
    connect(noiseExpiry, &QComboBox::currentIndexChanged, this,
            [this] { p.analysis->setNoiseExpiryMs(noiseExpiry->currentData().toLongLong()); });
    connect(bitView, &BitView::chosenChanged, this, [this](std::uint64_t bits) { chosenBits(bits); });
    for (QSpinBox* spin : {signalStart, signalLength})
        connect(spin, &QSpinBox::valueChanged, this, [this] { formBitsChanged(); });
    connect(signalOrder, &QComboBox::currentIndexChanged, this, [this] { formBitsChanged(); });
    connect(signalTable, &QTableWidget::currentCellChanged, this, [this](int row) { pickSignal(row); });
    // Comes for every cell, also when showValues writes a value or raw text. Without the column
    // test each such write would announce a change of the plotted signals.
    connect(signalTable, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() != NameColumn)
            return;
        QStringList& ticked = m_ticked[m_id];
        // Removing first keeps a name in the list at most once, even when the item changed without
        // its tick changing.
        ticked.removeAll(item->text());
        if (item->checkState() == Qt::Checked)
            ticked << item->text();
        emit plottedChanged();
    });
    connect(p.definitions, &SignalDefinitions::changed, this, [this] { showSignals(); });
    // Fills the pane from definitions that may have been there before it.
    showSignals();
}

// The widgets are children of the pane, and each layout is adopted when it is added to another or
// set on the pane, so nothing here needs deleting by hand.
void SignalsPane::buildControls()
{
    dbcOpen = new QPushButton(QStringLiteral("Open DBC..."), this);
    dbcOpen->setObjectName(QStringLiteral("dbcOpen"));
    dbcSave = new QPushButton(QStringLiteral("Save DBC..."), this);
    dbcSave->setObjectName(QStringLiteral("dbcSave"));
    dbcFile = new QLabel(this);
    dbcFile->setObjectName(QStringLiteral("dbcFile"));
    dbcFile->setMinimumWidth(40);
    // Ignored takes the text's width out of the layout, so a long file name cannot push the pane
    // wider.
    dbcFile->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    bitView = new BitView(p.analysis, this);
    bitView->setObjectName(QStringLiteral("bitView"));
    learnNoise = new QPushButton(QStringLiteral("Learn noise"), this);
    learnNoise->setObjectName(QStringLiteral("learnNoise"));
    learnNoise->setCheckable(true);
    learnNoise->setToolTip(QStringLiteral("Touch nothing in the car for %1 s: the bits that change meanwhile "
                                          "(counters, checksums) stop highlighting their bytes")
                               .arg(kLearnMs / 1000));
    forgetNoise = new QPushButton(QStringLiteral("Forget row's noise"), this);
    forgetNoise->setObjectName(QStringLiteral("forgetNoise"));
    noiseExpiry = new QComboBox(this);
    noiseExpiry->setObjectName(QStringLiteral("noiseExpiry"));
    noiseExpiry->addItem(QStringLiteral("Keep noise"), qint64(0));
    noiseExpiry->addItem(QStringLiteral("Forget after 1 min"), qint64(60000));
    noiseExpiry->addItem(QStringLiteral("Forget after 10 min"), qint64(600000));
    noiseExpiry->addItem(QStringLiteral("Forget after 1 h"), qint64(3600000));
    noiseStatus = new QLabel(this);
    noiseStatus->setObjectName(QStringLiteral("noiseStatus"));
    // Beside the file's name, both cut to the room they have; the status
    // line and the tooltip hold them whole.
    noiseStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    learnTimer = new QTimer(this);
    learnTimer->setObjectName(QStringLiteral("learnTimer"));
    // One timeout ends one learning run; the next run starts the timer anew.
    learnTimer->setSingleShot(true);

    signalTable = new QTableWidget(0, ColumnCount, this);
    signalTable->setObjectName(QStringLiteral("signalTable"));
    signalTable->setHorizontalHeaderLabels({QStringLiteral("Signal (tick to plot)"), QStringLiteral("Value"),
                                            QStringLiteral("Raw"), QStringLiteral("Bits")});
    signalTable->verticalHeader()->hide();
    signalTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    signalTable->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells cannot be typed into, yet the tick boxes still work, since ticking does not open an
    // editor.
    signalTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    signalTable->horizontalHeader()->setSectionResizeMode(NameColumn, QHeaderView::Interactive);
    signalTable->horizontalHeader()->setStretchLastSection(true);
    signalTable->setColumnWidth(NameColumn, 140);
    signalTable->setColumnWidth(ValueColumn, 100);
    signalTable->setColumnWidth(RawColumn, 60);

    signalName = new QLineEdit(this);
    signalName->setObjectName(QStringLiteral("signalName"));
    signalName->setPlaceholderText(QStringLiteral("name"));
    signalStart = new QSpinBox(this);
    signalStart->setObjectName(QStringLiteral("signalStart"));
    // Start and length each stay within 64 bits, but a pair may not: 8 bits from bit 60 in Intel
    // order would run to bit 67. formBitsChanged catches that.
    signalStart->setRange(0, 63);
    signalStart->setPrefix(QStringLiteral("start "));
    signalLength = new QSpinBox(this);
    signalLength->setObjectName(QStringLiteral("signalLength"));
    signalLength->setRange(1, 64);
    signalLength->setValue(8);
    signalLength->setPrefix(QStringLiteral("bits "));
    signalOrder = new QComboBox(this);
    signalOrder->setObjectName(QStringLiteral("signalOrder"));
    // Intel must stay at index 0 and Motorola at 1: fillForm, formSignal and formBitsChanged go by
    // the index, not by the data stored with the entry.
    signalOrder->addItem(QStringLiteral("Intel"), int(dbc::ByteOrder::Intel));
    signalOrder->addItem(QStringLiteral("Motorola"), int(dbc::ByteOrder::Motorola));
    signalOrder->setToolTip(QStringLiteral("Intel: little-endian, start is the lowest bit; "
                                           "Motorola: big-endian, start is the highest bit"));
    signalSigned = new QCheckBox(QStringLiteral("Signed"), this);
    signalSigned->setObjectName(QStringLiteral("signalSigned"));
    signalFactor = new QLineEdit(QStringLiteral("1"), this);
    signalFactor->setObjectName(QStringLiteral("signalFactor"));
    signalFactor->setToolTip(QStringLiteral("Factor: value = raw * factor + offset"));
    signalOffset = new QLineEdit(QStringLiteral("0"), this);
    signalOffset->setObjectName(QStringLiteral("signalOffset"));
    signalOffset->setToolTip(QStringLiteral("Offset: value = raw * factor + offset"));
    signalUnit = new QLineEdit(this);
    signalUnit->setObjectName(QStringLiteral("signalUnit"));
    signalUnit->setPlaceholderText(QStringLiteral("unit"));
    signalDefine = new QPushButton(QStringLiteral("Define"), this);
    signalDefine->setObjectName(QStringLiteral("signalDefine"));
    signalRemove = new QPushButton(QStringLiteral("Remove"), this);
    signalRemove->setObjectName(QStringLiteral("signalRemove"));
    signalHint = new QLabel(this);
    signalHint->setObjectName(QStringLiteral("signalHint"));
    signalHint->setWordWrap(true);

    auto* files = new QHBoxLayout;
    files->addWidget(dbcOpen);
    files->addWidget(dbcSave);
    // The file name and the noise status have the same stretch and so share the spare width of
    // this row.
    files->addWidget(dbcFile, 1);
    files->addWidget(noiseStatus, 1);

    auto* noise = new QGridLayout;
    noise->addWidget(learnNoise, 0, 0);
    noise->addWidget(forgetNoise, 0, 1);
    noise->addWidget(noiseExpiry, 1, 0, 1, 2);
    noise->setContentsMargins(0, 0, 0, 0);
    auto* left = new QVBoxLayout;
    left->addWidget(bitView);
    left->addLayout(noise);
    // Takes up the height left over, so the bit view and the noise buttons stay at the top.
    left->addStretch();

    // Three rows: what it is called, where its bits are, how they scale.
    auto* form = new QGridLayout;
    form->addWidget(signalName, 0, 0, 1, 2);
    form->addWidget(signalUnit, 0, 2, 1, 2);
    form->addWidget(signalDefine, 0, 4);
    form->addWidget(signalStart, 1, 0, 1, 2);
    form->addWidget(signalLength, 1, 2, 1, 2);
    form->addWidget(signalOrder, 1, 4);
    form->addWidget(new QLabel(QStringLiteral("x"), this), 2, 0);
    form->addWidget(signalFactor, 2, 1);
    form->addWidget(new QLabel(QStringLiteral("+"), this), 2, 2);
    form->addWidget(signalOffset, 2, 3);
    auto* last = new QHBoxLayout;
    last->addWidget(signalSigned);
    last->addWidget(signalRemove);
    form->addLayout(last, 2, 4);
    form->addWidget(signalHint, 3, 0, 1, 5);
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);
    auto* right = new QVBoxLayout;
    right->addLayout(files);
    right->addWidget(signalTable, 1);
    // At its natural width: fields a screen wide read badly.
    auto* formRow = new QHBoxLayout;
    formRow->addLayout(form);
    formRow->addStretch();
    right->addLayout(formRow);

    auto* all = new QHBoxLayout(this);
    all->setContentsMargins(0, 2, 0, 0);
    all->addLayout(left);
    all->addLayout(right, 1);
}

void SignalsPane::setIdentifier(const QString& id)
{
    // Setting the same identifier again changes nothing, which preserves the chosen bits and
    // spares a rebuild of the table.
    if (id == m_id)
        return;
    // Has to come before showSignals, which looks up the message and the ticks by m_id.
    m_id = id;
    bitView->setIdentifier(id);
    bitView->setChosen(0);
    showSignals();
}

void SignalsPane::refresh(qint64 nowMs)
{
    m_nowMs = nowMs;
    bitView->refresh(nowMs);
    showValues();
}

// Rebuilds the table from the definitions. The current row is remembered by its signal's name,
// because row numbers may shift when a signal is added or removed.
void SignalsPane::showSignals()
{
    const QString path = p.definitions->path();
    dbcFile->setText(path.isEmpty() ? QString()
                                    : QFileInfo(path).fileName()
                                          + (p.definitions->hasUnsavedChanges() ? QStringLiteral(" *") : QString()));
    dbcFile->setToolTip(path);
    // Ticks are kept per identifier and by name. A signal that is removed leaves its name here, so
    // it comes back ticked if it is defined again.
    const QStringList ticked = m_ticked.value(m_id);
    const QString current = signalTable->currentRow() >= 0 && signalTable->item(signalTable->currentRow(), NameColumn)
                                ? signalTable->item(signalTable->currentRow(), NameColumn)->text()
                                : QString();
    // Holds to the end of the method. Otherwise setting ticks and the current cell would run the
    // slots for user input, rewriting m_ticked and refilling the form while the table is half
    // built. The pane's own plottedChanged is not blocked.
    const QSignalBlocker quiet(signalTable);
    signalTable->setRowCount(0);
    const dbc::Message* message = p.definitions->message(m_id);
    std::uint64_t defined = 0;
    if (message) {
        // Every row gets an item in all four columns, and rows follow the order of signalList.
        // showValues relies on the first when it uses items unchecked, pickSignal on the second
        // when it takes the row as an index.
        signalTable->setRowCount(int(message->signalList.size()));
        for (int r = 0; r < message->signalList.size(); ++r) {
            const dbc::Signal& s = message->signalList[r];
            auto* name = new QTableWidgetItem(s.name);
            name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            name->setCheckState(ticked.contains(s.name) ? Qt::Checked : Qt::Unchecked);
            signalTable->setItem(r, NameColumn, name);
            signalTable->setItem(r, ValueColumn, new QTableWidgetItem);
            signalTable->setItem(r, RawColumn, new QTableWidgetItem);
            signalTable->setItem(r, BitsColumn, new QTableWidgetItem(bitsText(s)));
            if (s.name == current)
                signalTable->setCurrentCell(r, NameColumn);
            // Collects the bits of all signals of the message; where signals overlap, a bit simply
            // stays set.
            defined |= maskOf(dbc::bitsOf(s));
        }
    }
    bitView->setDefined(defined);
    showValues();
    emit plottedChanged();
}

// Decodes the identifier's last frame into the value and raw columns. Without a message or a frame
// the cells stay as they are, which after a rebuild means empty.
void SignalsPane::showValues()
{
    const dbc::Message* message = p.definitions->message(m_id);
    FrameAnalysis::Sample last;
    if (!message || !p.analysis->lastFrame(m_id, &last))
        return;
    const QList<dbc::Decoded> values = dbc::decode(*message, last.bytes.data(), last.length());
    for (int r = 0; r < signalTable->rowCount(); ++r) {
        // Start empty, so a signal missing from the decoded values has its old cells cleared
        // instead of showing a stale value.
        QString value;
        QString raw;
        for (const dbc::Decoded& d : values)
            if (d.signal->name == signalTable->item(r, NameColumn)->text()) {
                value = d.text;
                // An unsigned signal of 64 bits may use the top bit. With all bits set it prints
                // as 18446744073709551615, where a signed number would print as -1.
                raw = d.signal->isSigned ? QString::number(d.raw) : QString::number(quint64(d.raw));
            }
        // Only what changed, so that a steady signal costs no repaint.
        if (signalTable->item(r, ValueColumn)->text() != value)
            signalTable->item(r, ValueColumn)->setText(value);
        if (signalTable->item(r, RawColumn)->text() != raw)
            signalTable->item(r, RawColumn)->setText(raw);
    }
}

// Reads the ticks from the table, so the names belong to the current identifier, come in row order
// and leave out ticked names that have no definition now.
QStringList SignalsPane::plotted() const
{
    QStringList names;
    for (int r = 0; r < signalTable->rowCount(); ++r)
        if (const QTableWidgetItem* item = signalTable->item(r, NameColumn); item && item->checkState() == Qt::Checked)
            names << item->text();
    return names;
}

void SignalsPane::pickSignal(int row)
{
    const dbc::Message* message = p.definitions->message(m_id);
    // The row is -1 when the table has no current cell.
    if (!message || row < 0 || row >= message->signalList.size())
        return;
    fillForm(message->signalList[row]);
}

void SignalsPane::fillForm(const dbc::Signal& s)
{
    {
        // Without the blockers, each of the three fields would run formBitsChanged on a mix of the
        // old and the new signal, and the hint could complain of bits nobody asked for. The single
        // call after the block sees all three together.
        const QSignalBlocker a(signalStart), b(signalLength), c(signalOrder);
        signalName->setText(s.name);
        signalStart->setValue(s.startBit);
        signalLength->setValue(s.length);
        signalOrder->setCurrentIndex(s.order == dbc::ByteOrder::Intel ? 0 : 1);
        signalSigned->setChecked(s.isSigned);
        // Text that number reads back, so a picked signal can be defined again without touching
        // these fields.
        signalFactor->setText(numberText(s.factor));
        signalOffset->setText(numberText(s.offset));
        signalUnit->setText(s.unit);
    }
    formBitsChanged();
}

// Builds a signal from the fields. A factor or offset that is not a number throws out of here, so
// signalDefineClick then leaves the definitions unchanged.
dbc::Signal SignalsPane::formSignal() const
{
    dbc::Signal s;
    // A signal the file already has keeps what the form does not show.
    if (const dbc::Message* message = p.definitions->message(m_id))
        for (const dbc::Signal& known : message->signalList)
            if (known.name == signalName->text().trimmed())
                s = known;
    s.name = signalName->text().trimmed();
    s.startBit = signalStart->value();
    s.length = signalLength->value();
    s.order = signalOrder->currentIndex() == 0 ? dbc::ByteOrder::Intel : dbc::ByteOrder::Motorola;
    s.isSigned = signalSigned->isChecked();
    s.factor = number(signalFactor, QStringLiteral("factor"));
    s.offset = number(signalOffset, QStringLiteral("offset"));
    s.unit = signalUnit->text().trimmed();
    return s;
}

void SignalsPane::chosenBits(std::uint64_t bits)
{
    // The bits clicked or dragged become the form's start and length when
    // they are one run in the chosen order.
    const std::optional<std::pair<int, int>> run = bitView->chosenRun();
    // Without a single run, the start and length fields keep their last values. The hint asks for
    // a run if bits are chosen and is emptied if none are.
    if (!run) {
        signalHint->setText(bits ? QStringLiteral("Choose one run of bits in %1 order").arg(signalOrder->currentText())
                                 : QString());
        return;
    }
    signalHint->clear();
    // The bits are already chosen in the view. Unblocked, setting start before length would choose
    // the new start with the old length there, in the middle of the user's action.
    const QSignalBlocker a(signalStart), b(signalLength);
    signalStart->setValue(run->first);
    signalLength->setValue(run->second);
}

// Shows in the bit view what start, length and order cover. Intel order with start 8 and length 4
// covers bits 8 to 11, so the mask is 256 + 512 + 1024 + 2048 = 3840.
void SignalsPane::formBitsChanged()
{
    bitView->setMotorolaOrder(signalOrder->currentIndex() == 1);
    dbc::Signal s;
    s.startBit = signalStart->value();
    s.length = signalLength->value();
    s.order = signalOrder->currentIndex() == 0 ? dbc::ByteOrder::Intel : dbc::ByteOrder::Motorola;
    const QList<int> bits = dbc::bitsOf(s);
    // An empty list means that the signal does not fit. The mask is then 0 as well, so the view
    // shows no chosen bits beside the hint.
    signalHint->setText(bits.isEmpty() ? QStringLiteral("These bits do not fit in 8 data bytes") : QString());
    bitView->setChosen(maskOf(bits));
}

void SignalsPane::dbcOpenClick()
{
    const std::optional<QString> path = p.dialogs->openFile(
        this, QStringLiteral("Open DBC"), QStringLiteral("DBC files (*.dbc);;All files (*)"), p.definitions->path());
    // Nothing is returned when the user cancels, and the present definitions stay.
    if (!path)
        return;
    const QString keptAt = p.definitions->open(*path);
    int signalCount = 0;
    for (const dbc::Message& m : p.definitions->database().messages())
        signalCount += int(m.signalList.size());
    QString text = QStringLiteral("Opened %1: %2 messages, %3 signals")
                       .arg(p.definitions->path())
                       .arg(p.definitions->database().messages().size())
                       .arg(signalCount);
    // The result of open is a path when earlier unsaved signals were put aside, and empty
    // otherwise.
    if (!keptAt.isEmpty())
        text += QStringLiteral("; the signals changed before are kept in %1").arg(keptAt);
    emit status(text);
}

void SignalsPane::dbcSaveClick()
{
    // Proposes the file in use, or a plain name as long as there is none.
    const QString proposed = p.definitions->path().isEmpty() ? QStringLiteral("signals.dbc") : p.definitions->path();
    const std::optional<QString> path = p.dialogs->saveFileAskingToReplace(
        this, QStringLiteral("Save DBC"), QStringLiteral("DBC files (*.dbc)"), proposed, QStringLiteral("dbc"));
    if (!path)
        return;
    p.definitions->save(*path);
    emit status(QStringLiteral("Signals saved to %1").arg(p.definitions->path()));
}

void SignalsPane::signalDefineClick()
{
    // Checked before the form is read, so a missing row is reported ahead of a bad factor or
    // offset.
    if (m_id.isEmpty())
        throwUserError(QStringLiteral("Click a row of the grid first: the signal belongs to its identifier"));
    p.definitions->define(m_id, formSignal());
    // Looks the row up by name, trimmed just as formSignal trims it. If this moves the current
    // cell, pickSignal fills the form again from the stored signal.
    for (int r = 0; r < signalTable->rowCount(); ++r)
        if (signalTable->item(r, NameColumn)->text() == signalName->text().trimmed())
            signalTable->setCurrentCell(r, NameColumn);
}

// Goes by the name in the form and not by the selected row: once the user has typed another name,
// that one counts.
void SignalsPane::signalRemoveClick()
{
    p.definitions->remove(m_id, signalName->text().trimmed());
}

void SignalsPane::learnNoiseClick()
{
    // The button is checkable and has already toggled when clicked arrives, so unchecked here
    // means that the user ends a running learning early.
    if (!learnNoise->isChecked()) {
        learnEnded();
        return;
    }
    p.analysis->setLearningNoise(true);
    learnTimer->start(kLearnMs);
    showNoise(QStringLiteral("Learning noise for %1 s: touch nothing").arg(kLearnMs / 1000));
}

void SignalsPane::showNoise(const QString& text)
{
    noiseStatus->setText(text);
    noiseStatus->setToolTip(text);
    emit status(text);
}

// Reached from the timeout and from an early click alike. Stopping the timer matters for the
// click, since a leftover timeout would end learning a second time. setChecked emits toggled but
// not clicked, so it does not lead back into learnNoiseClick.
void SignalsPane::learnEnded()
{
    learnTimer->stop();
    p.analysis->setLearningNoise(false);
    learnNoise->setChecked(false);
    // The clock counts microseconds and the analysis takes milliseconds: 2500000 becomes 2500.
    const auto [bits, ids] = p.analysis->noiseCount(linetime::steadyMicros() / 1000);
    // The endings follow the counts, as in 1 bit in 1 ID or 5 bits in 2 IDs.
    showNoise(QStringLiteral("Noise: %1 bit%2 in %3 ID%4")
                  .arg(bits)
                  .arg(bits == 1 ? "" : "s")
                  .arg(ids)
                  .arg(ids == 1 ? "" : "s"));
    // Repaints the bit view now, without waiting for the next refresh.
    bitView->update();
}
