#!/usr/bin/env python3
"""Writes the data of the BS2-12 stepper drive type (1A2B:0110): its EDS file,
the object lists of the thirty pages and the value editor's help texts.

The CiA 301 communication and PDO objects (0x1000 to 0x1A07) are taken from
the BD4-24 servo drive's EDS file with the identity patched; every other
object is the stepper's own. Run from the repository root:

    scripts/generate_stepper_dictionary.py
"""

import os
import re

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DICTIONARY = os.path.join(ROOT, "data", "dictionary")
SERVO_EDS = os.path.join(DICTIONARY, "1A2B00C4.eds")
SERVO_HINTS = os.path.join(DICTIONARY, "1A2B00C4", "Hint.hlp")
EDS = os.path.join(DICTIONARY, "1A2B0110.eds")
LISTS = os.path.join(DICTIONARY, "1A2B0110")

BOOLEAN, INTEGER8, INTEGER16, INTEGER32 = 0x01, 0x02, 0x03, 0x04
UNSIGNED8, UNSIGNED16, UNSIGNED32, REAL32 = 0x05, 0x06, 0x07, 0x08
VISIBLE_STRING, REAL64 = 0x09, 0x11

# (index, sub) -> section text lines; sub None for a plain variable.
objects = {}
records = {}  # index -> (name, object type, highest sub)
hints = {}    # (index, sub) -> (English lines, German lines)


def var(index, name, data_type, access, default, low=None, high=None, pdo=0, sub=None):
    lines = ["ParameterName=" + name, "ObjectType=0x7", "DataType=0x%04X" % data_type, "AccessType=" + access]
    if low is not None:
        lines += ["LowLimit=%s" % low, "HighLimit=%s" % high]
    lines += ["DefaultValue=%s" % default, "PDOMapping=%d" % pdo]
    objects[(index, sub)] = lines


def record(index, name, subs, object_type=0x8, count_access="ro"):
    """subs: list of (name, data_type, access, default, low, high, pdo)."""
    records[index] = (name, object_type, len(subs) + 1)
    var(index, "Highest sub-index supported", UNSIGNED8, count_access, len(subs), sub=0)
    for number, (sub_name, data_type, access, default, low, high, pdo) in enumerate(subs, start=1):
        var(index, sub_name, data_type, access, default, low, high, pdo, sub=number)


def hint(index, sub, english, german):
    hints[(index, sub)] = (english.split("\n"), german.split("\n"))


# ---------------------------------------------------------------- objects

# Driver configuration: currents, microstepping, chopper, stall detection.
var(0x2000, "Run current", UNSIGNED16, "rw", 1000, 100, 2000)
var(0x2001, "Acceleration current", UNSIGNED16, "rw", 1200, 100, 2000)
var(0x2002, "Deceleration current", UNSIGNED16, "rw", 1200, 100, 2000)
var(0x2003, "Hold current", UNSIGNED16, "rw", 500, 0, 2000)
var(0x2004, "Current reduction delay", UNSIGNED16, "rw", 500, 0, 10000)
var(0x2005, "Microstep resolution", UNSIGNED16, "rw", 16, 1, 256)
var(0x2006, "Step smoothing", BOOLEAN, "rw", 1)
var(0x2007, "Current control mode", UNSIGNED8, "rw", 0, 0, 1)
var(0x2008, "Chopper decay mode", UNSIGNED8, "rw", 1, 0, 2)
var(0x2009, "Chopper off time", UNSIGNED8, "rw", 4, 1, 15)
var(0x200A, "Node ID", UNSIGNED8, "rw", 1, 1, 127)
var(0x200B, "CAN bit rate code", UNSIGNED8, "rw", 2, 0, 7)
var(0x200C, "Chopper frequency", UNSIGNED8, "rw", 32, 16, 64)
var(0x200D, "Stall detection enable", BOOLEAN, "rw", 0)
var(0x200E, "Stall threshold", UNSIGNED16, "rw", 2000, 31, 4000)
var(0x200F, "Stall reaction", UNSIGNED8, "rw", 1, 0, 2)

# Supply, temperature and identification.
var(0x2010, "Supply voltage", UNSIGNED16, "ro", 0, pdo=1)
var(0x2011, "Over-voltage threshold", UNSIGNED16, "rw", 520, 130, 550)
var(0x2012, "Under-voltage threshold", UNSIGNED16, "rw", 100, 90, 400)
var(0x2013, "Driver temperature", INTEGER16, "ro", 0, pdo=1)
var(0x2014, "Driver temperature limit", INTEGER16, "rw", 850, 400, 1000)
var(0x2017, "Operating hours", UNSIGNED32, "ro", 0)
var(0x2018, "Power-on counter", UNSIGNED16, "ro", 0)
var(0x2019, "Drive serial number text", VISIBLE_STRING, "ro", "BS212-000001")
var(0x201A, "Hardware options", UNSIGNED32, "const", "0x00000001")
var(0x201B, "Firmware build date", VISIBLE_STRING, "const", "2024-09-02")
var(0x201C, "Phase A current", INTEGER16, "ro", 0, pdo=1)
var(0x201D, "Phase B current", INTEGER16, "ro", 0, pdo=1)

# Errors.
record(0x2020, "Error history",
       [("Error history entry %d" % n, UNSIGNED32, "ro", "0x00000000", None, None, 0) for n in range(1, 9)])
var(0x2021, "Error status flags", UNSIGNED32, "ro", "0x00000000", pdo=1)
var(0x2022, "Clear error history", UNSIGNED8, "rw", 0, 0, 1)
var(0x2023, "Error mask", UNSIGNED32, "rw", "0x00000000")
var(0x2024, "Warning flags", UNSIGNED32, "ro", "0x00000000", pdo=1)
var(0x2025, "Fault count", UNSIGNED16, "ro", 0)
var(0x2026, "Stall event count", UNSIGNED16, "ro", 0)
var(0x2027, "Open phase detection enable", BOOLEAN, "rw", 1)

