#include "dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QInputDialog>
#include <QMessageBox>

#include <algorithm>

namespace {

// "CANBUS IDs|*.ids" -> "CANBUS IDs (*.ids)", the form Qt's dialogs take.
QString qtFilter(const QString& filter)
{
    const qsizetype bar = filter.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return filter;
    return filter.left(bar) + QStringLiteral(" (") + filter.mid(bar + 1) + QLatin1Char(')');
}

// A width at which the window manager's title bar shows the whole caption
// beside the window icon and its buttons (a line height square each).
int titleWidth(const QString& caption)
{
    const QFontMetrics title(QFontDatabase::systemFont(QFontDatabase::TitleFont));
    return title.horizontalAdvance(caption) + 5 * title.height();
}

} // namespace

void QtDialogs::message(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), text, QMessageBox::Ok, parent);
    box.exec();
}

void QtDialogs::messageNonModal(QWidget* parent, const QString& text, std::function<void()> closed)
{
    auto* box = new QMessageBox(QMessageBox::NoIcon, QApplication::applicationDisplayName(), text, QMessageBox::Ok,
                                parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    QObject::connect(box, &QDialog::finished, box, [closed = std::move(closed)] {
        if (closed)
            closed();
    });
    box->show();
}

Dialogs::ErrorChoice QtDialogs::error(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), text,
                    QMessageBox::Ok | QMessageBox::Abort, parent);
    box.setDefaultButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Abort ? ErrorChoice::Abort : ErrorChoice::Ok;
}

QString QtDialogs::input(QWidget* parent, const QString& caption, const QString& prompt,
                         const QString& defaultAnswer)
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(defaultAnswer);
    // Its layout sets its own minimum size, so the width is given as a size.
    const QSize hint = dialog.sizeHint();
    dialog.resize(std::max(hint.width(), titleWidth(caption)), hint.height());
    return dialog.exec() == QDialog::Accepted ? dialog.textValue() : defaultAnswer;
}

std::optional<QString> QtDialogs::openFile(QWidget* parent, const QString& title, const QString& filter,
                                           const QString& proposedName)
{
    QFileDialog dialog(parent, title, proposedName, qtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // A typed name that does not exist is reported by the load itself.
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!proposedName.isEmpty())
        dialog.selectFile(proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> QtDialogs::saveFile(QWidget* parent, const QString& title, const QString& filter,
                                           const QString& proposedName)
{
    QFileDialog dialog(parent, title, proposedName, qtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!proposedName.isEmpty())
        dialog.selectFile(proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> QtDialogs::saveFileAskingToReplace(QWidget* parent, const QString& title,
                                                          const QString& filter, const QString& proposedName,
                                                          const QString& suffix)
{
    QFileDialog dialog(parent, title, proposedName, qtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The dialog adds the extension before it asks, so the question is
    // about the file that will be written.
    dialog.setDefaultSuffix(suffix);
    if (!proposedName.isEmpty())
        dialog.selectFile(proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}
