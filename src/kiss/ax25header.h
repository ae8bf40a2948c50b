#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The addresses of an AX.25 frame as it arrived in KISS framing (FEND, command byte, frame, ...).
struct Ax25Header {
    enum class Kind {
        TooShort, // 18 bytes or fewer: nothing is decoded
        NotAx25,  // the protocol identifier is not 0xF0 ("no layer 3")
        Decoded,
    };
    Kind kind = Kind::TooShort;
    QString source;
    QString dest;
};

Ax25Header DecodeAx25Header(const QByteArray &rxData);

// Where the information field begins in a frame whose header decodes (without the KISS framing):
// after the two addresses, the control byte and the protocol identifier.
constexpr int Ax25InfoStart = 16;
