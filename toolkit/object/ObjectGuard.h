// The guard every operation of CCompileBanksObject runs in: nothing thrown inside leaves
// an exported member; an allocation failure becomes "Not enough memory" and the
// operation's failure value.
#pragma once

#include "object/CompileBanksObject.h"

template <typename Result, typename Body>
Result CCompileBanksObject::Guard(Result failure, Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        Message("Not enough memory");
        return failure;
    }
}
