// The Message List page: the list of lines not seen before, its search,
// time column and menu.
#include "messagelistpage.h"

#include "anchors.h"
#include "composer.h"
#include "errorguard.h"
#include "frameline.h"
#include "linelistmodel.h"
#include "linetime.h"
#include "listbox.h"
#include "listcommands.h"
#include "makecontrol.h"
#include "receivepipeline.h"
#include "timecolumn.h"
#include "toolport.h"

#include <QAction>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSortFilterProxyModel>

#include <algorithm>

// The parts are copied into p, but the models, composer, list commands and guard they point to
// stay the caller's and must outlive the page, since the handlers use them long after
// construction.
MessageListPage::MessageListPage(const MessageListParts& parts, QWidget* parent) : QWidget(parent), p(parts)
{
    setObjectName(QStringLiteral("messagelisttab"));
    // The controls come first: the menu attaches its actions to the list, and the connections
    // below need both lists, their delegates and the list's selection model.
    buildControls();
    buildMenu();
    const ErrorGuard& g = *p.guard;
    // Clicks and the user's keyboard, not the automatic scroll to the
    // newest line.
    connect(prmsgs, &QAbstractItemView::clicked, this, g.wrap([this] { prmsgsClick(); }));
    // A click on the only selected line changes no selection, so the clicked signal above is what
    // writes that line out again. This one covers moves by keyboard and picks made in the search
    // results, and stays silent while p.lists is quiet, as it is during followNewest().
    connect(prmsgs->selectionModel(), &QItemSelectionModel::selectionChanged, this, g.wrap([this] {
                if (!p.lists->isQuiet())
                    prmsgsClick();
            }));
    connect(msgsearch, &QLineEdit::textChanged, this, g.wrap([this] { searchMessages(msgsearch->text()); }));
    // The cast is unchecked: it relies on buildControls() having given both lists a TimeColumn.
    // The viewport has to be told to repaint, because switching the delegate changes nothing in
    // the model that the views would notice.
    connect(showtime, &QCheckBox::toggled, this, [this](bool on) {
        for (ListBox* list : {prmsgs, prmsgsfound}) {
            static_cast<TimeColumn*>(list->itemDelegate())->setShown(on);
            list->viewport()->update();
        }
    });
    connect(MenuItem6, &QAction::triggered, this, g.wrap([this] { MenuItem6Click(); }));
    connect(MenuItem5, &QAction::triggered, this, g.wrap([this] { MenuItem5Click(); }));
    // The menu's actions are handed over by pointer, so this must follow buildMenu(); before it
    // they are all still null.
    p.lists->bind({.view = prmsgs,
                   .model = p.prmsgs,
                   .fileFilter = QStringLiteral("CANBUS Msg lists|*.mml"),
                   .load = loadfromfile,
                   .save = savelist,
                   .deleteCurrent = {delprtmsg},
                   .clear = {clearallprt}});
    // Ctrl+A and Ctrl+F belong to the list's menu, not to the view's own
    // select-all and find.
    prmsgs->installEventFilter(this);
    // Escape in the search field clears it.
    msgsearch->installEventFilter(this);
    // A list emptied has hidden nothing yet.
    const auto emptied = [this] {
        // Removing rows also reports here when others remain, so the count decides: taking one
        // line of three away leaves the reasons alone, taking the last one clears them and the
        // note.
        if (p.prmsgs->count() == 0) {
            m_hiddenSinceEmpty = 0;
            prmsgs->setPlaceholderText(QString());
        }
    };
    connect(p.prmsgs, &QAbstractItemModel::modelReset, this, emptied);
    connect(p.prmsgs, &QAbstractItemModel::rowsRemoved, this, emptied);
}

