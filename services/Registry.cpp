// Registry profile store: private-profile style values under HKEY_LOCAL_MACHINE.
#include "Lumora.h"

#include <fw/Handles.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "core/KeyPath.h"

namespace {

// Set once by each program at start-up before other threads run; not locked.
std::string g_settingsRoot;

// Reads a value as stored, whatever its type; size in: capacity, out: bytes read.
bool ReadValue(const char* section, const char* name, void* dest, DWORD* size, const char* root) {
    const DWORD capacity = *size;
    *size = 0;
    const auto path = lumora::BuildKeyPath(g_settingsRoot, section, root);
    if (!path)
        return false;
    fw::CRegKey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path->c_str(), 0, KEY_QUERY_VALUE, key.Receive()) != ERROR_SUCCESS)
        return false;
    DWORD stored = 0;
    if (RegQueryValueExA(key.Get(), name, nullptr, nullptr, nullptr, &stored) != ERROR_SUCCESS)
        return false;
    // A value larger than the destination is refused rather than cut: a half value
    // would read as a different setting.
    if (stored > capacity)
        return false;
    DWORD read = capacity;
    if (RegQueryValueExA(key.Get(), name, nullptr, nullptr, static_cast<BYTE*>(dest), &read) != ERROR_SUCCESS)
        return false;
    *size = read;
    return true;
}

void WriteValue(const char* section, const char* name, DWORD type, const void* data, DWORD size, const char* root) {
    const auto path = lumora::BuildKeyPath(g_settingsRoot, section, root);
    if (!path)
        return;
    fw::CRegKey key;
    char keyClass[] = "MEDIA";
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path->c_str(), 0, keyClass, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, key.Receive(), nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExA(key.Get(), name, 0, type, static_cast<const BYTE*>(data), size);
}

} // namespace

LUMORA_API void SetRegRootLocation(const char* root) {
    g_settingsRoot = root ? root : "";
}

LUMORA_API BOOL GetRegPrivateProfileString(const char* section, const char* name, const char* defaultText,
                                           char* dest, DWORD* size, const char* root) {
    // No room even for the terminator: nothing can be read or copied, and the buffer is
    // not touched.
    if (!size || !dest || *size == 0) {
        if (size)
            *size = 0;
        return FALSE;
    }
    const DWORD capacity = *size;
    if (ReadValue(section, name, dest, size, root)) {
        // A stored string may lack its NUL; never hand back an unterminated text.
        if (*size == 0 || dest[*size - 1] != '\0') {
            if (*size < capacity)
                dest[*size] = '\0';
            else
                dest[capacity - 1] = '\0';
        }
        return TRUE;
    }
    const char* text = defaultText ? defaultText : "";
    const size_t n = std::min<size_t>(std::strlen(text), capacity - 1);
    std::memcpy(dest, text, n);
    dest[n] = '\0';
    return FALSE;
}

LUMORA_API BOOL GetRegPrivateProfileDWORD(const char* section, const char* name, DWORD defaultValue,
                                          DWORD* value, const char* root) {
    DWORD read = 0;
    DWORD size = sizeof(read);
    if (ReadValue(section, name, &read, &size, root) && size == sizeof(read)) {
        *value = read;
        return TRUE;
    }
    *value = defaultValue;
    return FALSE;
}

LUMORA_API DWORD GetRegPrivateProfileBinaryData(const char* section, const char* name, void* dest, DWORD* size,
                                                const char* root) {
    return ReadValue(section, name, dest, size, root) ? *size : 0;
}

LUMORA_API BOOL WriteRegPrivateProfileString(const char* section, const char* name, const char* text,
                                             const char* root) {
    const char* value = text ? text : "";
    WriteValue(section, name, REG_SZ, value, static_cast<DWORD>(std::strlen(value) + 1), root);
    return TRUE;
}

LUMORA_API BOOL WriteRegPrivateProfileDWORD(const char* section, const char* name, DWORD value, const char* root) {
    WriteValue(section, name, REG_DWORD, &value, sizeof(value), root);
    return TRUE;
}

LUMORA_API BOOL SetMySecurityAttributes(SECURITY_ATTRIBUTES* attributes, BOOL inherit,
                                        SECURITY_DESCRIPTOR* descriptor, BOOL aclPresent, PACL acl,
                                        BOOL aclDefaulted) {
    if (!InitializeSecurityDescriptor(descriptor, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorDacl(descriptor, aclPresent, acl, aclDefaulted) ||
        !IsValidSecurityDescriptor(descriptor))
        return FALSE;
    attributes->nLength = sizeof(SECURITY_ATTRIBUTES);
    attributes->lpSecurityDescriptor = descriptor;
    attributes->bInheritHandle = inherit;
    return TRUE;
}
