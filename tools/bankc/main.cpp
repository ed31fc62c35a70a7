// bankc: compiles a user bank, or a DLS, SoundFont or RMI collection, into a compiled bank.
// Usage: bankc [--optimise] [--no-samples] [--no-parameters] [--block-size BYTES] [--keep-description]
//              [--fit-memory SIZE] BANK.94k|COLLECTION.dls|COLLECTION.sf2|SONG.rmi OUTPUT.94b
//        bankc unpack BANK.94k FOLDER
// Exit code 0 when the bank was compiled, 1 when the compile failed, 2 for a bad command line.
#include <cstdio>
#include <string>
#include <vector>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "Bankc.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Whole texts in one write each: the C runtime writes an unbuffered console one byte
    // per system call.
    static char outBuffer[1 << 16], errBuffer[1 << 16];
    std::setvbuf(stdout, outBuffer, _IOFBF, sizeof outBuffer);
    std::setvbuf(stderr, errBuffer, _IOFBF, sizeof errBuffer);
    const auto writeTo = [](std::FILE* stream) {
        return [stream](const std::string& text) {
            std::fputs(text.c_str(), stream);
            std::fflush(stream);
        };
    };
    return bankc::Run(args, writeTo(stdout), writeTo(stderr), isatty(fileno(stdout)) != 0);
}