void MessageListPage::buildMenu()
{
    prtmenu = new QMenu(this);
    prtmenu->setObjectName(QStringLiteral("prtmenu"));
    dontrepeat = makeItem(prtmenu, "dontrepeat", QStringLiteral("Do not repeat messages"), true, false);
    scrollcheck = makeItem(prtmenu, "scrollcheck", QStringLiteral("Scroll to newest"), true, false);
    prtmenu->addSeparator();
    loadfromfile = makeItem(prtmenu, "loadfromfile", QStringLiteral("Load messages from file.."));
    savelist = makeItem(prtmenu, "savelist", QStringLiteral("Save messages to file..."));
    prtmenu->addSeparator();
    MenuItem6 = makeItem(prtmenu, "MenuItem6", QStringLiteral("Add message from the form"));
    MenuItem6->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    MenuItem5 = makeItem(prtmenu, "MenuItem5", QStringLiteral("Add message from filter"));
    MenuItem5->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    delprtmsg = makeItem(prtmenu, "delprtmsg", QStringLiteral("Delete selected message"));
    // Nothing is current at the start; refresh() enables it once a line is.
    delprtmsg->setEnabled(false);
    clearallprt = makeItem(prtmenu, "clearallprt", QStringLiteral("Clear all messages"));
    // The shortcuts act through the list when it has the focus.
    for (QAction* item : {MenuItem6, MenuItem5})
        item->setShortcutContext(Qt::WidgetShortcut);
    // A widget-context shortcut only works on a widget that owns the action, and being in the menu
    // alone would not make the list one.
    prmsgs->addActions({MenuItem6, MenuItem5});
    connect(prmsgs, &QWidget::customContextMenuRequested, prtmenu,
            [this](const QPoint& pos) { prtmenu->popup(prmsgs->mapToGlobal(pos)); });
}

void MessageListPage::refresh()
{
    // This follows the current line, not the selection, and is read anew at each call, so the item
    // may lag behind the list until the next tick.
    delprtmsg->setEnabled(prmsgs->selectionModel()->currentIndex().isValid());
}

