// bankinfo: prints what a compiled bank (".94b") holds, after checking it.
// Usage: bankinfo [--relocations] FILE.94b
#include <cstdio>
#include <cstring>
#include <string>

#include "BankInfo.h"

int main(int argc, char** argv) {
    bool relocations = false;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--relocations") == 0)
            relocations = true;
        else if (path == nullptr)
            path = argv[i];
        else
            path = "";
    }
    if (path == nullptr || *path == '\0') {
        std::fputs("usage: bankinfo [--relocations] FILE.94b\n", stderr);
        return 2;
    }
    std::string text;
    const bool ok = bankinfo::DescribeFile(path, relocations, text);
    if (ok)
        std::fputs(text.c_str(), stdout);
    else
        std::fprintf(stderr, "%s\n", text.c_str());
    return ok ? 0 : 1;
}
