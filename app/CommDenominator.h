// The fraction calculator: reduces a numerator and a denominator to lowest
// terms and flashes both fields green on success, red on a bad entry.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/Form.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

class TLowCommD : public TForm {
    Q_OBJECT
public:
    explicit TLowCommD(QWidget* owner = nullptr);
    void FormCreate() override;
    void LoadLanguage() override;

    void CalcClick();
    void TimerTimer();

    static uint32_t Gcd(uint32_t a, uint32_t b);
    // An optionally signed decimal number in the signed 32-bit range, the whole
    // text and nothing else; independent of the locale.
    static std::optional<int32_t> ParseEntry(std::string_view text);

    // The reduced fraction, the sign on the numerator; empty for a zero
    // denominator.
    struct Fraction {
        int64_t Numerator;
        int64_t Denominator;
    };
    static std::optional<Fraction> Reduce(int32_t numerator, int32_t denominator);

    QLabel* NumL = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* DivL = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* NumT = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* DivT = nullptr;
    QPushButton* Calc = nullptr;
    QTimer* Timer = nullptr;

private:
    void SetFieldColour(const QColor& colour);
};
