// The progress receiver and its ticker threads, driven by a reporter thread with the engine's pacing
// scaled down ten times (a step of 100 ms).
#include "common/win32_threads.h"
#include "install/res/resource.h"
#include "install/ui/base/window.h"
#include "install/ui/wizard/progress_ticker.h"
#include "install/ui/wizard/setup_dlg.h"
#include "install/ui/wizard/ui_messages.h"
#include "tests/install_ui/ui_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

// Stands in for the wizard: a top-level window that holds the progress page and counts the finish.
class Host : public CCustomWindow, public IProgressPageHost {
public:
    Host() {
        CreateEx(0, L"TickerTestHost", WS_POPUP, RECT{0, 0, 550, 368}, nullptr);
        page.SetPageRect(10, 110, 540, 318);
        page.CreatePage(m_hWnd);
        page.Show(true);
        ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
    }
    ~Host() override {
        StopProgressTickers();
        DestroyWindow();
    }
    setupDlg* ProgressPage() override { return &page; }
    std::atomic<int> finished{0};
    setupDlg page;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_SETUP_FINISHED) {
            // The bar already shows 100 when the finish arrives.
            barAtFinish = page.Bar().GetPos();
            ++finished;
            return 1;
        }
        return CCustomWindow::WindowProc(msg, wParam, lParam);
    }

public:
    int barAtFinish = -1;
};

class ProgressTicker : public ::testing::Test {
protected:
    void SetUp() override {
        uitest::UseSetupFolder(L"ticker");
        SetTickerTimingForTesting(TickerTiming{100});
        AllowProgressTickers();
        host = std::make_unique<Host>();
    }
    void TearDown() override {
        host.reset();
        SetTickerTimingForTesting(TickerTiming{});
    }

    // Runs the reporter on a worker thread while this thread pumps messages and records every position
    // the bar takes, until the reporter is done and `settleMs` more have passed.
    std::vector<int> Run(const std::function<void(HWND)>& reporter, DWORD settleMs) {
        std::vector<int> seen;
        std::atomic<bool> done{false};
        HWND wnd = host->GetSafeHwnd();
        companion::Thread worker([&] {
            reporter(wnd);
            done = true;
        });
        DWORD doneAt = 0;
        uitest::PumpUntil(
            [&] {
                int pos = host->page.Bar().GetPos();
                if (seen.empty() || seen.back() != pos)
                    seen.push_back(pos);
                if (done && !doneAt)
                    doneAt = ::GetTickCount();
                return done && ::GetTickCount() - doneAt >= settleMs;
            },
            30000);
        worker.join();
        return seen;
    }

    std::unique_ptr<Host> host;
};

// Each run of consecutive positions, e.g. 0 1 2 3 15 16 -> {0..3}, {15..16}.
std::vector<std::pair<int, int>> Runs(const std::vector<int>& seen) {
    std::vector<std::pair<int, int>> runs;
    for (int p : seen) {
        if (!runs.empty() && p == runs.back().second + 1)
            runs.back().second = p;
        else
            runs.push_back({p, p});
    }
    return runs;
}

} // namespace

TEST_F(ProgressTicker, NextReportMovesTheBarOnFromItsOwnStart) {
    auto seen = Run(
        [](HWND w) {
            ProgressReceiver(0, 0, 15, L"Installing_Software", w);
            ::Sleep(500);
            ProgressReceiver(0, 15, 75, L"Install_Drivers", w);
        },
        600);
    auto runs = Runs(seen);
    ASSERT_GE(runs.size(), 2u) << ::testing::PrintToString(seen);
    EXPECT_EQ(runs[0].first, 0);
    EXPECT_GE(runs[0].second, 2);
    EXPECT_LE(runs[0].second, 6); // about five steps in half a second, never the whole range
    EXPECT_EQ(runs[1].first, 15);
    EXPECT_GT(runs[1].second, 15);
    EXPECT_EQ(host->page.StatusText(), uitest::Text(L"Install_Drivers"));
    EXPECT_EQ(host->finished, 0);
}

