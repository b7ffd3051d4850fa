// Values of the edit and comment verbs' options: coordinate lists and
// positive numbers, parsed strictly (no blanks, no signs but a leading
// minus, nothing after the number).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// "a,b,..." of exactly `count` 32-bit integers; EUsage naming `option`
// and `shape` ("X,Y") otherwise.
std::vector<int32_t> CliIntegers(const std::string& option, const std::string& text, size_t count,
                                 const std::string& shape);
// A number greater than 0 with '.' as the decimal point; EUsage otherwise.
double CliPositive(const std::string& option, const std::string& text);
// A page number 0 .. INT32_MAX; EUsage otherwise.
int32_t CliPage(const std::string& text);
