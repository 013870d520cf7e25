// A second start for an application whose window is open: it opens no window of its own,
// brings forward what the first window shows in front, and says so when it was started with
// other values.
#include <algorithm>
#include <cwctype>
#include <optional>
#include <vector>

#include "app/win/control_ids.h"
#include "e2e/scenario.h"
#include "e2e/shares.h"

namespace tarnwick::e2e {
namespace {

using namespace tarnwick::controls;

constexpr wchar_t kResetDone[] = L"Der (lokale) Update-Server wurde zurückgesetzt!";
constexpr wchar_t kCancelled[] = L"Der Vorgang wurde abgebrochen.";

std::wstring Upper(std::wstring text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towupper(c)); });
    return text;
}

bool BecomesForeground(HWND window) {
    return Eventually([window] { return GetForegroundWindow() == window; });
}

class SecondStartTest : public Scenario {
  public:
    // Starts set-up on a folder of \\slowserver, where its copy takes seconds whatever the
    // machine, and returns the progress window.
    HWND StartSlowSetUp(TarnwickProcess& first) {
        slowTarget_.emplace(*Share(kSlowShare));
        program_.Write(kInstallerName, std::string(16 << 20, 'K'));
        first.Type(kTxtUpdateFolder, slowTarget_->Path());
        EXPECT_TRUE(first.WaitForEnabled(kCmdSetup, true));
        first.PressAlt(L'f');
        return first.WaitForProgressWindow();
    }

  protected:
    // Starts Tarnwick again with the first one's arguments: it shows nothing and ends with 0.
    void StartAgain() {
        auto second = Start(Arguments());
        EXPECT_EQ(second->WaitForExit(), 0);
        EXPECT_EQ(second->WaitForWindow(), nullptr) << "no second window";
    }

  private:
    std::optional<testing::TempFolder> slowTarget_;
};

// What the first window shows in front when the second start comes, and how a key then acts
// on it.
struct Moment {
    const char* name;
    bool needsSlowShare;
    // Brings the first window into the moment; returns the window in front.
    HWND (*enter)(SecondStartTest&, TarnwickProcess& first);
    // Presses a key, which must reach the window in front, and checks what it did.
    void (*answer)(TarnwickProcess& first, HWND front);
};

const Moment kMoments[] = {
    {"Idle", false, [](SecondStartTest&, TarnwickProcess& first) { return first.Window(); },
     [](TarnwickProcess& first, HWND) {
         first.PressKey(VK_ESCAPE);
         EXPECT_EQ(first.WaitForExit(), 0);
     }},
    {"MessageBox", false,
     [](SecondStartTest&, TarnwickProcess& first) {
         first.PressAlt(L'z');
         return first.WaitForMessageBox();
     },
     [](TarnwickProcess& first, HWND box) {
         EXPECT_EQ(first.ReadMessageBox(box).text, kResetDone);
         first.PressKey(VK_RETURN);
         EXPECT_TRUE(Eventually([box] { return !IsWindow(box); })) << "Enter answered the box";
         EXPECT_EQ(first.WaitForExit(), 0);
     }},
    {"FolderPicker", false,
     [](SecondStartTest&, TarnwickProcess& first) {
         first.Click(kCmdBrowse);
         return first.WaitForMessageBox();
     },
     [](TarnwickProcess& first, HWND picker) {
         first.PressKey(VK_ESCAPE);
         EXPECT_TRUE(Eventually([picker] { return !IsWindow(picker); })) << "Esc closed it";
         EXPECT_TRUE(Eventually([&] { return IsWindowEnabled(first.Window()) != FALSE; }));
         EXPECT_FALSE(first.HasEnded()) << "Esc closed the picker only";
         first.Click(kCmdCancel);
         EXPECT_EQ(first.WaitForExit(), 0);
     }},
    {"ProgressWindow", true,
     [](SecondStartTest& scenario, TarnwickProcess& first) {
         return scenario.StartSlowSetUp(first);
     },
     [](TarnwickProcess& first, HWND progress) {
         first.PressKey(VK_ESCAPE);
         EXPECT_EQ(first.ExpectMessageBox().text, kCancelled) << "Esc pressed Abbrechen";
         EXPECT_FALSE(IsWindow(progress));
         first.Click(kCmdCancel);
         EXPECT_EQ(first.WaitForExit(), 0);
     }},
};

