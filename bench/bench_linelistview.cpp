// Prints what a shown message list costs as its model grows to a million rows:
// the window's list box (a table view set up as a list), and QListView with
// uniform item sizes for comparison (up to 100,000 rows; beyond that it is too
// slow to wait for).
// Usage: bench_linelistview [--quick]    (--quick stops at 100,000 rows)
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
//
// The model appends one row at a time (one beginInsertRows/endInsertRows
// each) and events are processed every 1000 rows. "scroll" also makes the
// newest row current and selected and scrolls to it before events are
// processed, as the window's "scroll to newest" does after a run of lines.
//
// us/append at N rows: mean over the appends that take the list from
// N - min(N, 10000) to N rows, the event processing included.
// append+events at N rows: one append followed by processEvents(), mean of 20.
// repaint: a synchronous repaint of the whole viewport, mean of 50.
// scroll+repaint: the scroll bar moved to a random place, then repainted, mean of 50.

#include "listbox.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QListView>
#include <QRandomGenerator>
#include <QScrollBar>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Rows made from their number, so that a million of them take no memory.
class GeneratedModel : public QAbstractListModel
{
public:
    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : m_rows; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return QVariant();
        // As cheap as the application's model: one copy of a short line.
        static const QString line = QStringLiteral("0x000 8 0x00 0x00 0x00 0x04 0x05 0x06 0x07 0x08");
        static const char16_t hex[] = u"0123456789ABCDEF";
        const unsigned r = unsigned(index.row());
        QString text = line;
        QChar* c = text.data();
        c[2] = hex[(r >> 8) & 7];
        c[3] = hex[(r >> 4) & 15];
        c[4] = hex[r & 15];
        c[10] = hex[(r >> 12) & 15];
        c[11] = hex[(r >> 8) & 15];
        c[15] = hex[(r >> 20) & 15];
        c[16] = hex[(r >> 16) & 15];
        return text;
    }
    void append()
    {
        beginInsertRows(QModelIndex(), m_rows, m_rows);
        ++m_rows;
        endInsertRows();
    }

private:
    int m_rows = 0;
};

using Clock = std::chrono::steady_clock;

double microsecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

struct Figures
{
    int rows = 0;
    double perAppend = 0;
    double appendAndEvents = 0;
    double repaint = 0;
    double scrollRepaint = 0;
};

// The window's list: bold navy face, the message list's size.
void dress(QAbstractItemView* view)
{
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(14);
    font.setBold(true);
    view->setFont(font);
    QPalette p = view->palette();
    p.setColor(QPalette::Text, QColor(0, 0, 128));
    view->setPalette(p);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->resize(552, 544);
}

std::vector<Figures> run(QAbstractItemView* view, const std::vector<int>& sizes, bool scroll)
{
    GeneratedModel model;
    dress(view);
    view->setModel(&model);
    view->show();
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    QItemSelectionModel* selection = view->selectionModel();
    const auto append = [&] { model.append(); };
    const auto processEvents = [&] {
        if (scroll) {
            const QModelIndex last = model.index(model.rowCount() - 1);
            selection->setCurrentIndex(last, QItemSelectionModel::ClearAndSelect);
            view->scrollTo(last);
        }
        QCoreApplication::processEvents();
    };

    std::vector<Figures> out;
    QRandomGenerator random(7);
    for (int size : sizes) {
        const int window = std::min(size, 10000);
        while (model.rowCount() < size - window) {
            append();
            if (model.rowCount() % 1000 == 0)
                processEvents();
        }
        const Clock::time_point start = Clock::now();
        while (model.rowCount() < size) {
            append();
            if (model.rowCount() % 1000 == 0)
                processEvents();
        }
        Figures f;
        f.rows = size;
        f.perAppend = microsecondsSince(start) / window;

        Clock::time_point t = Clock::now();
        for (int i = 0; i < 20; ++i) {
            append();
            processEvents();
        }
        f.appendAndEvents = microsecondsSince(t) / 20 / 1000;

        t = Clock::now();
        for (int i = 0; i < 50; ++i)
            view->viewport()->repaint();
        f.repaint = microsecondsSince(t) / 50;

        QScrollBar* bar = view->verticalScrollBar();
        t = Clock::now();
        for (int i = 0; i < 50; ++i) {
            bar->setValue(int(random.bounded(bar->maximum() + 1)));
            view->viewport()->repaint();
        }
        f.scrollRepaint = microsecondsSince(t) / 50;
        out.push_back(f);
    }
    view->hide();
    return out;
}

void print(const char* name, const char* mode, const std::vector<Figures>& figures)
{
    for (const Figures& f : figures)
        std::printf("%-14s %-7s %9d %12.2f %16.3f %12.1f %16.1f\n", name, mode, f.rows, f.perAppend, f.appendAndEvents,
                    f.repaint, f.scrollRepaint);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    const std::vector<int> lineSizes = quick ? std::vector<int>{1000, 100000} : std::vector<int>{1000, 100000, 1000000};
    const std::vector<int> listSizes{1000, 100000};

    std::printf("%-14s %-7s %9s %12s %16s %12s %16s\n", "view", "mode", "rows", "us/append", "append+events ms",
                "repaint us", "scroll+repaint us");
    for (bool scroll : {false, true}) {
        const char* mode = scroll ? "scroll" : "append";
        {
            ListBox view;
            print("list box", mode, run(&view, lineSizes, scroll));
        }
        {
            QListView view;
            view.setUniformItemSizes(true);
            print("QListView", mode, run(&view, listSizes, scroll));
        }
    }
    return 0;
}
