// How a firmware file is cut into the image length and pieces, and the bootstrap program.
#include <gtest/gtest.h>

#include "cardmodel/Firmware.h"

using namespace cardmodel;

// The header is 512 words. A file of 0x4201 words leaves 0x4001: a full piece at word 512, another
// at 0x2200 and the last word at 0x4200. Without words behind the header the length wraps below
// zero as an unsigned number, and there must be no pieces.
TEST(FirmwareFile, ImageAfterTheHeaderInPiecesOf0x2000Words) {
    struct Case { size_t fileWords; uint32_t length; std::vector<std::pair<size_t, uint32_t>> pieces; };
    const Case cases[] = {
        {0x2200, 0x2000, {{512, 0x2000}}},
        {0x2201, 0x2001, {{512, 0x2000}, {0x2200, 1}}},
        {0x4201, 0x4001, {{512, 0x2000}, {0x2200, 0x2000}, {0x4200, 1}}},
        {513, 1, {{512, 1}}},
        {512, 0, {}},
        {100, 0xFFFFFE64, {}},  // -412: the driver decides what that means
        {0, 0xFFFFFE00, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FirmwareImageLength(c.fileWords), c.length) << c.fileWords;
        const std::vector<FirmwarePiece> pieces = FirmwarePieces(c.fileWords);
        // Stops here on a wrong count, since the loop below indexes the expected pieces by the
        // same number.
        ASSERT_EQ(pieces.size(), c.pieces.size()) << c.fileWords;
        for (size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_EQ(pieces[i].first, c.pieces[i].first);
            EXPECT_EQ(pieces[i].count, c.pieces[i].second);
        }
    }
}

TEST(FirmwareFile, BootstrapProgramBeginsAndEndsWithTheLoaderWords) {
    const uint16_t head[] = {0xD0CE, 0x0111, 0xD0CE, 0x01D4, 0x0001, 0x0003, 0x0004, 0x0006};
    const uint16_t tail[] = {0xC04D, 0x7C01, 0x6CFC, 0xD0CF, 0x013B, 0xD448, 0x55AA, 0x78D5, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(std::equal(std::begin(head), std::end(head), kBootstrapProgram));
    // These sixteen words from 240 on end at word 256. The words between head and tail are not
    // compared.
    EXPECT_TRUE(std::equal(std::begin(tail), std::end(tail), kBootstrapProgram + 240));
}
