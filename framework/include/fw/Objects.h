// Small value objects the suite's libraries fill for the programs: a text, a menu and
// a font. Each owns at most one thing and is not copyable where it owns a handle.
#pragma once

#include <windows.h>

#include <string>
#include <utility>

namespace fw {

// A text in the ANSI code page.
class CString {
public:
    CString() = default;
    CString(const char* text) : text_(text ? text : "") {}
    CString(std::string text) : text_(std::move(text)) {}

    const char* c_str() const { return text_.c_str(); }
    const std::string& str() const { return text_; }
    size_t size() const { return text_.size(); }
    bool empty() const { return text_.empty(); }
    CString& operator=(std::string text) { text_ = std::move(text); return *this; }
    bool operator==(const char* other) const { return text_ == (other ? other : ""); }

private:
    std::string text_;
};

// Owns a menu handle once one is attached; destroys it unless detached.
class CMenu {
public:
    CMenu() = default;
    ~CMenu() { DestroyMenu(); }
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;
    CMenu(CMenu&& other) noexcept : menu_(other.Detach()) {}
    CMenu& operator=(CMenu&& other) noexcept { Attach(other.Detach()); return *this; }

    HMENU GetSafeHmenu() const { return menu_; }
    // Takes ownership; a menu held before is destroyed.
    void Attach(HMENU menu) { DestroyMenu(); menu_ = menu; }
    HMENU Detach() { return std::exchange(menu_, nullptr); }
    bool DestroyMenu() { return menu_ ? ::DestroyMenu(std::exchange(menu_, nullptr)) != FALSE : true; }

private:
    HMENU menu_ = nullptr;
};

// Owns a GDI font once one is attached.
class CFont {
public:
    CFont() = default;
    ~CFont() { DeleteObject(); }
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;
    CFont(CFont&& other) noexcept : font_(other.Detach()) {}
    CFont& operator=(CFont&& other) noexcept { Attach(other.Detach()); return *this; }

    HFONT GetSafeHandle() const { return font_; }
    void Attach(HFONT font) { DeleteObject(); font_ = font; }
    HFONT Detach() { return std::exchange(font_, nullptr); }
    bool DeleteObject() { return font_ ? ::DeleteObject(std::exchange(font_, nullptr)) != FALSE : true; }

private:
    HFONT font_ = nullptr;
};

} // namespace fw
