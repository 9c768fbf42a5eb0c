/*
 * Checks and formats the numbers the user types, turns nine inputs into eight encoded register
 * values, and draws acceleration and deceleration curves of percent against speed. Typed text
 * passes through ApplyInputRule, which uses each input's entry in InputRules to filter characters,
 * clamp the value and rewrite it with PlainDecimal. ApplyMinimums raises inputs that fall below
 * their minimum. CalcRegisters fills the registers and returns the crossing speed, which
 * CalcCurves and MaximumCurrent then take as input. The caller passes in the decimal separator,
 * and LocaleDecimalPointIsDot reports what the C locale uses.
 */
#include "tools/BEMFcalculation.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

using namespace BEMFreg;

namespace {
constexpr double Sqrt2 = 1.4142135623730951;  // std::sqrt(2.0)
constexpr double TwoPi = 6.283185307179586;
constexpr double Pi = 3.141592653589793;

// InputRule indexes this array by the BEMFinput value, so the entries must stay in the enum's
// order, the same order InputValue's switch uses.
const std::array<BEMFinputRule, BEMFinputCount> InputRules{{
    {"VS", 4, 75, 0.1, false, 12, "12"},
    {"HC", 5, 9.9, 0.01, false, 0.5, "0,5"},
    {"AC", 5, 9.9, 0.01, false, 0.5, "0,5"},
    {"DC", 5, 9.9, 0.01, false, 0.5, "0,5"},
    {"RC", 5, 9.9, 0.01, false, 0.5, "0,5"},
    {"SPD", 5, 16000, 1, true, 100, "100"},
    {"Ke", 9, 100, 0.001, false, 0.00001, "0,00001"},
    {"IND", 8, 1000, 0.001, false, 0.001, "0,001"},
    {"RES", 8, 1000, 0.01, false, 0.001, "0,001"},
}};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Raw value x of a register to its encoded value; the range test looks at
// the unrounded x.
void Encode(BEMFregister& reg, double x, double maximum)
{
    // An infinite x, as from a zero divisor in CalcRegisters, also takes this branch and is
    // flagged.
    if (x > maximum) {
        reg.value = static_cast<uint16_t>(maximum);
        reg.outOfLimit = true;
    } else if (x < 0) {
        reg.value = 0;
        reg.outOfLimit = true;
    } else {
        // Values are rounded half up: 254.6 stores 255 without a flag, while 255.2 would have
        // taken the first branch.
        reg.value = static_cast<uint16_t>(x + 0.5);
        reg.outOfLimit = false;
    }
}

double LowSpeedPercent(const BEMFinputs& in, double current, double s)
{
    // This gives the voltage needed, as a percent of VS. For example, with RES 1, current 0.5, s 0
    // and VS 12, it is √2·0.5/12·100 ≈ 5.89.
    return (Sqrt2 * (in.RES * current) + s * 0.25 * in.Ke) / in.VS * 100;
}

double HighSpeedPercent(const BEMFinputs& in, double current, double s)
{
    // IND is scaled by 0.001, as in CalcRegisters, and s·0.25·2π·IND replaces RES from the
    // low-speed form.
    return (Sqrt2 * (s * 0.25 * TwoPi * in.IND * 0.001) * current + s * 0.25 * in.Ke) / in.VS * 100;
}
}  // namespace

const BEMFinputRule& InputRule(BEMFinput input) { return InputRules[static_cast<int>(input)]; }

double& InputValue(BEMFinputs& inputs, BEMFinput input)
{
    switch (input) {
    case BEMFinput::VS: return inputs.VS;
    case BEMFinput::HC: return inputs.HC;
    case BEMFinput::AC: return inputs.AC;
    case BEMFinput::DC: return inputs.DC;
    case BEMFinput::RC: return inputs.RC;
    case BEMFinput::SPD: return inputs.SPD;
    case BEMFinput::Ke: return inputs.Ke;
    case BEMFinput::IND: return inputs.IND;
    // RES falls out of the switch, so every path returns a reference, even for a value outside the
    // enum.
    case BEMFinput::RES: break;
    }
    return inputs.RES;
}

