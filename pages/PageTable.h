// The thirty parameter pages: one row each, the single source of every
// page's names, files, messages, numbers, variant, timer and client area.
// The polling pass, the dictionary browser's add requests and the language
// switch all walk this table in its order (PageOrder 1 to 30).
#pragma once

#include <array>
#include <string_view>

// DialogEdit pages carry a PageCode from 1 to 27; the three InlineEdit pages, PageOrder 28 to 30,
// carry PageCode 0 and an empty MenuItem.
enum class PageVariant { DialogEdit, InlineEdit };

// Every field is a literal type and the table is constexpr, so the functions below can walk it at
// compile time.
struct PageDescriptor {
    // Must equal the row's position plus one; PageTableIsConsistent rejects any other value.
    int PageOrder;                   // place in the three walks and number of the AddRequest mark
    std::string_view FormName;       // form variable, window name and caption key
    // On every row this is the FormName with a leading T.
    std::string_view ClassName;
    std::string_view UnitName;
    // Every row's path lies in settings/ and ends in Config.cfg.
    std::string_view LanguageFile;   // below AppDir
    // On every row except PageOrder 2, whose list is InputOutputPorts, this equals the language
    // file's name without the settings/ folder and the Config.cfg ending.
    std::string_view ObjectListName; // dictionary/<VID4><PID4>/<name>.ol
    std::string_view LoadErrorText;
    // Among the dialog-edit pages it differs from PageOrder only in the first four rows: PageOrder
    // 1 to 4 carry codes 2, 3, 4 and 1, and from PageOrder 5 to 27 the two agree.
    int PageCode;                    // 1 to 27; 0 for an inline-edit page
    PageVariant Variant;
    // The table uses 2, 5, 6 and 7: 6 for the RPDO pages, 7 for the TPDO pages, 5 for PageOrder 24
    // to 30 and 2 for the rest.
    int Subsystem;
    std::string_view MenuItem;       // main-menu item that shows the page, empty for none
    // 100 for PageOrder 1 and 1000 for every other page.
    int TimerIntervalMs;
    // Every row has width 743; the height is 243 for RPDO2 to RPDO8 (PageOrder 7 to 13) and 252
    // for the others.
    int ClientWidth;
    int ClientHeight;
    bool HasN2Separator;             // the inputs/outputs page lacks the separator before TimeOut
};

// Must match the number of initializers: extra rows fail to compile, and missing rows are
// value-initialized with PageOrder 0, which the consistency check rejects.
constexpr int PageCount = 30;

