// A private folder for one task's working files, under the system's temporary folder:
// made by Create, and removed with everything in it by Remove or the destructor, so the
// files go on success, failure and cancel alike.
#pragma once

#include <string>

namespace fw {

class CWorkFolder {
public:
    CWorkFolder() = default;
    ~CWorkFolder() { Remove(); }
    CWorkFolder(const CWorkFolder&) = delete;
    CWorkFolder& operator=(const CWorkFolder&) = delete;
    CWorkFolder(CWorkFolder&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
    CWorkFolder& operator=(CWorkFolder&& other) noexcept;

    // Makes a new folder "<temporary folder><prefix>-<number>\". False when none could be
    // made; a folder already held is removed first.
    bool Create(const std::string& prefix);
    // The folder with its trailing backslash; empty when there is none.
    const std::string& Path() const { return path_; }
    // A file of the folder.
    std::string File(const std::string& name) const { return path_ + name; }
    // Deletes every file and folder in it (read-only ones included), then the folder.
    // True when all went, or when there was no folder.
    bool Remove();

private:
    std::string path_;
};

} // namespace fw
