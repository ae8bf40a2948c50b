#pragma once

#include <string>
#include <vector>

// The orbital elements the tracking cycle works from (the selected satellite's, or all zero
// when none is selected: a MeanMotion of 0 means there is nothing to track).
struct OrbitalElements {
    friend bool operator==(const OrbitalElements &, const OrbitalElements &) = default;

    double Epoch = 0;               // YYDDD.dddddddd
    double Inclination = 0;         // degrees
    double RaanAtEpoch = 0;         // degrees
    double Eccentricity = 0;
    double ArgPerigeeAtEpoch = 0;   // degrees
    double MeanAnomalyAtEpoch = 0;  // degrees
    double MeanMotion = 0;          // revolutions per day
    double MeanMotionDot = 0;       // half the first derivative, revolutions per day squared
    double MeanMotionDDot = 0;      // a sixth of the second derivative, revolutions per day cubed
    double RevAtEpoch = 0;
    double Bstar = 0;               // SGP4's drag term, per Earth radius
};

// One satellite as read from the element-set file, in element lines or as a mean-element message:
// both give the same record but for the lines themselves.
struct ElementSet {
    std::string Line1;        // the element lines as they stand; empty for a mean-element message
    std::string Line2;
    std::string NoradNumber;  // CatalogueNumberText of the catalogue number (alpha-5 as its number)
    std::string Name;
    std::string ObjectId;     // international designator as "1998-067A"; empty when not given
    std::string Classification; // "U", "C" or "S"
    int EphemerisType = 0;
    short ElementNumber = 0;
    OrbitalElements Elements;

    friend bool operator==(const ElementSet &, const ElementSet &) = default;
};

// A fixed table of element sets numbered 1 to Capacity; records no name line reached stay empty.
class ElementTable {
public:
    static constexpr int Capacity = 1000;

    ElementSet &Record(int number) { return records_.at(number - 1); }
    const ElementSet &Record(int number) const { return records_.at(number - 1); }

private:
    std::vector<ElementSet> records_ = std::vector<ElementSet>(Capacity);
};
