/*
 * Checks ValueColumnText, which formats an entry's Value for a table cell from the type bits in
 * its Attributes and a radix. Each case sets the attributes, fills the value through a setter
 * lambda and names the expected text, or null when no text should come back. The cases pin down
 * lower-case hex without leading zeros, negative integers in hex as 64-bit two's complement, and
 * 3-, 5- and 7-byte signed values sign-extended from their top byte. They also cover floats at
 * five significant digits, signed upper-case infinity and NaN, and text up to the first NUL.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "link/ValueText.h"

namespace {

// Set is a std::function so each case can fill COData through whichever typed setter or raw bytes
// it needs.
struct ValueCase {
    const char* Name;
    uint16_t Attributes;
    std::function<void(COData&)> Set;
    // 10 or 16; the float cases show the radix has no effect on floating values, since 0.1f in
    // radix 16 still gives "0.1".
    int Radix;
    const char* Expected;  // null: no text, the cell keeps its text
};

class ValueTextCases : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ValueTextCases, FormatsValueColumn)
{
    const ValueCase& c = GetParam();
    TCOObject entry;
    entry.Attributes = c.Attributes;
    c.Set(entry.Value);
    // An empty optional means the cell keeps its current text, as the Expected comment says.
    const std::optional<std::string> text = ValueColumnText(entry, c.Radix);
    if (c.Expected == nullptr) {
        // The streamed *text is evaluated only when the expectation fails, that is only when the
        // optional holds a value.
        EXPECT_FALSE(text.has_value()) << *text;
        return;
    }
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, c.Expected);
}

// Fills raw bytes, used where a text or short holder needs a length apart from any typed setter.
void Bytes(COData& value, const char* bytes, int length) { value.SetBytes(bytes, length); }

// Worked numbers: I8 -128 in hex is ffffffffffffff80; bytes FE FF FF are -2 because the top byte's
// high bit is set, while FF FF 7F is 0x7FFFFF = 8388607; five bytes ending 80 give -2^39 =
// -549755813888. Floats take exponent form when the decimal exponent is below -4 or at least 5, so
// 0.0001 stays plain, 0.00001 is 1e-05, and 99999.5 rounds to five digits, reaching 1e+05. A
// one-byte holder under U32 reads its missing bytes as zero, and with two class bits set the last
// one decides.
INSTANTIATE_TEST_SUITE_P(
    ValueText, ValueTextCases,
    ::testing::Values(
        ValueCase{"U8Hex", Attr::U8, [](COData& v) { v.SetU8(255); }, 16, "ff"},
        ValueCase{"U8Dec", Attr::U8, [](COData& v) { v.SetU8(255); }, 10, "255"},
        ValueCase{"U16", Attr::U16 | Attr::ReadWrite, [](COData& v) { v.SetU16(0xBEEF); }, 16, "beef"},
        ValueCase{"U32ZeroDec", Attr::U32, [](COData& v) { v.SetU32(0); }, 10, "0"},
        ValueCase{"U32ZeroHex", Attr::U32, [](COData& v) { v.SetU32(0); }, 16, "0"},
        ValueCase{"U32Max", Attr::U32, [](COData& v) { v.SetU32(0xFFFFFFFFu); }, 10, "4294967295"},
        ValueCase{"U64AllBitsHex", Attr::U64, [](COData& v) { v.SetU64(~0ull); }, 16, "ffffffffffffffff"},
        ValueCase{"U64AllBitsDec", Attr::U64, [](COData& v) { v.SetU64(~0ull); }, 10, "18446744073709551615"},
        ValueCase{"I8MinDec", Attr::I8, [](COData& v) { v.SetI8(-128); }, 10, "-128"},
        ValueCase{"I8MinHex", Attr::I8, [](COData& v) { v.SetI8(-128); }, 16, "ffffffffffffff80"},
        ValueCase{"I8MinusOneHex", Attr::I8, [](COData& v) { v.SetI8(-1); }, 16, "ffffffffffffffff"},
        ValueCase{"I16MinusTwoHex", Attr::I16, [](COData& v) { v.SetI16(-2); }, 16, "fffffffffffffffe"},
        ValueCase{"I16PositiveHex", Attr::I16, [](COData& v) { v.SetI16(0x7ABC); }, 16, "7abc"},
        ValueCase{"I32Dec", Attr::I32, [](COData& v) { v.SetI32(-123456); }, 10, "-123456"},
        // INTEGER24 and INTEGER40..56 arrive in 3 and 5 to 7 bytes.
        ValueCase{"I24MinusTwoDec", Attr::I32, [](COData& v) { v.SetBytes("\xFE\xFF\xFF", 3); }, 10, "-2"},
        ValueCase{"I24MinusTwoHex", Attr::I32, [](COData& v) { v.SetBytes("\xFE\xFF\xFF", 3); }, 16, "fffffffffffffffe"},
        ValueCase{"I24PositiveDec", Attr::I32, [](COData& v) { v.SetBytes("\xFF\xFF\x7F", 3); }, 10, "8388607"},
        ValueCase{"I40MinDec", Attr::I64, [](COData& v) { v.SetBytes("\x00\x00\x00\x00\x80", 5); }, 10,
                  "-549755813888"},
        ValueCase{"I56MinusOneDec", Attr::I64, [](COData& v) { v.SetBytes("\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 7); }, 10,
                  "-1"},
        ValueCase{"I64MinDec", Attr::I64, [](COData& v) { v.SetI64(std::numeric_limits<int64_t>::min()); }, 10,
                  "-9223372036854775808"},
        ValueCase{"F32OneAndHalf", Attr::F32, [](COData& v) { v.SetF32(1.5f); }, 10, "1.5"},
        ValueCase{"F32NearestToPointOne", Attr::F32, [](COData& v) { v.SetF32(0.1f); }, 16, "0.1"},
        ValueCase{"F64FiveDigits", Attr::F64, [](COData& v) { v.SetF64(1.234567); }, 10, "1.2346"},
        ValueCase{"F64Plain", Attr::F64, [](COData& v) { v.SetF64(12345); }, 10, "12345"},
        ValueCase{"F64ExponentFrom1e5", Attr::F64, [](COData& v) { v.SetF64(1e5); }, 10, "1e+05"},
        ValueCase{"F64Exponent", Attr::F64, [](COData& v) { v.SetF64(2.5e7); }, 10, "2.5e+07"},
        ValueCase{"F64SmallPlain", Attr::F64, [](COData& v) { v.SetF64(0.0001); }, 10, "0.0001"},
        ValueCase{"F64SmallExponent", Attr::F64, [](COData& v) { v.SetF64(0.00001); }, 10, "1e-05"},
        ValueCase{"F64ThreeDigitExponent", Attr::F64, [](COData& v) { v.SetF64(-1.5e200); }, 10, "-1.5e+200"},
        ValueCase{"F64Zero", Attr::F64, [](COData& v) { v.SetF64(0); }, 10, "0"},
        ValueCase{"F64RoundsUpToNextPower", Attr::F64, [](COData& v) { v.SetF64(99999.5); }, 10, "1e+05"},
        ValueCase{"F64Negative", Attr::F64, [](COData& v) { v.SetF64(-0.5); }, 10, "-0.5"},
        ValueCase{"F32PlusInf", Attr::F32, [](COData& v) { v.SetF32(INFINITY); }, 10, "+INF"},
        ValueCase{"F64MinusInf", Attr::F64, [](COData& v) { v.SetF64(-INFINITY); }, 10, "-INF"},
        ValueCase{"F64PlusNan", Attr::F64, [](COData& v) { v.SetF64(std::fabs(NAN)); }, 10, "+NAN"},
        ValueCase{"F64MinusNan", Attr::F64, [](COData& v) { v.SetF64(-std::fabs(NAN)); }, 10, "-NAN"},
        ValueCase{"TextWhole", Attr::Text, [](COData& v) { Bytes(v, "abc", 3); }, 10, "abc"},
        ValueCase{"TextUpToNul", Attr::Text, [](COData& v) { Bytes(v, "a\0c", 3); }, 10, "a"},
        ValueCase{"TextEmpty", Attr::Text, [](COData& v) { v.Clear(); }, 10, ""},
        ValueCase{"ShortHolderReadsZeros", Attr::U32, [](COData& v) { Bytes(v, "\x01", 1); }, 10, "1"},
        ValueCase{"LastClassBitWins", Attr::U8 | Attr::Text, [](COData& v) { Bytes(v, "A", 1); }, 10, "A"},
        ValueCase{"NoClassBitNoText", Attr::ReadWrite | Attr::Limits, [](COData& v) { v.SetU8(1); }, 10, nullptr}),
    [](const ::testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.Name); });

}  // namespace
