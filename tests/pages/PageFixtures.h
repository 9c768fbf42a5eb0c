// The small object list and EDS files beside the page tests.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

inline std::string PageFixture(const char* name)
{
    std::ifstream file(std::string(TESSALINE_SOURCE_DIR) + "/tests/pages/fixtures/" + name, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}