# Inputs and outputs: four digital inputs, two outputs, one analog input.
record(0x2030, "Digital input function",
       [("Input %d function" % n, UNSIGNED8, "rw", default, 0, 12, 0) for n, default in ((1, 1), (2, 2), (3, 3), (4, 5))])
var(0x2031, "Digital input polarity", UNSIGNED8, "rw", "0x00", "0x00", "0x0F")
var(0x2032, "Digital input filter time", UNSIGNED16, "rw", 2, 0, 100)
record(0x2033, "Digital output function",
       [("Output %d function" % n, UNSIGNED8, "rw", n, 0, 7, 0) for n in (1, 2)])
var(0x2034, "Digital output polarity", UNSIGNED8, "rw", "0x00", "0x00", "0x03")
var(0x2035, "Digital input states", UNSIGNED8, "ro", 0, pdo=1)
var(0x2036, "Digital output states", UNSIGNED8, "ro", 0, pdo=1)
var(0x2037, "Brake output enable", BOOLEAN, "rw", 0)
var(0x2038, "Brake release delay", UNSIGNED16, "rw", 100, 0, 2000)
var(0x2039, "Enable input function", UNSIGNED8, "rw", 1, 0, 2)
var(0x2040, "Analog input voltage", INTEGER16, "ro", 0, pdo=1)
var(0x2041, "Analog input offset", INTEGER16, "rw", 0, -1000, 1000)
var(0x2042, "Analog input dead band", UNSIGNED16, "rw", 50, 0, 1000)
var(0x2043, "Analog input filter time", UNSIGNED16, "rw", 5, 0, 500)
var(0x2044, "Analog velocity scale", REAL32, "rw", "2000.0", "-50000.0", "50000.0")
var(0x2045, "Analog velocity mode enable", BOOLEAN, "rw", 0)

# Step/direction input.
var(0x2050, "Step input mode", UNSIGNED8, "rw", 0, 0, 2)
var(0x2051, "Step input filter", UNSIGNED8, "rw", 3, 0, 15)
var(0x2052, "Step input active edge", UNSIGNED8, "rw", 0, 0, 1)
var(0x2053, "Direction input inverted", BOOLEAN, "rw", 0)
var(0x2054, "Step input multiplier", UNSIGNED16, "rw", 1, 1, 256)
var(0x2055, "Step input count", INTEGER32, "ro", 0, pdo=1)
var(0x2056, "Step input frequency", INTEGER32, "ro", 0, pdo=1)
var(0x2057, "Electronic gear numerator", UNSIGNED32, "rw", 1, 1, 65535)
var(0x2058, "Electronic gear denominator", UNSIGNED32, "rw", 1, 1, 65535)

# Motor.
var(0x2060, "Full steps per revolution", UNSIGNED16, "rw", 200, 24, 400)
var(0x2061, "Phase resistance", REAL32, "rw", "1.2", "0.05", "50.0")
var(0x2062, "Phase inductance", REAL32, "rw", "2.8", "0.1", "100.0")
var(0x2063, "Back-EMF constant", REAL32, "rw", "0.045", "0.001", "1.0")
var(0x2064, "Holding torque", REAL32, "rw", "0.9", "0.01", "20.0")
var(0x2065, "Rotor inertia", REAL32, "rw", "300.0", "1.0", "10000.0")
var(0x2066, "Motor model", VISIBLE_STRING, "rw", "BSM57-56")
var(0x2067, "Encoder present", BOOLEAN, "rw", 0)
var(0x2068, "Encoder resolution", UNSIGNED32, "rw", 4000, 100, 65536)
var(0x2069, "Load gear ratio", REAL64, "rw", "1.0", "0.001", "1000.0")

# Auto reverse and clock swing.
var(0x2070, "Auto reverse enable", BOOLEAN, "rw", 0)
var(0x2071, "Auto reverse forward position", INTEGER32, "rw", 32000)
var(0x2072, "Auto reverse backward position", INTEGER32, "rw", -32000)
var(0x2073, "Auto reverse velocity", UNSIGNED32, "rw", 16000, 1, 400000)
var(0x2074, "Auto reverse dwell time", UNSIGNED16, "rw", 500, 0, 60000)
var(0x2075, "Auto reverse cycle count", UNSIGNED16, "rw", 0)
var(0x2076, "Auto reverse cycles done", UNSIGNED16, "ro", 0, pdo=1)
var(0x2078, "Clock swing enable", BOOLEAN, "rw", 0)
var(0x2079, "Clock swing amplitude", UNSIGNED32, "rw", 1600, 1, 400000)
var(0x207A, "Clock swing frequency", REAL32, "rw", "1.0", "0.01", "20.0")
var(0x207B, "Clock swing centre position", INTEGER32, "rw", 0)
var(0x207C, "Clock swing cycle count", UNSIGNED16, "rw", 0)
var(0x207D, "Clock swing waveform", UNSIGNED8, "rw", 0, 0, 2)

# Velocity and position tables.
record(0x2080, "Multi-velocity table",
       [("Velocity %d" % n, INTEGER32, "rw", 4000 * n, -400000, 400000, 0) for n in range(1, 9)])
var(0x2081, "Multi-velocity select", UNSIGNED8, "rww", 1, 1, 8, pdo=1)
record(0x2090, "Multi-position table",
       [("Position %d" % n, INTEGER32, "rw", 3200 * n, None, None, 0) for n in range(1, 9)])
record(0x2091, "Multi-position velocity table",
       [("Position velocity %d" % n, UNSIGNED32, "rw", 16000, 1, 400000, 0) for n in range(1, 9)])
var(0x2092, "Multi-position select", UNSIGNED8, "rww", 1, 1, 8, pdo=1)
var(0x2093, "Multi-position reference", UNSIGNED8, "rw", 0, 0, 1)

