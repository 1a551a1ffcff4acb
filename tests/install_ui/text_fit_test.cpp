// Every page of the real wizard in every sample language and run mode, painted while the texts it draws
// are watched: a text wider than the room it was given, or a control that reaches over the edge of its
// page, fails. The texts are measured as they are drawn, in each control's own font.
#include "common/scope_guards.h"
#include "install/res/resource.h"
#include "install/ui/base/ui_text.h"
#include "install/ui/wizard/option_dlg.h"
#include "install/ui/wizard/setup_dlg.h"
#include "install/ui/wizard/step_dlg.h"
#include "install/ui/wizard/ui_messages.h"
#include "tests/install_ui/wizard_driver.h"
#include "common/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using uitest::RunWizard;
using uitest::WizardDriver;

namespace {

const wchar_t* const kLanguages[] = {L"en", L"cn", L"zh_TW", L"ru", L"fr", L"tr"};
const wchar_t* const kStatusKeys[] = {
    L"Installing_Software", L"Install_Drivers",        L"Write_Register_Info",
    L"Install_Finish",      L"UnInstall_Backup_Files", L"Clean_Reister_Info",
    L"Uninstall_Drivers",   L"UnInstall_Software",     L"UnInstall_Finish"};
const wchar_t* const kButtonKeys[] = {L"NextSetp", L"Install_Back", L"Cancel", L"Install_Quit", L"Finish"};
// The part of the wizard its outline leaves visible.
const RECT kVisibleArea = {11, 11, 541, 352};

std::string Describe(const RECT& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) +
           "," + std::to_string(r.bottom) + ")";
}

bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

std::string ClassOf(HWND w) {
    wchar_t name[64] = {};
    ::GetClassNameW(w, name, 64);
    return testsupport::Narrow(name);
}

void Collect(void* context, const DrawnText& text) {
    static_cast<std::vector<DrawnText>*>(context)->push_back(text);
}

BOOL CALLBACK AddWindow(HWND w, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(w);
    return TRUE;
}

// On the wizard's thread: paints every visible window of the wizard and reports what does not fit.
std::vector<std::string> Misfits(HWND wizard, const std::string& where) {
    std::vector<std::string> found;
    std::vector<HWND> windows;
    ::EnumChildWindows(wizard, AddWindow, reinterpret_cast<LPARAM>(&windows));
    for (HWND w : windows) {
        if (!::IsWindowVisible(w))
            continue;
        std::string what = where + " " + ClassOf(w) + " " + std::to_string(::GetDlgCtrlID(w));
        HWND parent = ::GetParent(w);
        RECT inParent = WindowRectInParent(w);
        RECT parentRoom = {};
        ::GetClientRect(parent, &parentRoom);
        if (!Inside(inParent, parentRoom))
            found.push_back(what + ": window " + Describe(inParent) + " outside " + Describe(parentRoom));
        RECT client = {};
        ::GetClientRect(w, &client);
        std::vector<DrawnText> texts;
        SetDrawnTextObserver(Collect, &texts);
        ::RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_NOCHILDREN);
        SetDrawnTextObserver(nullptr, nullptr);
        for (const DrawnText& t : texts) {
            RECT room = ::IsRectEmpty(&t.room) ? client : t.room;
            if (!Inside(t.rect, room) || !Inside(t.rect, client))
                found.push_back(what + ": \"" + text::WideToUtf8(t.text) + "\" at " + Describe(t.rect) +
                                " outside " + Describe(room));
        }
    }
    return found;
}

void ExpectAllFit(WizardDriver& d, const std::string& where) {
    std::vector<std::string> found;
    d.OnUi([&] { found = Misfits(d.Wizard(), where); });
    for (const std::string& f : found)
        ADD_FAILURE() << f;
}

} // namespace

TEST(TextFit, EveryPageInEveryLanguageAndModeFitsItsRoom) {
    for (int mode : {1, 2, 0}) {
        for (const wchar_t* language : kLanguages) {
            const std::string where = testsupport::Narrow(language) + " mode " + std::to_string(mode);
            SCOPED_TRACE(where);
            // The language as an installed copy stores it, loaded as at start-up: the language box then
            // names the languages in it.
            std::wstring folder = uitest::UseSetupFolder(L"fit", mode);
            ASSERT_TRUE(SaveConfigValue(L"Current_Language", language, folder + L"configs\\configs.lua"));
            InstallFlag = 0;
            LoadLanguages();
            InstallFlag = mode;
            ASSERT_EQ(CurrentLanguage(), language);
            CinstallDlg dlg;
            RunWizard(dlg, [&](WizardDriver& d) {
                ExpectAllFit(d, where + " welcome");
                d.Click(IDC_NEXT_BUTTON);
                ASSERT_EQ(d.Page(), PAGE_OPTIONS);
                ExpectAllFit(d, where + " options");
                // The progress and finish pages as the work shows them, with every status text and every
                // caption of the Next button; the work itself is not started.
                d.OnUi([&] {
                    d.Dlg().OptionsPage()->Show(false);
                    d.Dlg().ProgressPage()->Show(true);
                    ::ShowWindow(d.Item(IDC_BACK_BUTTON), SW_HIDE);
                });
                for (int page : {PAGE_SETUP, PAGE_FINISH}) {
                    ::SendMessageW(d.Dlg().StepIndicator()->GetSafeHwnd(), WM_SET_STEP, page, 100);
                    for (const wchar_t* key : kStatusKeys) {
                        d.OnUi([&] { d.Dlg().ProgressPage()->SetStatusKey(key); });
                        ExpectAllFit(d, where + " progress " + testsupport::Narrow(key));
                    }
                }
                for (const wchar_t* key : kButtonKeys) {
                    ::SetWindowTextW(d.Item(IDC_NEXT_BUTTON), key);
                    ExpectAllFit(d, where + " button " + testsupport::Narrow(key));
                }
                d.Click(IDC_CLOSE_BUTTON);
            });
        }
    }
    uitest::UseSetupFolder(L"fit-restore");
}

TEST(TextFit, LinesWithoutSpacesBreakBetweenCharacters) {
    uitest::UseSetupFolder(L"wrap");
    guard::WindowDc screen(nullptr);
    guard::GdiObject font(CreateControlFont(screen.get()));
    guard::Selected sel(screen.get(), font.get());
    const std::wstring chinese(40, L'\u4E2D');
    const std::wstring word = L"Installationsverzeichnisauswahl";
    for (const std::wstring& text : {chinese, word, L"short " + word + L" end"}) {
        std::vector<std::wstring> lines = WrapLines(screen.get(), {text}, 100);
        EXPECT_GT(lines.size(), 1u);
        // Nothing is lost but the spaces the lines were broken at.
        std::wstring joined, whole;
        for (const std::wstring& line : lines) {
            EXPECT_LE(TextSize(screen.get(), line).cx, 100) << text::WideToUtf8(line);
            joined += line;
        }
        for (wchar_t c : text)
            if (c != L' ')
                whole += c;
        joined.erase(std::remove(joined.begin(), joined.end(), L' '), joined.end());
        EXPECT_EQ(whole, joined);
    }
}
