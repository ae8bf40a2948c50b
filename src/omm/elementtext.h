#pragma once

#include "track/elementcheck.h"

#include <QByteArray>
#include <QString>

#include <vector>

// Element-set texts of every format the station reads: three-line element sets and mean-element
// messages (OMM) as JSON, CSV or XML, told apart by their content, never by a file name.

enum class ElementFormat { ThreeLine, OmmJson, OmmCsv, OmmXml };

// JSON starts with "[" or "{"; XML is a document whose root is <ndm> or <omm>; CSV's first line is a
// header naming NORAD_CAT_ID; anything else (a web page and an error message too) is taken as
// three-line text, whose checker tells what it is.
ElementFormat ElementFormatOf(const QByteArray &text);

// "three-line", "OMM JSON", "OMM CSV", "OMM XML".
QString ElementFormatName(ElementFormat format);

// The sets of a text in any of these formats, checked by the one checker: a bad set or record is
// skipped and the rest used. A message that cannot be read to its end gives Malformed (or
// Truncated) with what its reader said in FaultDetail, and the records read before.
ElementCheckResult CheckElementText(const QByteArray &text);

// The text an element-set file is written with: three-line form while every set has its element
// lines (as files have always been), else an OMM JSON array of every set.
QByteArray ElementFileText(const std::vector<CheckedElementSet> &sets);