std::string FilterNumber(std::string_view text, bool integerOnly, char separator)
{
    // Any leading minus turns the whole text into "0".
    if (!text.empty() && text.front() == '-')
        return "0";
    // Only the first '.' or ',' is kept, and it is written as the caller's separator. For example,
    // "1,2.5" with '.' becomes "1.25". Integer inputs drop every separator.
    bool separatorAccepted = !integerOnly;
    std::string kept;
    for (char c : text) {
        if (c == '.' || c == ',') {
            if (separatorAccepted) {
                kept += separator;
                separatorAccepted = false;
            }
        } else if (IsDigit(c)) {
            kept += c;
        }
    }
    return kept;
}

std::string PlainDecimal(double value, char separator)
{
    // Zero, NaN and infinities all give "0".
    if (value == 0 || !std::isfinite(value))
        return "0";
    // 15 significant digits as d.dddddddddddddde±x, then placed by hand so
    // no exponent reaches the text.
    char buffer[64];
    const std::to_chars_result result =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific, 14);
    const std::string_view scientific(buffer, static_cast<size_t>(result.ptr - buffer));
    const size_t e = scientific.find('e');
    std::string digits;
    for (char c : scientific.substr(0, e))
        if (IsDigit(c))
            digits += c;
    // atoi reads a signed exponent such as "+03" or "-03".
    int exponent = std::atoi(std::string(scientific.substr(e + 1)).c_str());
    // Trailing zeros are trimmed. For example, 1200 prints as 1.20000000000000e+03, giving digits
    // "12" and exponent 3; the whole part takes four digits, and the result is "1200".
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string text = value < 0 ? "-" : "";
    if (exponent < 0) {
        text += '0';
        text += separator;
        // With exponent -3 and digits "125", this produces "0" + separator + "00" + "125", that is
        // 0.00125.
        text.append(static_cast<size_t>(-exponent - 1), '0');
        text += digits;
        return text;
    }
    const size_t wholeDigits = static_cast<size_t>(exponent) + 1;
    if (digits.size() <= wholeDigits) {
        text += digits;
        text.append(wholeDigits - digits.size(), '0');
    } else {
        text += digits.substr(0, wholeDigits);
        text += separator;
        text += digits.substr(wholeDigits);
    }
    return text;
}

namespace {
// Accepts only digits and the separator. The separator is turned into '.', because from_chars
// ignores the locale. A second separator makes from_chars stop early, so "1.2.3" fails the
// end-pointer check.
bool ParseDecimal(std::string_view text, char separator, double& value)
{
    std::string plain;
    bool anyDigit = false;
    for (char c : text) {
        if (c == separator) {
            plain += '.';
        } else if (IsDigit(c)) {
            plain += c;
            anyDigit = true;
        } else {
            return false;
        }
    }
    if (!anyDigit)
        return false;
    double parsed = 0.0;
    const std::from_chars_result result = std::from_chars(plain.data(), plain.data() + plain.size(), parsed);
    if (result.ec != std::errc() || result.ptr != plain.data() + plain.size())
        return false;
    value = parsed;
    return true;
}
}  // namespace

double ParseClamped(std::string_view text, double minimum, double maximum, char separator, bool& failed)
{
    // When parsing fails, value keeps this minimum, so the result is the minimum and failed is
    // true.
    double value = minimum;
    failed = !ParseDecimal(text, separator, value);
    if (value > maximum)
        return maximum;
    if (value < minimum)
        return minimum;
    return value;
}

InputChange ApplyInputRule(std::string_view text, const BEMFinputRule& rule, char separator)
{
    InputChange change;
    // Empty text gives a change with applies left false.
    if (text.empty())
        return change;
    change.applies = true;
    std::string filtered =
        FilterNumber(text.substr(0, static_cast<size_t>(rule.charactersKept)), rule.integerOnly, separator);
    // Text with no digits, such as "abc", sets the value to 0 and leaves the text as typed.
    if (filtered.empty()) {
        change.value = 0.0;
        change.text = std::string(text);
        return change;
    }
    // The floor is 0 and not rule.minimum, which ApplyMinimums applies separately.
    const double value = ParseClamped(filtered, 0, rule.maximum, separator, change.parseFailed);
    change.value = value;
    // A trailing separator, and zeros after it, stay while the user goes on
    // typing the fraction: rewriting "0.0" as "0" would turn 0.05 into 5.
    const bool typingFraction =
        filtered.back() == separator ||
        (filtered.back() == '0' && filtered.find(separator) != std::string::npos && value < rule.maximum);
    if (!typingFraction)
        filtered = PlainDecimal(value, separator);
    change.text = filtered;
    return change;
}

