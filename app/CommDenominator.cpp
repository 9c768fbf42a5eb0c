/*
 * Builds a fixed-size calculator window that reduces a fraction entered as two decimal texts.
 * CalcClick parses both edits with ParseEntry and reduces them with Reduce, which uses Gcd. It
 * then either writes the reduced terms back or shows an error box, and tints both edits. The tint
 * lasts until the first tick of Timer, when TimerTimer stops the timer and restores the button
 * colour. Captions come from the window's language file through LoadLanguage.
 */
#include "app/CommDenominator.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <charconv>
#include <cstdlib>

#include "app/LanguageLoader.h"
#include "app/MainWindow.h"
#include "app/Windows.h"
#include "platform/MessageBox.h"

namespace {
// The edits' background after a successful reduction.
const QColor FlashSuccess(0x00, 0xFF, 0x00);  // clLime
// The edits' background after an entry that cannot be reduced.
const QColor FlashError(0xFF, 0x00, 0x00);    // clRed

// adjustSize makes each label exactly fit its starting caption.
QLabel* MakeLabel(QWidget* parent, const char* name, const char* caption, int left, int top)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->move(left, top);
    label->adjustSize();
    return label;
}

// Both edits share the column at x 120, width 121, which is also the Calc button's column.
QLineEdit* MakeEdit(QWidget* parent, const char* name, int top)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(120, top, 121, 21);
    return edit;
}
}  // namespace

TLowCommD::TLowCommD(QWidget* owner) : TForm("LowCommD", "TLowCommD", owner)
{
    setWindowTitle("Lowest Common Denominator");
    // SetFixedBorder fixes the window at 253 by 123.
    SetFixedBorder(253, 123);
    CenterOverMainFormOnFirstShow();

    NumL = MakeLabel(this, "NumL", "Numerator", 16, 16);
    Label2 = MakeLabel(this, "Label2", "____________", 8, 32);
    DivL = MakeLabel(this, "DivL", "Divisor", 16, 54);
    Label5 = MakeLabel(this, "Label5", "=", 94, 37);
    // The font is changed after the label was sized for the default font, so adjustSize runs again
    // below to fit the larger text.
    Label5->setFont(DesignFont(13, true));
    QPalette black = Label5->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    Label5->setPalette(black);
    Label5->adjustSize();
    NumT = MakeEdit(this, "NumT", 13);
    Label4 = MakeLabel(this, "Label4", "____________________", 120, 32);
    DivT = MakeEdit(this, "DivT", 51);
    // The fraction bars sit behind the edits, as drawn in the form.
    Label2->lower();
    Label4->lower();

    Calc = new QPushButton("Calc", this);
    Calc->setObjectName("Calc");
    Calc->setGeometry(120, 85, 121, 25);
    // The edits are read only when Calc is clicked; typing alone changes nothing.
    connect(Calc, &QPushButton::clicked, this, [this] { CalcClick(); });

    Timer = new QTimer(this);
    Timer->setObjectName("Timer");
    // Although the timer repeats, TimerTimer stops it on its first tick, so each flash lasts about
    // 500 ms.
    Timer->setInterval(500);
    Timer->setSingleShot(false);
    connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });

    // The edits start with the button colour, the same colour TimerTimer restores when a flash
    // ends.
    SetFieldColour(palette().color(QPalette::Button));
}

void TLowCommD::FormCreate() { LoadLanguage(); }

void TLowCommD::LoadLanguage()
{
    // NumL and DivL are resized after their new text because a translation can be longer than the
    // design caption. The main window owns any fatal message.
    LoadWindowLanguage("settings/LowCommDenominatorConfig.cfg",
                       {{"LowCommD", [this](const QString& caption) { setWindowTitle(caption); }},
                        {"Calc", [this](const QString& caption) { Calc->setText(caption); }},
                        {"NumL",
                         [this](const QString& caption) {
                             NumL->setText(caption);
                             NumL->adjustSize();
                         }},
                        {"DivL",
                         [this](const QString& caption) {
                             DivL->setText(caption);
                             DivL->adjustSize();
                         }}},
                       MainWindow);
}


