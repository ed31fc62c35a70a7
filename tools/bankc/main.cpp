// bankc: compiles a user bank, or a DLS collection, into a compiled bank.
// Usage: bankc [--optimise] [--no-samples] [--no-parameters] [--block-size BYTES] BANK.94k|COLLECTION.dls OUTPUT.94b
// Exit code 0 when the bank was compiled, 1 when the compile failed, 2 for a bad command line.
#include <cstdio>
#include <string>
#include <vector>

#include "Bankc.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const auto writeTo = [](std::FILE* stream) {
        return [stream](const std::string& text) {
            std::fputs(text.c_str(), stream);
            std::fflush(stream);
        };
    };
    return bankc::Run(args, writeTo(stdout), writeTo(stderr));
}
