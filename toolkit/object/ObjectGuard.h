// The guard every operation of CCompileBanksObject runs in: nothing thrown inside leaves
// an exported member; what was thrown is told to the user (ReportException) and the
// operation gives its failure value.
#pragma once

#include "Brisane.h"

template <typename Result, typename Body>
Result CCompileBanksObject::Guard(Result failure, Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        ReportException();
        return failure;
    }
}