# CAN behaviour and homing.
var(0x20A0, "Bus-off automatic restart", BOOLEAN, "rw", 1)
var(0x20A1, "NMT start-up behaviour", UNSIGNED8, "rw", 0, 0, 1)
var(0x20A2, "Axis label", VISIBLE_STRING, "rw", "Axis 1")
var(0x20B0, "Homing current", UNSIGNED16, "rw", 600, 100, 2000)
var(0x20B1, "Homing timeout", UNSIGNED16, "rw", 30000, 100, 65535)

# Back-EMF compensation registers, written by the compensation window.
records[0x2200] = ("BEMF compensation", 0x9, 9)
var(0x2200, "Number of entries", UNSIGNED8, "ro", 8, sub=0)
for number, (name, data_type, default) in enumerate(
        [("KVAL_HOLD", UNSIGNED8, 41), ("KVAL_ACC", UNSIGNED8, 41), ("KVAL_DEC", UNSIGNED8, 41),
         ("KVAL_RUN", UNSIGNED8, 41), ("INT_SPEED", UNSIGNED16, 1032), ("ST_SLP", UNSIGNED8, 25),
         ("FN_SLP_ACC", UNSIGNED8, 41), ("FN_SLP_DEC", UNSIGNED8, 41)], start=1):
    if name == "INT_SPEED":
        var(0x2200, name, data_type, "rw", default, 0, 16383, sub=number)
    else:
        var(0x2200, name, data_type, "rw", default, sub=number)

# CiA 402 objects of a stepper drive: no torque control.
var(0x603F, "Error code", UNSIGNED16, "ro", 0, pdo=1)
var(0x6040, "Controlword", UNSIGNED16, "rww", 0, pdo=1)
var(0x6041, "Statusword", UNSIGNED16, "ro", 0, pdo=1)
var(0x605A, "Quick stop option code", INTEGER16, "rw", 2, 0, 6)
var(0x605B, "Shutdown option code", INTEGER16, "rw", 0, 0, 1)
var(0x605C, "Disable operation option code", INTEGER16, "rw", 1, 0, 1)
var(0x605D, "Halt option code", INTEGER16, "rw", 1, 1, 2)
var(0x605E, "Fault reaction option code", INTEGER16, "rw", 2, 0, 2)
var(0x6060, "Modes of operation", INTEGER8, "rww", 0, -4, 6, pdo=1)
var(0x6061, "Modes of operation display", INTEGER8, "ro", 0, pdo=1)
var(0x6062, "Position demand value", INTEGER32, "ro", 0, pdo=1)
var(0x6064, "Position actual value", INTEGER32, "ro", 0, pdo=1)
var(0x6067, "Position window", UNSIGNED32, "rw", 16)
var(0x6068, "Position window time", UNSIGNED16, "rw", 10)
var(0x606C, "Velocity actual value", INTEGER32, "ro", 0, pdo=1)
var(0x6073, "Max current", UNSIGNED16, "rw", 1000, 0, 1500)
var(0x6075, "Motor rated current", UNSIGNED32, "rw", 1400, 100, 2000)
var(0x607A, "Target position", INTEGER32, "rww", 0, pdo=1)
var(0x607C, "Home offset", INTEGER32, "rw", 0)
record(0x607D, "Software position limit",
       [("Min position limit", INTEGER32, "rw", -2147483648, None, None, 0),
        ("Max position limit", INTEGER32, "rw", 2147483647, None, None, 0)])
var(0x607E, "Polarity", UNSIGNED8, "rw", "0x00", "0x00", "0xC0")
var(0x607F, "Max profile velocity", UNSIGNED32, "rw", 400000, 1, 400000)
var(0x6080, "Max motor speed", UNSIGNED32, "rw", 1500, 1, 3000)
var(0x6081, "Profile velocity", UNSIGNED32, "rww", 16000, 0, 400000, pdo=1)
var(0x6083, "Profile acceleration", UNSIGNED32, "rww", 64000, 1, 10000000, pdo=1)
var(0x6084, "Profile deceleration", UNSIGNED32, "rww", 64000, 1, 10000000, pdo=1)
var(0x6085, "Quick stop deceleration", UNSIGNED32, "rw", 320000, 1, 10000000)
var(0x6086, "Motion profile type", INTEGER16, "rw", 0, 0, 0)
var(0x6098, "Homing method", INTEGER8, "rw", 17, 1, 35)
record(0x6099, "Homing speeds",
       [("Speed during search for switch", UNSIGNED32, "rw", 8000, 1, 400000, 0),
        ("Speed during search for zero", UNSIGNED32, "rw", 1600, 1, 400000, 0)])
var(0x609A, "Homing acceleration", UNSIGNED32, "rw", 32000, 1, 10000000)
var(0x60FD, "Digital inputs", UNSIGNED32, "ro", "0x00000000", pdo=1)
record(0x60FE, "Digital outputs",
       [("Physical outputs", UNSIGNED32, "rww", "0x00000000", None, None, 1),
        ("Bit mask", UNSIGNED32, "rw", "0x00000000", None, None, 0)])
var(0x60FF, "Target velocity", INTEGER32, "rww", 0, -400000, 400000, pdo=1)
var(0x6502, "Supported drive modes", UNSIGNED32, "ro", "0x000F0025")

# ---------------------------------------------------------------- lists

PDO_LISTS = {}
for n in range(8):
    PDO_LISTS["RPDO%d" % (n + 1)] = [(0x1400 + n, s) for s in (0, 1, 2)] + [(0x1600 + n, s) for s in range(9)]
    PDO_LISTS["TPDO%d" % (n + 1)] = [(0x1800 + n, s) for s in (0, 1, 2, 3, 5)] + [(0x1A00 + n, s) for s in range(9)]


def plain(*indexes):
    return [(i, 0) for i in indexes]


def subs(index, numbers):
    return [(index, s) for s in numbers]


