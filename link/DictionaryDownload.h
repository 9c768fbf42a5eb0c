// Sending a whole object dictionary into the drive: clear the drive's
// dictionary, send every entry, then save it and reboot the drive, with one
// log entry per step. No window: the download thread and the benchmark run it.
#pragma once

#include <functional>
#include <string>

#include "od/CODictionary.h"

class Vorxmaster;

struct DownloadOutcome {
    enum class End { Empty, ClearFailed, Aborted, ObjectsFailed, Completed };
    End Ended = End::Empty;
    int Sent = 0;    // entries the drive took
    int Failed = 0;  // entries it did not
};

// Walks the dictionary with its own pointer (not the shared cursor) and never
// changes it. `stopRequested` is asked after every entry; once it holds, the
// download ends there without saving. A download in which any entry failed
// is neither saved to the drive's EEPROM nor followed by a reboot.
DownloadOutcome DownloadDictionary(Vorxmaster& link, const Dictionary& dictionary,
                                   const std::function<void(const std::string&)>& log,
                                   const std::function<bool()>& stopRequested);

// "Transmit -> [1018][01] - success"
std::string TransmitLogLine(const TCOObject& entry, bool success);
