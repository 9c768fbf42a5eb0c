#include "od/EdsReader.h"

#include "od/EdsSections.h"
#include "util/HexText.h"
#include "util/TextLines.h"

#include <algorithm>
#include <array>
#include <bit>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <locale.h>
#include <string_view>

namespace {

constexpr uint16_t AllClasses = Attr::TypeClassMask;

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Leading blanks, an optional sign and decimal digits up to the first other
// character. The digits are taken modulo 2^64, so every text that fits a
// signed or an unsigned 64-bit number is exact and longer ones wrap; callers
// keep the low bits of their width.
bool ScanDecimal(std::string_view text, uint64_t& out)
{
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    uint64_t value = 0;
    size_t digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits)
        value = value * 10 + static_cast<uint64_t>(text[i] - '0');
    if (digits == 0)
        return false;
    out = negative ? (~value + 1) : value;
    return true;
}

locale_t CLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// The C library's readers take a NUL-terminated copy of the value (and stop
// at a NUL inside it).
bool ScanFloat(std::string_view value, float& out)
{
    const std::string text(value);
    char* end = nullptr;
    const float v = strtof_l(text.c_str(), &end, CLocale());
    if (end == text.c_str())
        return false;
    out = v;
    return true;
}

bool ScanDouble(std::string_view value, double& out)
{
    const std::string text(value);
    char* end = nullptr;
    const double v = strtod_l(text.c_str(), &end, CLocale());
    if (end == text.c_str())
        return false;
    out = v;
    return true;
}

// The text after the first "=", trimmed; the whole line trimmed without one.
// A view into the line: the values of a large file are read without copies.
std::string_view KeyValue(std::string_view line)
{
    const size_t eq = line.find('=');
    return Trim(eq == std::string_view::npos ? line : line.substr(eq + 1));
}

// The keys of an entry's lines, each found anywhere in a line.
enum EntryKey : unsigned {
    AccessTypeKey = 1,
    DataTypeKey = 2,
    PdoMappingKey = 4,
    DefaultValueKey = 8,
    LowLimitKey = 16,
    HighLimitKey = 32,
};

// Eight characters as one number, so that the first eight characters of a
// key are compared with the line's in one step.
constexpr uint64_t EightChars(const char (&text)[9])
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(text[i]);
    return v;
}

uint64_t LoadEight(const char* at)
{
    uint64_t v;
    std::memcpy(&v, at, sizeof v);
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap64(v);
    return v;
}

constexpr size_t ShortestKey = 8;  // "DataType", "LowLimit"

// How far a window of ShortestKey characters may move on by its last
// character without passing a place where a key begins: a character found
// in none of the keys' first seven characters moves it by its whole width.
constexpr std::array<uint8_t, 256> KeyWindowSkips()
{
    std::array<uint8_t, 256> skips{};
    skips.fill(ShortestKey);
    for (const char* key : {"AccessType", "DataType", "PDOMapping", "DefaultValue", "LowLimit", "HighLimit"})
        for (size_t j = 0; j + 1 < ShortestKey; ++j) {
            uint8_t& skip = skips[static_cast<unsigned char>(key[j])];
            skip = std::min<uint8_t>(skip, static_cast<uint8_t>(ShortestKey - 1 - j));
        }
    return skips;
}
constexpr std::array<uint8_t, 256> KeyWindowSkip = KeyWindowSkips();

// Which keys occur in the line (every line of a large file goes through
// here). A window as wide as the shortest key moves along the line by the
// skips above, so it stops at every place where a key may begin; there the
// window's first letter tells which key to compare.
unsigned KeysInLine(std::string_view line)
{
    if (line.size() < ShortestKey)
        return 0;
    const char* const text = line.data();
    const size_t last = line.size() - ShortestKey;
    // The characters of a key after its first eight.
    auto tail = [&](size_t at, std::string_view rest) {
        return at + ShortestKey + rest.size() <= line.size() &&
               std::memcmp(text + at + ShortestKey, rest.data(), rest.size()) == 0;
    };
    unsigned found = 0;
    for (size_t i = 0; i <= last; i += KeyWindowSkip[static_cast<unsigned char>(text[i + ShortestKey - 1])]) {
        switch (text[i]) {
        case 'A':
            if (LoadEight(text + i) == EightChars("AccessTy") && tail(i, "pe"))
                found |= AccessTypeKey;
            break;
        case 'D': {
            const uint64_t head = LoadEight(text + i);
            if (head == EightChars("DataType"))
                found |= DataTypeKey;
            else if (head == EightChars("DefaultV") && tail(i, "alue"))
                found |= DefaultValueKey;
            break;
        }
        case 'P':
            if (LoadEight(text + i) == EightChars("PDOMappi") && tail(i, "ng"))
                found |= PdoMappingKey;
            break;
        case 'L':
            if (LoadEight(text + i) == EightChars("LowLimit"))
                found |= LowLimitKey;
            break;
        case 'H':
            if (LoadEight(text + i) == EightChars("HighLimi") && tail(i, "t"))
                found |= HighLimitKey;
            break;
        default:
            break;
        }
    }
    return found;
}

