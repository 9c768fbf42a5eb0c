// The bytes a dialog-edit page writes for a value, chosen by the exact name
// in the row's Type column. Whatever the type, the value comes from the
// editor's text in the radix the editor shows, and must parse in full and
// lie within the type's range: a value is never written cut or wrapped.
#pragma once

#include <string>
#include <string_view>

class COData;

enum class EncodeResult {
    Encoded,
    Unsupported, // a type without an encoding (strings, DOMAIN, no type)
    NotANumber,  // the text is not a number of the type in full
    OutOfRange,  // a number the type cannot hold
};

// Integers are read in `radix` (10 or 16). A Signed hexadecimal text may be
// the pattern within the width (FF for INTEGER8 is -1) or the 64-bit
// pattern of a value in range (ffffffffffffff80 is -128); either is
// sign-extended to the bytes written. REAL32 and REAL64 are decimal.
EncodeResult EncodeWriteValue(std::string_view typeText, std::string_view valueText, int radix, COData& out);

// Whether `text` in `radix` and `other` in `otherRadix` both encode for the
// type, and to the same bytes: a Write of either sends the same value.
bool EncodesAlike(std::string_view typeText, std::string_view text, int radix, std::string_view other, int otherRadix);

// The fewest bytes a drive may take the encoded value of the type in: the
// type's own width for integers (3 for a 24-bit type held in 4 bytes, 5 to
// 7 for 40- to 56-bit types held in 8), the encoded size otherwise.
unsigned NarrowestWriteSize(std::string_view typeText, unsigned encodedSize);

// The message shown for a result other than Encoded.
const char* EncodeResultMessage(EncodeResult result);
