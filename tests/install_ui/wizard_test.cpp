// The real wizard under Xvfb, driven by messages: the page flow of every mode, Next following the
// licence box and the path check, Back, Enter and Escape, the language box, the radio choice and the
// refused-path message.
#include "common/scope_guards.h"
#include "common/win32_threads.h"
#include "install/app/exit_codes.h"
#include "install/app/install_app.h"
#include "install/app/run_state.h"
#include "install/config/config_gate.h"
#include "install/engine/destination_rule.h"
#include "install/engine/installed_state.h"
#include "install/res/resource.h"
#include "install/ui/base/ui_text.h"
#include "install/ui/controls/adv_combo_box.h"
#include "install/ui/controls/drop_list_box.h"
#include "install/ui/wizard/message_dlg.h"
#include "install/ui/wizard/option_dlg.h"
#include "install/ui/wizard/setup_dlg.h"
#include "install/ui/wizard/step_dlg.h"
#include "install/ui/wizard/welcome_dlg.h"
#include "tests/install_ui/wizard_driver.h"

#include <gtest/gtest.h>

#include <tlhelp32.h>

#include <vector>

using uitest::RunWizard;
using uitest::WizardDriver;

namespace {

const wchar_t kGuid[] = L"{5B1E7C3A-8F24-4D6B-9A0E-3C7F21D84B69}"; // the sample product's record

std::wstring Dest(const wchar_t* name) {
    return testsupport::Join(TEST_TEMP_DIR, name);
}

} // namespace

TEST(Wizard, InstallModePageFlowWithLicenceBoxPathCheckAndKeys) {
    uitest::UseSetupFolder(L"flow");
    CinstallDlg dlg;
    INT_PTR r = RunWizard(dlg, [](WizardDriver& d) {
        EXPECT_EQ(d.Page(), PAGE_WELCOME);
        EXPECT_EQ(d.Key(IDC_BACK_BUTTON), L"Cancel");
        EXPECT_EQ(d.Key(IDC_NEXT_BUTTON), L"NextSetp");
        // From its first paint on, the window keeps exactly the bordered area of its background.
        guard::GdiObject outline(::CreateRectRgn(0, 0, 0, 0)), area(::CreateRectRgn(11, 11, 541, 352));
        EXPECT_TRUE(d.WaitFor(
            [&] { return ::GetWindowRgn(d.Wizard(), static_cast<HRGN>(outline.get())) != ERROR; }, 5000));
        EXPECT_TRUE(::EqualRgn(static_cast<HRGN>(outline.get()), static_cast<HRGN>(area.get())));
        // The step bar's segment lies under the first column: 5 % to 20 % of its 530 pixels.
        CStepDlg* step = d.Dlg().StepIndicator();
        EXPECT_EQ(step->FillStart(), 5);
        EXPECT_EQ(step->FillEnd(), 20);
        EXPECT_EQ(step->Bar().FillStart(), 26);
        EXPECT_EQ(step->Bar().FillEnd(), 106);
        EXPECT_TRUE(d.Visible(IDC_LANGUAGE_COMBO)); // six sample languages
        // The licence box starts accepted; clearing it disables Next, checking enables it again.
        EXPECT_TRUE(d.Enabled(IDC_NEXT_BUTTON));
        d.Click(IDC_LICENSE_CHECK);
        EXPECT_FALSE(d.Enabled(IDC_NEXT_BUTTON));
        d.Click(IDC_LICENSE_CHECK);
        EXPECT_TRUE(d.Enabled(IDC_NEXT_BUTTON));
        // Enter and Escape do nothing, wherever the focus is.
        d.PressKey(d.Wizard(), VK_ESCAPE);
        d.PressKey(d.Item(IDC_NEXT_BUTTON), VK_RETURN);
        d.PressKey(d.Item(IDC_NEXT_BUTTON), VK_ESCAPE);
        EXPECT_EQ(d.Page(), PAGE_WELCOME);
        EXPECT_TRUE(d.Dlg().IsModalRunning());
        // The licence box ignores typing.
        HWND licence = d.Item(IDC_LICENSE_EDIT);
        wchar_t before[64] = {};
        ::GetWindowTextW(licence, before, 64);
        d.Type(licence, L"xyz");
        wchar_t after[64] = {};
        ::GetWindowTextW(licence, after, 64);
        EXPECT_STREQ(before, after);

        d.Click(IDC_NEXT_BUTTON);
        EXPECT_EQ(d.Page(), PAGE_OPTIONS);
        EXPECT_EQ(d.Dlg().StepIndicator()->CurrentPage(), PAGE_OPTIONS);
        EXPECT_EQ(step->FillStart(), 30);
        EXPECT_EQ(step->FillEnd(), 45);
        EXPECT_EQ(d.Key(IDC_BACK_BUTTON), L"Install_Back");
        EXPECT_FALSE(d.Visible(IDC_LANGUAGE_COMBO));
        EXPECT_EQ(d.Dlg().OptionsPage()->FirstChecked(), 1);
        EXPECT_EQ(d.Dlg().OptionsPage()->SecondChecked(), 1);
        // Every keystroke re-runs the path check.
        HWND edit = d.Item(IDC_PATH_EDIT);
        ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Dest(L"dest").c_str()));
        EXPECT_TRUE(d.Enabled(IDC_NEXT_BUTTON));
        EXPECT_EQ(d.Dlg().OptionsPage()->Reason(), L"");
        ::SendMessageW(edit, EM_SETSEL, 3, 3);
        d.Type(edit, L"|");
        EXPECT_FALSE(d.Enabled(IDC_NEXT_BUTTON));
        // The line under the path says why.
        EXPECT_EQ(d.Dlg().OptionsPage()->Reason(),
                  FillDestinationReason(uitest::Text(L"Install_Dir_BadChar")));
        ::SendMessageW(edit, EM_SETSEL, 0, -1);
        d.Type(edit, L"\b");
        EXPECT_EQ(::GetWindowTextLengthW(edit), 0);
        EXPECT_FALSE(d.Enabled(IDC_NEXT_BUTTON));
        // A drive without room for the product (Q: has no free space in the test environment).
        ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Q:\\Parvel Mobile Suite"));
        EXPECT_FALSE(d.Enabled(IDC_NEXT_BUTTON));
        EXPECT_EQ(d.Dlg().OptionsPage()->Reason(), uitest::Text(L"Install_Dir_NotEnough"));
        ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Program Files"));
        EXPECT_FALSE(d.Enabled(IDC_NEXT_BUTTON));
        EXPECT_EQ(d.Dlg().OptionsPage()->Reason(), uitest::Text(L"Install_Dir_NotFull"));
        ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Dest(L"dest").c_str()));
        EXPECT_TRUE(d.Enabled(IDC_NEXT_BUTTON));
        EXPECT_EQ(d.Dlg().OptionsPage()->Reason(), L"");
        // Nothing longer than the destination rule allows can be typed.
        const int limit = static_cast<int>(kMaxDestinationChars);
        std::wstring longPath = Dest(L"dest") + L"\\" + std::wstring(limit - 10 - Dest(L"dest").size(), L'a');
        ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(longPath.c_str()));
        ::SendMessageW(edit, EM_SETSEL, limit - 10, limit - 10);
        d.Type(edit, std::wstring(20, L'b'));
        EXPECT_EQ(::GetWindowTextLengthW(edit), limit);
        // What can be typed may still be too long once the product folder is added: it says so.
        EXPECT_FALSE(d.Enabled(IDC_NEXT_BUTTON));
        EXPECT_EQ(d.Dlg().OptionsPage()->Reason(),
                  FillDestinationReason(uitest::Text(L"Install_Dir_TooLong")));

        // Back re-applies the licence rule on the welcome page.
        d.Click(IDC_BACK_BUTTON);
        EXPECT_EQ(d.Page(), PAGE_WELCOME);
        EXPECT_EQ(d.Dlg().StepIndicator()->CurrentPage(), PAGE_WELCOME);
        EXPECT_TRUE(d.Visible(IDC_LANGUAGE_COMBO));
        d.Click(IDC_LICENSE_CHECK);
        d.Click(IDC_NEXT_BUTTON); // disabled: nothing happens
        EXPECT_EQ(d.Page(), PAGE_WELCOME);
        d.Click(IDC_LICENSE_CHECK);
        d.Click(IDC_NEXT_BUTTON);
        d.Click(IDC_BACK_BUTTON);
        EXPECT_TRUE(d.Enabled(IDC_NEXT_BUTTON));
        d.Click(IDC_BACK_BUTTON); // "Cancel" on the welcome page ends the wizard
    });
    EXPECT_EQ(r, 0);
}

