// Writes the reply target's seed corpus: OUTDIR/driver_replies/<seed>.
#include "ReplyTarget.h"
#include "SeedCorpus.h"

int main(int argc, char** argv) {
    const struct {
        const char* name;
    } targets[] = {{"driver_replies"}};
    // The callback ignores the target's name because there is one target; a second would need its
    // own seeds chosen here.
    return fuzz_support::WriteSeedCorpus(argc, argv, targets,
                                         [](const std::string&) { return cardmodel::fuzz::Seeds(); });
}
