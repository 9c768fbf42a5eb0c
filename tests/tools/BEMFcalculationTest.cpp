// The compensation calculation without a window: input rules, registers,
// curves, chart geometry and the warning text.
#include <cmath>
#include <gtest/gtest.h>

#include "tools/BEMFcalculation.h"

using namespace BEMFreg;

namespace {
// SPD is not passed to CalcRegisters; the crossing speed it returns goes out only when a pointer
// is given, and the registers start zeroed.
BEMFregisters Calc(const BEMFinputs& in, double* crossing = nullptr)
{
    BEMFregisters registers{};
    const double speed = CalcRegisters(registers, in.VS, in.HC, in.AC, in.DC, in.RC, in.Ke, in.IND, in.RES);
    if (crossing)
        *crossing = speed;
    return registers;
}

// The curves of the initial inputs; returns the crossing speed.
double InitialCurves(Curve& acc, Curve& dec)
{
    double crossing = 0;
    // The same default inputs feed both calls, so the curve's crossing point is the one the
    // registers use.
    Calc(BEMFinputs{}, &crossing);
    CalcCurves(BEMFinputs{}, crossing, acc, dec);
    return crossing;
}

std::vector<std::string> Texts(const BEMFregisters& registers)
{
    std::vector<std::string> texts;
    // The texts follow the register index from 0 upward, the same order as the expected lists.
    for (int i = 0; i < BEMFregisterCount; ++i)
        texts.push_back(RegisterText(static_cast<BEMFreg::Id>(i), registers[i].value));
    return texts;
}
}  // namespace

TEST(BEMFregisters, InitialInputsGiveTheKnownValues)
{
    double crossing = 0;
    const BEMFregisters registers = Calc(BEMFinputs{}, &crossing);
    // The texts are hexadecimal: two digits for each register except INT_SPEED, which has four.
    EXPECT_EQ(Texts(registers), (std::vector<std::string>{"12", "50", "50", "3C", "1583", "21", "5F", "5F"}));
    for (const BEMFregister& reg : registers)
        EXPECT_FALSE(reg.outOfLimit);
    EXPECT_NEAR(crossing, 328.26, 0.01);
    EXPECT_EQ(OutOfLimitMessage(registers), "");
}

TEST(BEMFregisters, RangeIsTestedOnTheUnroundedValue)
{
    // KVAL_HOLD = RES * HC / VS * 256, so with HC 1 and VS 256 it is RES.
    struct Case {
        double raw;
        uint16_t value;
        bool outOfLimit;
    };
    // Only the unrounded value decides the flag: 255.3 and 254.7 both round to 255, but only the
    // first is flagged; 255.0 exactly is allowed. 17.5 rounds up to 18 and 17.49 down to 17.
    for (const Case& c : {Case{255.3, 255, true}, Case{254.7, 255, false}, Case{255.0, 255, false},
                          Case{17.5, 18, false}, Case{17.49, 17, false}}) {
        SCOPED_TRACE(c.raw);
        BEMFinputs in;
        in.VS = 256;
        in.HC = 1;
        in.RES = c.raw;
        const BEMFregister reg = Calc(in)[KVAL_HOLD];
        EXPECT_EQ(reg.value, c.value);
        EXPECT_EQ(reg.outOfLimit, c.outOfLimit);
    }
}

TEST(BEMFregisters, ClampedRegistersAreNamedInTableOrder)
{
    BEMFinputs in;
    in.RES = 1000;  // huge KVALs and crossing speed
    in.IND = 0.001;
    in.Ke = 0.00001;
    const BEMFregisters registers = Calc(in);
    // Clamped registers read as their maximum (FF, 3FFF) or as 00. The message names each one on
    // its own CRLF-ended line, then "out of limit!".
    EXPECT_EQ(Texts(registers), (std::vector<std::string>{"FF", "FF", "FF", "FF", "3FFF", "00", "00", "00"}));
    EXPECT_EQ(OutOfLimitMessage(registers),
              "KVAL_HOLD\r\nKVAL_ACC\r\nKVAL_DEC\r\nKVAL_RUN\r\nINT_SPEED\r\nout of limit!");

    in = BEMFinputs{};
    in.RES = 20;  // the hold row has no factor √2 and stays in range
    const BEMFregisters some = Calc(in);
    EXPECT_EQ(OutOfLimitMessage(some), "KVAL_ACC\r\nKVAL_DEC\r\nKVAL_RUN\r\nINT_SPEED\r\nout of limit!");
    EXPECT_FALSE(some[KVAL_HOLD].outOfLimit);
    EXPECT_EQ(RegisterText(INT_SPEED, 0x12), "0012");
}