TEST(Wizard, PressOnNextReleasedOffItDoesNotClick) {
    uitest::UseSetupFolder(L"pressoff");
    CinstallDlg dlg;
    RunWizard(dlg, [](WizardDriver& d) {
        HWND next = d.Item(IDC_NEXT_BUTTON);
        ASSERT_TRUE(next);
        ::PostMessageW(next, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
        ::PostMessageW(next, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(200, 10));
        ::PostMessageW(next, WM_LBUTTONUP, 0, MAKELPARAM(200, 10));
        EXPECT_EQ(d.Page(), PAGE_WELCOME);
        // The same press released on the button clicks it.
        ::PostMessageW(next, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
        ::PostMessageW(next, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
        EXPECT_EQ(d.Page(), PAGE_OPTIONS);
        d.Click(IDC_CLOSE_BUTTON);
    });
}

TEST(Wizard, CloseButtonEndsWithCancel) {
    uitest::UseSetupFolder(L"close");
    CinstallDlg dlg;
    EXPECT_EQ(RunWizard(dlg, [](WizardDriver& d) { d.Click(IDC_CLOSE_BUTTON); }), IDCANCEL);
}

TEST(Wizard, LanguageBoxSwitchesTheLanguage) {
    uitest::UseSetupFolder(L"language");
    CinstallDlg dlg;
    RunWizard(dlg, [](WizardDriver& d) {
        HWND combo = d.Item(IDC_LANGUAGE_COMBO);
        ASSERT_TRUE(combo);
        int count = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
        ASSERT_GE(count, 2);
        int current = static_cast<int>(::SendMessageW(combo, CB_GETCURSEL, 0, 0));
        wchar_t name[64] = {};
        ::SendMessageW(combo, CB_GETLBTEXT, current, reinterpret_cast<LPARAM>(name));
        EXPECT_EQ(std::wstring(name), uitest::Text(L"en"));

        // Open the list, pick another row: the wizard switches and refreshes its texts.
        ::SendMessageW(combo, WM_COMBO_TOGGLE, 0, 0);
        EXPECT_TRUE(::FindWindowW(L"CkDropWnd", nullptr) != nullptr);
        int other = current == 0 ? 1 : 0;
        ::SendMessageW(combo, WM_COMBO_CHOICE, other, 0);
        d.Sync();
        EXPECT_EQ(::FindWindowW(L"CkDropWnd", nullptr), nullptr);
        std::wstring switched = CurrentLanguage();
        EXPECT_NE(switched, L"en");
        // Choosing the language that is already current changes nothing.
        ::SendMessageW(combo, WM_COMBO_TOGGLE, 0, 0);
        ::SendMessageW(combo, WM_COMBO_CHOICE, other, 0);
        EXPECT_EQ(CurrentLanguage(), switched);
        // One wheel notch over the closed box moves to the neighbouring language.
        int shown = static_cast<int>(::SendMessageW(combo, CB_GETCURSEL, 0, 0));
        ::SendMessageW(combo, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
        int next = shown + 1 < count ? shown + 1 : shown;
        EXPECT_EQ(::SendMessageW(combo, CB_GETCURSEL, 0, 0), next);
        if (next != shown) {
            EXPECT_NE(CurrentLanguage(), switched);
        }
        // A press outside the open list closes it without a choice.
        std::wstring lang = CurrentLanguage();
        ::SendMessageW(combo, WM_COMBO_TOGGLE, 0, 0);
        HWND drop = ::FindWindowW(L"CkDropWnd", nullptr);
        ASSERT_TRUE(drop);
        ::SendMessageW(drop, WM_LBUTTONDOWN, MK_LBUTTON,
                       MAKELPARAM(static_cast<WORD>(-50), static_cast<WORD>(-50)));
        d.Sync();
        EXPECT_EQ(::FindWindowW(L"CkDropWnd", nullptr), nullptr);
        EXPECT_EQ(CurrentLanguage(), lang);
        d.Click(IDC_CLOSE_BUTTON);
    });
    SetCurrentLanguageForTesting(L"en");
}

TEST(Wizard, LanguageListOfSevenShowsSixRowsAndScrolls) {
    std::wstring folder = uitest::UseSetupFolder(L"sevenlanguages");
    testsupport::SetScriptLine(folder + L"localize\\en.lua", "de", "de = \"German\"");
    ::CopyFileW((folder + L"localize\\en.lua").c_str(), (folder + L"localize\\de.lua").c_str(), FALSE);
    LoadLanguages();
    SetCurrentLanguageForTesting(L"en");
    CinstallDlg dlg;
    RunWizard(dlg, [](WizardDriver& d) {
        HWND combo = d.Item(IDC_LANGUAGE_COMBO);
        ASSERT_TRUE(combo);
        EXPECT_EQ(::SendMessageW(combo, CB_GETCOUNT, 0, 0), 7);
        ::SendMessageW(combo, WM_COMBO_TOGGLE, 0, 0);
        HWND drop = ::FindWindowW(L"CkDropWnd", nullptr);
        ASSERT_TRUE(drop);
        HWND list = ::FindWindowExW(drop, nullptr, L"CkDropListBox", nullptr);
        HWND bar = ::FindWindowExW(drop, nullptr, L"CkSkinScrollbar", nullptr);
        ASSERT_TRUE(list);
        ASSERT_TRUE(bar);
        auto* rows = dynamic_cast<CDropListBox*>(CWindowBase::FromHandle(list));
        ASSERT_TRUE(rows);
        EXPECT_EQ(rows->VisibleRows(), 6);
        // The wheel over the open list scrolls it; at the top it stays there.
        ::SendMessageW(combo, WM_MOUSEWHEEL, MAKEWPARAM(0, 3 * WHEEL_DELTA), 0);
        EXPECT_EQ(rows->TopIndex(), 0);
        // A press on the scroll bar's down button scrolls one row, which reaches the last one.
        RECT barRect;
        ::GetClientRect(bar, &barRect);
        POINT down = {barRect.right / 2, barRect.bottom - 4};
        ::MapWindowPoints(bar, drop, &down, 1);
        ::SendMessageW(drop, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(down.x, down.y));
        ::SendMessageW(drop, WM_LBUTTONUP, 0, MAKELPARAM(down.x, down.y));
        EXPECT_EQ(rows->TopIndex(), 1);
        ::SendMessageW(drop, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(down.x, down.y));
        ::SendMessageW(drop, WM_LBUTTONUP, 0, MAKELPARAM(down.x, down.y));
        EXPECT_EQ(rows->TopIndex(), 1);
        ::SendMessageW(combo, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
        EXPECT_EQ(rows->TopIndex(), 0);
        ::SendMessageW(combo, WM_COMBO_TOGGLE, 0, 0);
        EXPECT_EQ(::FindWindowW(L"CkDropWnd", nullptr), nullptr);
        d.Click(IDC_CLOSE_BUTTON);
    });
    uitest::UseSetupFolder(L"language-restore");
    LoadLanguages();
    SetCurrentLanguageForTesting(L"en");
}

TEST(Wizard, LanguageBoxHiddenWithOneLanguage) {
    std::wstring folder = uitest::UseSetupFolder(L"onelanguage");
    for (const wchar_t* code : {L"cn", L"fr", L"ru", L"tr", L"zh_TW"})
        ::DeleteFileW((folder + L"localize\\" + code + L".lua").c_str());
    LoadLanguages();
    CinstallDlg dlg;
    RunWizard(dlg, [](WizardDriver& d) {
        EXPECT_FALSE(d.Visible(IDC_LANGUAGE_COMBO));
        d.Click(IDC_NEXT_BUTTON);
        d.Click(IDC_BACK_BUTTON);
        EXPECT_EQ(d.Page(), PAGE_WELCOME);
        EXPECT_FALSE(d.Visible(IDC_LANGUAGE_COMBO));
        d.Click(IDC_CLOSE_BUTTON);
    });
    uitest::UseSetupFolder(L"language-restore");
    LoadLanguages();
    SetCurrentLanguageForTesting(L"en");
}

TEST(Wizard, CoverInstallRadioButtonsChooseTheMode) {
    uitest::UseSetupFolder(L"cover", 2);
    CinstallDlg dlg;
    RunWizard(dlg, [](WizardDriver& d) {
        EXPECT_EQ(d.Key(IDC_BACK_BUTTON), L"Install_Quit");
        EXPECT_FALSE(d.Visible(IDC_LANGUAGE_COMBO));
        EXPECT_FALSE(d.Visible(IDC_LICENSE_EDIT));
        welcomeDlg* welcome = d.Dlg().WelcomePage();
        EXPECT_EQ(welcome->CoverRadio().GetCheck(), 1);
        EXPECT_EQ(welcome->UninstallRadio().GetCheck(), 0);
        d.Click(IDC_UNINSTALL_RADIO);
        EXPECT_EQ(InstallFlag, 3);
        EXPECT_EQ(welcome->CoverRadio().GetCheck(), 0);
        d.Click(IDC_UNINSTALL_RADIO); // already selected: nothing changes
        EXPECT_EQ(InstallFlag, 3);
        EXPECT_EQ(welcome->UninstallRadio().GetCheck(), 1);
        d.Click(IDC_COVER_RADIO);
        EXPECT_EQ(InstallFlag, 2);
        EXPECT_EQ(welcome->UninstallRadio().GetCheck(), 0);
        d.Click(IDC_NEXT_BUTTON);
        EXPECT_EQ(d.Page(), PAGE_OPTIONS);
        EXPECT_EQ(d.Dlg().OptionsPage()->FirstChecked(), 0); // the removal questions start clear
        EXPECT_EQ(d.Dlg().OptionsPage()->SecondChecked(), 0);
        EXPECT_FALSE(d.Visible(IDC_PATH_EDIT));
        d.Click(IDC_BACK_BUTTON);
        d.Click(IDC_BACK_BUTTON); // "Install_Quit"
    });
    EXPECT_EQ(CStepDlg::StageKeys()[2], std::wstring(L"Install_Label"));
}

TEST(Wizard, UninstallModeOffersOnlyTheRemoval) {
    uitest::UseSetupFolder(L"uninstall", 0);
    CinstallDlg dlg;
    INT_PTR r = RunWizard(dlg, [](WizardDriver& d) {
        welcomeDlg* welcome = d.Dlg().WelcomePage();
        EXPECT_EQ(welcome->UninstallRadio().GetCheck(), 1);
        EXPECT_FALSE(d.Enabled(IDC_COVER_RADIO));
        d.Click(IDC_COVER_RADIO);
        EXPECT_EQ(InstallFlag, 0);
        EXPECT_EQ(CStepDlg::StageKeys()[2], std::wstring(L"UnInstall_Label"));
        EXPECT_EQ(d.Key(IDC_BACK_BUTTON), L"Install_Quit");
        EXPECT_FALSE(d.Visible(IDC_LANGUAGE_COMBO));
        EXPECT_TRUE(d.Enabled(IDC_NEXT_BUTTON));

        // The options page asks the removal questions; the destination is the temporary folder, so
        // there is no path to type and nothing disables Next.
        d.Click(IDC_NEXT_BUTTON);
        EXPECT_EQ(d.Page(), PAGE_OPTIONS);
        EXPECT_EQ(d.Dlg().StepIndicator()->CurrentPage(), PAGE_OPTIONS);
        EXPECT_EQ(d.Key(IDC_BACK_BUTTON), L"Install_Back");
        EXPECT_FALSE(d.Visible(IDC_PATH_EDIT));
        EXPECT_FALSE(d.Visible(IDC_BROWSE_BUTTON));
        EXPECT_TRUE(d.Enabled(IDC_NEXT_BUTTON));
        ::SendMessageW(d.Wizard(), WM_PATH_CHANGED, 0, 0);
        EXPECT_TRUE(d.Enabled(IDC_NEXT_BUTTON));
        optionDlg* options = d.Dlg().OptionsPage();
        EXPECT_EQ(options->FirstChecked(), 0);
        d.Click(IDC_OPTION_CHECK1);
        EXPECT_EQ(options->FirstChecked(), 1);
        d.Click(IDC_OPTION_CHECK2);
        EXPECT_EQ(options->SecondChecked(), 1);
        d.PressKey(d.Item(IDC_NEXT_BUTTON), VK_RETURN);
        d.PressKey(d.Wizard(), VK_ESCAPE);
        EXPECT_EQ(d.Page(), PAGE_OPTIONS);
        EXPECT_FALSE(d.Dlg().WorkStarted());

        // Back shows the welcome page again with "Install_Quit", which ends the wizard.
        d.Click(IDC_BACK_BUTTON);
        EXPECT_EQ(d.Page(), PAGE_WELCOME);
        EXPECT_EQ(d.Key(IDC_BACK_BUTTON), L"Install_Quit");
        EXPECT_FALSE(d.Visible(IDC_LANGUAGE_COMBO));
        EXPECT_EQ(welcome->UninstallRadio().GetCheck(), 1);
        d.Click(IDC_BACK_BUTTON);
    });
    EXPECT_EQ(r, 0);
    EXPECT_EQ(InstallFlag, 0);
    InstallFlag = 1;
}

TEST(Wizard, WithoutLicenceTextNextStaysAvailable) {
    std::wstring folder = uitest::UseSetupFolder(L"nolicence");
    testsupport::SetScriptLine(folder + L"localize\\en.lua", "License", "License = \"\"");
    CinstallDlg dlg;
    INT_PTR r = RunWizard(dlg, [](WizardDriver& d) {
        EXPECT_FALSE(d.Visible(IDC_LICENSE_EDIT));
        EXPECT_FALSE(d.Visible(IDC_LICENSE_CHECK));
        EXPECT_TRUE(d.Dlg().WelcomePage()->LicenceAccepted());
        EXPECT_TRUE(d.Enabled(IDC_NEXT_BUTTON));
        // A refused path disables Next on the options page; back on the welcome page it is available.
        d.Click(IDC_NEXT_BUTTON);
        HWND edit = d.Item(IDC_PATH_EDIT);
        ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"C:\\a|b\\c"));
        EXPECT_FALSE(d.Enabled(IDC_NEXT_BUTTON));
        // Enter in the path edit neither presses Next nor ends the wizard.
        ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Dest(L"nolicence-dest").c_str()));
        EXPECT_TRUE(d.Enabled(IDC_NEXT_BUTTON));
        d.PressKey(edit, VK_RETURN);
        d.PressKey(edit, VK_ESCAPE);
        EXPECT_EQ(d.Page(), PAGE_OPTIONS);
        EXPECT_FALSE(d.Dlg().WorkStarted());
        ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"C:\\a|b\\c"));
        d.Click(IDC_BACK_BUTTON);
        EXPECT_EQ(d.Page(), PAGE_WELCOME);
        EXPECT_TRUE(d.Enabled(IDC_NEXT_BUTTON));
        d.Click(IDC_BACK_BUTTON);
    });
    EXPECT_EQ(r, 0);
}

