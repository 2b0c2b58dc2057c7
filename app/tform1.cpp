#include "tform1.h"

#include "anchors.h"
#include "annotationstore.h"
#include "capturerecorder.h"
#include "composer.h"
#include "conversions.h"
#include "receivepipeline.h"
#include "connection.h"
#include "dialogs.h"
#include "dropdowncombobox.h"
#include "gridfile.h"
#include "frameanalysis.h"
#include "gridmodel.h"
#include "linelistmodel.h"
#include "listbox.h"
#include "timecolumn.h"
#include "makecontrol.h"
#include "marktabs.h"
#include "monitorviews.h"
#include "pictures.h"
#include "portlist.h"
#include "protocol.h"
#include "sender.h"
#include "seriallink.h"
#include "usererror.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QGroupBox>
#include <QPointer>
#include <QSignalBlocker>
#include <QTabBar>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <charconv>
#include <string_view>

#include "atomicfile.h"

namespace {
const QStringList kCircles = {QStringLiteral("◐"), QStringLiteral("◓"), QStringLiteral("◑"), QStringLiteral("◒")};
}

TForm1::TForm1(const QString& programFolder, Dialogs* dialogs, QWidget* parent)
    : QWidget(parent), m_programFolder(programFolder), m_dialogs(dialogs), m_guard(dialogs, this)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("ZELTOR Tool - For Developers"));
    setWindowIcon(pictures::windowIcon());
    resize(kDesignWidth, kDesignHeight);
    setMinimumWidth(kDesignWidth);

    idlistModel = new LineListModel(this);
    idlistfilterModel = new LineListModel(this);
    filtersModel = new LineListModel(this);
    prmsgsModel = new LineListModel(LineListModel::LookUp::None, this);
    gridModel = new GridModel(this);
    m_analysis = std::make_unique<FrameAnalysis>();
    Serial = new SerialLink(this);
    m_sender = new Sender(*Serial, this);
    m_sender->setGuard([this](const std::function<void()>& action) { return m_guard.run(action); });

    buildComposer();
    // The run list page drives Timer1.
    buildTimers();
    buildPages();
    buildIdsGroup();
    buildFiltersGroup();
    buildMenus();
    buildPipeline();
    buildMonitorViews();
    buildConnection();
    buildTools();
    buildCaptures();

    wireEvents();
    m_anchors->apply();

    Timer->start();
    Timer2->start();
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::setSuccessBoxShown(bool shown)
{
    m_connection->setSuccessBoxShown(shown);
}

void TForm1::buildPipeline()
{
    annotations = new AnnotationStore(m_programFolder, this);
    annotations->setObjectName(QStringLiteral("annotations"));
    m_noticeTimer = new QTimer(this);
    m_noticeTimer->setSingleShot(true);
    m_noticeTimer->setInterval(kNoticeMs);
    QObject::connect(m_noticeTimer, &QTimer::timeout, this, [this] { m_statusNotice.clear(); });
    QObject::connect(annotations, &AnnotationStore::notice, this, &TForm1::showStatusNotice);
    PipelineModels models;
    models.idlist = idlistModel;
    models.idlistfilter = idlistfilterModel;
    models.filters = filtersModel;
    models.prmsgs = prmsgsModel;
    models.grid = gridModel;
    models.gridSelection = StringGrid1->selectionModel();
    models.analysis = m_analysis.get();
    models.annotations = annotations;
    pipeline = new ReceivePipeline(models, this);
    pipeline->setObjectName(QStringLiteral("pipeline"));
    QObject::connect(pipeline, &ReceivePipeline::messageListTurned, this, [this] {
        m_listTurned.start();
        setTabCaption(messagelisttab, u"Message List ", spinnerGlyph());
    });
    QObject::connect(pipeline, &ReceivePipeline::valueMonitorTurned, this, [this] {
        m_monitorTurned.start();
        setTabCaption(valuesmonitortab, u"Values Monitor ", spinnerGlyph());
    });
    QObject::connect(pipeline, &ReceivePipeline::readingStatus, readingstatus, &QWidget::show);
    QObject::connect(pipeline, &ReceivePipeline::followNewest, this, [this] {
        m_followNewest = true;
        followNewest();
    });
    QObject::connect(pipeline, &ReceivePipeline::failed, this, [this](const QString& text) { m_guard.report(text); });
    QObject::connect(pipeline, &ReceivePipeline::bytesChanged, this, [this] {
        // A changed byte starts its fade; the tick draws it.
        if (!m_highlights->isEnabled())
            return;
        m_fadeUntilMs = monitorNow() + ByteHighlights::kFadeMs;
        if (!monitorTimer->isActive())
            monitorTimer->start();
    });
    // Each switch writes its own setting when toggled.
    PipelineSettings& settings = pipeline->settings();
    const auto bind = [this](auto* control, bool& setting) {
        setting = control->isChecked();
        QObject::connect(control, &std::remove_pointer_t<decltype(control)>::toggled, this,
                         [&setting](bool on) { setting = on; });
    };
    bind(valuemonitoron, settings.valuemonitoron);
    bind(onlyexists, settings.onlyexists);
    bind(onlystrong, settings.onlystrong);
    bind(strongfilter, settings.strongfilter);
    bind(addids, settings.addids);
    bind(listen, settings.listen);
    bind(filterit, settings.filterit);
    bind(checkaddtofilter, settings.checkaddtofilter);
    bind(dontrepeat, settings.dontrepeat);
    bind(scrollcheck, settings.scrollcheck);
}