PAGE_LISTS = {
    "BasicOperations": plain(0x6040, 0x6041, 0x6060, 0x6061, 0x607A, 0x60FF, 0x6064, 0x606C, 0x603F, 0x1001,
                             0x2010, 0x2013, 0x201C, 0x201D),
    "InputOutputPorts": plain(0x60FD) + subs(0x60FE, (1, 2)) + subs(0x2030, range(1, 5)) + plain(0x2031, 0x2032)
    + subs(0x2033, (1, 2)) + plain(0x2034, 0x2035, 0x2036, 0x2037, 0x2038, 0x2039, 0x2040, 0x2041, 0x2042, 0x2043),
    "CfgDriver": plain(*range(0x2000, 0x200A), 0x200C, 0x200D, 0x200E, 0x200F, 0x6073, 0x6067, 0x6068, 0x607E,
                       0x6085, 0x605A, 0x605B, 0x605C, 0x605D, 0x605E),
    "Error": plain(0x603F, 0x1001) + subs(0x1003, range(9)) + subs(0x2020, range(9))
    + plain(0x2021, 0x2022, 0x2023, 0x2024, 0x2025, 0x2026, 0x2027),
    "PropertyDriver": plain(0x1000, 0x1008, 0x1009, 0x100A) + subs(0x1018, range(1, 5))
    + plain(0x2010, 0x2011, 0x2012, 0x2013, 0x2014, 0x2017, 0x2018, 0x2019, 0x201A, 0x201B, 0x201C, 0x201D, 0x6502),
    "Others": plain(0x1005, 0x1006, 0x100C, 0x100D) + [(0x1010, 1), (0x1011, 1)] + plain(0x1014, 0x1015)
    + [(0x1016, 1)] + plain(0x1017) + subs(0x1200, (1, 2)) + plain(0x200A, 0x200B, 0x20A0, 0x20A1, 0x20A2),
    "CfgMotor": plain(*range(0x2060, 0x206A), 0x6075, 0x6080, 0x607F) + subs(0x2200, range(1, 9)),
    "HomingMode": plain(0x6040, 0x6041, 0x6060, 0x6061, 0x6098) + subs(0x6099, (1, 2))
    + plain(0x609A, 0x607C, 0x6064, 0x20B0, 0x20B1),
    "VelocityMode": plain(0x6040, 0x6041, 0x6060, 0x6061, 0x60FF, 0x606C, 0x6083, 0x6084, 0x6085)
    + subs(0x2080, range(1, 9)) + plain(0x2081),
    "PositionMode": plain(0x6040, 0x6041, 0x6060, 0x607A, 0x6064, 0x6081, 0x6083, 0x6084, 0x6067, 0x6068)
    + subs(0x2090, range(1, 9)) + subs(0x2091, range(1, 9)) + plain(0x2092, 0x2093),
    "PulseMode": plain(0x6040, 0x6041, 0x6060, *range(0x2050, 0x2059), 0x6064),
    "AnalogVelocityMode": plain(0x6040, 0x6041, 0x6060, 0x2045, 0x2040, 0x2041, 0x2042, 0x2043, 0x2044, 0x606C),
    "AutoReverse": plain(0x6040, 0x6041, *range(0x2070, 0x2077), 0x6083, 0x6064),
    "ClockSwingMode": plain(0x6040, 0x6041, *range(0x2078, 0x207E), 0x6064),
}
PAGE_LISTS.update(PDO_LISTS)

# ---------------------------------------------------------------- help texts

# Generic CiA 301 and drive texts that read the same for both drive types.
SHARED_HINTS = {(0x1001, 0), (0x1005, 0), (0x1006, 0), (0x1008, 0), (0x1009, 0), (0x100A, 0), (0x100C, 0),
                (0x100D, 0), (0x1010, 1), (0x1011, 1), (0x1014, 0), (0x1015, 0), (0x1016, 1), (0x1017, 0),
                (0x1018, 1), (0x1018, 2), (0x1018, 3), (0x1018, 4), (0x1200, 1), (0x1200, 2), (0x200A, 0),
                (0x200B, 0), (0x2011, 0), (0x2012, 0), (0x2014, 0), (0x2017, 0), (0x2018, 0), (0x2019, 0),
                (0x201B, 0), (0x2022, 0), (0x2025, 0), (0x2031, 0), (0x2032, 0), (0x2035, 0), (0x2036, 0),
                (0x2037, 0), (0x2038, 0), (0x20A0, 0), (0x20A1, 0), (0x20A2, 0), (0x6040, 0), (0x6041, 0),
                (0x605B, 0), (0x605C, 0), (0x6061, 0)}
SHARED_HINTS |= {(0x1003, s) for s in range(9)} | {(0x2020, s) for s in range(9)}

hint(0x1000, 0, "Device type: CiA 402 drive profile (low word 0192h = 402), stepper drive.",
     "Gerätetyp: Antriebsprofil CiA 402 (unteres Wort 0192h = 402), Schrittmotorantrieb.")
hint(0x603F, 0, "Error code of the last fault (CiA 402 / CiA 301 error codes), 0 when no fault is active.\n"
     "Examples: 2310 over-current, 3210 over-voltage, 3220 under-voltage, 4210 drive over-temperature, 7121 motor stalled.",
     "Fehlercode des letzten Fehlers (Fehlercodes nach CiA 402 / CiA 301), 0 ohne aktiven Fehler.\n"
     "Beispiele: 2310 Überstrom, 3210 Überspannung, 3220 Unterspannung, 4210 Übertemperatur Endstufe, 7121 Motor blockiert.")
hint(0x6060, 0, "Modes of operation: the operating mode requested.\n"
     "1 profile position, 3 profile velocity, 6 homing.\n"
     "Drive specific: -1 step/direction input, -2 analog velocity, -3 auto reverse, -4 clock swing.",
     "Betriebsart: die angeforderte Betriebsart.\n"
     "1 Profilposition, 3 Profilgeschwindigkeit, 6 Referenzfahrt.\n"
     "Antriebsspezifisch: -1 Schritt-/Richtungseingang, -2 Analoggeschwindigkeit, -3 Pendelbetrieb, -4 Taktpendeln.")
hint(0x607A, 0, "Target position in microsteps for profile position mode.\n"
     "A new set-point is taken over with bit 4 of the controlword.",
     "Zielposition in Mikroschritten für die Betriebsart Profilposition.\n"
     "Ein neuer Sollwert wird mit Bit 4 des Steuerworts übernommen.")
