#include "tform1.h"
#include "filtergroup.h"
#include "idgroup.h"
#include "indicators.h"
#include "listcommands.h"
#include "messagelistpage.h"
#include "connectionpage.h"
#include "valuemonitorpage.h"

#include "anchors.h"
#include "annotationstore.h"
#include "capturerecorder.h"
#include "composerbar.h"
#include "conversions.h"
#include "receivepipeline.h"
#include "reception.h"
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

TForm1::TForm1(const QString& programFolder, Dialogs* dialogs, QWidget* parent)
    : QWidget(parent), m_programFolder(programFolder), m_settings(programFolder + QStringLiteral("settings")),
      m_dialogs(dialogs), m_guard(dialogs, this)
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

    annotations = new AnnotationStore(m_programFolder, this);
    annotations->setObjectName(QStringLiteral("annotations"));
    m_lists = new ListCommands(m_dialogs, m_guard, this);
    // Before the pages: the connection and run list pages drive the timers.
    buildTimers();
    m_anchors = new Anchors(this, QSize(kDesignWidth, kDesignHeight));
    m_composer = new ComposerBar(
        {.window = this, .anchors = m_anchors, .sender = m_sender, .sneder = sneder, .guard = &m_guard});
    buildBottomRow();
    buildPages();
    buildGroups();
    buildPipeline();
    buildTools();

    wireEvents();
    m_anchors->apply();

    Timer->start();
    Timer2->start();
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::setSuccessBoxShown(bool shown)
{
    connection->setSuccessBoxShown(shown);
}

void TForm1::setRecordAtConnect(const QString& path)
{
    connection->setRecordAtConnect(path);
}

void TForm1::openCaptureFile(const QString& path, int speedUp)
{
    m_guard.run([&] { connection->openCaptureFile(path, speedUp); });
}

void TForm1::buildPipeline()
{
    PipelineModels models;
    models.idlist = idlistModel;
    models.idlistfilter = idlistfilterModel;
    models.filters = filtersModel;
    models.prmsgs = prmsgsModel;
    models.grid = gridModel;
    models.gridSelection = valuesmonitortab->gridSelection();
    models.analysis = m_analysis.get();
    models.annotations = annotations;
    pipeline = new ReceivePipeline(models, this);
    pipeline->setObjectName(QStringLiteral("pipeline"));
    m_indicators = new Indicators({.window = this,
                                   .anchors = m_anchors,
                                   .pages = PageControl1,
                                   .connection = connection,
                                   .messageList = messagelisttab,
                                   .valueMonitor = valuesmonitortab,
                                   .runList = runlisttab,
                                   .serial = Serial,
                                   .pipeline = pipeline,
                                   .prmsgs = prmsgsModel,
                                   .ids = idlistModel,
                                   .filters = filtersModel});
    QObject::connect(annotations, &AnnotationStore::notice, m_indicators, &Indicators::showNotice);
    new Reception({.window = this,
                   .serial = Serial,
                   .connection = connection->connection(),
                   .pipeline = pipeline,
                   .indicators = m_indicators,
                   .Timer = Timer,
                   .Timer2 = Timer2,
                   .pages = PageControl1,
                   .messageList = messagelisttab,
                   .valueMonitor = valuesmonitortab,
                   .ids = GroupBox1,
                   .filters = GroupBox2,
                   .guard = &m_guard});
}

void TForm1::wireEvents()
{
    Connection* link = connection->connection();
    QObject::connect(link, &Connection::connected, this, [this](const linetime::Stamp& at) {
        // What a capture opened before connecting showed stays.
        if (!connection->takeListHoldsCapture())
            prmsgsModel->clear();
        prmsgsModel->setTimeOrigin(at.steadyUs);
    });
    QObject::connect(connection, &ConnectionPage::connectedChanged, intervaltext,
                     [this](bool connected) { intervaltext->setEnabled(!connected); });

    // A row picked on the value monitor picks its identifier in the ID list.
    QObject::connect(valuesmonitortab, &ValueMonitorPage::idPicked, GroupBox1,
                     [this](const QString& id) { GroupBox1->pickId(id, false); });


    // A line picked in the message list picks its identifier in the ID
    // list, or none; the list's own action runs only when its selection
    // really changes.
    QObject::connect(messagelisttab, &MessageListPage::idPicked, GroupBox1,
                     [this](const QString& id) { GroupBox1->pickId(id, true); });
}

void TForm1::FormCreate()
{
    m_guard.run([this] {
        valuesmonitortab->loadTemplate();

        connection->loadPortName();
    });
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

void TForm1::FormResize()
{
    if (width() < kDesignWidth)
        resize(kDesignWidth, height());
}
