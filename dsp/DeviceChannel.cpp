#include "DeviceChannel.h"

#include <fw/Handles.h>

#include <cstdio>
#include <mutex>
#include <string>

#include "CardTablesLock.h"
#include "PipeChannel.h"
#include "cardmodel/CardFrame.h"

using namespace cardmodel;

namespace pendrel {

namespace {

fw::CFileHandle g_device;
CPipeChannel g_pipe;
// Frames of concurrent calls must not interleave on the pipe, nor their data in the section.
std::mutex g_pipeLock;
// The data section is asked for at the first block transfer, not while the library
// attaches: a card served in the loading process could not start serving the connection
// until the attach is over.
bool g_sectionAsked = false;

// On the host the pointer fields hold this process's own addresses.
class ProcessMemory : public HostMemory {
public:
    uint8_t* At(uint32_t address, size_t) override {
        return address ? reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(address)) : nullptr;
    }
};

bool SendOverPipe(uint32_t code, const RequestBuffer& input) {
    ProcessMemory host;
    Frame request;
    // The data of block transfers goes through the connection's data section where the
    // card gave one; small frames stay as they are.
    const bool block = code == kRequestReadBlock || code == kRequestWriteBlock;
    const std::lock_guard<std::mutex> hold(g_pipeLock);
    if (block && !g_sectionAsked) {
        g_sectionAsked = true;
        g_pipe.ShareDataSection();  // a card without data sections gets the data in the frames
    }
    const DataSection* section = block ? g_pipe.Section() : nullptr;
    uint32_t status = EncodeDriverRequest(code, input.data(), input.size(), host, request, section);
    if (status == 0) {
        const uint8_t* reply = nullptr;
        size_t size = 0;
        const bool sent = g_pipe.Transact(request, reply, size);
        status = sent ? DecodeDriverReply(code, input.data(), reply, size, host, section) : GetLastError();
    }
    SetLastError(status);
    return status == 0;
}

} // namespace

bool OpenDeviceChannel() {
    g_device.Attach(CreateFileA(kDeviceName, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr));
    if (g_device.IsValid()) {
        SetCardTablesLockName(kDeviceName);
        return true;
    }
    const std::string pipe = CardPipeName();
    if (!g_pipe.Open(pipe.c_str()))
        return false;
    g_sectionAsked = false;
    SetCardTablesLockName(pipe);
    return true;
}

void CloseDeviceChannel() {
    g_device.Close();
    g_pipe.Close();
}

bool SendRequest(uint32_t code, const RequestBuffer& input) {
    try {
        if (g_pipe.IsOpen())
            return SendOverPipe(code, input);
        DWORD returned = 0;
        void* in = input.empty() ? nullptr : const_cast<uint8_t*>(input.data());
        return DeviceIoControl(g_device.Get(), code, in, static_cast<DWORD>(input.size()), nullptr, 0, &returned,
                               nullptr) != FALSE;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
}

bool SendBlockRequest(uint32_t code, const RequestBuffer& input, int tries) {
    for (int attempt = 0; attempt < tries; ++attempt)
        if (SendRequest(code, input))
            return true;
    return false;
}

bool SendRequestsAhead(uint32_t firstCode, const RequestBuffer& firstInput, uint32_t secondCode,
                       const RequestBuffer& secondInput, bool& first, bool& second) {
    if (!g_pipe.IsOpen())
        return false;
    try {
        ProcessMemory host;
        Frame frames, next;
        if (EncodeDriverRequest(firstCode, firstInput.data(), firstInput.size(), host, frames) != 0 ||
            EncodeDriverRequest(secondCode, secondInput.data(), secondInput.size(), host, next) != 0)
            return false;
        frames.insert(frames.end(), next.begin(), next.end());
        const std::lock_guard<std::mutex> hold(g_pipeLock);
        const uint8_t* replies = nullptr;
        size_t size = 0;
        first = second = false;
        if (!g_pipe.Transact(frames, 2, replies, size))
            return true;
        const size_t firstBytes = common::LoadU32(replies);
        first = DecodeDriverReply(firstCode, firstInput.data(), replies, firstBytes, host) == 0;
        second = DecodeDriverReply(secondCode, secondInput.data(), replies + firstBytes, size - firstBytes, host) == 0;
        return true;
    } catch (...) {
        return false;
    }
}

WORD SendCommandRequest(uint32_t code, const RequestBuffer& input) {
    if (SendRequest(code, input))
        return 0;
    char text[64];
    std::snprintf(text, sizeof(text), "Ioctl failed with code %ld\n", static_cast<long>(GetLastError()));
    MessageBoxA(nullptr, text, nullptr, MB_OK | MB_ICONWARNING);
    return 1;
}

} // namespace pendrel
