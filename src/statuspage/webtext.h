#pragma once

#include <QByteArray>
#include <QString>

// Text that came from outside (frame bytes, call signs, names from files, a server's answer) made
// safe for the page, for JSON and for the metrics text. Control characters, lone surrogates and
// other characters no document may hold become visible stand-ins, so hostile bytes can neither
// break out of their place nor make a document invalid.

// For HTML text and attribute values: & < > " ' as character references; C0 controls other than
// tab and line feed as their control pictures (U+2400 ...); DEL, C1 controls, lone surrogates and
// noncharacters as U+FFFD.
QString HtmlEscaped(const QString &text);

// A JSON string literal with its quotes: controls as \u00XX, " and \ escaped, < > & U+2028 U+2029
// as \u escapes too (so the text is safe inside any HTML context), and U+FEFF, which some readers
// drop; lone surrogates as U+FFFD.
QByteArray JsonString(const QString &text);

// A label value of the metrics text (without its quotes): \ " and line feed escaped, other
// controls and lone surrogates as U+FFFD.
QByteArray MetricsLabelValue(const QString &text);

// An address fit to be shown: without user name, password, query and fragment, which may hold keys.
QString ShownUrl(const QString &url);