TEST(BEMFregisters, MinimumsRaiseOnlyInputsBelowThem)
{
    BEMFinputs in;
    in.VS = 5;
    in.SPD = 100;  // exactly at its minimum
    in.Ke = 0;
    in.RES = 0.0009;
    // The result is a bit mask with bit n set for each raised input n: VS 5 becomes 12, Ke 0
    // becomes 0.00001 and RES 0.0009 becomes 0.001, while SPD sitting exactly at its minimum is
    // left alone.
    const unsigned raised = ApplyMinimums(in);
    EXPECT_EQ(raised, (1u << int(BEMFinput::VS)) | (1u << int(BEMFinput::Ke)) | (1u << int(BEMFinput::RES)));
    EXPECT_EQ(in.VS, 12);
    EXPECT_EQ(in.SPD, 100);
    EXPECT_EQ(in.Ke, 0.00001);
    EXPECT_EQ(in.RES, 0.001);
    EXPECT_EQ(ApplyMinimums(in), 0u);  // a second Calc raises nothing
    // The minimum's text uses a comma as the decimal separator.
    EXPECT_STREQ(InputRule(BEMFinput::HC).minimumText, "0,5");
}

TEST(BEMFcurves, InitialInputsCrossBetweenRegularPointsAndPassFullVoltageNear691)
{
    const BEMFinputs in;
    Curve acc{}, dec{};
    // The 101 points are the regular speeds 10 to 1000 in steps of 10, plus the crossing point
    // placed in order; here 328.26 sits at index 32, between 320 and 330.
    const double crossing = InitialCurves(acc, dec);

    EXPECT_DOUBLE_EQ(acc[0].speed, 10);
    EXPECT_DOUBLE_EQ(acc[31].speed, 320);
    EXPECT_DOUBLE_EQ(acc[32].speed, crossing);
    EXPECT_DOUBLE_EQ(acc[33].speed, 330);
    EXPECT_DOUBLE_EQ(acc[100].speed, 1000);
    // Both formulas meet at the crossing speed: no step in the curve.
    EXPECT_NEAR(acc[32].percent, (acc[31].percent + acc[33].percent) / 2, 0.3);
    for (int i = 0; i < CurvePointCount; ++i) {
        EXPECT_EQ(acc[i].speed, dec[i].speed);
        EXPECT_EQ(acc[i].percent, dec[i].percent);  // AC equals DC
    }
    int firstFull = 0;
    while (acc[firstFull].percent < 100)
        ++firstFull;
    EXPECT_DOUBLE_EQ(acc[firstFull].speed, 700);  // 100 % lies at about 691 step/s
    EXPECT_LT(acc[firstFull - 1].percent, 100);

    BEMFinputs slowDecel = in;
    // Lowering only DC lowers only the deceleration curve.
    slowDecel.DC = 0.5;
    CalcCurves(slowDecel, crossing, acc, dec);
    EXPECT_LT(dec[100].percent, acc[100].percent);
}

TEST(BEMFcurves, CrossingPointTakesItsPlaceOrNone)
{
    BEMFinputs in;
    in.SPD = 100;  // step 1
    Curve acc{}, dec{};

    // Regular speeds run from 1 to 101; a crossing at 328 lies beyond all of them, so the speeds
    // are just 1 to 101.
    CalcCurves(in, 328.0, acc, dec);  // beyond 101 steps: no crossing point
    for (int i = 0; i < CurvePointCount; ++i)
        EXPECT_DOUBLE_EQ(acc[i].speed, i + 1);
    // Percent of supply at 101 step/s: √2·RES·AC plus speed·0.25·Ke, divided by VS.
    EXPECT_NEAR(acc[100].percent, (std::sqrt(2.0) * (in.RES * in.AC) + 101 * 0.25 * in.Ke) / in.VS * 100, 1e-9);

    // A crossing of 100.5 takes the last slot, so the regular point 101 drops out.
    CalcCurves(in, 100.5, acc, dec);  // the 101st place
    EXPECT_DOUBLE_EQ(acc[99].speed, 100);
    EXPECT_DOUBLE_EQ(acc[100].speed, 100.5);

    CalcCurves(in, 0.5, acc, dec);  // before the first regular point
    EXPECT_DOUBLE_EQ(acc[0].speed, 0.5);
    EXPECT_DOUBLE_EQ(acc[100].speed, 100);
}

