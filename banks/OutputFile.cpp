/*
 * Puts the bytes in a temporary file beside the target, closes it and moves it over the target;
 * the text writer expands line ends first and then takes the same route.
 */
#include "OutputFile.h"

#include <windows.h>

#include <fw/Handles.h>

namespace tessaly {

namespace {

// Keeps the separator, so "C:\b.txt" gives the root "C:\"; a bare file name gives the current
// folder.
std::string FolderOf(const std::string& path) {
    const size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? std::string(".") : path.substr(0, separator + 1);
}

} // namespace

bool WriteFileReplacing(const std::string& path, const void* data, size_t size) {
    char temporary[MAX_PATH] = {};
    if (!GetTempFileNameA(FolderOf(path).c_str(), "tsl", 0, temporary))
        return false;
    bool written = false;
    {
        fw::CFileHandle file(CreateFileA(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD done = 0;
        written = file.IsValid() && size <= 0xFFFFFFFFu &&
                  WriteFile(file.Get(), data, static_cast<DWORD>(size), &done, nullptr) && done == size;
        // Close stands first so that it runs even after a failed write. The file is opened without
        // sharing, so the move below needs it closed.
        written = file.Close() && written;
    }
    if (written && MoveFileExA(temporary, path.c_str(), MOVEFILE_REPLACE_EXISTING))
        return true;
    DeleteFileA(temporary);
    return false;
}

bool WriteTextFile(const std::string& path, const std::string& text) {
    std::string lines;
    lines.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n')
            lines += '\r';
        lines += c;
    }
    return WriteFileReplacing(path, lines.data(), lines.size());
}

} // namespace tessaly
