/*
 * Reads, writes, appends to, probes and removes whole files through C stdio; writing and appending
 * share one helper and differ only in the open mode.
 */
#include "object/WorkFiles.h"

#include <cerrno>
#include <cstdio>
#include <memory>

#include "format/ByteStream.h"

namespace toolkit {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

bool WriteWith(const std::string& path, const char* mode, const std::string& text) {
    std::FILE* file = std::fopen(path.c_str(), mode);
    if (file == nullptr)
        return false;
    // An empty text skips fwrite, yet the file has already been created, or truncated in mode
    // "wb".
    const bool written = text.empty() || std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose flushes what stdio still buffers, so a full disk may show only here; it runs after a
    // short write too.
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}

} // namespace

bool ReadWholeFile(const std::string& path, std::string& text) {
    FileSource source;
    common::Bytes data;
    if (!source.Open(path) || !ReadAll(source, data))
        return false;
    text.assign(data.begin(), data.end());
    return true;
}

bool WriteWholeFile(const std::string& path, const std::string& text) { return WriteWith(path, "wb", text); }

bool AppendToFile(const std::string& path, const std::string& text) { return WriteWith(path, "ab", text); }

bool CanOpenForReading(const std::string& path) { return FilePtr(std::fopen(path.c_str(), "rb")) != nullptr; }

void RemoveFile(const std::string& path) {
    // A file that is not there is already removed.
    const int saved = errno;
    std::remove(path.c_str());
    // Lets a caller clean up and still report the earlier failure.
    errno = saved;
}

} // namespace toolkit