class SecondStartMomentTest : public SecondStartTest,
                              public ::testing::WithParamInterface<Moment> {};

TEST_P(SecondStartMomentTest, BringsForwardWhatTheFirstWindowShowsInFront) {
    const Moment& moment = GetParam();
    if (moment.needsSlowShare && !Share(kSlowShare)) GTEST_SKIP() << kNoSlowShare;
    auto first = StartWindow();
    const HWND front = moment.enter(*this, *first);
    ASSERT_NE(front, nullptr);
    // Minimised, as when the administrator went on elsewhere and starts Tarnwick again.
    ShowWindow(first->Window(), SW_MINIMIZE);
    ASSERT_TRUE(Eventually([&] { return IsIconic(first->Window()) != FALSE; }));
    StartAgain();
    EXPECT_TRUE(BecomesForeground(front));
    EXPECT_FALSE(IsIconic(first->Window()));
    moment.answer(*first, front);
}

INSTANTIATE_TEST_SUITE_P(Moments, SecondStartMomentTest, ::testing::ValuesIn(kMoments),
                         [](const ::testing::TestParamInfo<Moment>& each) {
                             return std::string(each.param.name);
                         });

// Started again for the same application with other values, or the same ones spelt as Windows
// takes them alike: the first window stays as it is and comes to the front.
TEST_F(SecondStartTest, OtherValuesAreNamedAndTheFirstWindowStaysAsItIs) {
    const std::wstring otherValues =
        L"Tarnwick ist für die Anwendung \"Demo App\" von \"" + maker_ +
        L"\" bereits mit anderen Angaben (Konfigurationsdatei oder Update-Adresse) geöffnet. "
        L"Schließen Sie das andere Fenster, bevor Sie Tarnwick mit diesen Angaben starten.";
    const std::wstring app = std::wstring(L"\"") + kApplication + L"\" ";
    const std::wstring url = std::wstring(kDefaultUrl) + L" ";
    const struct {
        const char* name;
        std::wstring arguments;
        bool otherValues;
    } calls[] = {
        {"another configuration file", maker_ + L" " + app + url + L"Other.ini", true},
        {"another URL", maker_ + L" " + app + kDefaultUrl + L"other/ " + kConfigName, true},
        {"the URL in capitals", maker_ + L" " + app + Upper(url) + kConfigName, true},
        {"maker and application in capitals", Upper(maker_ + L" " + app) + url + kConfigName,
         false},
        {"the configuration file in capitals", maker_ + L" " + app + url + Upper(kConfigName),
         false},
    };
    StoreSetting(L"LocalUpdateURL", TypedTarget());
    auto first = StartWindow();
    for (const auto& call : calls) {
        ShowWindow(first->Window(), SW_MINIMIZE);
        auto second = Start(call.arguments);
        if (call.otherValues) {
            const HWND box = second->WaitForMessageBox();
            ASSERT_NE(box, nullptr) << call.name;
            const MessageBoxContent content = second->ReadMessageBox(box);
            EXPECT_EQ(WithoutLineBreaks(content.text), otherValues) << call.name;
            EXPECT_EQ(content.icon, BoxIcon::kExclamation) << call.name;
            EXPECT_TRUE(IsWindowVisible(first->Window()) && IsWindowEnabled(first->Window()))
                << call.name;
            second->AnswerMessageBox(box);
        }
        EXPECT_EQ(second->WaitForExit(), call.otherValues ? 1 : 0) << call.name;
        EXPECT_EQ(second->WaitForWindow(), nullptr) << call.name;
        EXPECT_TRUE(BecomesForeground(first->Window())) << call.name;
        EXPECT_EQ(first->Text(kTxtUpdateFolder), TypedTarget()) << call.name;
    }
    EXPECT_EQ(Setting(L"LocalUpdateURL"), TypedTarget()) << "no start wrote a setting";
    first->Click(kCmdCancel);
    EXPECT_EQ(first->WaitForExit(), 0);
}

