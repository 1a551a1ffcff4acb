// Which drive letters may belong to a USB device, and which USB device carries a drive.
#include "mediaswitch/usb_drives.h"
#include "phone_fixture.h"

#include <string>

namespace {

using Drives = PhoneFixture;

// A removable drive is listed without a query. A fixed drive or CD-ROM is opened for reading and
// asked for the device property, and is listed only when the answer reaches the bus field and that
// field names USB. H cannot be opened, I's query fails, and J and K return too little, so none of
// the four is listed.
TEST_F(Drives, RemovableDrivesAndUsbBusVolumesAreListedAscending) {
    tree.add_drive('H', DRIVE_CDROM, 7).openable = false;
    tree.add_drive('I', DRIVE_FIXED, 8).property_fails = true;
    tree.add_drive('J', DRIVE_FIXED, 10).property_returned = 28; // ends before the bus type
    tree.add_drive('K', DRIVE_FIXED, 11).property_returned = 0;

    // Starting from a non-empty string shows that the result replaces the string's contents
    // instead of adding to them.
    std::string letters = "stale";
    EXPECT_EQ(mediaswitch::collect_usb_drives(tree, letters), 0);
    EXPECT_EQ(letters, "AEFG");
    // A and F are removable, N is remote, and H fails to open, so only these six volumes get the
    // property request, in ascending letter order.
    EXPECT_EQ(tree.requests_of(0x002D1400),
              (std::vector<std::string>{
                  "\\\\?\\C:", "\\\\?\\E:", "\\\\?\\G:", "\\\\?\\I:", "\\\\?\\J:", "\\\\?\\K:"}));
    for (const auto& [path, access] : tree.opened)
        EXPECT_EQ(access, DWORD(GENERIC_READ)) << path;
}

struct DriveCase {
    char letter;
    int result;
    std::string hwid;
};

class DriveOwner : public PhoneFixture, public ::testing::WithParamInterface<DriveCase> {};

// The hardware ID is the instance ID of the drive's parent node with its last part removed: the
// phone's USB\VID_12D1&PID_1F01\SER0001 gives USB\VID_12D1&PID_1F01. On failure the output string
// is left as it was, and every handle the lookup opens asks for no access rights.
TEST_P(DriveOwner, IsTheParentOfTheNodeWithTheVolumesDeviceNumber) {
    std::string hwid = "unchanged";
    EXPECT_EQ(mediaswitch::hwid_of_drive(tree, GetParam().letter, hwid), GetParam().result);
    EXPECT_EQ(hwid, GetParam().result == 0 ? GetParam().hwid : "unchanged");
    for (const auto& [path, access] : tree.opened)
        EXPECT_EQ(access, 0u) << path << " is opened without access rights";
}

// Lower-case 'e' finds the same drive as 'E'. The ATA channel and the floppy controller show that
// the trimming applies outside USB too. The network drive, absent letters, a digit and the null
// character all fail.
INSTANTIATE_TEST_SUITE_P(Letters, DriveOwner,
                         ::testing::Values(DriveCase{'E', 0, "USB\\VID_12D1&PID_1F01"},
                                           DriveCase{'e', 0, "USB\\VID_12D1&PID_1F01"},
                                           DriveCase{'F', 0, "USB\\VID_12D1&PID_1F01"},
                                           DriveCase{'G', 0, "USB\\VID_0781&PID_5567"},
                                           DriveCase{'C', 0, "PCIIDE\\IDECHANNEL"},
                                           // Device number 0 as on the system disk, found among floppies.
                                           DriveCase{'A', 0, "ACPI\\PNP0700"}, DriveCase{'N', -1, ""},
                                           DriveCase{'Z', -1, ""}, DriveCase{'1', -1, ""},
                                           DriveCase{'\0', -1, ""}));

// An interface whose claimed detail size is 0 or above 1024 is passed over, so the lookup goes on
// to the phone's CD-ROM. A claim of exactly 1024 is accepted, and the decoy, which comes first
// with the same device number, answers instead.
TEST(DriveInterfaces, InterfacesWithAbsurdDetailSizesAreSkipped) {
    const std::string phone = PhoneFixture::kPhone;
    for (const auto& [size, skipped] :
         std::vector<std::pair<DWORD, bool>>{{0, true}, {1025, true}, {0xFFFFFFFF, true}, {1024, false}}) {
        // A decoy with the volume's device number, under another parent, in front of the phone's CD-ROM.
        scripted::DeviceTree tree;
        const DEVINST device = tree.add_usb_device(phone + "\\SER0001");
        // Added first, the decoy interface is enumerated before the phone's interface with the
        // same device number 1.
        tree.add_interface(scripted::kCdromInterface,
                           tree.add_node(tree.add_node(1, "ROOT\\DECOY\\0"), "DECOY\\1"), 1, size);
        tree.add_interface(scripted::kCdromInterface, tree.add_node(device, "USBSTOR\\CDROM\\1"), 1);
        tree.add_drive('E', DRIVE_CDROM, 1);
        std::string hwid;
        ASSERT_EQ(mediaswitch::hwid_of_drive(tree, 'E', hwid), 0) << size;
        EXPECT_EQ(hwid, skipped ? phone : "ROOT\\DECOY") << size;
        EXPECT_EQ(tree.open_sets() + tree.open_files(), 0);
    }
}

// Each scripted fault makes the lookup return -1, and undoing it restores a working lookup for the
// next step.
TEST_F(Drives, UnanswerableQuestionsFailTheLookup) {
    const DEVINST cdrom = tree.add_node(phone, "USBSTOR\\CDROM&VEN_OTHER\\1");
    tree.add_interface(scripted::kCdromInterface, cdrom, 5);
    tree.add_drive('H', DRIVE_CDROM, 5);
    std::string hwid;
    tree.drive('H').number_fails = true;
    EXPECT_EQ(mediaswitch::hwid_of_drive(tree, 'H', hwid), -1);
    tree.drive('H').number_fails = false;
    tree.drive('H').dos_name = std::string(300, 'D'); // does not fit the name buffer: the query fails
    EXPECT_EQ(mediaswitch::hwid_of_drive(tree, 'H', hwid), -1);
    tree.drive('H').dos_name = "\\Device\\CdRom1";
    tree.drive('H').device_number = 6; // no interface with this number
    EXPECT_EQ(mediaswitch::hwid_of_drive(tree, 'H', hwid), -1);
    tree.drive('H').device_number = 5;
    for (const ULONG size : {ULONG(512), ULONG(0xFFFFFFFF)}) {
        tree.node(phone).claimed_id_size = size; // a parent ID no instance ID can be
        EXPECT_EQ(mediaswitch::hwid_of_drive(tree, 'H', hwid), -1) << size;
    }
    tree.node(phone).claimed_id_size = 0;
    EXPECT_EQ(mediaswitch::hwid_of_drive(tree, 'H', hwid), 0);
    EXPECT_EQ(hwid, kPhone);
    EXPECT_EQ(mediaswitch::hwid_of_drive(tree, 'H', hwid), 0);
    // Even with every other answer in place, a volume that cannot be opened fails the lookup.
    tree.drive('H').openable = false;
    EXPECT_EQ(mediaswitch::hwid_of_drive(tree, 'H', hwid), -1);
}

} // namespace