TEST(Wizard, RefusedRecordedPathShowsTheMessageAndStays) {
    // The test environment maps drive Q: to a file system without any free space.
    ULARGE_INTEGER free = {};
    ASSERT_TRUE(::GetDiskFreeSpaceExW(L"Q:\\", &free, nullptr, nullptr)) << "no drive Q: (tools/wine-env.sh)";
    ASSERT_EQ(free.QuadPart, 0u);
    const struct {
        const wchar_t* what;
        std::wstring recorded;
        const wchar_t* message;
    } cases[] = {
        // The last element is none of the product's sub folders.
        {L"invalid", Dest(L"NotTheProduct") + L"\\", L"Install_Dir_Invalid"},
        {L"full", L"Q:\\Parvel Mobile Suite\\", L"Install_Dir_NotEnough"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testsupport::Narrow(c.what));
        testsupport::TestRecord record(kGuid);
        record.SetString(L"AppVersion", L"1.0");
        record.SetString(L"InstallLocation", c.recorded);
        uitest::UseSetupFolder(std::wstring(L"refused_") + c.what, 2);
        CinstallDlg dlg;
        RunWizard(dlg, [&](WizardDriver& d) {
            d.Click(IDC_NEXT_BUTTON);
            d.ClickLater(IDC_NEXT_BUTTON);
            HWND box = nullptr;
            EXPECT_TRUE(d.WaitFor([&] { return (box = d.MessageBoxWindow()) != nullptr; }, 10000));
            auto* message = dynamic_cast<CkMessageDlg*>(CWindowBase::FromHandle(box));
            ASSERT_TRUE(message);
            EXPECT_EQ(message->Message(), uitest::Text(c.message));
            EXPECT_FALSE(message->Message().empty());
            if (box)
                ::PostMessageW(box, WM_COMMAND, IDOK, 0);
            EXPECT_TRUE(d.WaitFor([&] { return d.MessageBoxWindow() == nullptr; }, 10000));
            EXPECT_EQ(d.Page(), PAGE_OPTIONS);
            EXPECT_FALSE(d.Dlg().WorkStarted());
            d.Click(IDC_CLOSE_BUTTON);
        });
        InstallFlag = 1;
    }
}

