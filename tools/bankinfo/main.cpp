// bankinfo: prints what a compiled bank (".94b") holds, after checking its structure;
// with --check, checks every rule of the format and prints the verdict.
// Usage: bankinfo [--relocations | --check] FILE.94b
// Exit code 0 when the bank is good, 1 when it is not (the first rule broken on the error
// stream), 2 for a bad command line.
#include <cstdio>
#include <cstring>
#include <string>

#include "BankInfo.h"

int main(int argc, char** argv) {
    bool relocations = false;
    bool check = false;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--relocations") == 0)
            relocations = true;
        else if (std::strcmp(argv[i], "--check") == 0)
            check = true;
        else if (path == nullptr)
            path = argv[i];
        else
            path = "";
    }
    if (path == nullptr || *path == '\0') {
        std::fputs("usage: bankinfo [--relocations | --check] FILE.94b\n", stderr);
        return 2;
    }
    std::string text;
    const bool ok = check ? bankinfo::CheckFile(path, text) : bankinfo::DescribeFile(path, relocations, text);
    if (ok)
        std::fputs(text.c_str(), stdout);
    else
        std::fprintf(stderr, "%s\n", text.c_str());
    return ok ? 0 : 1;
}
