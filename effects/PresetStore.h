// The presets file on disk and the console's current preset. Every operation opens the
// file anew; nothing but the current preset and the modified flags is kept. A change
// is written as a whole new file under a temporary name beside the presets file, which
// then takes the old file's place, so a failed write leaves the old file as it was.
// A missing file is never created by a write.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "core/EffectsPreset.h"
#include "core/PresetImage.h"

namespace ravelo {

// The five panels that can change the current preset, in the order of their flags.
enum class EPanel { General, Surround, Equalizer, Bus, Effects };
constexpr int kPanelCount = 5;

class CPresetStore {
public:
    // The file's path is asked anew at every operation ("Data Path" can change).
    explicit CPresetStore(std::function<std::string()> path);

    std::string Path() const { return path_(); }
    // Records in the file; -1 when it cannot be opened.
    int Count() const;
    // Copies record n over the current preset; false (current unchanged) when there is none.
    bool Read(int n);
    // The record as stored, for the list; false when there is none.
    bool Peek(int n, EffectsPreset* preset) const;
    // n below the count overwrites, n equal to it appends, anything else does nothing.
    // False when nothing was written; a failed write tells the user (once per call).
    bool Write(int n, const EffectsPreset& preset);
    bool WriteCurrent(int n) { return Write(n, current_); }
    // Appends the presets in order with one write; false when nothing was written.
    bool Append(const std::vector<EffectsPreset>& presets);
    int32_t ReadLastUsed() const;
    bool WriteLastUsed(int32_t number);
    bool DeleteRun(int first, int count);
    bool MoveBlock(int first, int count, int step, bool down);
    // Every record's name, in order (empty when the file cannot be read).
    std::vector<std::string> Names() const;
    // Copies `source` over the presets file (the locate sequence); false on failure.
    bool ReplaceWith(const std::string& source);

    EffectsPreset& Current() { return current_; }
    const EffectsPreset& Current() const { return current_; }

    bool IsModified(EPanel panel) const { return modified_[static_cast<int>(panel)]; }
    void SetModified(EPanel panel, bool modified) { modified_[static_cast<int>(panel)] = modified; }
    void ClearModified();

private:
    // Reads the whole file; false when it cannot be opened or read.
    bool Load(PresetImage& image) const;
    // Writes the image in place of the file (which must exist); false on failure.
    bool Store(const PresetImage& image);

    std::function<std::string()> path_;
    EffectsPreset current_;
    bool modified_[kPanelCount] = {};
};

// Reads a whole file into `bytes`; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes);
// Writes `bytes` to a temporary file in `path`'s folder and moves it over `path`.
// False with the system's error (GetLastError) when that fails; the temporary file is
// removed on every path.
bool ReplaceFile(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace ravelo