// Stores `text` into `target` by the entry's first class bit. A text that
// holds no readable number leaves `target` as it was. Returns true when a
// text value was stored (its length then is the text class's data size).
bool EncodeValue(uint16_t attributes, std::string_view text, COData& target)
{
    const bool hex = StartsWith(text, "0x");
    const std::string_view digits = hex ? text.substr(2) : text;
    uint64_t v = 0;
    auto integer = [&](int hexWidth) {
        return hex ? ReadHexDigits(digits, hexWidth, v) : ScanDecimal(digits, v);
    };

    if (attributes & (Attr::U8)) {
        if (integer(2))
            target.SetU8(static_cast<uint8_t>(v));
    } else if (attributes & Attr::U16) {
        if (integer(4))
            target.SetU16(static_cast<uint16_t>(v));
    } else if (attributes & Attr::U32) {
        if (integer(8))
            target.SetU32(static_cast<uint32_t>(v));
    } else if (attributes & Attr::U64) {
        if (hex)
            target.SetU64(HexToUInt64(std::string(digits).c_str()));
        else if (ScanDecimal(digits, v))
            target.SetU64(v);
    } else if (attributes & Attr::I8) {
        if (integer(2))
            target.SetU8(static_cast<uint8_t>(v));
    } else if (attributes & Attr::I16) {
        if (integer(4))
            target.SetU16(static_cast<uint16_t>(v));
    } else if (attributes & Attr::I32) {
        if (integer(8))
            target.SetU32(static_cast<uint32_t>(v));
    } else if (attributes & Attr::I64) {
        if (hex)
            target.SetU64(HexToUInt64(std::string(digits).c_str()));
        else if (ScanDecimal(digits, v))
            target.SetU64(v);
    } else if (attributes & Attr::F32) {
        float f;
        if (ScanFloat(text, f))
            target.SetF32(f);
    } else if (attributes & Attr::F64) {
        double d;
        if (ScanDouble(text, d))
            target.SetF64(d);
    } else if (attributes & Attr::Text) {
        // Bytes, not a C string: the data size must match the stored length.
        target.SetBytes(text.data(), static_cast<int32_t>(text.size()));
        return true;
    }
    return false;
}

void ApplyAccessType(TCOObject& entry, std::string_view access)
{
    if (EqualsLowered(access, "ro") || EqualsLowered(access, "const"))
        entry.Attributes |= Attr::ReadOnly;
    else if (EqualsLowered(access, "rw") || EqualsLowered(access, "rwr") || EqualsLowered(access, "rww"))
        entry.Attributes |= Attr::ReadWrite;
    else if (EqualsLowered(access, "wo"))
        entry.Attributes |= Attr::WriteOnly;
}

void ApplyDataType(TCOObject& entry, std::string_view text)
{
    // Read as lower-cased: only the prefix's letter case matters, as digits
    // of either case read alike.
    uint64_t raw = 0;
    const bool hex = text.size() >= 2 && text[0] == '0' && ToLower(text[1]) == 'x';
    bool read = hex ? ReadHexDigits(text.substr(2), 4, raw) : ScanDecimal(text, raw);
    uint16_t classBit = 0;
    uint32_t size = 0;
    // A text that is no number counts as a code without a class of its own.
    if (read && raw <= 0xFFFF && EdsDataTypeClass(static_cast<int>(raw), classBit, size)) {
        entry.Attributes |= classBit;
        if (classBit != Attr::Text)
            entry.DataSize = size;
    }
    if ((entry.Attributes & AllClasses) == 0) {
        entry.Attributes |= Attr::U8;
        entry.DataSize = 1;
    }
}

void ApplyPdoMapping(TCOObject& entry, std::string_view value)
{
    if (!value.empty() && value[0] >= '1' && value[0] <= '9')
        entry.Attributes |= Attr::Mappable;
}

void FillEmpty(COData& data, uint16_t classBits)
{
    if (data.Size != 0)
        return;
    switch (classBits) {
    case Attr::U8: data.SetU8(0); break;
    case Attr::U16: data.SetU16(0); break;
    case Attr::U32: data.SetU32(0); break;
    case Attr::U64: data.SetU64(0); break;
    case Attr::F32: data.SetF32(0.0f); break;
    case Attr::F64: data.SetF64(0.0); break;
    default: break;
    }
}

