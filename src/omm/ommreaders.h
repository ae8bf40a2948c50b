#pragma once

#include "track/ommfields.h"

#include <QByteArray>

#include <string>
#include <vector>

// The three layouts of a mean-element message, each read into records of its keys and values
// (checked afterwards by CheckOmmRecords, as every layout must be). Text values are 8-bit, as
// the station holds names.

struct OmmRead {
    std::vector<OmmRecord> records; // in the message's order
    std::string error;              // why the message could not be read to its end; empty: it was
    bool cutShort = false;          // the message ends inside a record
};

// A JSON array of objects, one per record. Numbers may be JSON numbers or strings.
OmmRead ReadOmmJson(const QByteArray &text);

// A header line naming the keys, then one line per record; fields separated by commas, a field
// in double quotes may hold commas and doubled quotes. Written here: a dozen lines, where Qt has
// no reader for it.
OmmRead ReadOmmCsv(const QByteArray &text);

// CCSDS NDM/XML: each <segment> one record, its keys the elements of <metadata>,
// <data>/<meanElements> and <data>/<tleParameters>; the root may be <ndm> or a single <omm>.
OmmRead ReadOmmXml(const QByteArray &text);