// Rows are listed in PageOrder; the double braces initialize the std::array and the built-in array
// inside it.
constexpr std::array<PageDescriptor, PageCount> PageTable{{
    {1, "WindowBasicOperations", "TWindowBasicOperations", "BasicOperationsWindow", "settings/BasicOperationsConfig.cfg", "BasicOperations", "Basic Operations error: can not found cfg-file. Try again.", 2, PageVariant::DialogEdit, 2, "BasicOperations", 100, 743, 252, true},
    {2, "InputOutputWindow", "TInputOutputWindow", "IOWindow", "settings/InputOutputConfig.cfg", "InputOutputPorts", "Input Output error: can not found cfg-file. Try again.", 3, PageVariant::DialogEdit, 2, "IOPorts", 1000, 743, 252, false},
    {3, "WindowCfgDriver", "TWindowCfgDriver", "CfgDriverWindow", "settings/CfgDriverConfig.cfg", "CfgDriver", "Cfg Driver error: can not found cfg-file. Try again.", 4, PageVariant::DialogEdit, 2, "DriverConfig", 1000, 743, 252, true},
    {4, "WindowError", "TWindowError", "ErrorWindow", "settings/ErrorConfig.cfg", "Error", "Error error: can not found cfg-file. Try again.", 1, PageVariant::DialogEdit, 2, "Errors", 1000, 743, 252, true},
    {5, "WindowPropertyDriver", "TWindowPropertyDriver", "PropertyDriverWindow", "settings/PropertyDriverConfig.cfg", "PropertyDriver", "Property Driver error: can not found cfg-file. Try again.", 5, PageVariant::DialogEdit, 2, "PropertiesDriver", 1000, 743, 252, true},
    {6, "WindowRPDO1", "TWindowRPDO1", "RPDO1Window", "settings/RPDO1Config.cfg", "RPDO1", "RPDO1 error: can not found cfg-file. Try again.", 6, PageVariant::DialogEdit, 6, "RPDO1", 1000, 743, 252, true},
    {7, "WindowRPDO2", "TWindowRPDO2", "RPDO2Window", "settings/RPDO2Config.cfg", "RPDO2", "RPDO2 error: can not found cfg-file. Try again.", 7, PageVariant::DialogEdit, 6, "RPDO2", 1000, 743, 243, true},
    {8, "WindowRPDO3", "TWindowRPDO3", "RPDO3Window", "settings/RPDO3Config.cfg", "RPDO3", "RPDO3 error: can not found cfg-file. Try again.", 8, PageVariant::DialogEdit, 6, "RPDO3", 1000, 743, 243, true},
    {9, "WindowRPDO4", "TWindowRPDO4", "RPDO4Window", "settings/RPDO4Config.cfg", "RPDO4", "RPDO4 error: can not found cfg-file. Try again.", 9, PageVariant::DialogEdit, 6, "RPDO4", 1000, 743, 243, true},
    {10, "WindowRPDO5", "TWindowRPDO5", "RPDO5Window", "settings/RPDO5Config.cfg", "RPDO5", "RPDO5 error: can not found cfg-file. Try again.", 10, PageVariant::DialogEdit, 6, "RPDO5", 1000, 743, 243, true},
    {11, "WindowRPDO6", "TWindowRPDO6", "RPDO6Window", "settings/RPDO6Config.cfg", "RPDO6", "RPDO6 error: can not found cfg-file. Try again.", 11, PageVariant::DialogEdit, 6, "RPDO6", 1000, 743, 243, true},
    {12, "WindowRPDO7", "TWindowRPDO7", "RPDO7Window", "settings/RPDO7Config.cfg", "RPDO7", "RPDO7 error: can not found cfg-file. Try again.", 12, PageVariant::DialogEdit, 6, "RPDO7", 1000, 743, 243, true},
    {13, "WindowRPDO8", "TWindowRPDO8", "RPDO8Window", "settings/RPDO8Config.cfg", "RPDO8", "RPDO8 error: can not found cfg-file. Try again.", 13, PageVariant::DialogEdit, 6, "RPDO8", 1000, 743, 243, true},
    {14, "WindowTPDO1", "TWindowTPDO1", "TPDO1Window", "settings/TPDO1Config.cfg", "TPDO1", "TPDO1 error: can not found cfg-file. Try again.", 14, PageVariant::DialogEdit, 7, "TPDO1", 1000, 743, 252, true},
    {15, "WindowTPDO2", "TWindowTPDO2", "TPDO2Window", "settings/TPDO2Config.cfg", "TPDO2", "TPDO2 error: can not found cfg-file. Try again.", 15, PageVariant::DialogEdit, 7, "TPDO2", 1000, 743, 252, true},
    {16, "WindowTPDO3", "TWindowTPDO3", "TPDO3Window", "settings/TPDO3Config.cfg", "TPDO3", "TPDO3: can not found cfg-file. Try again.", 16, PageVariant::DialogEdit, 7, "TPDO3", 1000, 743, 252, true},
    {17, "WindowTPDO4", "TWindowTPDO4", "TPDO4Window", "settings/TPDO4Config.cfg", "TPDO4", "TPDO4 error: can not found cfg-file. Try again.", 17, PageVariant::DialogEdit, 7, "TPDO4", 1000, 743, 252, true},
    {18, "WindowTPDO5", "TWindowTPDO5", "TPDO5Window", "settings/TPDO5Config.cfg", "TPDO5", "TPDO5 error: can not found cfg-file. Try again.", 18, PageVariant::DialogEdit, 7, "TPDO5", 1000, 743, 252, true},
    {19, "WindowTPDO6", "TWindowTPDO6", "TPDO6Window", "settings/TPDO6Config.cfg", "TPDO6", "TPDO6 error: can not found cfg-file. Try again.", 19, PageVariant::DialogEdit, 7, "TPDO6", 1000, 743, 252, true},
    {20, "WindowTPDO7", "TWindowTPDO7", "TPDO7Window", "settings/TPDO7Config.cfg", "TPDO7", "TPDO7 error: can not found cfg-file. Try again.", 20, PageVariant::DialogEdit, 7, "TPDO7", 1000, 743, 252, true},
    {21, "WindowTPDO8", "TWindowTPDO8", "TPDO8Window", "settings/TPDO8Config.cfg", "TPDO8", "TPDO8 error: can not found cfg-file. Try again.", 21, PageVariant::DialogEdit, 7, "TPDO8", 1000, 743, 252, true},
    {22, "WindowOthers", "TWindowOthers", "OthersWindow", "settings/OthersConfig.cfg", "Others", "Others error: can not found cfg-file. Try again.", 22, PageVariant::DialogEdit, 2, "Others", 1000, 743, 252, true},
    {23, "WindowCfgMotor", "TWindowCfgMotor", "CfgMotorWindow", "settings/CfgMotorConfig.cfg", "CfgMotor", "Cfg Motor error: can not found cfg-file. Try again.", 23, PageVariant::DialogEdit, 2, "MotorConfig", 1000, 743, 252, true},
    {24, "WindowHomingMode", "TWindowHomingMode", "HomingModeWindow", "settings/HomingModeConfig.cfg", "HomingMode", "Homing Mode error: can not found cfg-file. Try again.", 24, PageVariant::DialogEdit, 5, "HomingMode", 1000, 743, 252, true},
    {25, "WindowVelocityMode", "TWindowVelocityMode", "VelocityModeWindow", "settings/VelocityModeConfig.cfg", "VelocityMode", "Velocity Mode error: can not found cfg-file. Try again.", 25, PageVariant::DialogEdit, 5, "MultiVelocityMode", 1000, 743, 252, true},
    {26, "WindowPositionMode", "TWindowPositionMode", "PositionModeWindow", "settings/PositionModeConfig.cfg", "PositionMode", "Position Mode error: can not found cfg-file. Try again.", 26, PageVariant::DialogEdit, 5, "MultiPositionMode", 1000, 743, 252, true},
    {27, "WindowPulseMode", "TWindowPulseMode", "PulseModeWindow", "settings/PulseModeConfig.cfg", "PulseMode", "Pulse Mode error: can not found cfg-file. Try again.", 27, PageVariant::DialogEdit, 5, "PulseMode", 1000, 743, 252, true},
    {28, "WindowAnalogVelocityMode", "TWindowAnalogVelocityMode", "AnalogVelocityModeWindow", "settings/AnalogVelocityModeConfig.cfg", "AnalogVelocityMode", "Analog Velocity Mode error: can not found cfg-file. Try again.", 0, PageVariant::InlineEdit, 5, "", 1000, 743, 252, true},
    {29, "WindowAutoReverse", "TWindowAutoReverse", "AutoReverseWindow", "settings/AutoReverseConfig.cfg", "AutoReverse", "Auto Reverse error: can not found cfg-file. Try again.", 0, PageVariant::InlineEdit, 5, "", 1000, 743, 252, true},
    {30, "WindowClockSwingMode", "TWindowClockSwingMode", "ClockSwingModeWindow", "settings/ClockSwingModeConfig.cfg", "ClockSwingMode", "Clock Swing Mode error: can not found cfg-file. Try again.", 0, PageVariant::InlineEdit, 5, "", 1000, 743, 252, true},
}};

