/*
 * Sends a whole dictionary through a Vorxmaster: clears the drive's dictionary, sends each entry
 * while counting successes and failures, then saves and reboots only when every entry went
 * through, logging each step. TransmitLogLine formats the per-entry line.
 */
#include "link/DictionaryDownload.h"

#include <cstdio>

#include "link/Vorxmaster.h"

std::string TransmitLogLine(const TCOObject& entry, bool success)
{
    char address[16];
    // Index 0x1018, sub-index 1 give "[1018][01]".
    std::snprintf(address, sizeof address, "[%04X][%02X]", entry.Index, entry.SubIndex);
    return std::string("Transmit -> ") + address + (success ? " - success" : " - fail");
}

DownloadOutcome DownloadDictionary(Vorxmaster& link, const Dictionary& dictionary,
                                   const std::function<void(const std::string&)>& log,
                                   const std::function<bool()>& stopRequested)
{
    DownloadOutcome outcome;
    const TCOObject* entry = dictionary.Head;
    // An empty dictionary leaves Ended at Empty and clears nothing on the drive.
    if (entry == nullptr) {
        log("Object Dictionary is empty");
        return outcome;
    }
    if (!link.ClearDictionary()) {
        log("Clear SRAM - fail");
        outcome.Ended = DownloadOutcome::End::ClearFailed;
        return outcome;
    }
    log("Clear SRAM - success");

    // The first entry always goes; a stop takes effect after the entry being sent.
    bool stopped = false;
    for (; entry != nullptr; entry = entry->NextObject) {
        const bool sent = link.DownloadObject(*entry);
        ++(sent ? outcome.Sent : outcome.Failed);
        log(TransmitLogLine(*entry, sent));
        // Asked only after the entry has been sent and logged.
        stopped = stopRequested();
        if (stopped)
            break;
    }

    if (stopped) {
        log("Transmission abort");
        outcome.Ended = DownloadOutcome::End::Aborted;
        return outcome;
    }
    if (outcome.Failed > 0) {
        // An incomplete dictionary must not become the drive's stored one.
        log("Transmission incomplete: " + std::to_string(outcome.Failed) + " of " +
            std::to_string(outcome.Sent + outcome.Failed) +
            " objects failed\r\nNot saved to EEPROM, no reboot");
        outcome.Ended = DownloadOutcome::End::ObjectsFailed;
        return outcome;
    }
    log("Transmission completely\r\nSaving... Wait...");
    // Reboot is tried whether or not the save succeeded.
    log(link.SaveDictionary() ? "Save to EEPROM success" : "Save to EEPROM fail");
    log("Reboot...");
    log(link.Reboot() ? "Ok!" : "Error!");
    outcome.Ended = DownloadOutcome::End::Completed;
    return outcome;
}
