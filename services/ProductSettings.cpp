/*
 * Reads the product's settings from the registry, each with a default. The readers get their key
 * from ProductKey, so a key set for tests redirects them all.
 */
#include "ProductSettings.h"

#include <mutex>

#include "Lumora.h"
#include "Resources.h"
#include "lumora_res.h"

namespace {

std::mutex g_lock;
std::string g_testKey;

// ProductKey takes g_lock itself, so no caller may hold it here.
std::string ReadString(const char* name, const std::string& fallback) {
    char value[256];
    DWORD size = sizeof(value);
    const std::string key = lumora::ProductKey();
    GetRegPrivateProfileString(nullptr, name, fallback.c_str(), value, &size, key.c_str());
    return value;
}

} // namespace

namespace lumora {

std::string ProductKey() {
    std::lock_guard<std::mutex> hold(g_lock);
    return g_testKey.empty() ? "SOFTWARE\\Torvane Corporation\\Quadrel Series" : g_testKey;
}

bool ProtectionOff() {
    // Protection stays on unless a non-zero value is read.
    DWORD off = 0;
    const std::string key = ProductKey();
    GetRegPrivateProfileDWORD(nullptr, "No Protection", 0, &off, key.c_str());
    return off != 0;
}

std::string DriverName() { return ReadString("Driver Name", "Ondrix"); }

std::string WebAddress() { return ReadString("Web Address", LoadText(LibraryModule(), IDS_WEB_ADDRESS)); }

std::string CreditLine() { return ReadString("Credit Line", LoadText(LibraryModule(), IDS_CREDIT_LINE)); }

} // namespace lumora

LUMORA_API void SetProductKeyForTests(const char* key) {
    std::lock_guard<std::mutex> hold(g_lock);
    // Null or an empty string brings back the product's own key.
    g_testKey = key ? key : "";
}