// The descriptor of a PageCode (1 to 27), or null for any other value.
constexpr const PageDescriptor* DescriptorOfPageCode(int pageCode)
{
    // A linear scan of all 30 rows; because the check below makes each code from 1 to 27 unique,
    // the first match is the only one.
    for (const PageDescriptor& page : PageTable)
        if (pageCode >= 1 && page.PageCode == pageCode)
            return &page;
    // Reached for 0, for negative codes and for codes above 27. The pageCode >= 1 test keeps 0
    // from matching the first inline-edit page, PageOrder 28, whose PageCode is 0.
    return nullptr;
}

// The table is in PageOrder, and every PageCode from 1 to 27 names one page.
constexpr bool PageTableIsConsistent()
{
    // Row i must hold PageOrder i + 1, so row 0 holds 1 and row 29 holds 30.
    for (int i = 0; i < PageCount; ++i)
        if (PageTable[i].PageOrder != i + 1)
            return false;
    // Counts the rows carrying each code: a missing code gives 0 and a duplicate gives 2, and
    // either fails. Rows with PageCode 0 are not counted here.
    for (int code = 1; code <= 27; ++code) {
        int found = 0;
        for (const PageDescriptor& page : PageTable)
            found += page.PageCode == code;
        if (found != 1)
            return false;
    }
    return true;
}
// Evaluated while compiling: an edit to the table that breaks the order or the coverage of codes
// stops the build instead of surfacing at run time.
static_assert(PageTableIsConsistent());