TEST(BEMFcurves, SpeedTicksRoundHalfUp)
{
    // The ticks are multiples of a tenth of the maximum, rounded half up: 1005 gives 100.5 → 101,
    // 301.5 → 302, 502.5 → 503.
    EXPECT_EQ(CalcSpeedTicks(1000), (SpeedTickList{0, 100, 200, 300, 400, 500, 600, 700, 800, 900}));
    EXPECT_EQ(CalcSpeedTicks(1005), (SpeedTickList{0, 101, 201, 302, 402, 503, 603, 704, 804, 905}));
}

TEST(BEMFchartGeometry, PlotsAndLabelOffsets)
{
    EXPECT_EQ(AccPlot.left, 55);
    EXPECT_EQ(AccPlot.width, 615);
    EXPECT_EQ(AccPlot.baseline, 142);
    EXPECT_EQ(AccPlot.height, 112);
    EXPECT_EQ(DecPlot.baseline, 302);
    EXPECT_EQ(DecPlot.height, 112);
    // The half width grows with the number of characters: -5 counts like 99 because of the sign,
    // and 1000000 gives 0.
    const std::pair<int32_t, int32_t> offsets[] = {{0, 3},     {9, 3},       {-5, 7},  {99, 7},   {100, 10},
                                                   {1000, 14}, {14400, 17}, {100000, 21}, {1000000, 0}};
    for (auto [number, offset] : offsets)
        EXPECT_EQ(LabelHalfWidth(number), offset) << number;
}

TEST(BEMFchartGeometry, PointsAboveFullVoltageAreCutToThePlotTop)
{
    const BEMFinputs in;
    Curve acc{}, dec{};
    const double crossing = InitialCurves(acc, dec);
    // PlaceCurve returns true when at least one point was cut; the last point lands at the plot's
    // full width (615) and full height (112).
    EXPECT_TRUE(PlaceCurve(acc, AccPlot));
    EXPECT_EQ(acc[100].px, 615);
    EXPECT_EQ(acc[100].py, 112);
    EXPECT_EQ(acc[0].px, 6);  // 10 * 0.615 + 0.5
    EXPECT_LT(acc[60].py, 112);

    BEMFinputs low = in;
    low.AC = low.DC = 0.5;
    low.SPD = 300;
    CalcCurves(low, crossing, acc, dec);
    // With lower AC and DC and SPD 300, no point exceeds 100 %, so nothing is cut.
    EXPECT_FALSE(PlaceCurve(acc, AccPlot));

    // Exactly at the top without a cut.
    Curve exact{};
    for (int i = 0; i < CurvePointCount; ++i)
        exact[i] = CurvePoint{0, 0, i + 1.0, i == 50 ? 100.0 : 50.0};
    // A point at exactly 100 % is not counted as cut, yet it still sits at the top.
    EXPECT_FALSE(PlaceCurve(exact, AccPlot));
    EXPECT_EQ(exact[50].py, 112);
}

TEST(BEMFwarning, MaximumCurrentAtTheRunSpeed)
{
    BEMFinputs in;
    double crossing = 0;
    Calc(in, &crossing);
    // The current is printed with three decimals.
    EXPECT_EQ(CurrentWarning(in.SPD, MaximumCurrent(in, crossing)),
              "WARNING!\r\nMaximum current @ 1000 Step/s is 0.844 A r.m.s.");

    in.SPD = 200;  // below the crossing speed: the resistance limits
    // Below the crossing speed, the maximum current is the supply minus the back-EMF, divided by
    // √2 times the resistance.
    EXPECT_NEAR(MaximumCurrent(in, crossing), (12 - 200 * 0.25 * 0.024) / (std::sqrt(2.0) * 1.65), 1e-12);

    in.SPD = 16000;  // back-EMF beyond the supply
    EXPECT_EQ(CurrentWarning(in.SPD, MaximumCurrent(in, crossing)),
              "WARNING!\r\nMaximum current @ 16000 Step/s is -0.739 A r.m.s.");
    // Even a huge value is printed in fixed notation, with no exponent.
    EXPECT_EQ(CurrentWarning(100, -123456789012345.0), "WARNING!\r\nMaximum current @ 100 Step/s is "
                                                       "-123456789012345.000 A r.m.s.");
}