TEST(Wizard, QuietRunWithRefusedPathEndsByItself) {
    testsupport::TestRecord record(kGuid);
    record.SetString(L"AppVersion", L"1.0");
    record.SetString(L"InstallLocation", Dest(L"NotTheProduct") + L"\\");
    uitest::UseSetupFolder(L"quietrefused", 2, 1);
    CinstallDlg dlg;
    INT_PTR r = RunWizard(dlg, [](WizardDriver& d) {
        EXPECT_FALSE(d.Enabled(IDC_NEXT_BUTTON));
        EXPECT_FALSE(d.Enabled(IDC_CLOSE_BUTTON));
    });
    EXPECT_EQ(r, 0);
    EXPECT_EQ(dlg.CurrentPage(), PAGE_OPTIONS);
    EXPECT_FALSE(dlg.WorkStarted());
    InstallFlag = 1;
    QuietFlag = 0;
}

namespace {
// Ends the programs this test process started (the finish action starts the installed programs, which
// would otherwise outlive the test and keep its output open), by their process ids.
void EndOwnChildren() {
    HANDLE snap = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap == INVALID_HANDLE_VALUE)
        return;
    PROCESSENTRY32W pe = {sizeof(pe)};
    for (BOOL ok = ::Process32FirstW(snap, &pe); ok; ok = ::Process32NextW(snap, &pe)) {
        if (pe.th32ParentProcessID != ::GetCurrentProcessId())
            continue;
        if (HANDLE p = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pe.th32ProcessID)) {
            ::TerminateProcess(p, 0);
            ::WaitForSingleObject(p, 5000);
            ::CloseHandle(p);
        }
    }
    ::CloseHandle(snap);
}
} // namespace

