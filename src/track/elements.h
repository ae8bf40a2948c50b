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
    double RevAtEpoch = 0;
    double Bstar = 0;               // SGP4's drag term, per Earth radius
};

// One satellite as read from the element-set file.
struct ElementSet {
    std::string Line1;
    std::string Line2;
    std::string NoradNumber;  // columns 3-7 of Line1 as they stand
    std::string Name;
    short ElementNumber = 0;
    OrbitalElements Elements; // from both element lines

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
