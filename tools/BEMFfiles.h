// The compensation window's two data files, read without any window: the
// motor types (settings/StepMotorInfo/StepMotorBEMF.con) and the register
// objects per drive type (settings/BEMFcompensationDevice.cfg).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/BEMFcalculation.h"
#include "util/TextLines.h"

// One motor type: its name and the texts for the Ke, IND and RES inputs.
struct MTstruct {
    std::string name;
    std::string ke;
    std::string lm;
    std::string rm;
};
constexpr int MotorTypeLimit = 128;
using MTlist = std::vector<MTstruct>;  // at most MotorTypeLimit entries

// Blocks from a "[MotorType: name]" line to the next "[End]" line (any
// case); a block the file ends inside is not a motor type.
MTlist ReadMotorTypes(const TextLines& lines);

// "[VID/PID=1A2B/00C4]": both IDs in upper-case hexadecimal, four digits at least.
std::string DeviceSectionHeader(uint32_t vendorId, uint32_t productId);

enum class DeviceSection { Read, Missing, Unterminated };

// Zeroes index and subIndex of the eight registers, then sets them from the
// register lines ("KVAL_HOLD 2200.01") of the drive's section. Lines are
// read only once the section's end line is found.
DeviceSection ReadRegisterObjects(const TextLines& lines, uint32_t vendorId, uint32_t productId,
                                  BEMFregisters& registers);