// Gives every typed entry a value (and its limits, when it has them) of its
// class's width, so that the download never sends an empty buffer.
void CompleteEntry(TCOObject& entry)
{
    const uint16_t a = entry.Attributes;
    const bool limits = (a & Attr::Limits) != 0;
    auto fill = [&](uint16_t classBits, uint16_t as) {
        if (!(a & classBits))
            return;
        FillEmpty(entry.Value, as);
        if (limits) {
            FillEmpty(entry.LowLimit, as);
            FillEmpty(entry.HighLimit, as);
        }
    };
    fill(Attr::U8 | Attr::I8, Attr::U8);
    fill(Attr::U16 | Attr::I16, Attr::U16);
    fill(Attr::U32 | Attr::I32, Attr::U32);
    fill(Attr::U64 | Attr::I64, Attr::U64);
    fill(Attr::F32, Attr::F32);
    fill(Attr::F64, Attr::F64);
    if (a & Attr::Text) {
        static const char eightSpaces[] = "        ";
        if (entry.Value.Size == 0) {
            entry.Value.SetText(eightSpaces);
            entry.DataSize = 8;
        }
        if (limits) {
            if (entry.LowLimit.Size == 0)
                entry.LowLimit.SetText(eightSpaces);
            if (entry.HighLimit.Size == 0)
                entry.HighLimit.SetText(eightSpaces);
        }
    }
}

std::string BaseName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void AppendSummary(const std::vector<std::string_view>& lines, std::vector<std::string>& info)
{
    bool product = false, vendor = false;
    for (const std::string_view line : lines) {
        if (Contains(line, "ProductName")) {
            info.push_back("Product Name: " + std::string(KeyValue(line)));
            product = true;
        }
        if (Contains(line, "VendorName")) {
            info.push_back("Vendor Name: " + std::string(KeyValue(line)));
            vendor = true;
        }
        if (product && vendor)
            break;
    }
}

// The entries of a reading by index and subindex, for the lookup at every
// section header: open addressing in a table kept at most half full.
class EntriesByAddress {
public:
    TCOObject* Find(uint16_t index, uint8_t subIndex) const
    {
        const uint32_t key = Key(index, subIndex);
        for (size_t at = Home(key);; at = (at + 1) & m_mask) {
            if (m_slots[at].Key == key)
                return m_slots[at].Entry;
            if (m_slots[at].Key == 0)
                return nullptr;
        }
    }

    // `entry` must not be in the table yet.
    void Add(TCOObject* entry)
    {
        if ((m_used + 1) * 2 > m_slots.size())
            Grow();
        Place(Key(entry->Index, entry->SubIndex), entry);
        ++m_used;
    }

private:
    struct Slot {
        uint32_t Key = 0;  // the address + 1; 0 marks a free slot
        TCOObject* Entry = nullptr;
    };

    static uint32_t Key(uint16_t index, uint8_t subIndex) { return ((uint32_t(index) << 8) | subIndex) + 1; }
    size_t Home(uint32_t key) const { return (key * 0x9E3779B1u) >> m_shift; }

    void Place(uint32_t key, TCOObject* entry)
    {
        size_t at = Home(key);
        while (m_slots[at].Key != 0)
            at = (at + 1) & m_mask;
        m_slots[at] = {key, entry};
    }

    void Grow()
    {
        std::vector<Slot> old(m_slots.size() * 2);
        old.swap(m_slots);
        m_mask = m_slots.size() - 1;
        --m_shift;
        for (const Slot& slot : old)
            if (slot.Key != 0)
                Place(slot.Key, slot.Entry);
    }

    static constexpr int InitialBits = 10;
    std::vector<Slot> m_slots = std::vector<Slot>(size_t(1) << InitialBits);
    size_t m_mask = (size_t(1) << InitialBits) - 1;
    int m_shift = 32 - InitialBits;
    size_t m_used = 0;
};

}  // namespace

bool EdsDataTypeClass(int code, uint16_t& classBit, uint32_t& dataSize)
{
    struct TypeClass {
        int Code;
        uint16_t ClassBit;
        uint32_t DataSize;
    };
    static constexpr TypeClass table[] = {
        {1, Attr::U8, 1},    {2, Attr::I8, 1},    {3, Attr::I16, 2},   {4, Attr::I32, 4},
        {5, Attr::U8, 1},    {6, Attr::U16, 2},   {7, Attr::U32, 4},   {8, Attr::F32, 4},
        {9, Attr::Text, 0},  {10, Attr::Text, 0}, {11, Attr::Text, 0}, {12, Attr::Text, 0},
        {13, Attr::Text, 0}, {16, Attr::I32, 3},  {17, Attr::F64, 8},  {18, Attr::I64, 5},
        {19, Attr::I64, 6},  {20, Attr::I64, 7},  {21, Attr::I64, 8},  {22, Attr::U32, 3},
        {24, Attr::U64, 5},  {25, Attr::U64, 6},  {26, Attr::U64, 7},  {27, Attr::U64, 8},
    };
    for (const TypeClass& t : table) {
        if (t.Code == code) {
            classBit = t.ClassBit;
            dataSize = t.DataSize;
            return true;
        }
    }
    return false;
}