qint64 TForm1::monitorNow()
{
    return linetime::steadyMicros() / 1000;
}

void TForm1::followNewest()
{
    if (!m_followNewest)
        return;
    m_followNewest = false;
    QItemSelectionModel* selection = prmsgs->selectionModel();
    const int count = prmsgsModel->count();
    if (count == 0) {
        quietly([&] { selection->clear(); });
        return;
    }
    const QModelIndex last = prmsgsModel->index(count - 1);
    quietly([&] { selection->setCurrentIndex(last, QItemSelectionModel::ClearAndSelect); });
    prmsgs->scrollTo(last);
    if (m_found)
        prmsgsfound->scrollToBottom();
}

void TForm1::searchMessages(const QString& text)
{
    if (text.isEmpty()) {
        prmsgsfound->hide();
        prmsgsfound->setModel(nullptr);
        delete m_found;
        m_found = nullptr;
        prmsgs->show();
        return;
    }
    if (!m_found) {
        m_found = new QSortFilterProxyModel(this);
        m_found->setFilterCaseSensitivity(Qt::CaseInsensitive);
        m_found->setFilterRole(Qt::EditRole);
        m_found->setSourceModel(prmsgsModel);
        prmsgsfound->setModel(m_found);
        // A message picked among those found is picked in the list itself,
        // as a click there would pick it.
        QObject::connect(prmsgsfound->selectionModel(), &QItemSelectionModel::currentChanged, this,
                         m_guard.wrap([this] {
                             const QModelIndex picked = m_found->mapToSource(prmsgsfound->currentIndex());
                             if (picked.isValid())
                                 prmsgs->selectionModel()->setCurrentIndex(picked,
                                                                           QItemSelectionModel::ClearAndSelect);
                         }));
    }
    m_found->setFilterFixedString(text);
    prmsgs->hide();
    prmsgsfound->show();
}

void TForm1::buildConnection()
{
    ConnectionParts parts;
    parts.Serial = Serial;
    parts.sender = m_sender;
    parts.testconnection = testconnection;
    parts.Timer = Timer;
    parts.settingsFile = dataPath(QStringLiteral("settings/comport.set"));
    m_connection = new Connection(parts, this);
    m_connection->setPortName(COMPORTS->currentText());
    m_connection->setSpeedToken(COMPORTS1->currentText());
    QObject::connect(m_connection, &Connection::statusText, Statusbar, &QLabel::setText);
    QObject::connect(m_connection, &Connection::connected, this, [this](const linetime::Stamp& at) {
        prmsgsModel->clear();
        prmsgsModel->setTimeOrigin(at.steadyUs);
        // A new connection starts with the marks at rest, whatever the
        // handshake brought.
        m_lineClock.invalidate();
        m_listTurned.invalidate();
        m_monitorTurned.invalidate();
        showConnected(true);
    });
    QObject::connect(m_connection, &Connection::disconnected, this, [this] { showConnected(false); });
    QObject::connect(m_connection, &Connection::successMessage, this,
                     [this](const QString& text) { m_dialogs->message(this, text); });
    QObject::connect(m_connection, &Connection::canError, this, [this](const QString& text) {
        QPointer<Connection> link(m_connection);
        m_dialogs->messageNonModal(this, text, [link] {
            if (link)
                link->canErrorBoxClosed();
        });
    });
    QObject::connect(m_connection, &Connection::settingsWriteFailed, this,
                     [this](const QString& text) { m_guard.report(text); });
}

