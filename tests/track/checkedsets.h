#pragma once

#include <string>

// Element lines with correct checksums (worked out by hand), for the tests of checked downloads.

inline const std::string CheckedIss1 = "1 25544U 98067A   22262.51782528  .00002182  00000-0  46269-4 0  9996";
inline const std::string CheckedIss2 = "2 25544  51.6416 191.3609 0006703 325.0288 140.3279 15.50120801359813";
inline const std::string CheckedAo7_1 = "1 07530U 74089B   22262.15413032 -.00000041  00000-0  51213-4 0  9998";
inline const std::string CheckedAo7_2 = "2 07530 101.8523 236.9478 0012312 134.6427 333.2012 12.53651927186631";

// A three-line set as a file holds it.
inline std::string ThreeLineSet(const std::string &name, const std::string &l1, const std::string &l2,
                                const char *eol = "\r\n")
{
    return name + eol + l1 + eol + l2 + eol;
}