// A first window that does not answer: the second start opens no window beside it, says so
// and ends with 1; the first, once it answers again, works on.
TEST_F(SecondStartTest, AFirstWindowThatDoesNotAnswerIsNamedAndGetsNoTwin) {
    auto first = StartWindow();
    const UniqueHandle thread(OpenThread(THREAD_SUSPEND_RESUME, FALSE,
                                         GetWindowThreadProcessId(first->Window(), nullptr)));
    ASSERT_TRUE(thread);
    ASSERT_NE(SuspendThread(thread.get()), static_cast<DWORD>(-1));
    auto second = Start(Arguments());
    const HWND box = second->WaitForMessageBox();
    ASSERT_NE(box, nullptr);
    const MessageBoxContent content = second->ReadMessageBox(box);
    EXPECT_EQ(WithoutLineBreaks(content.text),
              L"Tarnwick ist für die Anwendung \"Demo App\" von \"" + maker_ +
                  L"\" bereits geöffnet, aber sein Fenster antwortet nicht. Warten Sie einen "
                  L"Moment und starten Sie Tarnwick dann erneut. Antwortet das Fenster "
                  L"weiterhin nicht, beenden Sie Tarnwick im Task-Manager und starten Sie es "
                  L"neu.");
    EXPECT_EQ(content.icon, BoxIcon::kExclamation);
    EXPECT_EQ(content.title, kWindowCaption);
    second->AnswerMessageBox(box);
    EXPECT_EQ(second->WaitForExit(), 1);
    EXPECT_EQ(second->WaitForWindow(), nullptr) << "no second window";
    ResumeThread(thread.get());
    first->Click(kCmdCancel);
    EXPECT_EQ(first->WaitForExit(), 0);
}

// Another program holds the start lock and never lets it go: a start waits for it a moment
// only, then opens its window.
TEST_F(SecondStartTest, AStartLockHeldElsewhereDelaysTheStartAMomentOnly) {
    const UniqueHandle lock(CreateMutexW(nullptr, TRUE, L"Local\\Tarnwick.Start"));
    ASSERT_TRUE(lock);
    auto process = StartWindow();
    ASSERT_NE(process->Window(), nullptr);
    process->Click(kCmdCancel);
    EXPECT_EQ(process->WaitForExit(), 0);
    ReleaseMutex(lock.get());
}

// Starts at the same moment: one window, and every other start ends without one.
TEST_F(SecondStartTest, StartsAtOnceShowOneWindow) {
    auto installing = StartWindow();
    installing->Click(kCmdCancel);
    ASSERT_EQ(installing->WaitForExit(), 0);
    constexpr std::size_t kStarts = 4;
    for (int round = 0; round < 3; ++round) {
        std::vector<std::unique_ptr<TarnwickProcess>> starts;
        for (std::size_t each = 0; each < kStarts; ++each) starts.push_back(Start(Arguments()));
        const auto ended = [&] {
            return static_cast<std::size_t>(std::count_if(
                starts.begin(), starts.end(), [](const auto& start) { return start->HasEnded(); }));
        };
        EXPECT_TRUE(Eventually([&] { return ended() == kStarts - 1; }))
            << "round " << round << ": " << kStarts - ended() << " still running";
        for (auto& start : starts) {
            if (!start->HasEnded()) continue;
            EXPECT_EQ(start->WaitForExit(), 0) << "round " << round;
        }
        for (auto& start : starts) {
            if (start->HasEnded()) continue;
            ASSERT_NE(start->WaitForWindow(), nullptr) << "round " << round;
            start->Click(kCmdCancel);
            EXPECT_EQ(start->WaitForExit(), 0) << "round " << round;
        }
    }
}

}  // namespace
}  // namespace tarnwick::e2e