void TForm1::showConnected(bool connected)
{
    dsc->setVisible(connected);
    connect->setVisible(!connected);
    COMPORTS->setEnabled(!connected);
    intervaltext->setEnabled(!connected);
}

void TForm1::COMPORTSDropDown()
{
    // Refilling an editable combo box rewrites its text; the typed name must
    // survive and must not count as a change (that would send a speed token).
    const QSignalBlocker blocker(COMPORTS);
    const QString text = COMPORTS->currentText();
    COMPORTS->clear();
    COMPORTS->addItems(availableSerialPorts());
    COMPORTS->setCurrentIndex(-1);
    COMPORTS->setEditText(text);
}

void TForm1::wireEvents()
{
    const ErrorGuard& g = m_guard;
    Connection* link = m_connection;
    QObject::connect(connect, &QPushButton::clicked, this,
                     g.wrap([this, link] { link->connectClick(intervaltext->text()); }));
    QObject::connect(dsc, &QPushButton::clicked, this, g.wrap([link] { link->dscClick(); }));
    for (DropDownComboBox* combo : {COMPORTS, COMPORTS1})
        QObject::connect(combo, &DropDownComboBox::dropDown, this, g.wrap([this] { COMPORTSDropDown(); }));
    QObject::connect(COMPORTS, &QComboBox::editTextChanged, this, g.wrap([this, link] {
        link->setPortName(COMPORTS->currentText());
        link->COMPORTSChange();
    }));
    QObject::connect(COMPORTS1, &QComboBox::currentIndexChanged, this, g.wrap([this, link] {
        link->setSpeedToken(COMPORTS1->currentText());
        link->COMPORTSChange();
    }));

    QObject::connect(link, &Connection::lineReceived, this,
                     [this](const ReceivedLine& line) { m_guard.run([&] { SerialRxData(line); }); });
    QObject::connect(Serial, &SerialLink::batchEnded, this, [this] {
        pipeline->endBatch();
        Statusbar->setText(counterText());
    });
    QObject::connect(Timer2, &QTimer::timeout, this, g.wrap([this] { Timer2Timer(); }));
    QObject::connect(Timer, &QTimer::timeout, this, g.wrap([this] { TimerTimer(); }));

    // The composer: every change of the command line parses it; every real
    // change of a field names that field in `cell`.
    QObject::connect(newcommand, &QLineEdit::textChanged, this, g.wrap([this] { newcommandChange(); }));
    QObject::connect(idmsg, &QLineEdit::textChanged, cell, [this] { cell->setText(QStringLiteral("0")); });
    for (int k = 0; k < 8; ++k)
        QObject::connect(hexmsg[k], &QLineEdit::textChanged, cell,
                         [this, k] { cell->setText(QString::number(k + 1)); });

    // The value monitor page.
    QObject::connect(StringGrid1, &QTableView::clicked, this, g.wrap([this] { StringGrid1Click(); }));
    QObject::connect(StringGrid1, &QTableView::doubleClicked, this, g.wrap([this] { StringGrid1DblClick(); }));
    QObject::connect(Button4, &QPushButton::clicked, this, g.wrap([this] { Button4Click(); }));
    QObject::connect(Button12, &QPushButton::clicked, this, g.wrap([this] { Button12Click(); }));
    QObject::connect(sizeauto, &QPushButton::clicked, this, g.wrap([this] { sizeautoClick(); }));
    QObject::connect(Button6, &QPushButton::clicked, this, g.wrap([this] { Button6Click(); }));

    QObject::connect(idlist->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                     g.wrap([this] {
                         if (!m_quietSelection)
                             idlistSelectionChange();
                     }));
    QObject::connect(idlistfilter->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                     g.wrap([this] {
                         if (!m_quietSelection)
                             idlistfilterSelectionChange();
                     }));

    // Load, save, delete, clear, sort and the check-box items of the lists.
    bindListCommands();

    // The "IDs:" group.
    QObject::connect(adid, &QPushButton::clicked, this, g.wrap([this] { adidClick(); }));
    QObject::connect(addid, &QPushButton::clicked, this, g.wrap([this] { addidClick(); }));
    QObject::connect(idlist, &QAbstractItemView::doubleClicked, this, g.wrap([this] { addidClick(); }));
    QObject::connect(addall, &QPushButton::clicked, this, g.wrap([this] { addallClick(); }));
    QObject::connect(strongfilter, &QCheckBox::toggled, this, g.wrap([this] { strongfilterChange(); }));
    QObject::connect(onlystrong, &QCheckBox::toggled, this, g.wrap([this] { onlystrongChange(); }));

    // The "Message filters:" group.
    QObject::connect(filters, &QAbstractItemView::clicked, this, g.wrap([this] { filtersClick(); }));
    QObject::connect(filters->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                     g.wrap([this] {
                         if (!m_quietSelection)
                             filtersClick();
                     }));
    QObject::connect(addfiltermsg, &QPushButton::clicked, this, g.wrap([this] { addfiltermsgClick(); }));
    clrfilterlist->installEventFilter(this);

    // The message list: clicks and the user's keyboard, not the automatic
    // scroll to the newest line.
    QObject::connect(prmsgs, &QAbstractItemView::clicked, this, g.wrap([this] { prmsgsClick(); }));
    QObject::connect(msgsearch, &QLineEdit::textChanged, this, g.wrap([this] { searchMessages(msgsearch->text()); }));
    QObject::connect(showtime, &QCheckBox::toggled, this, [this](bool on) {
        for (ListBox* list : {prmsgs, prmsgsfound}) {
            static_cast<TimeColumn*>(list->itemDelegate())->setShown(on);
            list->viewport()->update();
        }
    });
    QObject::connect(prmsgs->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                     g.wrap([this] {
                         if (!m_quietSelection)
                             prmsgsClick();
                     }));
    QObject::connect(MenuItem6, &QAction::triggered, this, g.wrap([this] { MenuItem6Click(); }));
    QObject::connect(MenuItem5, &QAction::triggered, this, g.wrap([this] { MenuItem5Click(); }));
    prmsgs->installEventFilter(this);
}