TEST_F(ProgressTicker, StepLongerThanItsRangeStopsAtTheEnd) {
    auto seen = Run([](HWND w) { ProgressReceiver(0, 0, 3, L"Installing_Software", w); }, 1000);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(ProgressTicker, RangeEndingAtHundredCyclesFromOneUntilTheNextReport) {
    auto seen = Run([](HWND w) { ProgressReceiver(0, 95, 100, L"Write_Register_Info", w); }, 1300);
    auto runs = Runs(seen);
    ASSERT_GE(runs.size(), 2u) << ::testing::PrintToString(seen);
    EXPECT_EQ(runs[runs.size() - 2], std::make_pair(95, 100)) << ::testing::PrintToString(seen);
    EXPECT_EQ(runs.back().first, 1);
    EXPECT_EQ(host->finished, 0);
}

TEST_F(ProgressTicker, FinalReportFinishesAtOnceWithTheFullBar) {
    auto seen = Run(
        [](HWND w) {
            ProgressReceiver(0, 0, 15, L"Installing_Software", w);
            ::Sleep(200);
            ProgressReceiver(0, 100, 100, L"Install_Finish", w);
        },
        0);
    ASSERT_TRUE(uitest::PumpUntil([&] { return host->finished > 0; }, 5000));
    EXPECT_EQ(host->barAtFinish, 100);
    EXPECT_EQ(host->page.Bar().FillEnd(), host->page.Bar().GetPos() * 490 / 100);
    EXPECT_EQ(host->page.StatusText(), uitest::Text(L"Install_Finish"));
    // Nothing more arrives: the last ticker ended after the finish.
    uitest::PumpUntil([] { return false; }, 400);
    EXPECT_EQ(host->finished, 1);
    EXPECT_EQ(host->page.Bar().GetPos(), 100);
}

TEST_F(ProgressTicker, ZeroRangeOnlyRenamesTheStepAndDefaultKeepsTheName) {
    Run(
        [](HWND w) {
            ProgressReceiver(0, 0, 0, L"Installing_Software", w);
            ProgressReceiver(0, 0, 0, L"Default", w);
        },
        100);
    EXPECT_EQ(host->page.StatusText(), uitest::Text(L"Installing_Software"));
    EXPECT_FALSE(uitest::Text(L"Installing_Software").empty());
}

TEST_F(ProgressTicker, WithdrawnTokenStopsTheTickerAndModeOneStartsNone) {
    auto seen = Run(
        [](HWND w) {
            ProgressReceiver(0, 0, 50, L"Installing_Software", w);
            ::Sleep(250);
            ProgressReceiver(1, 60, 90, L"Install_Drivers", w); // withdraws only
        },
        600);
    auto runs = Runs(seen);
    ASSERT_EQ(runs.size(), 1u) << ::testing::PrintToString(seen);
    EXPECT_LE(runs[0].second, 5);
}

// Reports that follow each other at once, with a step no test run outlasts: each hand-over has ended
// the ticker before it, and the bar stands where the last report put it.
TEST_F(ProgressTicker, QuickReportsLeaveOneTickerWithTheBarAtTheLastStart) {
    SetTickerTimingForTesting(TickerTiming{600000});
    struct Report {
        int from, to;
        const wchar_t* key;
    };
    const std::vector<std::vector<Report>> cases = {
        {{0, 15, L"Installing_Software"}, {15, 75, L"Install_Drivers"}},
        {{0, 15, L"Installing_Software"},
         {15, 75, L"Installing_Software"},
         {75, 95, L"Install_Drivers"},
         {95, 100, L"Write_Register_Info"}},
        {{0, 10, L"UnInstall_Backup_Files"}, {0, 10, L"Clean_Reister_Info"}},
    };
    HWND wnd = host->GetSafeHwnd();
    for (const auto& reports : cases) {
        for (const Report& r : reports)
            ProgressReceiver(0, r.from, r.to, r.key, wnd);
        const Report& last = reports.back();
        EXPECT_EQ(RunningProgressTickers(), 1) << last.key;
        const std::wstring text = uitest::Text(last.key);
        EXPECT_TRUE(uitest::PumpUntil(
            [&] { return host->page.Bar().GetPos() == last.from && host->page.StatusText() == text; }, 10000))
            << last.key << " " << host->page.Bar().GetPos();
        EXPECT_EQ(RunningProgressTickers(), 1);
        EXPECT_EQ(host->finished, 0);
    }
    ProgressReceiver(1, 0, 1, L"Default", wnd); // withdraws only
    EXPECT_EQ(RunningProgressTickers(), 0);
}

// The final report right behind another: the wizard finishes without the old ticker's step running out.
TEST_F(ProgressTicker, FinalReportRightAfterAnotherFinishesTheWizardAtOnce) {
    SetTickerTimingForTesting(TickerTiming{600000});
    Run(
        [](HWND w) {
            ProgressReceiver(0, 95, 100, L"Write_Register_Info", w);
            ProgressReceiver(0, 100, 100, L"Install_Finish", w);
        },
        0);
    ASSERT_TRUE(
        uitest::PumpUntil([&] { return host->finished > 0 && RunningProgressTickers() == 0; }, 10000));
    EXPECT_EQ(host->finished, 1);
    EXPECT_EQ(host->barAtFinish, 100);
    EXPECT_EQ(host->page.StatusText(), uitest::Text(L"Install_Finish"));
}

TEST(ProgressBar, PixelsFollowThePositionWithCapsAtZero) {
    uitest::UseSetupFolder(L"bar");
    Host host;
    xSkinProgress& bar = host.page.Bar();
    struct Case {
        int start, pos, fillStart, fillEnd;
    } const cases[] = {{0, 0, 0, 0},     {0, 50, 0, 245},  {0, 100, 0, 490},
                       {0, 130, 0, 490}, {10, 20, 49, 98}, {-5, -5, 0, 0}};
    for (const Case& c : cases) {
        bar.SetPositions(c.start, c.pos);
        EXPECT_EQ(bar.FillStart(), c.fillStart) << c.pos;
        EXPECT_EQ(bar.FillEnd(), c.fillEnd) << c.pos;
    }
    // Painting at position 0 and at the end goes through without touching anything outside the bar.
    bar.SetPositions(0, 0);
    ::UpdateWindow(bar.GetSafeHwnd());
    bar.SetPositions(0, 100);
    ::UpdateWindow(bar.GetSafeHwnd());
}
