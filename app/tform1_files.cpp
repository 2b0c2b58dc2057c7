// Saving the lists to files and loading them back.
#include "dialogs.h"
#include "tform1.h"

#include <memory>

namespace {
const QString kOpenTitle = QStringLiteral("Open existing file");
const QString kSaveTitle = QStringLiteral("Save file as");
} // namespace

void TForm1::loadListFile(const QString& filter, TextEncoding& encoding,
                          const std::function<void(const QStringList&)>& replace)
{
    const std::optional<QString> chosen = m_dialogs->openFile(this, kOpenTitle, filter, m_openDialogFile);
    if (!chosen)
        return;
    m_openDialogFile = *chosen;
    // Read whole before anything changes: a failed load leaves the list as it was.
    ListFileData file = ::loadListFile(*chosen);
    encoding = file.encoding;
    replace(file.lines);
}

void TForm1::saveListFile(const QString& filter, TextEncoding encoding, const QStringList& lines)
{
    const std::optional<QString> chosen = m_dialogs->saveFile(this, kSaveTitle, filter, m_saveDialogFile);
    if (!chosen)
        return;
    m_saveDialogFile = *chosen;
    ::saveListFile(*chosen, lines, encoding);
}

void TForm1::bindListFiles(QAction* load, QAction* save, const QString& filter,
                           const std::function<QStringList()>& lines,
                           const std::function<void(const QStringList&)>& replace)
{
    // A list loaded from a file with a byte-order mark is saved with it.
    auto encoding = std::make_shared<TextEncoding>(TextEncoding::Plain);
    bindCommand(load, [this, filter, encoding, replace] { loadListFile(filter, *encoding, replace); });
    bindCommand(save, [this, filter, encoding, lines] { saveListFile(filter, *encoding, lines()); });
}