// Filters two widgets, the list and the search field; everything not handled here goes on to the
// base class.
bool MessageListPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == prmsgs && event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The modifiers must be Ctrl and nothing else, so Ctrl+Shift+A, for example, still reaches
        // the view.
        if (key->modifiers() == Qt::ControlModifier && (key->key() == Qt::Key_A || key->key() == Qt::Key_F))
            return true;  // left unaccepted, so the menu's shortcut fires
    }
    // Only a field with text in it takes Escape; from an empty one the key travels on to whatever
    // else uses it.
    if (watched == msgsearch && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !msgsearch->text().isEmpty()) {
        // Clearing emits textChanged, which runs searchMessages() with an empty text and so brings
        // the full list back.
        msgsearch->clear();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Rectangles are x, y, width, height in the page's design size. The top row lines up with the list
// below: the search field ends at 143 + 337 = 480, the time box starts 8 further on at 488 and
// ends at 560, the list's own right edge.
void MessageListPage::buildControls()
{
    QWidget* page = this;
    auto* a = new Anchors(page, kPageDesign);
    listen = makeButton(page, "listen", QStringLiteral("Listen"));
    listen->setCheckable(true);
    a->place(listen, {8, 6, 127, 25});
    prmsgs = makeList(page, "prmsgs", p.prmsgs, QAbstractItemView::ExtendedSelection);
    a->place(prmsgs, {8, 38, 552, 544}, Anchors::All);
    msgsearch = make<QLineEdit>(page, "msgsearch");
    msgsearch->setPlaceholderText(QStringLiteral("Search"));
    msgsearch->setClearButtonEnabled(true);
    a->place(msgsearch, {143, 6, 337, 25}, Anchors::TopLeft | Anchors::Right);
    showtime = makeCheck(page, "showtime", QStringLiteral("Time"), false);
    a->place(showtime, {488, 6, 72, 25}, Anchors::TopRight);
    // It has no model until a search starts, and takes the same rectangle and anchors as the full
    // list, so that swapping the two moves nothing on the page.
    prmsgsfound = makeList(page, "prmsgsfound", nullptr, QAbstractItemView::SingleSelection);
    a->place(prmsgsfound, {8, 38, 552, 544}, Anchors::All);
    prmsgsfound->hide();
    for (ListBox* list : {prmsgs, prmsgsfound})
        list->setItemDelegate(new TimeColumn(list));
}

// Selection changes are wrapped in quietly(), so the handler on selectionChanged does not take
// them for the user's. Without that, following the newest line would overwrite the command field
// each time.
void MessageListPage::followNewest()
{
    QItemSelectionModel* selection = prmsgs->selectionModel();
    const int count = p.prmsgs->count();
    if (count == 0) {
        p.lists->quietly([&] { selection->clear(); });
        return;
    }
    const QModelIndex last = p.prmsgs->index(count - 1);
    p.lists->quietly([&] { selection->setCurrentIndex(last, QItemSelectionModel::ClearAndSelect); });
    prmsgs->scrollTo(last);
    // The search results only scroll; their own current line is left where the user put it.
    if (m_found)
        prmsgsfound->scrollToBottom();
}

// The proxy model lives only as long as the search: the first character typed creates it, further
// typing only changes its filter, and an empty text deletes it.
void MessageListPage::searchMessages(const QString& text)
{
    if (text.isEmpty()) {
        prmsgsfound->hide();
        // The view lets go of the proxy before it is deleted, and m_found returns to null so the
        // next search builds a new one.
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
        m_found->setSourceModel(p.prmsgs);
        // Setting a model gives the view a new selection model, so the connection below has to
        // come after this and be made again for each new proxy.
        prmsgsfound->setModel(m_found);
        // A message picked among those found is picked in the list itself,
        // as a click there would pick it.
        QObject::connect(prmsgsfound->selectionModel(), &QItemSelectionModel::currentChanged, this,
                         p.guard->wrap([this] {
                             // Rows differ between the two lists: if only rows 2 and 5 match, row
                             // 1 of the results is row 5 of the messages. The index is invalid
                             // when the results lose their current line, and then the pick in the
                             // message list stays. A valid pick is not made quietly, so it also
                             // reaches prmsgsClick().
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

// The limit holds for each entry, not for the whole: two entries cut to 20 characters give 20 + 2
// + 20 = 42 with the line break between them.
QString MessageListPage::selectedText(qsizetype maxChars) const
{
    if (!prmsgs->selectionModel()->currentIndex().isValid())
        return {};
    QList<int> rows;
    for (const QModelIndex& index : prmsgs->selectionModel()->selectedRows())
        rows << index.row();
    // The selection model reports rows in no promised order, often that of the clicks, so they are
    // sorted into list order.
    std::sort(rows.begin(), rows.end());
    QStringList texts;
    for (int row : rows)
        texts << p.prmsgs->text(row, maxChars);
    if (texts.size() == 1)
        return texts.constFirst();
    return texts.join(QStringLiteral("\r\n"));
}

// Passes the selected text to the composer first, then announces the identifier. With several
// lines selected, the identifier is that of the topmost one, since the text begins with it. An
// empty text does neither, so the command field keeps what it had.
void MessageListPage::prmsgsClick()
{
    const QString text = selectedText(p.commandChars);
    if (text.isEmpty())
        return;
    p.composer->writeNewcommand(text);
    emit idPicked(text.left(frameline::kIdChars));
}

void MessageListPage::MenuItem6Click()
{
    // Lines added by hand get the steady clock's present reading as their time.
    p.prmsgs->append(composerLine(p.composer->composerTexts()), linetime::steadyMicros());
}

void MessageListPage::MenuItem5Click()
{
    p.prmsgs->append(p.selectedFilter(), linetime::steadyMicros());
}

void MessageListPage::linesHidden(unsigned reasons)
{
    // Once a line shows, the note is done with until the list is emptied.
    if (p.prmsgs->count() > 0) {
        m_hiddenSinceEmpty = 0;
        prmsgs->setPlaceholderText(QString());
        return;
    }
    // Reasons add up over calls: a repeat hidden now and a filtered ID hidden later leave both
    // bits set, and the note then names both.
    m_hiddenSinceEmpty |= reasons;
    prmsgs->setPlaceholderText(hiddenNote(m_hiddenSinceEmpty));
}

// An exact match with the single reason gets a sentence of its own; any mixture is tested bit by
// bit and listed one reason to a line. Captions are asked for at each call, so the note quotes the
// controls as they read now.
QString MessageListPage::hiddenNote(unsigned reasons) const
{
    if (reasons == ReceivePipeline::HiddenKnown)
        return QStringLiteral("Every line so far is known: it is in the message filters. %1 to see them again.")
            .arg(p.clearFiltersCaption());
    QStringList why;
    if (reasons & ReceivePipeline::HiddenKnown)
        why << QStringLiteral("Known lines, in the message filters: %1 to see them again.").arg(p.clearFiltersCaption());
    if (reasons & ReceivePipeline::HiddenIdFiltered)
        why << QStringLiteral("Lines of the IDs in the ID filter list, while \"%1\" is ticked.").arg(p.filterIdsCaption());
    if (reasons & ReceivePipeline::HiddenIdNotShown)
        why << QStringLiteral("Lines of IDs not in the ID filter list, while \"%1\" is ticked.").arg(p.showIdsCaption());
    if (reasons & ReceivePipeline::HiddenRepeat)
        why << QStringLiteral("A repeat of the last line let through, while \"%1\" is ticked.").arg(dontrepeat->text());
    // No known bit set gives an empty note, which leaves the placeholder blank.
    if (why.isEmpty())
        return QString();
    return QStringLiteral("Every line so far is hidden:\n") + why.join(QLatin1Char('\n'));
}