// Euclid's remainder loop: Gcd(12, 18) goes (12,18) to (18,12) to (12,6) to (6,0) and gives 6.
// Gcd(0, 5) gives 5, and Gcd(0, 0) gives 0, a case Reduce does not reach because it rejects a zero
// denominator first.
uint32_t TLowCommD::Gcd(uint32_t a, uint32_t b)
{
    while (b != 0) {
        const uint32_t rest = a % b;
        a = b;
        b = rest;
    }
    return a;
}

// The results run as follows. "+5" gives 5 and "-5" gives -5. "+-5", "+", "", " 5" and "5x" give
// nothing. "2147483648" also gives nothing, because from_chars reports it out of range for
// int32_t.
std::optional<int32_t> TLowCommD::ParseEntry(std::string_view text)
{
    // from_chars takes a leading '-' but no '+'; a lone sign or a sign
    // before a second sign is no number.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (text.empty() || text.front() == '-')
            return std::nullopt;
    }
    int32_t value = 0;
    const char* end = text.data() + text.size();
    // The text must be used up to its end; a stop before end means trailing characters.
    const auto [stop, error] = std::from_chars(text.data(), end, value, 10);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

// The sign goes on the numerator, and the denominator comes out positive. For -6/4, g is 2 and the
// signs differ, so the result is -3/2; 6/-4 gives the same. For 0/-7, g is 7 and the result is
// 0/1. For -2147483648/2, g is 2 and the result is -1073741824/1.
std::optional<TLowCommD::Fraction> TLowCommD::Reduce(int32_t numerator, int32_t denominator)
{
    if (denominator == 0)
        return std::nullopt;
    // Magnitudes in 64 bits: the magnitude of -2147483648 does not fit 32 bits signed.
    const int64_t n = numerator;
    const int64_t d = denominator;
    const uint32_t g = Gcd(static_cast<uint32_t>(std::llabs(n)), static_cast<uint32_t>(std::llabs(d)));
    const int64_t sign = (n < 0) != (d < 0) ? -1 : 1;
    // The two divisions are exact because g divides both magnitudes, and g is not zero since the
    // denominator is not zero.
    return Fraction{sign * (std::llabs(n) / g), std::llabs(d) / g};
}

// An entry that cannot be parsed and a zero denominator both lead to the same error path.
void TLowCommD::CalcClick()
{
    const std::optional<int32_t> denominator = ParseEntry(DivT->text().toStdString());
    const std::optional<int32_t> numerator = ParseEntry(NumT->text().toStdString());
    std::optional<Fraction> result;
    if (denominator && numerator)
        result = Reduce(*numerator, *denominator);

    if (!result) {
        ShowMessageBox(MainWindow, "Incorrect entry.", "Error", MessageIcon::Error);
        // The red flash starts once the box is closed.
        SetFieldColour(FlashError);
        // A flash already running is not restarted, so the new colour lasts only until the earlier
        // tick.
        if (!Timer->isActive())
            Timer->start();
        return;
    }
    // The edits are overwritten with the reduced terms, so clicking Calc again reduces them no
    // further (for example 6/4 becomes 3/2 and stays 3/2).
    NumT->setText(QString::number(result->Numerator));
    DivT->setText(QString::number(result->Denominator));
    SetFieldColour(FlashSuccess);
    if (!Timer->isActive())
        Timer->start();
}

// Stopping on the first tick makes the repeating timer act as a one-shot.
void TLowCommD::TimerTimer()
{
    Timer->stop();
    SetFieldColour(palette().color(QPalette::Button));
}

// Base is the role of an edit's text-entry background, so only that area changes colour.
void TLowCommD::SetFieldColour(const QColor& colour)
{
    for (QLineEdit* edit : {NumT, DivT}) {
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, colour);
        edit->setPalette(palette);
    }
}
