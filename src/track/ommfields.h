#pragma once

#include "track/elements.h"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// The fields of a mean-element message (OMM) record, whatever its layout (JSON, CSV or XML: their
// readers hand over the same key -> text record), checked as element lines are and read into the
// same ElementSet.

// One record as its reader found it: key -> value text, numbers written as in C ("1.5e-05"). A key
// with an empty value counts as missing.
using OmmRecord = std::map<std::string, std::string>;

// The keys a record is read from, in the order they are written. Others are ignored.
inline constexpr std::array<std::string_view, 17> OmmKeys{
    "OBJECT_NAME",   "OBJECT_ID",          "EPOCH",          "MEAN_MOTION",  "ECCENTRICITY",
    "INCLINATION",   "RA_OF_ASC_NODE",     "ARG_OF_PERICENTER", "MEAN_ANOMALY", "EPHEMERIS_TYPE",
    "CLASSIFICATION_TYPE", "NORAD_CAT_ID", "ELEMENT_SET_NO", "REV_AT_EPOCH", "BSTAR",
    "MEAN_MOTION_DOT", "MEAN_MOTION_DDOT",
};

// Whether the value of `key` is a number (else a text: the name, designator, epoch, classification).
bool IsOmmNumberKey(std::string_view key);

// Checks one record and reads it into `set` (Line1 and Line2 stay empty): the reason it cannot be
// used, or nothing when it is usable. Required: OBJECT_NAME, EPOCH, NORAD_CAT_ID (1 to 999999999),
// the six elements, BSTAR and both MEAN_MOTION derivatives; the rest may be left out. Numbers must
// be finite and in the ranges element lines are held to; EPOCH is "YYYY-MM-DDThh:mm:ss[.ffffff][Z]"
// or "YYYY-DDDThh:mm:ss..." between 1957 and 2056.
std::optional<std::string> ReadOmmRecord(const OmmRecord &record, ElementSet &set);

// The record of a set, to write it as a message (any set, from element lines too).
OmmRecord OmmRecordOf(const ElementSet &set);

// The name a skipped record is told by: its OBJECT_NAME, else its NORAD_CAT_ID, else "".
std::string OmmRecordName(const OmmRecord &record);