TEST(Wizard, InteractiveInstallRunsTheWorkAndTheFinishAction) {
    testsupport::TestRecord cleanup(kGuid);
    std::wstring medium = Dest(L"medium");
    testsupport::RemoveTree(medium);
    testsupport::CopyFolder(std::wstring(TEST_BINARY_DIR) + L"\\medium", medium);
    SetProgramFolderForTesting(medium + L"\\setup\\");
    InstallFlag = 1;
    QuietFlag = 0;
    LoadLanguages();
    SetCurrentLanguageForTesting(L"en");
    std::wstring target = Dest(L"interactive");
    testsupport::RemoveTree(target);
    CinstallDlg dlg;
    INT_PTR r = RunWizard(dlg, [&](WizardDriver& d) {
        d.Click(IDC_NEXT_BUTTON);
        ::SendMessageW(d.Item(IDC_PATH_EDIT), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(target.c_str()));
        d.Click(IDC_OPTION_CHECK1); // no desktop shortcut
        d.Click(IDC_NEXT_BUTTON);
        EXPECT_EQ(d.Page(), PAGE_SETUP);
        // While the work runs nothing can interrupt it.
        EXPECT_FALSE(d.Visible(IDC_BACK_BUTTON));
        EXPECT_FALSE(d.Enabled(IDC_CLOSE_BUTTON));
        EXPECT_FALSE(d.Enabled(IDC_NEXT_BUTTON));
        EXPECT_EQ(d.Key(IDC_NEXT_BUTTON), L"Cancel");
        ::PostMessageW(d.Wizard(), WM_COMMAND, IDCANCEL, 0); // the system close
        ::PostMessageW(d.Wizard(), WM_SYSCOMMAND, SC_CLOSE, 0);
        EXPECT_EQ(d.Page(), PAGE_SETUP);
        ASSERT_TRUE(d.WaitFor([&] { return d.Key(IDC_NEXT_BUTTON) == L"Finish"; }, 180000));
        EXPECT_EQ(d.Page(), PAGE_FINISH);
        EXPECT_EQ(d.Dlg().StepIndicator()->CurrentPage(), PAGE_FINISH);
        EXPECT_TRUE(d.Enabled(IDC_NEXT_BUTTON));
        d.ClickLater(IDC_NEXT_BUTTON);
    });
    ::Sleep(1000); // let the started programs come up before they are ended
    EndOwnChildren();
    EXPECT_EQ(r, 0);
    EXPECT_EQ(dlg.Engine().m_options, unsigned(kOptStartMenuShortcuts | kOptLaunchAfterInstall));
    EXPECT_TRUE(testsupport::PathExists(target + L"\\Parvel Mobile Suite\\Uninstall\\install.exe"));

    // Started again from the medium, the wizard offers the cover install over the recorded copy; the
    // removal questions give their own option bits and the work runs into the recorded folder.
    InstallFlag = 2;
    CinstallDlg cover;
    r = RunWizard(cover, [&](WizardDriver& d) {
        EXPECT_EQ(d.Dlg().WelcomePage()->CoverRadio().GetCheck(), 1);
        d.Click(IDC_NEXT_BUTTON);
        EXPECT_EQ(d.Page(), PAGE_OPTIONS);
        d.Click(IDC_OPTION_CHECK2); // back up the settings; the drivers question stays clear
        d.Click(IDC_NEXT_BUTTON);
        EXPECT_EQ(d.Page(), PAGE_SETUP);
        EXPECT_FALSE(d.Visible(IDC_BACK_BUTTON));
        ASSERT_TRUE(d.WaitFor([&] { return d.Key(IDC_NEXT_BUTTON) == L"Finish"; }, 180000));
        EXPECT_EQ(d.Page(), PAGE_FINISH);
        d.ClickLater(IDC_NEXT_BUTTON);
    });
    ::Sleep(1000);
    EndOwnChildren();
    EXPECT_EQ(r, 0);
    EXPECT_EQ(cover.Engine().m_options,
              unsigned(kOptStartMenuShortcuts | kOptDesktopShortcut | kOptRemoveDrivers | kOptBackupSettings |
                       kOptLaunchAfterInstall));
    EXPECT_EQ(cover.Engine().m_dst_path, target + L"\\Parvel Mobile Suite\\");
    EXPECT_TRUE(testsupport::PathExists(target + L"\\Parvel Mobile Suite\\Uninstall\\install.exe"));
    InstallFlag = 1;
}

