// The serial number editor's inputs on any texts (the input's parts between
// NUL bytes: model list, line list, a drive's serial number, then the day,
// month, year and number entries). The lists stay within the three digits
// a number travels in; a serial number that is not 16 digits shows nothing;
// the corrections of the entries lead to values that compose a well-formed
// number, which decodes to what was entered.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzInput.h"
#include "tools/SerialNumber.h"

namespace {

void CheckList(const std::vector<std::string>& items)
{
    if (items.empty() || items.size() > MaxSerialItemNumber + 1)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16384)
        return 0;
    const auto parts = SplitInput(data, size, 7);
    const std::vector<std::string> models = ReadSerialItemList(SplitLines(parts[0]));
    const std::vector<std::string> lines = ReadSerialItemList(SplitLines(parts[1]));
    CheckList(models);
    CheckList(lines);

    const SerialNumberView shown = DescribeSerialNumber(parts[2], models, lines);
    if (!IsWellFormedSerialNumber(parts[2]) &&
        (shown.Model != "-" || shown.Line != "-" || shown.Date != "-" || shown.Number != "-"))
        std::abort();

    std::string fields[4] = {std::string(parts[3]), std::string(parts[4]), std::string(parts[5]),
                             std::string(parts[6])};
    SerialEntryCheck check = CheckSerialEntry(fields[0], fields[1], fields[2], fields[3]);
    // Each correction settles its field for good, so four lead to values.
    for (int round = 0; round < 4 && check.Result == SerialEntryCheck::Outcome::Corrected; ++round) {
        const SerialEntryField corrected = check.Field;
        fields[static_cast<int>(corrected)] = check.Correction;
        check = CheckSerialEntry(fields[0], fields[1], fields[2], fields[3]);
        if (check.Result == SerialEntryCheck::Outcome::Corrected &&
            static_cast<int>(check.Field) <= static_cast<int>(corrected))
            std::abort();
    }
    if (check.Result == SerialEntryCheck::Outcome::Corrected)
        std::abort();
    if (check.Result == SerialEntryCheck::Outcome::Incomplete)
        return 0;

    const unsigned model = static_cast<unsigned>(models.size() - 1);
    const unsigned line = static_cast<unsigned>(lines.size() - 1);
    const std::string serial = ComposeSerialNumber(model, line, check.Day, check.Month, check.Year, check.Number);
    if (!IsWellFormedSerialNumber(serial) || serial.back() != SerialCheckDigit(std::string_view(serial).substr(0, 15)))
        std::abort();
    const SerialNumberView view = DescribeSerialNumber(serial, models, lines);
    const int year = check.Year < 2015 ? 2015 : check.Year;
    if (view.Model != models[model] || view.Line != lines[line] ||
        view.Date != std::to_string(check.Day) + "." + std::to_string(check.Month) + "." + std::to_string(year) ||
        view.Number != std::to_string(check.Number))
        std::abort();
    return 0;
}
