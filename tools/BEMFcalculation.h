// Back-EMF compensation without any window: the input rules of the nine
// edits, the eight register values, the two compensation curves and the
// chart's geometry and texts. The compensation window calls these.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The nine inputs, named like their edits: VS in V, HC, AC, DC, RC in A r.m.s.,
// SPD in step/s, Ke in V/Hz, IND in mH, RES in Ohm.
struct BEMFinputs {
    double VS = 12.0;
    double HC = 0.5;
    double AC = 1.6;
    double DC = 1.6;
    double RC = 1.2;
    double SPD = 1000.0;
    double Ke = 0.024;
    double IND = 3.2;
    double RES = 1.65;
};

enum class BEMFinput { VS, HC, AC, DC, RC, SPD, Ke, IND, RES };
constexpr int BEMFinputCount = 9;

// How an input's edit treats its text.
struct BEMFinputRule {
    const char* name;
    int charactersKept;
    double maximum;
    double step;        // of its up-down button
    bool integerOnly;
    double minimum;     // the least value Calc computes with
    const char* minimumText;  // the text Calc writes when it raises the input
};
const BEMFinputRule& InputRule(BEMFinput input);
double& InputValue(BEMFinputs& inputs, BEMFinput input);

// Keeps the digits and the first decimal separator (either '.' or ',',
// written as `separator`); a leading minus gives "0".
std::string FilterNumber(std::string_view text, bool integerOnly, char separator);

// The value written with `separator`, rounded to 15 significant digits,
// without exponent, thousands separators or trailing zeros.
std::string PlainDecimal(double value, char separator);

// Text of digits with at most one `separator` to a number, clamped to
// [minimum, maximum]; `failed` is set for a text without any digit (a lone
// separator), which gives the minimum.
double ParseClamped(std::string_view text, double minimum, double maximum, char separator, bool& failed);

// What the change rule of an input makes of the edit's text.
struct InputChange {
    bool applies = false;      // false: empty text, the input keeps its value
    double value = 0.0;
    std::string text;          // the edit's new text (may equal the old one)
    bool parseFailed = false;  // the filtered text did not convert
};
InputChange ApplyInputRule(std::string_view text, const BEMFinputRule& rule, char separator);

// The locale's text-to-float conversion takes "1.1" whole.
bool LocaleDecimalPointIsDot();

// The eight registers, in the order of computation, display and writing.
namespace BEMFreg {
enum Id { KVAL_HOLD, KVAL_ACC, KVAL_DEC, KVAL_RUN, INT_SPEED, ST_SLP, FN_SLP_ACC, FN_SLP_DEC };
}
constexpr int BEMFregisterCount = 8;
extern const std::array<const char*, BEMFregisterCount> BEMFregisterNames;

struct BEMFregister {
    uint16_t value = 0;
    bool outOfLimit = false;
    uint32_t index = 0;
    uint32_t subIndex = 0;
};
using BEMFregisters = std::array<BEMFregister, BEMFregisterCount>;

// Raises every input below its minimum to it; the bit of each raised input
// (1 << BEMFinput) is set in the result.
unsigned ApplyMinimums(BEMFinputs& inputs);

// Fills value and outOfLimit of the eight registers; returns the speed
// (step/s) where the winding's resistance equals its reactance.
double CalcRegisters(BEMFregisters& registers, double VS, double HC, double AC, double DC, double RC, double Ke,
                     double IND, double RES);

// Upper-case hexadecimal, two digits at least (INT_SPEED four).
std::string RegisterText(BEMFreg::Id id, uint16_t value);
// The names of the clamped registers, one per line, then "out of limit!";
// empty when none was clamped.
std::string OutOfLimitMessage(const BEMFregisters& registers);

struct CurvePoint {
    int32_t px = 0;
    int32_t py = 0;
    double speed = 0.0;    // step/s
    double percent = 0.0;  // winding voltage in percent of VS
};
constexpr int CurvePointCount = 101;
using Curve = std::array<CurvePoint, CurvePointCount>;
using SpeedTickList = std::array<int32_t, 10>;

// The regular points lie one hundredth of SPD apart.
double CurveSpeedStep(double SPD);
// Speeds and percents of both curves (AC for the acceleration curve, DC for
// the deceleration curve), with the crossing point among them.
void CalcCurves(const BEMFinputs& inputs, double crossingSpeed, Curve& accCurve, Curve& decCurve);
SpeedTickList CalcSpeedTicks(double SPD);

// The chart picture and the place of its two plots.
constexpr int ChartWidth = 680;
constexpr int ChartHeight = 320;
struct PlotArea {
    int32_t left;
    int32_t baseline;
    int32_t width;
    int32_t height;
};
constexpr PlotArea AccPlot{55, ChartHeight / 2 - 18, ChartWidth - 10 - 55, ChartHeight / 2 - 18 - 30};
constexpr PlotArea DecPlot{55, ChartHeight - 18, ChartWidth - 10 - 55, ChartHeight / 2 - 18 - 30};

// Pixel offset that centres a number's decimal text under its tick.
int32_t LabelHalfWidth(int32_t number);
// Fills px and py of every point for its plot; true when a point lay above
// 100 percent and was cut to the plot's top.
bool PlaceCurve(Curve& curve, const PlotArea& plot);

// The largest current the supply can drive at SPD.
double MaximumCurrent(const BEMFinputs& inputs, double crossingSpeed);
// "WARNING!\r\nMaximum current @ <SPD> Step/s is <current> A r.m.s."
std::string CurrentWarning(double SPD, double maximumCurrent);