// A configuration that cannot say where to install stops the run before any wizard, with a message that
// names the file and the key (or the script's own error), in English when the language has no text.
TEST(Wizard, UnusableConfigurationIsExplainedBeforeAnyWizard) {
    struct Case {
        const wchar_t* what;
        const char* line;        // replaces the "AppSubPath" line of the configuration
        const wchar_t* language; // current language code
        const wchar_t* detail;   // part of the message's details
        bool english;            // headline in English (no such language script)
    };
    const Case cases[] = {
        {L"empty_sub_path", "AppSubPath = \"\"", L"en", L"configs.lua: AppSubPath: empty", false},
        {L"syntax_error", "AppSubPath = \"Parvel", L"fr", L"line ", false},
        {L"no_language", "AppSubPath = \"Other\"", L"xx", L"is not one of the names in AppSubPathList", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testsupport::Narrow(c.what));
        const std::wstring folder = uitest::UseSetupFolder(std::wstring(L"gate_") + c.what);
        testsupport::SetScriptLine(folder + L"configs\\configs.lua", "AppSubPath", c.line);
        SetCurrentLanguageForTesting(c.language);
        const std::vector<ConfigProblem> problems = CheckConfiguration();
        ASSERT_FALSE(problems.empty());

        std::wstring shown;
        const DWORD uiThread = ::GetCurrentThreadId();
        companion::Thread user([&] {
            HWND box = nullptr;
            for (int i = 0; i < 500 && !box; ++i) {
                ::Sleep(20);
                ::EnumThreadWindows(
                    uiThread,
                    [](HWND w, LPARAM p) CALLBACK -> BOOL {
                        wchar_t cls[32] = {};
                        ::GetClassNameW(w, cls, 32);
                        if (::IsWindowVisible(w) && std::wstring(cls) == L"#32770") {
                            *reinterpret_cast<HWND*>(p) = w;
                            return FALSE;
                        }
                        return TRUE;
                    },
                    reinterpret_cast<LPARAM>(&box));
            }
            ASSERT_TRUE(box) << "no message";
            if (auto* message = dynamic_cast<CkMessageDlg*>(CWindowBase::FromHandle(box)))
                shown = message->Message();
            ::PostMessageW(box, WM_COMMAND, IDOK, 0);
        });
        ReportConfigurationProblems(problems);
        user.join();
        const std::wstring headline = c.english
                                          ? L"Setup cannot start: its configuration is damaged or incomplete."
                                          : uitest::Text(L"Config_Error");
        EXPECT_FALSE(headline.empty());
        EXPECT_EQ(0u, shown.find(headline + L"\n\n")) << testsupport::Narrow(shown);
        EXPECT_NE(std::wstring::npos, shown.find(folder + L"configs\\configs.lua"))
            << testsupport::Narrow(shown);
        EXPECT_NE(std::wstring::npos, shown.find(c.detail)) << testsupport::Narrow(shown);
    }
    SetCurrentLanguageForTesting(L"en");
}

namespace {
// The control's picture as it paints itself now (on the wizard's thread).
std::vector<COLORREF> Picture(HWND w) {
    RECT r = {};
    ::GetClientRect(w, &r);
    guard::WindowDc screen(w);
    guard::MemDc mem(::CreateCompatibleDC(screen.get()));
    guard::GdiObject bitmap(::CreateCompatibleBitmap(screen.get(), r.right, r.bottom));
    guard::Selected sel(mem.get(), bitmap.get());
    ::SendMessageW(w, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(mem.get()), PRF_CLIENT);
    std::vector<COLORREF> px;
    for (int y = 0; y < r.bottom; ++y)
        for (int x = 0; x < r.right; ++x)
            px.push_back(::GetPixel(mem.get(), x, y));
    return px;
}

// Pixels that differ between the focused and the unfocused picture; all of them must be the cue's
// colour in the focused one.
int CuePixels(const std::vector<COLORREF>& focused, const std::vector<COLORREF>& unfocused, COLORREF cue) {
    if (focused.size() != unfocused.size())
        return -1;
    int n = 0;
    for (size_t i = 0; i < focused.size(); ++i) {
        if (focused[i] == unfocused[i])
            continue;
        if (focused[i] != cue)
            return -1;
        ++n;
    }
    return n;
}

int FocusedId(WizardDriver& d) {
    int id = 0;
    d.OnUi([&] { id = ::GetDlgCtrlID(::GetFocus()); });
    return id;
}

// Presses Tab where the focus is and returns the id of the control that has it then.
int Tab(WizardDriver& d) {
    HWND focus = nullptr;
    d.OnUi([&] { focus = ::GetFocus(); });
    d.PressKey(focus ? focus : d.Wizard(), VK_TAB);
    return FocusedId(d);
}
} // namespace

