/*
 * Makes a new, uniquely named folder under the system's temporary path and later deletes it with
 * its contents. path_ ends with a backslash while a folder is owned and is empty otherwise, which
 * is how Remove knows whether it has work. Create and move assignment call Remove first, so one
 * object holds at most one folder.
 */
#include <fw/WorkFolder.h>

#include <windows.h>

namespace fw {

namespace {

// Deletes everything in `folder` (with its backslash) and the folder itself.
bool RemoveTree(const std::string& folder) {
    bool removed = true;
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((folder + "*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = entry.cFileName;
            // Following these two entries would recurse into the folder itself or climb to its
            // parent.
            if (name == "." || name == "..")
                continue;
            const std::string path = folder + name;
            // DeleteFileA refuses read-only files, so the attribute goes first. The directory test
            // below uses the attributes read earlier by the search.
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                removed = RemoveTree(path + "\\") && removed;
            else
                removed = DeleteFileA(path.c_str()) && removed;
        } while (FindNextFileA(search, &entry));
        // An open search keeps the folder in use, so it is closed before RemoveDirectoryA.
        FindClose(search);
    }
    // The call stands before removed so that it runs even after an earlier failure.
    return RemoveDirectoryA(folder.c_str()) && removed;
}

} // namespace

CWorkFolder& CWorkFolder::operator=(CWorkFolder&& other) noexcept {
    if (this != &other) {
        Remove();
        path_ = std::move(other.path_);
        // A moved-from string may keep its text, and then both objects would delete the same
        // folder.
        other.path_.clear();
    }
    return *this;
}

bool CWorkFolder::Create(const std::string& prefix) {
    Remove();
    char temporary[MAX_PATH] = {};
    // A buffer that is too small yields the needed size, hence the upper check.
    const DWORD length = GetTempPathA(sizeof(temporary), temporary);
    if (length == 0 || length >= sizeof(temporary))
        return false;
    // The process id and a counter: unique among the programs of a session.
    static LONG counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string folder = std::string(temporary) + prefix + "-" + std::to_string(GetCurrentProcessId()) + "-" +
                                   std::to_string(InterlockedIncrement(&counter));
        // Fails on an existing name, so success proves the folder is new.
        if (CreateDirectoryA(folder.c_str(), nullptr)) {
            path_ = folder + "\\";
            return true;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            return false;
    }
    return false;
}

bool CWorkFolder::Remove() {
    if (path_.empty())
        return true;
    const bool removed = RemoveTree(path_);
    // Forgotten even when the deletion failed, so a second Remove returns true.
    path_.clear();
    return removed;
}

} // namespace fw
