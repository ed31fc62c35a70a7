// Owning wrappers for Win32 handles: not copyable, movable, closed in the destructor;
// Close() reports whether closing worked.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <utility>

namespace fw {

template <typename Traits>
class CUniqueHandle {
public:
    using Handle = typename Traits::Handle;

    CUniqueHandle() = default;
    explicit CUniqueHandle(Handle handle) : handle_(handle) {}
    ~CUniqueHandle() { Close(); }
    CUniqueHandle(const CUniqueHandle&) = delete;
    CUniqueHandle& operator=(const CUniqueHandle&) = delete;
    CUniqueHandle(CUniqueHandle&& other) noexcept : handle_(other.Detach()) {}
    CUniqueHandle& operator=(CUniqueHandle&& other) noexcept {
        if (this != &other) {
            Close();
            handle_ = other.Detach();
        }
        return *this;
    }

    Handle Get() const { return handle_; }
    bool IsValid() const { return handle_ != Traits::Invalid(); }
    explicit operator bool() const { return IsValid(); }
    // The address of the handle, for APIs that create one; closes any held handle first.
    Handle* Receive() { Close(); return &handle_; }
    void Attach(Handle handle) { Close(); handle_ = handle; }
    Handle Detach() { return std::exchange(handle_, Traits::Invalid()); }
    bool Close() { return IsValid() ? Traits::Close(std::exchange(handle_, Traits::Invalid())) : true; }

private:
    Handle handle_ = Traits::Invalid();
};

struct KernelHandleTraits {  // events, mutexes, threads, mappings
    using Handle = HANDLE;
    static Handle Invalid() { return nullptr; }
    static bool Close(Handle h) { return ::CloseHandle(h) != FALSE; }
};

struct FileHandleTraits {  // files, devices and pipes, whose failure value is INVALID_HANDLE_VALUE
    using Handle = HANDLE;
    static Handle Invalid() { return INVALID_HANDLE_VALUE; }
    static bool Close(Handle h) { return ::CloseHandle(h) != FALSE; }
};

struct RegKeyTraits {
    using Handle = HKEY;
    static Handle Invalid() { return nullptr; }
    static bool Close(Handle h) { return ::RegCloseKey(h) == ERROR_SUCCESS; }
};

struct ModuleTraits {
    using Handle = HMODULE;
    static Handle Invalid() { return nullptr; }
    static bool Close(Handle h) { return ::FreeLibrary(h) != FALSE; }
};

struct ViewTraits {  // a mapped view of a file mapping
    using Handle = void*;
    static Handle Invalid() { return nullptr; }
    static bool Close(Handle h) { return ::UnmapViewOfFile(h) != FALSE; }
};

struct ImageListTraits {
    using Handle = HIMAGELIST;
    static Handle Invalid() { return nullptr; }
    static bool Close(Handle h) { return ::ImageList_Destroy(h) != FALSE; }
};

struct IconTraits {  // icons made by CreateIcon, LoadImage or ExtractIcon, not shared ones
    using Handle = HICON;
    static Handle Invalid() { return nullptr; }
    static bool Close(Handle h) { return ::DestroyIcon(h) != FALSE; }
};

struct WindowTraits {  // a window this code created and alone destroys
    using Handle = HWND;
    static Handle Invalid() { return nullptr; }
    static bool Close(Handle h) { return ::DestroyWindow(h) != FALSE; }
};

template <typename Object>
struct GdiObjectTraits {  // brushes, bitmaps, pens
    using Handle = Object;
    static Handle Invalid() { return nullptr; }
    static bool Close(Handle h) { return ::DeleteObject(h) != FALSE; }
};

using CHandle = CUniqueHandle<KernelHandleTraits>;
using CFileHandle = CUniqueHandle<FileHandleTraits>;
using CRegKey = CUniqueHandle<RegKeyTraits>;
using CModule = CUniqueHandle<ModuleTraits>;
using CMappedView = CUniqueHandle<ViewTraits>;
using CImageList = CUniqueHandle<ImageListTraits>;
using CIcon = CUniqueHandle<IconTraits>;
using CUniqueWindow = CUniqueHandle<WindowTraits>;
using CBrush = CUniqueHandle<GdiObjectTraits<HBRUSH>>;
using CBitmap = CUniqueHandle<GdiObjectTraits<HBITMAP>>;

} // namespace fw
