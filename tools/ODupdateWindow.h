// The object dictionary download window: reads a chosen EDS file into
// LoadedDictionary, shows its summary, opens the preview and starts or stops
// the download thread, whose log it shows below the summary.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Form.h"

class Dictionary;
class EDSloader;
class QFileDialog;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The dictionary read from the chosen EDS file; null until the first reading
// that loaded its file. Rebuilt only by PathButtonClick on the GUI thread, and
// never while a download runs; the preview and the download only read it.
extern Dictionary* LoadedDictionary;
extern bool DictionaryCreated;

class TWindowODupdate : public TForm {
    Q_OBJECT
public:
    explicit TWindowODupdate(QWidget* owner = nullptr);
    ~TWindowODupdate() override;  // ends the download thread first
    void FormCreate() override;
    void LoadLanguage() override;

    void PathButtonClick();
    void PreViewButtonClick();
    void LoadODButtonClick();

    QGroupBox* Titel = nullptr;
    QPlainTextEdit* LoadInfo = nullptr;
    QLineEdit* EDSPathEdit = nullptr;
    QPushButton* PathButton = nullptr;
    QPlainTextEdit* FileInfo = nullptr;
    QPushButton* LoadODButton = nullptr;
    QPushButton* PreViewButton = nullptr;
    QFileDialog* OpenDialogEDS = nullptr;

    // The idle caption of LoadODButton and the one it shows while a download runs.
    QString LoadCaption;
    QString StopCaption;

    // From the download thread, any thread: a log line, or any other change
    // of the windows. They take effect on the GUI thread in the order posted;
    // log lines that arrive together are appended in one go.
    void PostLog(const std::string& line);
    void PostChange(std::function<void()> change);

private:
    void ApplyPostedChanges();
    void Post(std::string line, std::function<void()> change);

    struct Posted {
        std::string line;
        std::function<void()> change;  // empty for a log line
    };
    std::mutex m_postedLock;
    std::vector<Posted> m_posted;
    std::unique_ptr<EDSloader> m_loader;  // started by the constructor
};