// The reading itself, on lines that may be views into a file's text.
static EdsReadResult ParseEdsLineViews(const std::vector<std::string_view>& lines, const std::string& fileName,
                                Dictionary& dictionary)
{
    EdsReadResult result;
    result.Loaded = true;
    result.FileInfo.push_back("File name: " + BaseName(fileName));
    result.FileInfo.push_back("Lines: " + std::to_string(lines.size()));
    AppendSummary(lines, result.FileInfo);

    dictionary.Clear();
    // Usable only once the reading has finished: one that an allocation
    // failure cuts short leaves part of a dictionary.
    dictionary.Usable = false;
    // Side index of the entries by index and subindex: the same answer as a
    // Find walk without its cost on large files.
    EntriesByAddress byAddress;

    TCOObject* current = nullptr;  // the entry the section's keys go to
    TCOObject* pending = nullptr;  // a new entry, appended when its section ends
    struct DropPending {
        TCOObject*& entry;
        ~DropPending() { delete entry; }  // an allocation failure left it unappended
    } dropPending{pending};
    int count = 0;

    auto endSection = [&] {
        if (pending != nullptr) {
            TCOObject* const appended = pending;
            pending = nullptr;
            dictionary.Append(appended);
            byAddress.Add(appended);
        }
        current = nullptr;
    };

    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (!line.empty() && line[0] == '[') {
            endSection();
            ObjectAddress address;
            if (!ReadObjectSectionHeader(line, address))
                continue;
            if (TCOObject* known = byAddress.Find(address.Index, address.SubIndex)) {
                current = known;
            } else {
                pending = new TCOObject;
                pending->Index = address.Index;
                pending->SubIndex = address.SubIndex;
                current = pending;
                ++count;
            }
            continue;
        }
        if (current == nullptr)
            continue;

        const unsigned keys = KeysInLine(line);
        if (keys == 0)
            continue;
        TCOObject& entry = *current;
        if (keys & AccessTypeKey)
            ApplyAccessType(entry, KeyValue(line));
        if (keys & DataTypeKey)
            ApplyDataType(entry, KeyValue(line));
        if (keys & PdoMappingKey)
            ApplyPdoMapping(entry, KeyValue(line));

        // A value needs the entry's type: without it the reading stops here.
        auto typed = [&] {
            if (entry.Attributes & AllClasses)
                return true;
            if (pending != nullptr) {
                delete pending;
                pending = nullptr;
                --count;
            }
            result.ErrorLine = static_cast<int>(i + 1);
            result.Message = "Error in line: " + std::to_string(i + 1) + " - type value is not exist.";
            return false;
        };
        bool ok = true;
        if (keys & DefaultValueKey) {
            ok = typed();
            const std::string_view value = KeyValue(line);
            if (ok && EncodeValue(entry.Attributes, value, entry.Value))
                entry.DataSize = static_cast<uint32_t>(value.size());
        }
        if (ok && (keys & LowLimitKey)) {
            entry.Attributes |= Attr::Limits;
            ok = typed();
            if (ok)
                EncodeValue(entry.Attributes, KeyValue(line), entry.LowLimit);
        }
        if (ok && (keys & HighLimitKey)) {
            entry.Attributes |= Attr::Limits;
            ok = typed();
            if (ok)
                EncodeValue(entry.Attributes, KeyValue(line), entry.HighLimit);
        }
        if (!ok) {
            result.ObjectCount = count;
            dictionary.Usable = false;
            return result;
        }
    }
    endSection();

    result.FileInfo.push_back("Object count: " + std::to_string(count));
    result.ObjectCount = count;
    TCOObject* entry = nullptr;
    for (bool more = dictionary.First(entry); more; more = dictionary.Next(entry))
        CompleteEntry(*entry);
    result.Ok = true;
    dictionary.Usable = true;
    return result;
}

EdsReadResult ParseEdsLines(const std::vector<std::string>& lines, const std::string& fileName,
                            Dictionary& dictionary)
{
    return ParseEdsLineViews(std::vector<std::string_view>(lines.begin(), lines.end()), fileName, dictionary);
}

EdsReadResult ParseEdsFile(const std::string& path, Dictionary& dictionary)
{
    std::string text;
    std::error_code error;
    if (std::filesystem::is_directory(path, error) || !LoadTextFile(path, text)) {
        EdsReadResult result;
        result.Message = "Can not found EDS-file. Try again.";
        return result;
    }
    return ParseEdsLineViews(SplitLineViews(text), BaseName(path), dictionary);
}
