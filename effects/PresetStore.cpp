/*
 * Loads, edits and rewrites the presets file, one whole image at a time. An operation parses the
 * file into a local image, changes that image and, if the change was accepted, serialises it
 * through Store. Store hands the bytes to ReplaceFile and reports a failure to the user. Reads
 * stop after the parse, and only Read copies a record into the current preset.
 */
#include "PresetStore.h"

#include <fw/Handles.h>
#include <fw/SystemError.h>

#include "Texts.h"
#include "ravelo_res.h"

namespace ravelo {

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
    fw::CFileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size = {};
    // The limit keeps the size within the DWORD that ReadFile takes.
    if (!file.IsValid() || !GetFileSizeEx(file.Get(), &size) || size.QuadPart > 0x7FFFFFFF)
        return false;
    try {
        bytes.assign(static_cast<size_t>(size.QuadPart), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    DWORD read = 0;
    // An empty file counts as read without calling ReadFile; a short read counts as a failure.
    return bytes.empty() ||
           (ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) && read == bytes.size());
}

bool ReplaceFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    // A read-only file stays as it is (not every file system refuses the replacement).
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    const size_t slash = path.find_last_of("\\/:");
    // The separator stays in the folder: "C:\data\a.bin" gives "C:\data\", "C:a.bin" gives "C:",
    // and a bare name gives ".".
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    char temporary[MAX_PATH] = {};
    if (!GetTempFileNameA(folder.c_str(), "sfx", 0, temporary))
        return false;
    bool written = false;
    {
        // GetTempFileNameA with 0 has already created the file, so this opens an existing one. The
        // inner block ends the handle's life before the move, which an open unshared handle would
        // block.
        fw::CFileHandle file(CreateFileA(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                         nullptr));
        DWORD done = 0;
        // The order matters: write, flush, then close, and a failure at any step leaves the old
        // presets file in place.
        written = file.IsValid() &&
                  (bytes.empty() ||
                   (WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) &&
                    done == bytes.size())) &&
                  FlushFileBuffers(file.Get()) && file.Close();
    }
    if (written && MoveFileExA(temporary, path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    // DeleteFileA can change the last error, so the caller's cause is saved around it.
    const DWORD error = GetLastError();
    DeleteFileA(temporary);
    SetLastError(error);
    return false;
}

CPresetStore::CPresetStore(std::function<std::string()> path) : path_(std::move(path)) {}

bool CPresetStore::Load(PresetImage& image) const {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(Path(), bytes))
        return false;
    image = PresetImage::Parse(bytes);
    return true;
}

bool CPresetStore::Store(const PresetImage& image) {
    const std::string path = Path();
    if (ReplaceFile(path, image.Serialise()))
        return true;
    // Taken before the message is built, since those calls may overwrite it.
    const DWORD error = GetLastError();
    ShowMessage(TextFormat(IDS_CANT_WRITE_PRESETS, path.c_str(), fw::SystemErrorLine(error, true).c_str()));
    return false;
}

int CPresetStore::Count() const {
    PresetImage image;
    return Load(image) ? image.Count() : -1;
}

bool CPresetStore::Read(int n) {
    PresetImage image;
    return Load(image) && image.Read(n, &current_);
}

bool CPresetStore::Peek(int n, EffectsPreset* preset) const {
    PresetImage image;
    return Load(image) && image.Read(n, preset);
}

bool CPresetStore::Write(int n, const EffectsPreset& preset) {
    PresetImage image;
    // The chain stops at the first failure, so a record the image refuses causes no rewrite of the
    // file.
    return Load(image) && image.Write(n, preset) && Store(image);
}

bool CPresetStore::Append(const std::vector<EffectsPreset>& presets) {
    PresetImage image;
    if (!Load(image))
        return false;
    // The count is asked again for each preset: with 3 records in the file, two presets go to
    // places 3 and 4.
    for (const EffectsPreset& preset : presets)
        image.Write(image.Count(), preset);
    return Store(image);
}

int32_t CPresetStore::ReadLastUsed() const {
    PresetImage image;
    return Load(image) ? image.LastUsed() : 0;
}

bool CPresetStore::WriteLastUsed(int32_t number) {
    PresetImage image;
    if (!Load(image))
        return false;
    // An unchanged number succeeds without touching the disk.
    if (image.LastUsed() == number)
        return true;
    image.SetLastUsed(number);
    return Store(image);
}

bool CPresetStore::DeleteRun(int first, int count) {
    PresetImage image;
    return Load(image) && image.DeleteRun(first, count) && Store(image);
}

bool CPresetStore::MoveBlock(int first, int count, int step, bool down) {
    PresetImage image;
    return Load(image) && image.MoveBlock(first, count, step, down) && Store(image);
}

std::vector<std::string> CPresetStore::Names() const {
    std::vector<std::string> names;
    PresetImage image;
    if (!Load(image))
        return names;
    for (int i = 0; i < image.Count(); ++i) {
        EffectsPreset preset;
        image.Read(i, &preset);
        names.push_back(preset.Name());
    }
    return names;
}

bool CPresetStore::ReplaceWith(const std::string& source) {
    std::vector<uint8_t> bytes;
    // The source is read completely before the presets file is replaced, and its bytes are copied
    // without being parsed. Unlike Store, a failure here shows no message.
    return ReadWholeFile(source, bytes) && ReplaceFile(Path(), bytes);
}

void CPresetStore::ClearModified() {
    for (bool& flag : modified_)
        flag = false;
}

} // namespace ravelo
