// The floor under bankc's figures: the toolkit's own file reading and writing with no
// conversion, a collection read whole and written as it is under a temporary name beside
// the target, then put in place over the one written before, as bankc writes a ".94b".
//   dls_file_copy IN OUT
#include <cstdio>
#include <string>

#include "format/Bank94b.h"
#include "format/ByteStream.h"
#include "format/FilePlace.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s IN OUT\n", argv[0]);
        return 2;
    }
    toolkit::FileSource in;
    toolkit::FileSink out;
    const std::string target = argv[2], temporary = target + ".part";
    std::string error;
    if (!in.Open(argv[1]) || !out.Create(temporary) ||
        toolkit::CopyBytes(in, 0, in.Size(), out, toolkit::kMergeBlock) != toolkit::CopyStatus::Ok || !out.Close() ||
        !toolkit::PutFileInPlace(temporary, target, error)) {
        std::fprintf(stderr, "%s: cannot copy to %s %s\n", argv[1], argv[2], error.c_str());
        return 1;
    }
    return 0;
}