TEST(Wizard, TabGoesThroughEveryPageInOrder) {
    const struct {
        int mode;
        std::vector<int> welcome; // from Next on, Tab by Tab, back to Next
        std::vector<int> options;
    } cases[] = {
        {1,
         {IDC_CLOSE_BUTTON, IDC_LICENSE_CHECK, IDC_LANGUAGE_COMBO, IDC_BACK_BUTTON, IDC_NEXT_BUTTON},
         {IDC_CLOSE_BUTTON, IDC_BROWSE_BUTTON, IDC_PATH_EDIT, IDC_OPTION_CHECK1, IDC_OPTION_CHECK2,
          IDC_BACK_BUTTON, IDC_NEXT_BUTTON}},
        {2,
         {IDC_CLOSE_BUTTON, IDC_UNINSTALL_RADIO, IDC_COVER_RADIO, IDC_BACK_BUTTON, IDC_NEXT_BUTTON},
         {IDC_CLOSE_BUTTON, IDC_OPTION_CHECK1, IDC_OPTION_CHECK2, IDC_BACK_BUTTON, IDC_NEXT_BUTTON}},
        {0,
         {IDC_CLOSE_BUTTON, IDC_UNINSTALL_RADIO, IDC_BACK_BUTTON, IDC_NEXT_BUTTON},
         {IDC_CLOSE_BUTTON, IDC_OPTION_CHECK1, IDC_OPTION_CHECK2, IDC_BACK_BUTTON, IDC_NEXT_BUTTON}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        uitest::UseSetupFolder(L"tabs", c.mode);
        CinstallDlg dlg;
        RunWizard(dlg, [&](WizardDriver& d) {
            // The focus starts on Next, never on the close box.
            EXPECT_EQ(FocusedId(d), IDC_NEXT_BUTTON);
            std::vector<int> seen;
            for (size_t i = 0; i < c.welcome.size(); ++i)
                seen.push_back(Tab(d));
            EXPECT_EQ(seen, c.welcome);
            // Space presses the control that shows the focus.
            d.PressKey(d.Item(IDC_NEXT_BUTTON), VK_SPACE);
            EXPECT_EQ(d.Page(), PAGE_OPTIONS);
            EXPECT_EQ(FocusedId(d), IDC_NEXT_BUTTON);
            seen.clear();
            for (size_t i = 0; i < c.options.size(); ++i)
                seen.push_back(Tab(d));
            EXPECT_EQ(seen, c.options);
            d.Click(IDC_CLOSE_BUTTON);
        });
    }
    InstallFlag = 1;
}

TEST(Wizard, TheFocusIsDrawnFromTheFirstKeyOnAndSpaceAndArrowsWorkIt) {
    uitest::UseSetupFolder(L"focuscue");
    CinstallDlg dlg;
    RunWizard(dlg, [](WizardDriver& d) {
        const COLORREF cue = StyleColor(L"TextNormalColor");
        HWND next = d.Item(IDC_NEXT_BUTTON);
        // Before any key the focus on Next is not drawn: its picture is the one it has without the focus.
        std::vector<COLORREF> nextFocusedHidden;
        d.OnUi([&] { nextFocusedHidden = Picture(next); });
        EXPECT_EQ(Tab(d), IDC_CLOSE_BUTTON);
        std::vector<COLORREF> nextUnfocused;
        d.OnUi([&] { nextUnfocused = Picture(next); });
        EXPECT_EQ(CuePixels(nextFocusedHidden, nextUnfocused, cue), 0);

        // After the first Tab every skinned control draws an outline in the text colour while it has the
        // focus, and only then.
        for (int id : {IDC_LICENSE_CHECK, IDC_LANGUAGE_COMBO, IDC_BACK_BUTTON, IDC_NEXT_BUTTON}) {
            SCOPED_TRACE(id);
            ASSERT_EQ(Tab(d), id);
            HWND w = d.Item(id);
            std::vector<COLORREF> focused, unfocused;
            d.OnUi([&] { focused = Picture(w); });
            d.OnUi([&] { ::SetFocus(d.Item(IDC_CLOSE_BUTTON)); });
            d.OnUi([&] { unfocused = Picture(w); });
            d.OnUi([&] { ::SetFocus(w); });
            EXPECT_GE(CuePixels(focused, unfocused, cue), 20);
        }

        // Space on the focused licence box clears it (and so disables Next); Space again checks it.
        d.OnUi([&] { ::SetFocus(d.Item(IDC_LICENSE_CHECK)); });
        d.PressKey(d.Item(IDC_LICENSE_CHECK), VK_SPACE);
        EXPECT_EQ(d.Dlg().WelcomePage()->LicenceAccepted(), false);
        EXPECT_FALSE(d.Enabled(IDC_NEXT_BUTTON));
        d.PressKey(d.Item(IDC_LICENSE_CHECK), VK_SPACE);
        EXPECT_TRUE(d.Enabled(IDC_NEXT_BUTTON));

        // Down on the focused language box moves to the next language, Up back.
        HWND combo = d.Item(IDC_LANGUAGE_COMBO);
        d.OnUi([&] { ::SetFocus(combo); });
        int shown = static_cast<int>(::SendMessageW(combo, CB_GETCURSEL, 0, 0));
        int count = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
        UINT away = shown + 1 < count ? VK_DOWN : VK_UP, home = away == VK_DOWN ? VK_UP : VK_DOWN;
        d.PressKey(combo, away);
        EXPECT_NE(CurrentLanguage(), L"en");
        EXPECT_EQ(FocusedId(d), IDC_LANGUAGE_COMBO);
        d.PressKey(combo, home);
        EXPECT_EQ(CurrentLanguage(), L"en");
        d.Click(IDC_CLOSE_BUTTON);
    });
    SetCurrentLanguageForTesting(L"en");
}

namespace {
struct ChildText {
    std::wstring text;
    bool found;
};
BOOL CALLBACK HasChildText(HWND w, LPARAM p) {
    auto* f = reinterpret_cast<ChildText*>(p);
    wchar_t text[256] = {};
    ::GetWindowTextW(w, text, 256);
    if (f->text == text) {
        f->found = true;
        return FALSE;
    }
    return TRUE;
}
} // namespace

TEST(Wizard, TheFolderPickerIsTitledInTheUsersLanguage) {
    const struct {
        const wchar_t* language;
        bool keyRemoved;
        const wchar_t* title;
    } cases[] = {
        {L"ru", false, L"\u0412\u044B\u0431\u0435\u0440\u0438\u0442\u0435 \u043F\u0430\u043F\u043A\u0443"},
        {L"en", false, L"Choose a folder"},
        {L"en", true, L"\u6D4F\u89C8\u6587\u4EF6\u5939"}, // a product script without the key
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testsupport::Narrow(c.title));
        std::wstring folder = uitest::UseSetupFolder(L"picker");
        if (c.keyRemoved)
            testsupport::SetScriptLine(folder + L"localize\\en.lua", "Browse_Folder_Title", "");
        SetCurrentLanguageForTesting(c.language);
        CinstallDlg dlg;
        RunWizard(dlg, [&](WizardDriver& d) {
            d.Click(IDC_NEXT_BUTTON);
            d.ClickLater(IDC_BROWSE_BUTTON);
            HWND picker = nullptr;
            ASSERT_TRUE(d.WaitFor([&] { return (picker = d.MessageBoxWindow()) != nullptr; }, 15000));
            ChildText f{c.title, false};
            EXPECT_TRUE(d.WaitFor(
                [&] {
                    ::EnumChildWindows(picker, HasChildText, reinterpret_cast<LPARAM>(&f));
                    return f.found;
                },
                5000));
            ::PostMessageW(picker, WM_COMMAND, IDCANCEL, 0);
            EXPECT_TRUE(d.WaitFor([&] { return d.MessageBoxWindow() == nullptr; }, 10000));
            d.Click(IDC_CLOSE_BUTTON);
        });
    }
    SetCurrentLanguageForTesting(L"en");
}

