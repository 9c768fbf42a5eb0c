// tessaline-drive-sim: a simulated drive on a pseudo-terminal.
//
//   tessaline-drive-sim --eds FILE [--serial 16CHARS] [--link PATH]
//                       [--silent-after N] [--delay MS] [--inner-timeout MS]
//                       [--wrong-answer CMD:STEP:BYTE] [--wrong-size INDEX:SUB:SIZE]
//                       [--hang-up CMD:STEP] [--delay-answer CMD:STEP:MS]
//                       [--drop-read INDEX:SUB] [--split-answer CMD:STEP]
//
// Prints the slave's path as its first line, then serves until SIGTERM or
// SIGINT (or until a --hang-up fault made the drive vanish). Numbers may be
// written in decimal or with a 0x prefix.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "link/LinkProtocol.h"
#include "sim/DriveSim.h"

namespace {

void Usage()
{
    std::fprintf(stderr,
                 "usage: tessaline-drive-sim --eds FILE [--serial 16CHARS] [--link PATH]\n"
                 "       [--silent-after N] [--delay MS] [--inner-timeout MS]\n"
                 "       [--wrong-answer CMD:STEP:BYTE] [--wrong-size INDEX:SUB:SIZE]\n"
                 "       [--hang-up CMD:STEP] [--delay-answer CMD:STEP:MS]\n"
                 "       [--drop-read INDEX:SUB] [--split-answer CMD:STEP]\n");
}

bool ParseNumbers(const char* text, size_t count, std::vector<unsigned long>& out)
{
    out.clear();
    const char* p = text;
    while (true) {
        char* end = nullptr;
        errno = 0;
        const unsigned long v = std::strtoul(p, &end, 0);
        if (end == p || errno != 0)
            return false;
        out.push_back(v);
        if (*end == '\0')
            break;
        if (*end != ':')
            return false;
        p = end + 1;
    }
    return out.size() == count;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string eds, serial, link;
    DriveSim sim;
    // Nothing reads a transcript out of this process: keeping one would only
    // grow under a program that polls for hours.
    sim.SetTranscriptLimit(0);
    std::vector<unsigned long> n;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        auto need = [&]() {
            if (value == nullptr) {
                Usage();
                std::exit(2);
            }
            ++i;
            return value;
        };
        auto bad = [&](const char* what) {
            std::fprintf(stderr, "tessaline-drive-sim: bad %s: %s\n", what, value);
            std::exit(2);
        };
        if (arg == "--eds") {
            eds = need();
        } else if (arg == "--serial") {
            serial = need();
            if (serial.size() != LinkProtocol::SerialNumberLength)
                bad("--serial (16 characters)");
        } else if (arg == "--link") {
            link = need();
        } else if (arg == "--silent-after") {
            if (!ParseNumbers(need(), 1, n))
                bad(arg.c_str());
            sim.SetSilentAfter(static_cast<int>(n[0]));
        } else if (arg == "--delay") {
            if (!ParseNumbers(need(), 1, n))
                bad(arg.c_str());
            sim.SetAnswerDelay(static_cast<int>(n[0]));
        } else if (arg == "--inner-timeout") {
            if (!ParseNumbers(need(), 1, n))
                bad(arg.c_str());
            sim.SetInnerTimeout(static_cast<int>(n[0]));
        } else if (arg == "--wrong-answer") {
            if (!ParseNumbers(need(), 3, n))
                bad(arg.c_str());
            sim.AddStepFault({static_cast<uint8_t>(n[0]), static_cast<int>(n[1]), SimFaultAction::WrongByte,
                              static_cast<uint8_t>(n[2]), 0, true});
        } else if (arg == "--wrong-size") {
            if (!ParseNumbers(need(), 3, n))
                bad(arg.c_str());
            sim.SetWrongSize(static_cast<uint16_t>(n[0]), static_cast<uint8_t>(n[1]),
                             static_cast<uint32_t>(n[2]));
        } else if (arg == "--delay-answer") {
            // One answer of every such operation comes late (a save to a
            // slow EEPROM); a long delay plays a drive that never answers.
            if (!ParseNumbers(need(), 3, n))
                bad(arg.c_str());
            sim.AddStepFault({static_cast<uint8_t>(n[0]), static_cast<int>(n[1]), SimFaultAction::Delay, 0,
                              static_cast<int>(n[2]), true});
        } else if (arg == "--drop-read") {
            // Reads of that object go unanswered, as from a drive whose
            // firmware lacks it; may be given for several objects.
            if (!ParseNumbers(need(), 2, n))
                bad(arg.c_str());
            sim.DropRead(static_cast<uint16_t>(n[0]), static_cast<uint8_t>(n[1]));
        } else if (arg == "--split-answer") {
            // Once: the answer's first byte goes out, its rest only ahead of
            // the next answer, whatever that answers and in whichever
            // session of the port.
            if (!ParseNumbers(need(), 2, n))
                bad(arg.c_str());
            sim.AddStepFault({static_cast<uint8_t>(n[0]), static_cast<int>(n[1]),
                              SimFaultAction::RestWithNextAnswer, 0, 0, false});
        } else if (arg == "--hang-up") {
            if (!ParseNumbers(need(), 2, n))
                bad(arg.c_str());
            sim.AddStepFault({static_cast<uint8_t>(n[0]), static_cast<int>(n[1]), SimFaultAction::HangUp, 0, 0,
                              false});
        } else {
            Usage();
            return 2;
        }
    }
    if (eds.empty()) {
        Usage();
        return 2;
    }
    std::string message;
    if (!sim.LoadEdsFile(eds, &message)) {
        std::fprintf(stderr, "tessaline-drive-sim: %s\n", message.c_str());
        return 1;
    }
    if (!serial.empty())
        sim.SetSerialNumber(serial);

    // Signals are taken by sigtimedwait below; block them before any thread
    // starts so none of them takes the signal instead.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    if (!sim.Start(&message)) {
        std::fprintf(stderr, "tessaline-drive-sim: %s\n", message.c_str());
        return 1;
    }
    std::printf("%s\n", sim.SlavePath().c_str());
    std::fflush(stdout);
    if (!link.empty() && !sim.CreateLink(link)) {
        std::fprintf(stderr, "tessaline-drive-sim: cannot create the link %s: %s\n", link.c_str(),
                     std::strerror(errno));
        sim.Stop();
        return 1;
    }

    const timespec step{0, 100 * 1000 * 1000};
    while (!sim.HungUp()) {
        const int signal = sigtimedwait(&signals, nullptr, &step);
        if (signal == SIGTERM || signal == SIGINT || signal == SIGHUP)
            break;
    }
    sim.Stop();
    return 0;
}
