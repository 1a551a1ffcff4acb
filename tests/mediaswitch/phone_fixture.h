// A machine with the phone plugged in (its virtual CD-ROM E: and memory card F:, plus a second CD-ROM
// without a drive letter), a USB stick G:, the system disk C:, a floppy A: and a network drive N:.
#pragma once

#include "scripted_device_tree.h"

#include <gtest/gtest.h>

class PhoneFixture : public ::testing::Test {
public:
    static constexpr const char* kPhone = "USB\\VID_12D1&PID_1F01";
    static constexpr const char* kStick = "USB\\VID_0781&PID_5567";

protected:
    PhoneFixture() {
        phone = tree.add_usb_device(std::string(kPhone) + "\\SER0001");
        tree.add_interface(scripted::kCdromInterface, tree.add_node(phone, "USBSTOR\\CDROM&VEN_VIRT\\1"), 1);
        tree.add_interface(scripted::kDiskInterface, tree.add_node(phone, "USBSTOR\\DISK&VEN_CARD\\1"), 2);
        tree.add_interface(scripted::kCdromInterface, tree.add_node(phone, "USBSTOR\\CDROM&VEN_VIRT\\2"), 4);
        tree.add_drive('E', DRIVE_CDROM, 1);
        tree.add_drive('F', DRIVE_REMOVABLE, 2);

        const DEVINST stick = tree.add_usb_device(std::string(kStick) + "\\4C530001");
        tree.add_interface(scripted::kDiskInterface, tree.add_node(stick, "USBSTOR\\DISK&VEN_STICK\\1"), 3);
        tree.add_drive('G', DRIVE_FIXED, 3);

        const DEVINST channel = tree.add_node(1, "PCIIDE\\IDECHANNEL\\4&2&0");
        tree.add_interface(scripted::kDiskInterface, tree.add_node(channel, "IDE\\DISKST500\\5&1"), 0);
        tree.add_drive('C', DRIVE_FIXED, 0).bus = 3; // ATA

        const DEVINST controller = tree.add_node(1, "ACPI\\PNP0700\\4&1");
        tree.add_interface(scripted::kFloppyInterface, tree.add_node(controller, "FDC\\GENERIC_FLOPPY\\6&1"),
                           0);
        tree.add_drive('A', DRIVE_REMOVABLE, 0).dos_name = "\\Device\\Floppy0";

        tree.add_drive('N', DRIVE_REMOTE, 9);
    }

    void TearDown() override {
        EXPECT_EQ(tree.open_sets(), 0) << "device sets left open";
        EXPECT_EQ(tree.open_files(), 0) << "handles left open";
    }

    scripted::DeviceTree tree;
    DEVINST phone = 0;
};