hint(0x60FF, 0, "Target velocity in microsteps per second for profile velocity mode.\n"
     "Limited by the max profile velocity (607Fh).",
     "Zielgeschwindigkeit in Mikroschritten pro Sekunde für die Betriebsart Profilgeschwindigkeit.\n"
     "Begrenzt durch die maximale Profilgeschwindigkeit (607Fh).")
hint(0x6064, 0, "Position actual value in microsteps. Without an encoder it is the commanded position.",
     "Positionsistwert in Mikroschritten. Ohne Geber ist es die befohlene Position.")
hint(0x606C, 0, "Velocity actual value in microsteps per second.",
     "Geschwindigkeitsistwert in Mikroschritten pro Sekunde.")
hint(0x2010, 0, "Supply voltage measured by the drive, in 0.1 V (240 = 24.0 V).",
     "Vom Antrieb gemessene Versorgungsspannung in 0,1 V (240 = 24,0 V).")
hint(0x2013, 0, "Temperature of the power stage, in 0.1 °C.", "Temperatur der Endstufe in 0,1 °C.")
hint(0x201C, 0, "Current in motor phase A, in mA; the sign follows the phase's direction.",
     "Strom in Motorphase A in mA; das Vorzeichen folgt der Stromrichtung.")
hint(0x201D, 0, "Current in motor phase B, in mA; the sign follows the phase's direction.",
     "Strom in Motorphase B in mA; das Vorzeichen folgt der Stromrichtung.")
hint(0x201A, 0, "Hardware options fitted: bit 0 brake output, bit 1 encoder input.",
     "Vorhandene Hardwareoptionen: Bit 0 Bremsausgang, Bit 1 Gebereingang.")
hint(0x6502, 0, "Supported drive modes, one bit per mode: bit 0 profile position, bit 2 profile velocity, bit 5 homing.\n"
     "Bits 16 to 19: step/direction input, analog velocity, auto reverse, clock swing.",
     "Unterstützte Betriebsarten, ein Bit je Betriebsart: Bit 0 Profilposition, Bit 2 Profilgeschwindigkeit, Bit 5 Referenzfahrt.\n"
     "Bits 16 bis 19: Schritt-/Richtungseingang, Analoggeschwindigkeit, Pendelbetrieb, Taktpendeln.")

hint(0x2000, 0, "Phase current in mA r.m.s. while the motor runs at constant speed.",
     "Phasenstrom in mA (Effektivwert), während der Motor mit konstanter Drehzahl läuft.")
hint(0x2001, 0, "Phase current in mA r.m.s. while the motor accelerates.",
     "Phasenstrom in mA (Effektivwert), während der Motor beschleunigt.")
hint(0x2002, 0, "Phase current in mA r.m.s. while the motor decelerates.",
     "Phasenstrom in mA (Effektivwert), während der Motor bremst.")
hint(0x2003, 0, "Phase current in mA r.m.s. at standstill, after the current reduction delay (2004h).\n"
     "Lower values keep the motor cooler; 0 lets the shaft turn freely.",
     "Phasenstrom in mA (Effektivwert) im Stillstand, nach der Stromabsenkungszeit (2004h).\n"
     "Kleinere Werte halten den Motor kühler; 0 lässt die Welle frei drehen.")
hint(0x2004, 0, "Time in ms after the last step before the current falls to the hold current.",
     "Zeit in ms nach dem letzten Schritt, bis der Strom auf den Haltestrom sinkt.")
hint(0x2005, 0, "Microsteps per full step: 1, 2, 4, 8, 16, 32, 64, 128 or 256.\n"
     "Positions and velocities count in microsteps.",
     "Mikroschritte pro Vollschritt: 1, 2, 4, 8, 16, 32, 64, 128 oder 256.\n"
     "Positionen und Geschwindigkeiten zählen in Mikroschritten.")
hint(0x2006, 0, "1: the drive moves in 256 microsteps internally for a smoother, quieter run.",
     "1: der Antrieb fährt intern mit 256 Mikroschritten für einen ruhigeren Lauf.")
hint(0x2007, 0, "Current control: 0 voltage mode with back-EMF compensation (2200h), 1 current mode.",
     "Stromregelung: 0 Spannungsbetrieb mit Gegen-EMK-Kompensation (2200h), 1 Strombetrieb.")
hint(0x2008, 0, "Chopper decay: 0 slow, 1 mixed, 2 fast.", "Abklingart des Choppers: 0 langsam, 1 gemischt, 2 schnell.")
hint(0x2009, 0, "Chopper off time in steps of 1 µs.", "Auszeit des Choppers in Schritten von 1 µs.")
hint(0x200C, 0, "Chopper frequency of the power stage in kHz.\nHigher values make less motor noise but more switching losses.",
     "Chopperfrequenz der Endstufe in kHz.\nHöhere Werte verringern das Motorgeräusch, erhöhen aber die Schaltverluste.")
hint(0x200D, 0, "1: the drive watches the back-EMF for a stalled motor.",
     "1: der Antrieb überwacht die Gegen-EMK auf einen blockierten Motor.")
hint(0x200E, 0, "Stall threshold in mA: a larger deviation of the phase current counts as a stall.",
     "Blockierschwelle in mA: eine größere Abweichung des Phasenstroms gilt als Blockieren.")
hint(0x200F, 0, "Reaction to a stall: 0 warning only, 1 stop with the quick stop ramp, 2 fault.",
     "Reaktion auf Blockieren: 0 nur Warnung, 1 Halt mit der Schnellhalterampe, 2 Fehler.")
hint(0x6073, 0, "Maximum current in thousandths of the motor rated current (6075h).",
     "Maximalstrom in Tausendsteln des Motornennstroms (6075h).")
hint(0x6067, 0, "Position window in microsteps around the target that counts as reached.",
     "Positionsfenster in Mikroschritten um das Ziel, das als erreicht gilt.")
