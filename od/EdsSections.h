// What an EDS section header names, decided in one place for every reader of
// EDS files (the full reader, the pages' descriptions and the dictionary
// browser), so that no two of them take one section for different objects.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "util/TextLines.h"

struct ObjectAddress {
    uint16_t Index = 0;
    uint8_t SubIndex = 0;
    bool operator==(const ObjectAddress&) const = default;
};

// An object section header is "[XXXX]" (subindex 0) or "[XXXXsubN]", "sub" in
// any letter case: the line begins with "[" and its first "]" or its first
// "sub" stands at the sixth character. XXXX is read as at most four
// hexadecimal digits after leading blanks, without a "0x" prefix ("[0x60]"
// names object 0000); N, trimmed, as at most two. A header in which either
// holds no digit names no object: false.
bool ReadObjectSectionHeader(std::string_view line, ObjectAddress& address);

// Every object named by a section header, once, in the order of its first
// header: a record's [1018] and [1018sub0] give one 1018/00.
std::vector<ObjectAddress> ListObjectSections(const std::vector<std::string_view>& lines);
std::vector<ObjectAddress> ListObjectSections(const TextLines& lines);
