// The back-EMF window's nine edits on any texts (the input's parts between
// NUL bytes after a first byte that picks the decimal separator), through
// the window's own steps: each edit's rule, then the calculation and the
// chart's geometry. An edit's rule keeps its value within the edit's range
// and, applied again to the text it sets as the window does, settles within
// a round or two on a text that reads back to its value; registers stay
// within their fields and the curves within their plots.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzInput.h"
#include "tools/BEMFcalculation.h"

namespace {

void CheckCurve(const Curve& curve, const PlotArea& plot)
{
    double speed = 0;
    for (const CurvePoint& point : curve) {
        if (!(point.speed >= speed) || !std::isfinite(point.percent) || point.px < 0 || point.px > plot.width ||
            point.py < 0 || point.py > plot.height)
            std::abort();
        speed = point.speed;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    const char separator = (data[0] & 1) ? ',' : '.';
    const auto texts = SplitInput(data + 1, size - 1, BEMFinputCount);

    BEMFinputs inputs;
    for (int i = 0; i < BEMFinputCount; ++i) {
        const BEMFinputRule& rule = InputRule(static_cast<BEMFinput>(i));
        const InputChange change = ApplyInputRule(texts[i], rule, separator);
        if (!change.applies)
            continue;
        if (!(change.value >= 0 && change.value <= rule.maximum))
            std::abort();
        // The window applies the rule again to each text it sets; a leading
        // separator written as "0." can need one more round to fit the edit.
        InputChange settled = change;
        for (int round = 0;; ++round) {
            const InputChange again = ApplyInputRule(settled.text, rule, separator);
            if (again.text == settled.text && again.value == settled.value)
                break;
            if (round == 2 || again.text.size() >= settled.text.size())
                std::abort();
            settled = again;
        }
        bool failed = false;
        if (ParseClamped(settled.text, 0, rule.maximum, separator, failed) != settled.value)
            std::abort();
        InputValue(inputs, static_cast<BEMFinput>(i)) = settled.value;
    }

    ApplyMinimums(inputs);
    for (int i = 0; i < BEMFinputCount; ++i) {
        const BEMFinputRule& rule = InputRule(static_cast<BEMFinput>(i));
        const double value = InputValue(inputs, static_cast<BEMFinput>(i));
        if (!(value >= rule.minimum && value <= std::max(rule.maximum, rule.minimum)))
            std::abort();
    }
    BEMFregisters registers;
    const double crossingSpeed = CalcRegisters(registers, inputs.VS, inputs.HC, inputs.AC, inputs.DC, inputs.RC,
                                               inputs.Ke, inputs.IND, inputs.RES);
    for (int i = 0; i < BEMFregisterCount; ++i) {
        const auto id = static_cast<BEMFreg::Id>(i);
        const size_t width = id == BEMFreg::INT_SPEED ? 4 : 2;
        if (registers[i].value > (id == BEMFreg::INT_SPEED ? 16383 : 255) || RegisterText(id, registers[i].value).size() != width)
            std::abort();
    }
    (void)OutOfLimitMessage(registers);

    Curve acc, dec;
    CalcCurves(inputs, crossingSpeed, acc, dec);
    PlaceCurve(acc, AccPlot);
    PlaceCurve(dec, DecPlot);
    CheckCurve(acc, AccPlot);
    CheckCurve(dec, DecPlot);
    const SpeedTickList ticks = CalcSpeedTicks(inputs.SPD);
    for (size_t k = 1; k < ticks.size(); ++k)
        if (ticks[k] < ticks[k - 1])
            std::abort();
    const double current = MaximumCurrent(inputs, crossingSpeed);
    if (!std::isfinite(current))
        std::abort();
    if (CurrentWarning(inputs.SPD, current).find('?') != std::string::npos)
        std::abort();
    return 0;
}
