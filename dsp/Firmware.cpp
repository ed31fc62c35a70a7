// Firmware loading: bootstrap program, image length, image pieces, end.
#include <windows.h>

#include <fw/Handles.h>

#include <cstring>
#include <vector>

#include "DeviceChannel.h"
#include "Pendrel.h"
#include "cardmodel/Firmware.h"

using namespace cardmodel;
using namespace pendrel;

namespace {

// With the terminating null this makes 260 characters, the size of MAX_PATH.
constexpr size_t kMaxPath = 259;

// All the file's words (a trailing odd byte is ignored). False when reading fails.
bool ReadFirmwareWords(HANDLE file, std::vector<WORD>& words) {
    LARGE_INTEGER size{};
    // The limit keeps the byte count within the DWORD that ReadFile takes.
    if (!GetFileSizeEx(file, &size) || size.QuadPart > 0x7FFFFFFF)
        return false;
    // Whole words: a file of 7 bytes gives 3 words, and 6 bytes are read.
    words.resize(static_cast<size_t>(size.QuadPart / 2));
    const DWORD bytes = static_cast<DWORD>(words.size() * 2);
    if (bytes == 0)
        return true;
    DWORD read = 0;
    return ReadFile(file, words.data(), bytes, &read, nullptr) && read == bytes;
}

} // namespace

// Returns 8 when the path is null, too long or cannot be opened, and 1 when a later step fails.
// The order is fixed: bootstrap, length, pieces, end. The first failure stops it, so the end
// request is not sent after an incomplete image.
PENDREL_API WORD memLoadFirmware(const char* path) {
    if (!path || std::strlen(path) > kMaxPath)
        return 8;
    fw::CFileHandle file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file)
        return 8;
    try {
        std::vector<WORD> words;
        if (!ReadFirmwareWords(file.Get(), words))
            return 1;
        if (SendCommandRequest(kRequestBootstrap, BuildBootstrap(Address(kBootstrapProgram), kBootstrapWords)))
            return 1;
        if (SendCommandRequest(kRequestFirmwareLength, BuildFirmwareLength(FirmwareImageLength(words.size()))))
            return 1;
        // Each request carries a pointer into words, so the vector must not change size until the
        // pieces are sent.
        for (const FirmwarePiece& piece : FirmwarePieces(words.size()))
            if (SendCommandRequest(kRequestFirmwarePiece, BuildFirmwarePiece(Address(&words[piece.first]), piece.count)))
                return 1;
        return SendCommandRequest(kRequestFirmwareEnd, BuildFirmwareEnd());
    } catch (...) {
        return 1;
    }
}