void TForm1::FormCreate()
{
    m_guard.run([this] {
        loadTemplate();

        const QByteArray settings = readWholeFile(dataPath(QStringLiteral("settings/comport.set")));
        qsizetype end = settings.size();
        for (qsizetype i = 0; i < settings.size(); ++i) {
            if (settings[i] == '\r' || settings[i] == '\n') {
                end = i;
                break;
            }
        }
        {
            // Start-up fills the field; that is no user change of the port.
            const QSignalBlocker blocker(COMPORTS);
            COMPORTS->setEditText(QString::fromUtf8(settings.left(end)));
        }
        m_connection->setPortName(COMPORTS->currentText());

        COMPORTSDropDown();
    });
}

void TForm1::loadTemplate()
{
    const GridData grid = loadGridFile(dataPath(QStringLiteral("templates/empty.vmf")));
    gridModel->setGrid(grid.header, grid.rows, grid.columnCount());
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    // The "Clear all filters" label works as a link.
    if (watched == clrfilterlist && event->type() == QEvent::MouseButtonRelease && clrfilterlist->isEnabled()) {
        clearallfilters->trigger();  // the same command as the menu's
        return true;
    }
    if (watched == prmsgs && isListMenuShortcut(event))
        return true;  // left unaccepted, so the menu's shortcut fires
    return QWidget::eventFilter(watched, event);
}

void TForm1::FormResize()
{
    if (width() < kDesignWidth)
        resize(kDesignWidth, height());
}

QString TForm1::spinnerGlyph() const
{
    return m_circlesIndex >= 0 ? kCircles.at(m_circlesIndex) : QString();
}

