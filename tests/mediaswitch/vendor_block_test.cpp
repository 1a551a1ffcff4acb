// The block sent with the vendor command, byte for byte, in the 32-bit and the 64-bit process form.
#include "mediaswitch/drive_eject.h"
#include "mediaswitch/vendor_command.h"
#include "phone_fixture.h"

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Copies the object's storage byte for byte, padding included, so a comparison checks the exact
// size and layout and any filler must be zero.
template <typename Block> Bytes bytes_of(const Block& block) {
    const auto* p = reinterpret_cast<const unsigned char*>(&block);
    return Bytes(p, p + sizeof(block));
}

// Length 44, target 1, CDB length 10, sense length 24, data in, 32 bytes, 10 s, buffer 0x12345678,
// sense at 48, CDB 85 01 01 01 18 01 01 01 01 01, filler and sense buffer zero.
const Bytes kBlock32 = {
    0x2C, 0x00, 0x00, 0x00, 0x01, 0x00, 0x0A, 0x18, 0x01, 0x00, 0x00, 0x00,                         // 0..11
    0x20, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x78, 0x56, 0x34, 0x12,                         // 12..23
    0x30, 0x00, 0x00, 0x00,                                                                         // 24..27
    0x85, 0x01, 0x01, 0x01, 0x18, 0x01, 0x01, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // 28..43
    0x00, 0x00, 0x00, 0x00,                                                                         // 44..47
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, //
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // 48..79
};

// The same values in the 64-bit form: length 56, buffer at 24, sense at 60.
const Bytes kBlock64 = {
    0x38, 0x00, 0x00, 0x00, 0x01, 0x00, 0x0A, 0x18, 0x01, 0x00, 0x00, 0x00,                         // 0..11
    0x20, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                         // 12..23
    0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11,                                                 // 24..31
    0x3C, 0x00, 0x00, 0x00,                                                                         // 32..35
    0x85, 0x01, 0x01, 0x01, 0x18, 0x01, 0x01, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // 36..51
    0x00, 0x00, 0x00, 0x00,                                                                         // 52..55
    0x00, 0x00, 0x00, 0x00, // 56..59 filler
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, //
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // 60..91
    0x00, 0x00, 0x00, 0x00,                                                                         // 92..95
};

TEST(VendorBlock, MatchesTheDriverLayoutInBothProcessForms) {
    // Both forms get the same buffer address and CDB byte. The address is stored little-endian:
    // 0x12345678 becomes 78 56 34 12 at offset 20 in the 32-bit form, and 0x1122334455667788
    // becomes 88 down to 11 at offset 24 in the 64-bit form, which shifts every later field.
    EXPECT_EQ(bytes_of(mediaswitch::make_vendor_block<uint32_t>(0x12345678u, 0x18)), kBlock32);
    EXPECT_EQ(bytes_of(mediaswitch::make_vendor_block<uint64_t>(0x1122334455667788ull, 0x18)), kBlock64);
}

// One operating-system version fed to the tree, with the byte the sent CDB must carry at index 4
// for that version.
struct VersionCase {
    DWORD platform, major, minor;
    unsigned char byte4;
};

// The fixture's tree, run once for each VersionCase listed below.
class VendorCommand : public PhoneFixture, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(VendorCommand, SendsTheBlockWithTheVersionsCdbByte) {
    const VersionCase& c = GetParam();
    tree.version.dwPlatformId = c.platform;
    tree.version.dwMajorVersion = c.major;
    tree.version.dwMinorVersion = c.minor;
    // Drive E: of the fixture's tree is expected to take the vendor command, and the call is
    // expected to return 0.
    EXPECT_EQ(mediaswitch::eject_by_vendor_command(tree, 'E'), 0);

    // Exactly one request is recorded, so the vendor command goes out once and its input is the
    // whole block.
    ASSERT_EQ(tree.requests.size(), 1u);
    const Bytes& sent = tree.requests[0].input;
    using Block = mediaswitch::NativePassThroughBlock;
    // The input is the block in this process's own form: 80 bytes for 32-bit, as kBlock32 shows,
    // and 96 for 64-bit, as kBlock64 shows.
    ASSERT_EQ(sent.size(), sizeof(Block));
    Block block;
    std::memcpy(&block, sent.data(), sizeof(block));
    // The buffer address belongs to the library and changes from run to run, so it is only checked
    // to be set and is then reused below.
    EXPECT_NE(block.sptd.DataBuffer, 0u);
    EXPECT_EQ(block.sptd.Cdb[4], c.byte4);
    // Apart from the buffer address, exactly the block built for this process.
    EXPECT_EQ(sent, bytes_of(mediaswitch::make_vendor_block(block.sptd.DataBuffer, c.byte4)));
}

// NT 5.0, 6.0 and 10.0 expect 0x01. NT 5.1, 5.2 and 6.1 to 6.3 expect 0x18, as do NT 4.0 and the
// 9x platform at version 4.0.
INSTANTIATE_TEST_SUITE_P(Versions, VendorCommand,
                         ::testing::Values(VersionCase{VER_PLATFORM_WIN32_NT, 5, 0, 0x01},
                                           VersionCase{VER_PLATFORM_WIN32_NT, 5, 1, 0x18},
                                           VersionCase{VER_PLATFORM_WIN32_NT, 5, 2, 0x18},
                                           VersionCase{VER_PLATFORM_WIN32_NT, 6, 0, 0x01},
                                           VersionCase{VER_PLATFORM_WIN32_NT, 6, 1, 0x18},
                                           VersionCase{VER_PLATFORM_WIN32_NT, 6, 2, 0x18},
                                           VersionCase{VER_PLATFORM_WIN32_NT, 6, 3, 0x18},
                                           VersionCase{VER_PLATFORM_WIN32_NT, 10, 0, 0x01},
                                           VersionCase{VER_PLATFORM_WIN32_NT, 4, 0, 0x18},
                                           VersionCase{VER_PLATFORM_WIN32_WINDOWS, 4, 0, 0x18}));

} // namespace