hint(0x6068, 0, "Time in ms the position must stay inside the position window before target reached is set.",
     "Zeit in ms, die die Position im Positionsfenster bleiben muss, bevor Ziel erreicht gesetzt wird.")
hint(0x607E, 0, "Polarity: bit 7 inverts position values, bit 6 inverts velocity values.\n"
     "0xC0 reverses the direction of motion completely.",
     "Polarität: Bit 7 kehrt Positionswerte um, Bit 6 Geschwindigkeitswerte.\n"
     "0xC0 kehrt die Bewegungsrichtung vollständig um.")
hint(0x6085, 0, "Deceleration in microsteps per second squared used for a quick stop.",
     "Verzögerung in Mikroschritten pro Sekunde zum Quadrat für einen Schnellhalt.")
hint(0x605A, 0, "Quick stop option code: how the drive stops on a quick stop.\n"
     "1 slow down ramp, 2 quick stop ramp, 5 and 6 as 1 and 2 but stay in quick stop.",
     "Schnellhalt-Optionscode: wie der Antrieb bei Schnellhalt anhält.\n"
     "1 Bremsrampe, 2 Schnellhalterampe, 5 und 6 wie 1 und 2, aber im Schnellhalt bleiben.")
hint(0x605D, 0, "Halt option code: 1 slow down ramp, 2 quick stop ramp.",
     "Halt-Optionscode: 1 Bremsrampe, 2 Schnellhalterampe.")
hint(0x605E, 0, "Fault reaction option code: 0 coast, 1 slow down ramp, 2 quick stop ramp.",
     "Fehlerreaktions-Optionscode: 0 austrudeln, 1 Bremsrampe, 2 Schnellhalterampe.")

hint(0x2021, 0, "Error status flags: one bit per active fault.\n"
     "Bit 0 over-current, bit 1 over-voltage, bit 2 under-voltage, bit 3 drive over-temperature, "
     "bit 4 open phase, bit 5 stall, bit 6 encoder fault, bit 7 CAN fault.",
     "Fehlerstatus: ein Bit je aktivem Fehler.\n"
     "Bit 0 Überstrom, Bit 1 Überspannung, Bit 2 Unterspannung, Bit 3 Übertemperatur Endstufe, "
     "Bit 4 Phasenunterbrechung, Bit 5 Blockieren, Bit 6 Geberfehler, Bit 7 CAN-Fehler.")
hint(0x2023, 0, "Error mask: a set bit (layout of 2021h) turns that fault into a warning.\n"
     "Use with care: masked faults do not stop the motor.",
     "Fehlermaske: ein gesetztes Bit (Belegung wie 2021h) macht aus dem Fehler eine Warnung.\n"
     "Vorsicht: maskierte Fehler halten den Motor nicht an.")
hint(0x2024, 0, "Warning flags, same bit layout as 2021h: conditions close to a fault limit.",
     "Warnungen, Bitbelegung wie 2021h: Zustände nahe einer Fehlergrenze.")
hint(0x2026, 0, "Number of stalls detected since the drive was switched on.",
     "Anzahl der erkannten Blockierungen seit dem Einschalten.")
hint(0x2027, 0, "1: the drive stops with a fault when a motor phase is not connected.",
     "1: der Antrieb hält mit einem Fehler an, wenn eine Motorphase nicht angeschlossen ist.")

for n in range(1, 5):
    hint(0x2030, n, "Function of digital input %d.\n"
         "0 free input, 1 enable, 2 fault reset, 3 positive limit switch, 4 negative limit switch, "
         "5 home switch, 6 quick stop, 7 halt, 8 to 10 velocity or position select bits, 11 hold current, 12 step count reset." % n,
         "Funktion von Digitaleingang %d.\n"
         "0 freier Eingang, 1 Freigabe, 2 Fehler quittieren, 3 positiver Endschalter, 4 negativer Endschalter, "
         "5 Referenzschalter, 6 Schnellhalt, 7 Halt, 8 bis 10 Geschwindigkeits- oder Positionsauswahl, "
         "11 Haltestrom, 12 Schrittzähler zurücksetzen." % n)
for n in (1, 2):
    hint(0x2033, n, "Function of digital output %d.\n"
         "0 free output, 1 ready, 2 fault, 3 brake, 4 target reached, 5 home found, 6 in motion, 7 stall." % n,
         "Funktion von Digitalausgang %d.\n"
         "0 freier Ausgang, 1 bereit, 2 Fehler, 3 Bremse, 4 Ziel erreicht, 5 Referenz gefunden, 6 in Bewegung, 7 blockiert." % n)
hint(0x60FD, 0, "Digital inputs as CiA 402 bits: bit 0 negative limit switch, bit 1 positive limit switch, bit 2 home switch.\n"
     "Bits 16 to 19 show the physical inputs 1 to 4.",
     "Digitaleingänge als Bits nach CiA 402: Bit 0 negativer Endschalter, Bit 1 positiver Endschalter, Bit 2 Referenzschalter.\n"
     "Bits 16 bis 19 zeigen die physischen Eingänge 1 bis 4.")
hint(0x60FE, 1, "Physical outputs: bits 16 and 17 set the digital outputs 1 and 2.\n"
     "Only bits enabled in the bit mask (60FEh sub 2) and outputs configured as free outputs are switched.",
     "Physische Ausgänge: Bits 16 und 17 setzen die Digitalausgänge 1 und 2.\n"
     "Geschaltet werden nur Bits, die in der Bitmaske (60FEh Sub 2) freigegeben sind, und Ausgänge, die als freie Ausgänge eingestellt sind.")
hint(0x60FE, 2, "Bit mask for the physical outputs: a set bit lets 60FEh sub 1 drive that output.",
     "Bitmaske der physischen Ausgänge: ein gesetztes Bit lässt 60FEh Sub 1 diesen Ausgang schalten.")
hint(0x2034, 0, "Polarity of the digital outputs: a set bit inverts that output (bit 0 = output 1).",
     "Polarität der Digitalausgänge: ein gesetztes Bit invertiert den Ausgang (Bit 0 = Ausgang 1).")
