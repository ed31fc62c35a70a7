// The host of the native build: no windows, messages on the standard error stream.
#include <cstdio>

#include "object/ObjectHost.h"

namespace toolkit {

namespace {

class NativeHost : public ObjectHost {
public:
    void ShowMessage(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
    bool SendStatus(void*, std::uint32_t, const char*, std::uint32_t, long&) override { return false; }
    std::string LoadText(unsigned) override { return std::string(); }
};

} // namespace

ObjectHost& DefaultObjectHost() {
    static NativeHost host;
    return host;
}

} // namespace toolkit
