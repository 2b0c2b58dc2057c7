// Saving the lists to files and loading them back.
#include "linelistmodel.h"
#include "dialogs.h"
#include "runlisttext.h"
#include "tform1.h"

#include <QPlainTextEdit>

namespace {
const QString kIdsFilter = QStringLiteral("CANBUS IDs|*.ids");
const QString kFiltersFilter = QStringLiteral("CANBUS Filters|*.fls");
const QString kMessagesFilter = QStringLiteral("CANBUS Msg lists|*.mml");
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

void TForm1::loadidsClick()
{
    loadListFile(kIdsFilter, m_idlistEncoding,
                 [this](const QStringList& lines) { quietly([&] { idlistModel->setLines(lines); }); });
}

void TForm1::saveidsClick()
{
    saveListFile(kIdsFilter, m_idlistEncoding, idlistModel->lines());
}

void TForm1::loadfiltersClick()
{
    loadListFile(kFiltersFilter, m_filtersEncoding,
                 [this](const QStringList& lines) { quietly([&] { filtersModel->setLines(lines); }); });
}

void TForm1::savefiltersClick()
{
    saveListFile(kFiltersFilter, m_filtersEncoding, filtersModel->lines());
}

void TForm1::loadfromfileClick()
{
    loadListFile(kMessagesFilter, m_prmsgsEncoding,
                 [this](const QStringList& lines) { quietly([&] { prmsgsModel->setLines(lines); }); });
}

void TForm1::savelistClick()
{
    saveListFile(kMessagesFilter, m_prmsgsEncoding, prmsgsModel->lines());
}

void TForm1::loadfromfile1Click()
{
    loadListFile(kMessagesFilter, m_memo1Encoding,
                 [this](const QStringList& lines) { setRunListLines(Memo1, lines); });
}

void TForm1::savelist1Click()
{
    saveListFile(kMessagesFilter, m_memo1Encoding, runListLines(Memo1));
}