QString TForm1::counterText() const
{
    // Written after every received line: built in one buffer, without the
    // temporaries of QString::arg.
    char buffer[96];
    char* p = buffer;
    auto put = [&p](std::string_view text) { p = std::copy(text.begin(), text.end(), p); };
    auto number = [&p](int n) { p = std::to_chars(p, p + 12, n).ptr; };
    put("MSGs: ");
    number(prmsgsModel->count());
    put(" IDs: ");
    number(idlistModel->count());
    put(" Filters: ");
    number(filtersModel->count());
    if (const int canErrors = m_connection->canErrorCount(); canErrors > 0) {
        put(" CAN errors: ");
        number(canErrors);
    }
    if (!m_statusNotice.isEmpty())
        return m_statusNotice + QLatin1String("   ") + QLatin1String(buffer, p - buffer);
    return QString::fromLatin1(buffer, p - buffer);
}

void TForm1::showStatusNotice(const QString& text)
{
    m_statusNotice = text;
    m_noticeTimer->start();
    Statusbar->setText(counterText());
}

void TForm1::SerialRxData(const ReceivedLine& line)
{
    m_lineClock.start();
    Label5->setText(spinnerGlyph());
    pipeline->handleLine(QString::fromLatin1(line.text), line.at.steadyUs);
}

int TForm1::tabIndex(QWidget* page) const
{
    // The pages never move; the tab widget's own indexOf walks its layout.
    const auto found = std::find(m_tabPages.begin(), m_tabPages.end(), page);
    return int(found - m_tabPages.begin());
}

void TForm1::setTabCaption(QWidget* page, QStringView prefix, const QString& glyph)
{
    // Called for every received line: compare before building the text.
    const QString& cached = m_tabCaptions[tabIndex(page)];
    if (cached.size() == prefix.size() + glyph.size() && cached.startsWith(prefix) && cached.endsWith(glyph))
        return;
    setTabCaption(page, prefix.toString() + glyph);
}

void TForm1::setTabCaption(QWidget* page, const QString& caption)
{
    // Received lines rewrite these captions many times between two ticks;
    // only a real change is worth the tab bar's relayout.
    const int index = tabIndex(page);
    if (m_tabCaptions[index] == caption)
        return;
    m_tabCaptions[index] = caption;
    // Straight to the bar: the tab widget would lay out and repaint the
    // whole page for every new caption.
    m_tabBar->setCaption(index, caption);
}

void TForm1::Timer2Timer()
{
    const QString portMark = Serial->isOpen() ? QStringLiteral("○") : QStringLiteral("❌");
    setTabCaption(connection, QStringLiteral("Connection ") + portMark);
    GroupBox2->setEnabled(PageControl1->currentWidget() != valuesmonitortab);
    if (m_circlesIndex + 1 == kCircles.size())
        m_circlesIndex = -1;
    m_circlesIndex += 1;
    pipeline->setGlyph(spinnerGlyph());
    // While lines keep coming the tick turns the marks itself rather than put
    // the resting mark back between two lines of a slow bus; the lines that
    // follow then find the glyph already shown.
    const auto turning = [this](const QElapsedTimer& since) {
        return Serial->isOpen() && since.isValid() && since.elapsed() < kReceivingMs;
    };
    Label5->setText(turning(m_lineClock) ? spinnerGlyph() : portMark);
    // A page's caption is its name and a mark while its Listen is pressed.
    const auto mark = [&](QWidget* page, QStringView nameAndSpace, bool on, const QElapsedTimer& since) {
        if (on)
            setTabCaption(page, nameAndSpace, turning(since) ? spinnerGlyph() : QStringLiteral("○"));
        else
            setTabCaption(page, nameAndSpace.chopped(1).toString());
    };
    mark(messagelisttab, u"Message List ", listen->isChecked(), m_listTurned);
    mark(valuesmonitortab, u"Values Monitor ", valuemonitoron->isChecked(), m_monitorTurned);
}

void TForm1::TimerTimer()
{
    connect->setText(QStringLiteral("Connect ") + COMPORTS->currentText());
    addallnewtofilter->setChecked(checkaddtofilter->isChecked());
    filteradded->setChecked(filterit->isChecked());
    autoaddids->setChecked(addids->isChecked());
    delprtmsg->setEnabled(prmsgs->selectionModel()->currentIndex().isValid());
    delselmsg->setEnabled(selectedRow(filters) >= 0);
    delid->setEnabled(selectedRow(idlist) >= 0);
}