hint(0x2039, 0, "Enable input: 0 not used, 1 the drive runs only while the input is active, 2 as 1 but active low.",
     "Freigabeeingang: 0 nicht benutzt, 1 der Antrieb läuft nur bei aktivem Eingang, 2 wie 1, aber low-aktiv.")
hint(0x2040, 0, "Voltage at the analog input in mV (-10000 to 10000).",
     "Spannung am Analogeingang in mV (-10000 bis 10000).")
hint(0x2041, 0, "Offset in mV added to the analog input; use it to null the set-point at rest.",
     "Offset in mV, der zum Analogeingang addiert wird; damit wird der Sollwert im Stillstand abgeglichen.")
hint(0x2042, 0, "Dead band of the analog input in mV: smaller voltages around zero count as zero.",
     "Totband des Analogeingangs in mV: kleinere Spannungen um null gelten als null.")
hint(0x2043, 0, "Low-pass filter time of the analog input in ms.", "Tiefpass-Filterzeit des Analogeingangs in ms.")

hint(0x2060, 0, "Full steps of the motor per revolution (200 for a 1.8° motor).",
     "Vollschritte des Motors pro Umdrehung (200 für einen 1,8°-Motor).")
hint(0x2061, 0, "Phase resistance of the motor in ohm, from the data sheet.",
     "Phasenwiderstand des Motors in Ohm laut Datenblatt.")
hint(0x2062, 0, "Phase inductance of the motor in mH, from the data sheet.",
     "Phaseninduktivität des Motors in mH laut Datenblatt.")
hint(0x2063, 0, "Back-EMF constant of the motor in V/Hz; the back-EMF compensation needs it.",
     "Gegen-EMK-Konstante des Motors in V/Hz; die Gegen-EMK-Kompensation braucht sie.")
hint(0x2064, 0, "Holding torque of the motor in Nm at rated current.",
     "Haltemoment des Motors in Nm bei Nennstrom.")
hint(0x2065, 0, "Rotor inertia in g cm².", "Rotorträgheitsmoment in g cm².")
hint(0x2066, 0, "Motor type as free text, up to 16 characters.", "Motortyp als freier Text, bis zu 16 Zeichen.")
hint(0x2067, 0, "1: an encoder is connected; the position actual value then comes from it.",
     "1: ein Geber ist angeschlossen; der Positionsistwert kommt dann von ihm.")
hint(0x2068, 0, "Encoder counts per motor revolution (after quadrature).",
     "Geberimpulse pro Motorumdrehung (nach Vierfachauswertung).")
hint(0x2069, 0, "Gear ratio between motor and load (motor revolutions per load revolution).",
     "Übersetzung zwischen Motor und Last (Motorumdrehungen pro Lastumdrehung).")
hint(0x6075, 0, "Motor rated current in mA r.m.s., from the motor data sheet. Base of all current values in thousandths.",
     "Motornennstrom in mA (Effektivwert) laut Datenblatt. Bezug aller Stromwerte in Tausendsteln.")
hint(0x6080, 0, "Maximum motor speed in rpm; faster set-points are limited.",
     "Maximale Motordrehzahl in U/min; schnellere Sollwerte werden begrenzt.")
hint(0x607F, 0, "Max profile velocity in microsteps per second, limit for every profile mode.",
     "Maximale Profilgeschwindigkeit in Mikroschritten pro Sekunde, Grenze für jede Profilbetriebsart.")
for number, (english, german) in enumerate([
        ("KVAL_HOLD: drive voltage at standstill, in 1/256 of the supply voltage.",
         "KVAL_HOLD: Ansteuerspannung im Stillstand in 1/256 der Versorgungsspannung."),
        ("KVAL_ACC: drive voltage while accelerating, in 1/256 of the supply voltage.",
         "KVAL_ACC: Ansteuerspannung beim Beschleunigen in 1/256 der Versorgungsspannung."),
        ("KVAL_DEC: drive voltage while decelerating, in 1/256 of the supply voltage.",
         "KVAL_DEC: Ansteuerspannung beim Bremsen in 1/256 der Versorgungsspannung."),
        ("KVAL_RUN: drive voltage at constant speed, in 1/256 of the supply voltage.",
         "KVAL_RUN: Ansteuerspannung bei konstanter Drehzahl in 1/256 der Versorgungsspannung."),
        ("INT_SPEED: speed at which the compensation slope changes, 0 to 16383.\n"
         "The compensation window computes it from the motor data.",
         "INT_SPEED: Drehzahl, bei der sich die Kompensationssteigung ändert, 0 bis 16383.\n"
         "Das Kompensationsfenster berechnet ihn aus den Motordaten."),
        ("ST_SLP: compensation slope below INT_SPEED.", "ST_SLP: Kompensationssteigung unterhalb von INT_SPEED."),
        ("FN_SLP_ACC: compensation slope above INT_SPEED while accelerating.",
         "FN_SLP_ACC: Kompensationssteigung oberhalb von INT_SPEED beim Beschleunigen."),
        ("FN_SLP_DEC: compensation slope above INT_SPEED while decelerating.",
         "FN_SLP_DEC: Kompensationssteigung oberhalb von INT_SPEED beim Bremsen.")], start=1):
    hint(0x2200, number, english, german)


# ---------------------------------------------------------------- writing

def read_sections(path):
    """The servo's EDS file as (header, lines) pairs, in file order."""
    sections = []
    for line in open(path, encoding="utf-8").read().splitlines():
        if line.startswith("["):
            sections.append((line, []))
        elif sections and line:
            sections[-1][1].append(line)
    return sections


def header_key(header):
    match = re.match(r"^\[([0-9A-Fa-f]{4})(?:sub([0-9A-Fa-f]+))?\]$", header)
    if not match:
        return None
    return int(match.group(1), 16), (int(match.group(2), 16) if match.group(2) else None)