// A step the installation needs fails (here: an archive is missing from the medium). The wizard tells
// the user what failed, in the language's words, does not claim an installation, starts nothing at
// Finish, and the run ends with the work-failed code; the fresh install has taken back its files.
TEST(Wizard, FailedWorkIsReportedAndNothingIsInstalled) {
    testsupport::TestRecord cleanup(kGuid);
    std::wstring medium = Dest(L"failmedium");
    testsupport::RemoveTree(medium);
    testsupport::CopyFolder(std::wstring(TEST_BINARY_DIR) + L"\\medium", medium);
    ::DeleteFileW((medium + L"\\data\\Dataw.zdata").c_str());
    SetProgramFolderForTesting(medium + L"\\setup\\");
    InstallFlag = 1;
    QuietFlag = 0;
    ResetRunResultForTesting();
    LoadLanguages();
    SetCurrentLanguageForTesting(L"en");
    std::wstring target = Dest(L"failed");
    testsupport::RemoveTree(target);
    const std::wstring root = target + L"\\Parvel Mobile Suite\\";
    CinstallDlg dlg;
    INT_PTR r = RunWizard(dlg, [&](WizardDriver& d) {
        d.Click(IDC_NEXT_BUTTON);
        ::SendMessageW(d.Item(IDC_PATH_EDIT), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(target.c_str()));
        d.Click(IDC_NEXT_BUTTON);
        EXPECT_EQ(d.Page(), PAGE_SETUP);
        HWND box = nullptr;
        ASSERT_TRUE(d.WaitFor([&] { return (box = d.MessageBoxWindow()) != nullptr; }, 180000));
        auto* message = dynamic_cast<CkMessageDlg*>(CWindowBase::FromHandle(box));
        ASSERT_TRUE(message);
        EXPECT_EQ(message->Message(), uitest::Text(L"Install_Error_Unpack") + L"\n" + root +
                                          L"Dataw.zdata\n" + uitest::Text(L"Install_Error_Removed"));
        EXPECT_FALSE(uitest::Text(L"Install_Error_Unpack").empty());
        EXPECT_EQ(d.Page(), PAGE_FINISH);
        EXPECT_EQ(d.Dlg().ProgressPage()->StatusText(), uitest::Text(L"Install_Failed"));
        EXPECT_NE(d.Dlg().ProgressPage()->StatusText(), uitest::Text(L"Install_Finish"));
        ::PostMessageW(box, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(d.WaitFor([&] { return d.MessageBoxWindow() == nullptr; }, 10000));
        EXPECT_EQ(d.Key(IDC_NEXT_BUTTON), L"Finish");
        d.ClickLater(IDC_NEXT_BUTTON);
    });
    EndOwnChildren();
    EXPECT_EQ(r, 0);
    EXPECT_EQ(RunResult(), kExitWorkFailed);
    EXPECT_FALSE(dlg.Engine().m_options & kOptLaunchAfterInstall);
    EXPECT_FALSE(testsupport::PathExists(root));
    std::wstring version;
    EXPECT_EQ(0, IsAlreadyInstalled(version));
    ResetRunResultForTesting();
}

namespace {
// Worker seams: a worker held until released (it only marks its end), and a creation that fails.
HANDLE g_releaseWorker = nullptr;
std::atomic<bool> g_heldWorkerEnded{false};

DWORD WINAPI HeldWorker(void*) {
    ::WaitForSingleObject(g_releaseWorker, INFINITE);
    g_heldWorkerEnded = true;
    return 0;
}
HANDLE LaunchHeldWorker(LPTHREAD_START_ROUTINE, void*) {
    return ::CreateThread(nullptr, 0, HeldWorker, nullptr, 0, nullptr);
}
HANDLE FailToLaunch(LPTHREAD_START_ROUTINE, void*) {
    ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
}
struct LauncherScope {
    explicit LauncherScope(WorkerLauncher launcher) { SetWorkerLauncherForTesting(launcher); }
    ~LauncherScope() { SetWorkerLauncherForTesting(nullptr); }
};
} // namespace

// The wizard ends (here by a quit message) while the work still runs: it stays until the worker has
// ended, however long that takes, since the worker runs on the wizard's engine.
TEST(Wizard, EndedWhileTheWorkRunsItWaitsForTheWorker) {
    guard::KernelObject release(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(release);
    g_releaseWorker = release.get();
    g_heldWorkerEnded = false;
    LauncherScope launcher(LaunchHeldWorker);
    uitest::UseSetupFolder(L"heldworker", 0);
    {
        CinstallDlg dlg;
        RunWizard(dlg, [&](WizardDriver& d) {
            d.Click(IDC_NEXT_BUTTON);
            d.Click(IDC_NEXT_BUTTON);
            EXPECT_EQ(d.Page(), PAGE_SETUP);
            EXPECT_TRUE(d.Dlg().WorkStarted());
            HWND wizard = d.Wizard();
            ::PostThreadMessageW(::GetWindowThreadProcessId(wizard, nullptr), WM_QUIT, 0, 0);
            EXPECT_TRUE(d.WaitFor([&] { return !::IsWindow(wizard); }, 10000));
            // Handled only while the wizard's thread waits for the worker after its window has gone.
            d.OnUi([] {});
            EXPECT_FALSE(g_heldWorkerEnded);
            ::SetEvent(release.get());
        });
        EXPECT_TRUE(g_heldWorkerEnded) << "the wizard returned while its worker still ran";
        EXPECT_FALSE(dlg.WorkStarted());
    }
    g_releaseWorker = nullptr;
    InstallFlag = 1;
}

// The worker thread cannot be created: nothing has been done. The user is told and gets the options
// page back with every button usable, the chosen options as they were; a quiet run ends by itself with
// the work-failed code.
TEST(Wizard, AWorkerThatCannotBeStartedLeavesAUsableWizard) {
    LauncherScope launcher(FailToLaunch);
    uitest::UseSetupFolder(L"nostart", 0);
    ResetRunResultForTesting();
    CinstallDlg dlg;
    INT_PTR r = RunWizard(dlg, [](WizardDriver& d) {
        d.Click(IDC_NEXT_BUTTON);
        d.Click(IDC_OPTION_CHECK2);
        d.ClickLater(IDC_NEXT_BUTTON);
        HWND box = nullptr;
        ASSERT_TRUE(d.WaitFor([&] { return (box = d.MessageBoxWindow()) != nullptr; }, 10000));
        auto* message = dynamic_cast<CkMessageDlg*>(CWindowBase::FromHandle(box));
        ASSERT_TRUE(message);
        EXPECT_FALSE(message->Message().empty());
        ::PostMessageW(box, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(d.WaitFor([&] { return d.MessageBoxWindow() == nullptr; }, 10000));
        EXPECT_EQ(d.Page(), PAGE_OPTIONS);
        EXPECT_FALSE(d.Dlg().WorkStarted());
        EXPECT_EQ(d.Dlg().Engine().m_options, 0u);
        EXPECT_TRUE(d.Visible(IDC_OPTION_CHECK2));
        EXPECT_FALSE(::IsWindowVisible(d.Dlg().ProgressPage()->GetSafeHwnd()));
        EXPECT_TRUE(d.Enabled(IDC_CLOSE_BUTTON));
        EXPECT_TRUE(d.Visible(IDC_BACK_BUTTON));
        EXPECT_EQ(d.Key(IDC_BACK_BUTTON), L"Install_Back");
        EXPECT_TRUE(d.Enabled(IDC_NEXT_BUTTON));
        EXPECT_EQ(d.Key(IDC_NEXT_BUTTON), L"NextSetp");
        d.Click(IDC_BACK_BUTTON);
        EXPECT_EQ(d.Page(), PAGE_WELCOME);
        d.Click(IDC_BACK_BUTTON);
    });
    EXPECT_EQ(r, 0);
    EXPECT_EQ(RunResult(), kExitSuccess);

    uitest::UseSetupFolder(L"nostartquiet", 0, 1);
    CinstallDlg quiet;
    r = RunWizard(quiet, [](WizardDriver&) {});
    EXPECT_EQ(r, 0);
    EXPECT_FALSE(quiet.WorkStarted());
    EXPECT_EQ(RunResult(), kExitWorkFailed);
    ResetRunResultForTesting();
    InstallFlag = 1;
    QuietFlag = 0;
}