bool LocaleDecimalPointIsDot()
{
    const char* probe = "1.1";
    char* end = nullptr;
    // strtod follows the C locale's decimal point, so it uses up all three characters only when
    // the point is '.'.
    std::strtod(probe, &end);
    return end == probe + 3;
}

// Listed in register Id order, because OutOfLimitMessage indexes this array with the same number
// as the registers.
const std::array<const char*, BEMFregisterCount> BEMFregisterNames{
    "KVAL_HOLD", "KVAL_ACC", "KVAL_DEC", "KVAL_RUN", "INT_SPEED", "ST_SLP", "FN_SLP_ACC", "FN_SLP_DEC"};

unsigned ApplyMinimums(BEMFinputs& inputs)
{
    unsigned raised = 0;
    for (int i = 0; i < BEMFinputCount; ++i) {
        const auto input = static_cast<BEMFinput>(i);
        double& value = InputValue(inputs, input);
        if (value < InputRule(input).minimum) {
            value = InputRule(input).minimum;
            // Bit i marks input i as raised; for example, raising VS alone returns 1.
            raised |= 1u << i;
        }
    }
    return raised;
}

double CalcRegisters(BEMFregisters& registers, double VS, double HC, double AC, double DC, double RC, double Ke,
                     double IND, double RES)
{
    // Example: RES 1 and IND 1 give 4/(2π·0.001) ≈ 636.6. INT_SPEED then encodes 636.6·16.777216 ≈
    // 10681.
    const double crossingSpeed = 4 * RES / (TwoPi * IND * 0.001);
    Encode(registers[KVAL_HOLD], RES * HC / VS * 256, 255);
    Encode(registers[KVAL_ACC], Sqrt2 * (RES * AC) / VS * 256, 255);
    Encode(registers[KVAL_DEC], Sqrt2 * (RES * DC) / VS * 256, 255);
    Encode(registers[KVAL_RUN], Sqrt2 * (RES * RC) / VS * 256, 255);
    Encode(registers[INT_SPEED], crossingSpeed * 67108864 * 2.5e-7, 16383);
    Encode(registers[ST_SLP], Ke * 0.25 / VS * 65536, 255);
    Encode(registers[FN_SLP_ACC], (Ke + Sqrt2 * (TwoPi * IND * 0.001 * AC)) * 0.25 / VS * 65536, 255);
    Encode(registers[FN_SLP_DEC], (Ke + Sqrt2 * (TwoPi * IND * 0.001 * DC)) * 0.25 / VS * 65536, 255);
    return crossingSpeed;
}

// Formats the value in uppercase hex, padded with zeros to four digits for INT_SPEED and two for
// the rest. For example, 10 gives "0A" and 10681 gives "29B9"; eight chars hold any uint16_t.
std::string RegisterText(BEMFreg::Id id, uint16_t value)
{
    char buffer[8];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
    std::string text(buffer, result.ptr);
    for (char& c : text)
        if (c >= 'a' && c <= 'f')
            c = static_cast<char>(c - 'a' + 'A');
    const size_t width = id == INT_SPEED ? 4 : 2;
    if (text.size() < width)
        text.insert(0, width - text.size(), '0');
    return text;
}

std::string OutOfLimitMessage(const BEMFregisters& registers)
{
    std::string names;
    for (int i = 0; i < BEMFregisterCount; ++i)
        if (registers[i].outOfLimit)
            names += std::string(BEMFregisterNames[i]) + "\r\n";
    // Each flagged register name ends in CRLF, and "out of limit!" follows the last one. With no
    // flags the result is empty.
    return names.empty() ? names : names + "out of limit!";
}

