// The byte protocol between the program and a drive, shared by the link
// session and the simulated drive.
#pragma once

#include <cstdint>

namespace LinkProtocol {
constexpr uint8_t Ack = 0xA0;  // the drive's positive answer; the host's go-on byte
constexpr uint8_t Nak = 0x50;  // the host's cancel byte

constexpr uint8_t CmdOpenSession = 0x02;
constexpr uint8_t CmdCloseSession = 0x03;
constexpr uint8_t CmdReadSerialNumber = 0x04;
constexpr uint8_t CmdWriteSerialNumber = 0x05;
constexpr uint8_t CmdDownloadObject = 0x10;
constexpr uint8_t CmdClearDictionary = 0x11;
constexpr uint8_t CmdSaveDictionary = 0x12;
constexpr uint8_t CmdReadObject = 0x13;
constexpr uint8_t CmdWriteObject = 0x14;
constexpr uint8_t CmdReboot = 0x16;

// One transfer carries at most this many bytes: the length travels as one byte.
constexpr int MaxTransfer = 255;

constexpr int SerialNumberLength = 16;
constexpr int ObjectAddressLength = 3;
constexpr int ReadAnswerLength = 10;
constexpr int SizeAnswerLength = 4;
constexpr int DownloadHeaderLength = 13;

// The word that guards the reboot command; the drive reboots only after it.
// Sent little-endian. The simulated drive expects the same setting.
constexpr uint32_t RebootConfirmation = 0x5AA5C33Cu;
}  // namespace LinkProtocol
