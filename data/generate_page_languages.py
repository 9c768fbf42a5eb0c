#!/usr/bin/env python3
"""Writes the language files of the thirty parameter pages and of the value
editor into settings/, from the one table below. Run from data/."""

import os

# form variable, language file, English caption, German caption
PAGES = [
    ("WindowBasicOperations", "BasicOperationsConfig.cfg", "Basic operations", "Grundfunktionen"),
    ("InputOutputWindow", "InputOutputConfig.cfg", "Inputs and outputs", "Ein- und Ausgänge"),
    ("WindowCfgDriver", "CfgDriverConfig.cfg", "Driver configuration", "Antriebskonfiguration"),
    ("WindowError", "ErrorConfig.cfg", "Errors", "Fehler"),
    ("WindowPropertyDriver", "PropertyDriverConfig.cfg", "Driver properties", "Antriebseigenschaften"),
] + [
    (f"WindowRPDO{n}", f"RPDO{n}Config.cfg", f"Receive PDO {n}", f"Empfangs-PDO {n}") for n in range(1, 9)
] + [
    (f"WindowTPDO{n}", f"TPDO{n}Config.cfg", f"Transmit PDO {n}", f"Sende-PDO {n}") for n in range(1, 9)
] + [
    ("WindowOthers", "OthersConfig.cfg", "Others", "Sonstiges"),
    ("WindowCfgMotor", "CfgMotorConfig.cfg", "Motor configuration", "Motorkonfiguration"),
    ("WindowHomingMode", "HomingModeConfig.cfg", "Homing mode", "Referenzfahrt"),
    ("WindowVelocityMode", "VelocityModeConfig.cfg", "Multi-velocity mode", "Mehrfach-Geschwindigkeit"),
    ("WindowPositionMode", "PositionModeConfig.cfg", "Multi-position mode", "Mehrfach-Position"),
    ("WindowPulseMode", "PulseModeConfig.cfg", "Pulse mode", "Puls-Richtungs-Betrieb"),
    ("WindowAnalogVelocityMode", "AnalogVelocityModeConfig.cfg", "Analog velocity mode", "Analoger Geschwindigkeitsbetrieb"),
    ("WindowAutoReverse", "AutoReverseConfig.cfg", "Auto reverse", "Automatische Umkehr"),
    ("WindowClockSwingMode", "ClockSwingModeConfig.cfg", "Clock swing mode", "Taktpendelbetrieb"),
]

MENU = {
    "English": {"AddPopupButton": "Add object...", "DeletePopupButton": "Delete object", "TimeOut": "Refresh period"},
    "Deutsch": {"AddPopupButton": "Objekt hinzufügen...", "DeletePopupButton": "Objekt entfernen",
                "TimeOut": "Aktualisierungsintervall"},
}

EDITOR = {"English": "Hide after writing", "Deutsch": "Nach Schreiben ausblenden"}


def block(language, pairs):
    lines = [f"Language.{language}", "{"]
    lines += [f'{key} = "{caption}";' for key, caption in pairs]
    lines.append("}")
    return lines


def write(name, lines):
    with open(os.path.join("settings", name), "w", encoding="utf-8", newline="\r\n") as file:
        file.write("\n".join(lines) + "\n")


def main():
    for form, file_name, english, german in PAGES:
        lines = []
        for language, caption in (("English", english), ("Deutsch", german)):
            lines += block(language, [(form, caption)] + list(MENU[language].items()))
        write(file_name, lines)
    write("EditValConfig.cfg", block("English", [("Hide", EDITOR["English"])]) +
          block("Deutsch", [("Hide", EDITOR["Deutsch"])]))


if __name__ == "__main__":
    main()
