// The serial number editor: decodes the connected drive's serial number
// (held in CurrentSNEdit, which the main window fills on every connect and
// empties on every disconnect) and composes a new one from model, line,
// date and number, which Save writes into the drive before rebooting it.
// Showing the window suspends polling; closing it resumes polling.
#pragma once

#include <string>
#include <vector>

#include "platform/Form.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TWindowEditSN : public TForm {
    Q_OBJECT
public:
    explicit TWindowEditSN(QWidget* owner = nullptr);
    void FormCreate() override;
    void LoadLanguage() override;

    void ComposeNewSN();
    void ModelBoxChange();
    void LineBoxChange();
    void NewNumberEditChange();
    void DayEditChange();
    void MonthEditChange();
    void YearEditChange();
    void CurrentSNEditChange();
    void SaveButtonClick();

    QGroupBox* CurrentSN = nullptr;
    QLineEdit* CurrentSNEdit = nullptr;
    QLabel* CurMode = nullptr;
    QLabel* CurLine = nullptr;
    QLabel* ModelCurOut = nullptr;
    QLabel* LineCurOut = nullptr;
    QLabel* CurData = nullptr;
    QLabel* CurNumber = nullptr;
    QLabel* DataCurOut = nullptr;
    QLabel* NumberCurOut = nullptr;
    QGroupBox* NewSN = nullptr;
    QLineEdit* NewSNEdit = nullptr;
    QPushButton* SaveButton = nullptr;
    QLabel* NewModel = nullptr;
    QLabel* NewLine = nullptr;
    QComboBox* ModelBox = nullptr;
    QComboBox* LineBox = nullptr;
    QLabel* NewData = nullptr;
    QLabel* NewNumber = nullptr;
    QLineEdit* DayEdit = nullptr;
    QLineEdit* MonthEdit = nullptr;
    QLineEdit* YearEdit = nullptr;
    QLineEdit* NewNumberEdit = nullptr;

protected:
    void FormShow() override;
    void FormClose() override;

private:
    // Reads a model or line list into its box; false after the fatal exit.
    bool FillItemBox(const std::string& relativePath, QComboBox* box, std::vector<std::string>& items);

    std::vector<std::string> m_models;
    std::vector<std::string> m_lines;
};
