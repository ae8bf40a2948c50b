#pragma once

#include <QByteArray>

// Bytes written as hex, blanks allowed ("C0 00 41 C0").
inline QByteArray Hex(const char *hex)
{
    return QByteArray::fromHex(hex);
}
