// The client end of the virtual card's named pipe: one request frame out, one reply
// frame back, synchronously.
#pragma once

#include <windows.h>

#include <fw/Handles.h>

#include "cardmodel/CardFrame.h"

namespace pendrel {

class CPipeChannel {
public:
    // Opens the pipe, waiting a little while every instance is busy. False with the
    // system's last error when there is no card on that name.
    bool Open(const char* name);
    bool IsOpen() const { return pipe_.IsValid(); }
    bool Close() { return pipe_.Close(); }

    // Writes the request and reads the whole reply frame. False, with the last error set,
    // when the pipe breaks or the reply's length field is out of bounds.
    bool Transact(const cardmodel::Frame& request, cardmodel::Frame& reply);

private:
    fw::CFileHandle pipe_;
};

} // namespace pendrel