def communication_objects():
    """The servo's CiA 301 objects with the stepper's identity."""
    patches = {(0x1000, None): {"DefaultValue": "0x00040192"},
               (0x1008, None): {"DefaultValue": "BS2-12"},
               (0x1009, None): {"DefaultValue": "HW 1.0"},
               (0x100A, None): {"DefaultValue": "FW 1.04"},
               (0x1018, 2): {"DefaultValue": "0x00000110"},
               (0x1018, 3): {"DefaultValue": "0x00010000"}}
    found = {}
    for header, lines in read_sections(SERVO_EDS):
        key = header_key(header)
        if key is None or not 0x1000 <= key[0] <= 0x1AFF:
            continue
        patch = patches.get(key, {})
        found[key] = [k + "=" + patch[k] if k in patch else line
                      for line in lines for k in [line.split("=", 1)[0]]]
    return found


def servo_hints():
    hints_by_key = {}
    current = None
    for line in open(SERVO_HINTS, encoding="utf-8").read().splitlines():
        match = re.match(r"^\[([0-9A-F]{4})\]\[([0-9A-F]{2})\]\[(\w+)\]$", line)
        if match:
            current = (int(match.group(1), 16), int(match.group(2), 16), match.group(3))
            hints_by_key[current] = []
        elif line == "[end]":
            current = None
        elif current:
            hints_by_key[current].append(line)
    return hints_by_key


def write_lines(path, lines, line_end):
    with open(path, "w", encoding="utf-8", newline="") as file:
        file.write("".join(line + line_end for line in lines))


def main():
    objects.update(communication_objects())
    indexes = sorted({index for index, _ in objects})

    def record_header(index):
        if index in records:
            name, object_type, count = records[index]
            return ["ParameterName=" + name, "ObjectType=0x%X" % object_type, "SubNumber=%d" % count]
        return None

    mandatory = [i for i in indexes if i in (0x1000, 0x1001, 0x1018)]
    optional = [i for i in indexes if i not in mandatory and (i < 0x2000 or i >= 0x6000)]
    manufacturer = [i for i in indexes if 0x2000 <= i < 0x6000]

    lines = ["[FileInfo]", "FileName=1A2B0110.eds", "FileVersion=1", "FileRevision=0", "EDSVersion=4.0",
             "Description=Electronic data sheet of the BS2-12 stepper drive (CANopen, CiA 402)",
             "CreationTime=10:00AM", "CreationDate=09-02-2024", "CreatedBy=Brivel Drives",
             "ModificationTime=10:00AM", "ModificationDate=09-02-2024", "ModifiedBy=Brivel Drives", "",
             "[DeviceInfo]", "VendorName=Brivel Drives", "VendorNumber=0x1A2B", "ProductName=BS2-12 Stepper Drive",
             "ProductNumber=0x0110", "RevisionNumber=0x00010000", "OrderCode=BS2-12-CO"]
    lines += ["BaudRate_%d=1" % rate for rate in (10, 20, 50, 125, 250, 500, 800, 1000)]
    lines += ["SimpleBootUpMaster=0", "SimpleBootUpSlave=1", "Granularity=8", "DynamicChannelsSupported=0",
              "GroupMessaging=0", "NrOfRXPDO=8", "NrOfTXPDO=8", "LSS_Supported=0", "",
              "[DummyUsage]"] + ["Dummy%04d=%d" % (n, 0 if n == 1 else 1) for n in range(1, 8)] + [""]
    lines += ["[Comments]", "Lines=3",
              "Line1=BS2-12 stepper drive, 12 to 48 V supply, up to 2 A r.m.s. phase current.",
              "Line2=Currents in mA, voltages in 0.1 V, temperatures in 0.1 degC, positions in microsteps.",
              "Line3=Object 2200 holds the back-EMF compensation registers.", ""]
    for section, members in (("MandatoryObjects", mandatory), ("OptionalObjects", optional),
                             ("ManufacturerObjects", manufacturer)):
        lines += ["[%s]" % section, "SupportedObjects=%d" % len(members)]
        lines += ["%d=0x%04X" % (n, index) for n, index in enumerate(members, start=1)] + [""]

    for index in indexes:
        header = record_header(index)
        if header is not None:
            lines += ["[%04X]" % index] + header + [""]
        elif (index, None) in objects:
            lines += ["[%04X]" % index] + objects[(index, None)] + [""]
        for sub in sorted(s for i, s in objects if i == index and s is not None):
            lines += ["[%04Xsub%X]" % (index, sub)] + objects[(index, sub)] + [""]
    while lines and lines[-1] == "":
        lines.pop()
    write_lines(EDS, lines, "\r\n")

    # A record's own header line counts as its subindex 0 only where no sub 0 exists.
    def exists(index, sub):
        return (index, sub) in objects or (sub == 0 and (index, None) in objects)

    os.makedirs(LISTS, exist_ok=True)
    for name, keys in PAGE_LISTS.items():
        for index, sub in keys:
            assert exists(index, sub), "%s: %04X sub %d is not an object" % (name, index, sub)
        write_lines(os.path.join(LISTS, name + ".ol"), ["%04X [%02X]" % key for key in keys], "\r\n")

    servo = servo_hints()
    helped = ("BasicOperations", "InputOutputPorts", "CfgDriver", "Error", "PropertyDriver", "Others", "CfgMotor")
    keys = sorted({key for page in helped for key in PAGE_LISTS[page]})
    help_lines = []
    for index, sub in keys:
        if (index, sub) in hints:
            english, german = hints[(index, sub)]
        elif (index, sub) in SHARED_HINTS:
            english, german = servo[(index, sub, "English")], servo[(index, sub, "Deutsch")]
        else:
            raise SystemExit("no help text for %04X sub %d" % (index, sub))
        for language, text in (("English", english), ("Deutsch", german)):
            help_lines += ["[%04X][%02X][%s]" % (index, sub, language)] + text + ["[end]"]
    write_lines(os.path.join(LISTS, "Hint.hlp"), help_lines, "\n")


if __name__ == "__main__":
    main()
