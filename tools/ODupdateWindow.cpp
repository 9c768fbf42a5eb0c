/*
 * Lets the user choose an EDS file and reads it with ParseEdsFile into the dictionary that
 * LoadedDictionary points to and s_loadedDictionary owns, then shows the file's summary. The load
 * button raises StartRequest, or raises AbortRequest while LoaderBusy is set. Log lines and other
 * window changes from the download thread arrive through PostLog and PostChange. They queue in
 * m_posted under m_postedLock, and ApplyPostedChanges applies them on the GUI thread in arrival
 * order. The destructor ends the loader before it frees the dictionary.
 */
#include "tools/ODupdateWindow.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

#include "app/LanguageLoader.h"
#include "app/MainWindow.h"
#include "app/Windows.h"
#include "link/LinkState.h"
#include "od/EdsReader.h"
#include "platform/MessageBox.h"
#include "tools/EDSloader.h"
#include "tools/ODpreviewWindow.h"

Dictionary* LoadedDictionary = nullptr;
bool DictionaryCreated = false;

namespace {
std::unique_ptr<Dictionary> s_loadedDictionary;  // owns LoadedDictionary
}  // namespace

namespace {
// Gives a widget's base the button colour, marking it as display-only.
void PaintButtonFace(QWidget* widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    widget->setPalette(palette);
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* button = new QPushButton(name, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    return button;
}

QPlainTextEdit* MakeMemo(QWidget* parent, const char* name, const QString& text, const QRect& geometry)
{
    auto* memo = new QPlainTextEdit(text, parent);
    memo->setObjectName(name);
    memo->setGeometry(geometry);
    memo->setReadOnly(true);
    PaintButtonFace(memo);
    return memo;
}
}  // namespace

TWindowODupdate::TWindowODupdate(QWidget* owner) : TForm("WindowODupdate", "TWindowODupdate", owner)
{
    SetFixedBorder(453, 210);
    CenterOverMainFormOnFirstShow();

    Titel = NewGroupBox(this, "Titel", QRect(8, 8, 437, 194));
    LoadInfo = MakeMemo(Titel, "LoadInfo", "LoadInfo", QRect(16, 16, 401, 41));
    EDSPathEdit = new QLineEdit(Titel);
    EDSPathEdit->setObjectName("EDSPathEdit");
    EDSPathEdit->setGeometry(16, 63, 297, 21);
    EDSPathEdit->setReadOnly(true);
    PaintButtonFace(EDSPathEdit);
    PathButton = MakeButton(Titel, "PathButton", QRect(328, 63, 89, 21));
    FileInfo = MakeMemo(Titel, "FileInfo", QString(), QRect(16, 90, 401, 63));
    FileInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    LoadODButton = MakeButton(Titel, "LoadODButton", QRect(328, 159, 89, 21));
    PreViewButton = MakeButton(Titel, "PreViewButton", QRect(224, 159, 89, 21));

    connect(PathButton, &QPushButton::clicked, this, &TWindowODupdate::PathButtonClick);
    connect(PreViewButton, &QPushButton::clicked, this, &TWindowODupdate::PreViewButtonClick);
    connect(LoadODButton, &QPushButton::clicked, this, &TWindowODupdate::LoadODButtonClick);

    m_loader = std::make_unique<EDSloader>(this);
}

TWindowODupdate::~TWindowODupdate()
{
    // The loader goes first, so the download thread is no longer reading the dictionary when it is
    // freed. The globals are then cleared so no stale pointer or flag remains.
    m_loader.reset();
    s_loadedDictionary.reset();
    LoadedDictionary = nullptr;
    DictionaryCreated = false;
}

void TWindowODupdate::FormCreate() { LoadLanguage(); }

void TWindowODupdate::LoadLanguage()
{
    LoadWindowLanguage("settings/ODupdateConfig.cfg",
                       {{"WindowODupdate", [this](const QString& caption) { setWindowTitle(caption); }},
                        {"Titel", [this](const QString& caption) { Titel->setTitle(caption); }},
                        {"PathButton", [this](const QString& caption) { PathButton->setText(caption); }},
                        {"LoadODButton",
                         [this](const QString& caption) {
                             LoadODButton->setText(caption);
                             LoadCaption = caption;
                         }},
                        {"LoadInfo", [this](const QString& text) { LoadInfo->setPlainText(text); }},
                        {"PreViewButton", [this](const QString& caption) { PreViewButton->setText(caption); }},
                        {"toggleLoadButton", [this](const QString& caption) { StopCaption = caption; }}},
                       MainWindow);
    // A language switch during a download keeps the button a stop button.
    if (LoaderBusy)
        LoadODButton->setText(StopCaption);
}

void TWindowODupdate::PathButtonClick()
{
    // The download reads the dictionary: it must not change under it.
    if (LoaderBusy || StartRequest)
        return;
    // Made when first wanted: a file dialog costs a sixth of the start-up.
    if (OpenDialogEDS == nullptr) {
        OpenDialogEDS = new QFileDialog(this);
        OpenDialogEDS->setObjectName("OpenDialogEDS");
        OpenDialogEDS->setNameFilter("EDS-file (*.eds)");
        OpenDialogEDS->setFileMode(QFileDialog::ExistingFile);
        OpenDialogEDS->setAcceptMode(QFileDialog::AcceptOpen);
        OpenDialogEDS->setOption(QFileDialog::DontUseNativeDialog);
    }
    // A cancelled dialog leaves the path, the dictionary and the summary as they were.
    if (OpenDialogEDS->exec() != QDialog::Accepted || OpenDialogEDS->selectedFiles().isEmpty())
        return;
    const QString path = OpenDialogEDS->selectedFiles().first();
    // The path is shown even if the reading below fails.
    EDSPathEdit->setText(path);

    // The first reading goes into a new list, kept only once its file loaded.
    std::unique_ptr<Dictionary> fresh;
    // Later readings parse straight into the existing dictionary, so a failed one can leave it
    // changed. LoadODButtonClick checks its Usable flag before any download.
    Dictionary* target = LoadedDictionary;
    if (target == nullptr) {
        fresh = std::make_unique<Dictionary>();
        target = fresh.get();
    }
    EdsReadResult result;
    try {
        result = ParseEdsFile(path.toStdString(), *target);
    } catch (const std::bad_alloc&) {
        // Cut short after it had emptied the dictionary: what is left is no
        // longer the file the summary describes.
        if (!target->Usable)
            FileInfo->clear();
        ShowMessageBox(MainWindow, "Memory allocation error.", "Error", MessageIcon::Error);
        return;
    }
    // Returning here frees fresh, so a failed first reading leaves LoadedDictionary null and
    // DictionaryCreated false.
    if (!result.Loaded) {
        ShowMessageBox(MainWindow, QString::fromStdString(result.Message), "Error", MessageIcon::Error);
        return;
    }
    if (fresh) {
        s_loadedDictionary = std::move(fresh);
        LoadedDictionary = s_loadedDictionary.get();
        DictionaryCreated = true;
    }
    QStringList lines;
    for (const std::string& line : result.FileInfo)
        lines << QString::fromStdString(line);
    FileInfo->setPlainText(lines.join('\n'));
    // The file loaded but is not Ok: the summary is shown and the problem is reported as well.
    if (!result.Ok)
        ShowMessageBox(MainWindow, QString::fromStdString(result.Message), "Error", MessageIcon::Error);
}

void TWindowODupdate::PreViewButtonClick()
{
    if (WindowODpreview)
        WindowODpreview->ShowForm();
}

void TWindowODupdate::LoadODButtonClick()
{
    // This is checked before the busy test, so with the drive gone even a stop click only shows
    // this message.
    if (!Connected) {
        ShowMessageBox(MainWindow, "Device removed. Try again.", "Error", MessageIcon::Error);
        return;
    }
    if (!DictionaryCreated || LoadedDictionary == nullptr) {
        ShowMessageBox(MainWindow, "Can't found EDS-file.", "Warning", MessageIcon::Warning);
        return;
    }
    if (LoaderBusy) {
        // While a download runs, the button acts as a stop button, and a click only raises
        // AbortRequest.
        AbortRequest = true;
        return;
    }
    // A reading that stopped at an error left a partial dictionary: sending
    // it would leave the drive with a dictionary nobody wrote.
    if (!LoadedDictionary->Usable) {
        ShowMessageBox(MainWindow, "The EDS-file has errors: its dictionary is not downloaded. Correct the file and read it again.",
                       "Error", MessageIcon::Error);
        return;
    }
    // Only a request flag; PathButtonClick refuses to reread the file while it is set.
    StartRequest = true;
}

void TWindowODupdate::PostLog(const std::string& line) { Post(line, {}); }

void TWindowODupdate::PostChange(std::function<void()> change) { Post(std::string(), std::move(change)); }

void TWindowODupdate::Post(std::string line, std::function<void()> change)
{
    bool first;
    {
        std::lock_guard lock(m_postedLock);
        // first is read under the same lock as the push, so exactly one post per batch finds the
        // queue empty.
        first = m_posted.empty();
        m_posted.push_back({std::move(line), std::move(change)});
    }
    // One hand-over per batch: whatever arrives before it runs goes with it.
    if (first)
        QMetaObject::invokeMethod(this, &TWindowODupdate::ApplyPostedChanges, Qt::QueuedConnection);
}

void TWindowODupdate::ApplyPostedChanges()
{
    std::vector<Posted> posted;
    {
        std::lock_guard lock(m_postedLock);
        // Swapped out so the lock is not held while changes run; a change that posts again only
        // queues for the next call.
        posted.swap(m_posted);
    }
    QString lines;
    auto appendLines = [&] {
        if (lines.isEmpty())
            return;
        // Drops the final '\n', because appendPlainText starts a new paragraph by itself.
        lines.chop(1);
        FileInfo->appendPlainText(lines);
        lines.clear();
        // The newest line in view, as a log should be.
        FileInfo->verticalScrollBar()->setValue(FileInfo->verticalScrollBar()->maximum());
    };
    for (Posted& item : posted) {
        if (item.change) {
            // Pending lines are appended before the change runs, which keeps the posted order.
            appendLines();
            item.change();
        } else {
            // Each byte becomes one Latin-1 character, and "\r\n" becomes "\n" so CR LF line
            // endings leave no stray carriage return.
            lines += QString::fromLatin1(item.line.data(), static_cast<qsizetype>(item.line.size())).replace("\r\n", "\n") + '\n';
        }
    }
    appendLines();
}