double CurveSpeedStep(double SPD) { return SPD / 100; }

void CalcCurves(const BEMFinputs& inputs, double crossingSpeed, Curve& accCurve, Curve& decCurve)
{
    const double step = CurveSpeedStep(inputs.SPD);
    // Both curves share index n, so their points line up by speed.
    auto setPoint = [&](int n, double speed, bool highSpeed) {
        const auto percent = highSpeed ? HighSpeedPercent : LowSpeedPercent;
        accCurve[n] = CurvePoint{0, 0, speed, percent(inputs, inputs.AC, speed)};
        decCurve[n] = CurvePoint{0, 0, speed, percent(inputs, inputs.DC, speed)};
    };
    double s = 0;
    bool crossed = false;
    int n = 0;
    while (n < CurvePointCount) {
        // When the next step would reach the crossing speed, a point is placed exactly at it using
        // the low-speed formula, and every later point uses the high-speed one. For example, with
        // step 1 and crossing 2.5, the speeds are 1, 2, 2.5 (low), then 3, 4 and so on (high). The
        // extra point leaves the last speed one step lower. If the crossing speed is never
        // reached, every point stays low-speed.
        if (!crossed && s + step >= crossingSpeed) {
            crossed = true;
            setPoint(n++, crossingSpeed, false);
            if (n == CurvePointCount)
                break;
        }
        s += step;
        // px and py stay 0 here, and PlaceCurve sets them later.
        setPoint(n++, s, crossed);
    }
}

SpeedTickList CalcSpeedTicks(double SPD)
{
    SpeedTickList ticks{};
    for (int i = 0; i < 10; ++i)
        ticks[i] = static_cast<int32_t>(i * (SPD * 0.1) + 0.5);
    return ticks;
}

int32_t LabelHalfWidth(int32_t number)
{
    static constexpr int32_t Offsets[] = {3, 7, 10, 14, 17, 21};
    const size_t length = std::to_string(number).size();
    // The offset depends on the printed length, sign included; for example, 100 has three
    // characters and gets 10. Lengths over six give 0.
    return length >= 1 && length <= 6 ? Offsets[length - 1] : 0;
}

bool PlaceCurve(Curve& curve, const PlotArea& plot)
{
    // The last point's speed spans the whole width, and 100 percent spans the height.
    const double xScale = plot.width / curve[CurvePointCount - 1].speed;
    const double yScale = plot.height * 0.01;
    bool cut = false;
    for (CurvePoint& point : curve) {
        point.px = static_cast<int32_t>(point.speed * xScale + 0.5);
        point.py = static_cast<int32_t>(point.percent * yScale + 0.5);
        // Points above the plot are held at the top edge, and the function returns true when any
        // point was cut.
        if (point.py > plot.height) {
            point.py = plot.height;
            cut = true;
        }
    }
    return cut;
}

double MaximumCurrent(const BEMFinputs& in, double crossingSpeed)
{
    // Above the crossing speed, the inductive term sets the limit, and otherwise RES does,
    // mirroring the two curve formulas.
    if (in.SPD > crossingSpeed)
        return (in.VS - in.SPD * 0.25 * in.Ke) / (Sqrt2 * 2 * Pi * (in.SPD * 0.25) * in.IND * 0.001);
    return (in.VS - in.SPD * 0.25 * in.Ke) / (Sqrt2 * in.RES);
}

std::string CurrentWarning(double SPD, double maximumCurrent)
{
    // Always a point, whatever the locale; as long as the number needs.
    char current[400];
    const std::to_chars_result result =
        std::to_chars(current, current + sizeof current, maximumCurrent, std::chars_format::fixed, 3);
    // If to_chars cannot write the number, the current is shown as "?". SPD always prints with '.'
    // through PlainDecimal, for example "… @ 100 Step/s is 1.250 A r.m.s.".
    const std::string currentText = result.ec == std::errc() ? std::string(current, result.ptr) : "?";
    return "WARNING!\r\nMaximum current @ " + PlainDecimal(SPD, '.') + " Step/s is " + currentText + " A r.m.s.";
}
