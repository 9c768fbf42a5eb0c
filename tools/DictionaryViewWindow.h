// The object dictionary browser: lists every object of the connected drive's
// EDS file, shows the clicked object's EDS lines with its type names, and
// hands a double-clicked object to every page that asked for one.
#pragma once

#include <string>

#include "platform/Form.h"
#include "util/TextLines.h"

class QPlainTextEdit;
class QTableView;
class QTimer;
class DictionaryContentsModel;

class TWindowDictionaryView : public TForm {
    Q_OBJECT
public:
    explicit TWindowDictionaryView(QWidget* owner = nullptr);
    void FormCreate() override;
    void LoadLanguage() override;

    // Follows the connection flag, shown or hidden: lists on a connect,
    // clears on a disconnect.
    void ODTimerTimer();
    // Lists the objects of AppDir/dictionary/<fileName>.
    void LoadContents(const std::string& fileName);
    void ClearContents();
    // Shows the current row's description in the memo.
    void ContentsGridClick();
    // Serves the raised add requests in page order with the current row.
    void ContentsGridDblClick();

    QTableView* ContentsGrid = nullptr;
    QPlainTextEdit* DiscriptionMemo = nullptr;
    QTimer* ODTimer = nullptr;
    // The EDS file listed last, without folder; kept when it was unreadable.
    std::string ContentsFileName;

    // Grid rows as the design has them: row 0 the headers, objects from row 1,
    // at least 2 rows (row 1 blank when nothing is listed).
    int RowCount() const;
    std::string Cell(int column, int row) const;

protected:
    void FormClose() override;

private:
    // The current row's index and subindex texts; false on a blank row.
    bool CurrentObject(std::string& indexText, std::string& subText) const;
    // Reads the listed EDS file; shows the message when it cannot.
    bool ReadContentsFile(std::string& text);
    // The lines of the object's sections, read from the file now; false
    // (after the message) when the file cannot be read.
    bool DescribeObject(const std::string& indexText, const std::string& subText, TextLines& description);
    void ShowDescription(const TextLines& lines);

    DictionaryContentsModel* m_model = nullptr;
    bool m_lastConnected = false;
    unsigned m_lastConnectionCount = 0;
};
