// Owning wrappers for Win32 handles: not copyable, movable, closed in the destructor;
// Close() reports whether closing worked. Also the scoped device contexts and the
// object selected into one, which painting code uses instead of releasing by hand.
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
struct GdiObjectTraits {  // brushes, bitmaps, pens, fonts
    using Handle = Object;
    static Handle Invalid() { return nullptr; }
    static bool Close(Handle h) { return ::DeleteObject(h) != FALSE; }
};

struct MemoryDcTraits {  // device contexts made by CreateCompatibleDC
    using Handle = HDC;
    static Handle Invalid() { return nullptr; }
    static bool Close(Handle h) { return ::DeleteDC(h) != FALSE; }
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
using CPen = CUniqueHandle<GdiObjectTraits<HPEN>>;
using CMemoryDC = CUniqueHandle<MemoryDcTraits>;

// The function `name` exported by `module`, as the function-pointer type T; null when
// the module does not export it.
template <typename T>
T ProcAddress(HMODULE module, const char* name) {
    return reinterpret_cast<T>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

// The same, stored in `entry` (null when the module does not export it).
template <typename T>
void BindProc(HMODULE module, T& entry, const char* name) {
    entry = ProcAddress<T>(module, name);
}

// A window's device context from GetDC (the screen's for a null window), released to
// that window by the destructor. Does not own the window.
class CClientDC {
public:
    explicit CClientDC(HWND window) : window_(window), dc_(::GetDC(window)) {}
    ~CClientDC() { Release(); }
    CClientDC(const CClientDC&) = delete;
    CClientDC& operator=(const CClientDC&) = delete;

    HDC Get() const { return dc_; }
    bool IsValid() const { return dc_ != nullptr; }
    bool Release() { return dc_ ? ::ReleaseDC(window_, std::exchange(dc_, nullptr)) != 0 : true; }

private:
    HWND window_;
    HDC dc_;
};

// The painting of one WM_PAINT: BeginPaint in the constructor, EndPaint in the
// destructor.
class CPaintDC {
public:
    explicit CPaintDC(HWND window) : window_(window), dc_(::BeginPaint(window, &paint_)) {}
    ~CPaintDC() { ::EndPaint(window_, &paint_); }
    CPaintDC(const CPaintDC&) = delete;
    CPaintDC& operator=(const CPaintDC&) = delete;

    HDC Get() const { return dc_; }
    const PAINTSTRUCT& Paint() const { return paint_; }

private:
    HWND window_;
    PAINTSTRUCT paint_{};
    HDC dc_;
};

// An object selected into a device context for a scope: the object it replaced is
// selected back by the destructor, so the caller's object can be freed after it. Owns
// neither the context nor the object; nothing is selected for a null context or object.
class CSelectedObject {
public:
    CSelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(dc && object ? ::SelectObject(dc, object) : nullptr) {}
    ~CSelectedObject() {
        if (previous_)
            ::SelectObject(dc_, previous_);
    }
    CSelectedObject(const CSelectedObject&) = delete;
    CSelectedObject& operator=(const CSelectedObject&) = delete;

    // False when the selection failed (or there was nothing to select).
    bool Selected() const { return previous_ != nullptr; }

private:
    HDC dc_;
    HGDIOBJ previous_;
};

} // namespace fw