TEST(BEMFinputRules, FilterKeepsDigitsAndTheFirstSeparator)
{
    struct Case {
        const char* text;
        bool integerOnly;
        char separator;
        const char* filtered;
    };
    // Minus signs and letters are dropped ("1e5" gives "15"). Both '.' and ',' become the given
    // separator, and only the first one is kept; integerOnly drops it as well.
    const Case cases[] = {
        {"-3", false, '.', "0"},   {"5-2", false, '.', "52"},   {"12,5", false, '.', "12.5"},
        {"12,5", false, ',', "12,5"}, {"1.2.3", false, '.', "1.23"}, {"1.2.3", false, ',', "1,23"},
        {"abc", false, '.', ""},   {"12.5", true, '.', "125"},  {".5", false, '.', ".5"},
        {"= 0.024", false, '.', "0.024"}, {"1e5", false, '.', "15"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FilterNumber(c.text, c.integerOnly, c.separator), c.filtered)
            << c.text << " sep " << c.separator;
}

TEST(BEMFinputRules, PlainDecimalNotation)
{
    struct Case {
        double value;
        char separator;
        const char* text;
    };
    // The shortest text that round-trips, never with an exponent: 0.1 + 0.2 prints as 0.3, and
    // 1e20 is written out in full.
    const Case cases[] = {{12, '.', "12"},           {0.5, '.', "0.5"},     {0.5, ',', "0,5"},
                          {0.00001, '.', "0.00001"}, {1000, '.', "1000"},   {16000, '.', "16000"},
                          {0.1 + 0.2, '.', "0.3"},   {-0.01, '.', "-0.01"}, {0, '.', "0"},
                          {123456.789, ',', "123456,789"}, {1e20, '.', "100000000000000000000"}};
    for (const Case& c : cases)
        EXPECT_EQ(PlainDecimal(c.value, c.separator), c.text) << c.value;
}

TEST(BEMFinputRules, ChangeRuleCutsFiltersAndClamps)
{
    struct Case {
        BEMFinput input;
        const char* typed;
        char separator;
        const char* text;
        double value;
    };
    // Typed text is filtered, then clamped to the maximum (VS 99 → 75, SPD 99999 → 16000), cut to
    // the allowed decimals (12.345 → 12.3) and stripped of leading zeros. A trailing separator or
    // zero is kept while typing ("12.", "1.0"). Text with no digits, such as "abc", stays as typed
    // with value 0.
    const Case cases[] = {
        {BEMFinput::VS, "-3", '.', "0", 0},
        {BEMFinput::VS, "5-2", '.', "52", 52},
        {BEMFinput::VS, "12,5", '.', "12.5", 12.5},
        {BEMFinput::VS, "12.5", ',', "12,5", 12.5},
        {BEMFinput::HC, "1.2.3", '.', "1.23", 1.23},
        {BEMFinput::HC, "1.2.3", ',', "1,23", 1.23},
        {BEMFinput::VS, "12.", '.', "12.", 12},
        {BEMFinput::VS, "12,", ',', "12,", 12},
        {BEMFinput::VS, "99", '.', "75", 75},
        {BEMFinput::VS, "12.345", '.', "12.3", 12.3},
        {BEMFinput::VS, "1.0", '.', "1.0", 1},
        {BEMFinput::IND, "0.0", '.', "0.0", 0},
        {BEMFinput::IND, "0.05", '.', "0.05", 0.05},
        {BEMFinput::IND, "0.050", ',', "0,050", 0.05},
        {BEMFinput::VS, "80.0", '.', "75", 75},
        {BEMFinput::VS, "012", '.', "12", 12},
        {BEMFinput::VS, "abc", '.', "abc", 0},
        {BEMFinput::SPD, "12.5", '.', "125", 125},
        {BEMFinput::SPD, "99999", '.', "16000", 16000},
        {BEMFinput::Ke, "0,00001", '.', "0.00001", 0.00001},
        {BEMFinput::Ke, "= 0.024", '.', "0.024", 0.024},
        {BEMFinput::IND, "1234.5678", '.', "1000", 1000},
        {BEMFinput::HC, "0,5", ',', "0,5", 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(InputRule(c.input).name) + " " + c.typed);
        const InputChange change = ApplyInputRule(c.typed, InputRule(c.input), c.separator);
        EXPECT_TRUE(change.applies);
        EXPECT_FALSE(change.parseFailed);
        EXPECT_EQ(change.text, c.text);
        EXPECT_DOUBLE_EQ(change.value, c.value);
        // The rewritten text is stable: the rule run again changes nothing.
        const InputChange again = ApplyInputRule(change.text, InputRule(c.input), c.separator);
        EXPECT_EQ(again.text, change.text);
        EXPECT_DOUBLE_EQ(again.value, change.value);
    }

    // Empty text does not apply at all. A lone separator is rewritten to the given one, is marked
    // as a failed parse, and gives 0.
    EXPECT_FALSE(ApplyInputRule("", InputRule(BEMFinput::VS), '.').applies);
    const InputChange lone = ApplyInputRule(",", InputRule(BEMFinput::VS), '.');
    EXPECT_TRUE(lone.parseFailed);
    EXPECT_EQ(lone.text, ".");
    EXPECT_EQ(lone.value, 0);
}
