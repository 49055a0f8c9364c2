// The shipped 64-bit VST 3 bundle's editor under Wine on a virtual X server, reached only the way
// a host reaches it: LoadLibrary, the factory, the controller's view and IPlugView with a HWND.
// Opening draws the editor inside the host's window; a click on the first slider of the block it
// opens on reaches the component handler as begin, perform and end of that parameter, on the
// host's thread, with the value the plug-in now holds; removing the view leaves no window.
#include "Vst3Plugin.h"
#include "windows/HostWindows.h"
#include "windows/PumpMessages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace halyard::test {
namespace {

std::string gBundleModule; // NOLINT: set once by main

// One call the host's component handler got, and the thread it came on.
struct Heard {
    v3::host::EditHandler::Call call;
    v3::ParamID id;
    double value;
    DWORD thread;
};

TEST(Vst3EditorUnderWine, AClickIsAGestureOnTheHostsThreadAndRemovingLeavesNoWindow) {
    std::vector<Heard> heard;
    Vst3Module module{gBundleModule};
    ASSERT_NE(module.factory(), nullptr) << "cannot load " << gBundleModule;
    Vst3Plugin plugin{*module.factory(),
                      [&heard](v3::host::EditHandler::Call call, v3::ParamID id, double value) {
                          heard.push_back({call, id, value, GetCurrentThreadId()});
                      }};
    ASSERT_TRUE(plugin.ready());
    const std::int32_t patchName = plugin.indexOf("PchCom: Patch Name 1");
    ASSERT_GE(patchName, 0);

    const HWND parent = makeFrame(L"HalyardTestVst3Frame", 1000, 700);
    ASSERT_NE(parent, nullptr);
    const std::set<HWND> before = topLevelWindows();

    v3::IPlugView* view = plugin.controller->createView("editor");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(childCount(parent), 0U) << "making a view opens nothing";
    v3::ViewRect size{};
    ASSERT_EQ(view->getSize(&size), v3::kResultOk);
    EXPECT_EQ(size.right - size.left, 960);
    EXPECT_EQ(size.bottom - size.top, 640);
    v3::host::Frame frame{nullptr}; // Windows has no run loop: the window's thread is the host's
    ASSERT_EQ(view->setFrame(&frame), v3::kResultOk);
    ASSERT_EQ(view->attached(parent, "HWND"), v3::kResultOk);
    const HWND child = FindWindowExW(parent, nullptr, L"HalyardEditorWindow", nullptr);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(childCount(parent), 1U);
    EXPECT_EQ(topLevelWindows(), before) << "the editor opened a window outside the host's";
    RECT client{};
    GetClientRect(child, &client);
    EXPECT_EQ(client.right, 960);
    EXPECT_EQ(client.bottom, 640);
    // Drawn: the window has nothing left to paint once the editor showed itself.
    EXPECT_TRUE(pumpUntil([&] { return GetUpdateRect(child, nullptr, FALSE) == FALSE; }));
    EXPECT_TRUE(heard.empty()) << "edits before any input";

    // Row 1's slider spans x 552..792 of the view; a press and release at 700 set it there.
    SendMessageW(child, WM_LBUTTONDOWN, MK_LBUTTON, point(700, 100));
    SendMessageW(child, WM_LBUTTONUP, 0, point(700, 100));
    EXPECT_TRUE(pumpUntil([&] { return heard.size() >= 3; }));
    using Call = v3::host::EditHandler::Call;
    ASSERT_GE(heard.size(), 3U);
    EXPECT_EQ(heard.front().call, Call::Begin);
    EXPECT_EQ(heard.back().call, Call::End);
    for (const Heard& h : heard) {
        EXPECT_EQ(h.id, static_cast<v3::ParamID>(patchName));
        EXPECT_EQ(h.thread, GetCurrentThreadId()) << "an edit off the host's thread";
    }
    const Heard& value = heard[heard.size() - 2];
    ASSERT_EQ(value.call, Call::Perform);
    EXPECT_NEAR(value.value, (700.0 - 552.0) / 240.0, 0.006);
    // What the host heard is what the plug-in holds.
    EXPECT_EQ(plugin.controller->getParamNormalized(static_cast<v3::ParamID>(patchName)),
              value.value);

    EXPECT_EQ(view->removed(), v3::kResultOk);
    EXPECT_EQ(childCount(parent), 0U);
    view->setFrame(nullptr);
    EXPECT_EQ(view->release(), 0U);
    DestroyWindow(parent);
    pumpUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(classesOf(topLevelWindows()), "") << "windows left after the editor and host closed";
}

} // namespace
} // namespace halyard::test

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s BUNDLE-MODULE [gtest options]\n", argv[0]);
        return 2;
    }
    halyard::test::gBundleModule = argv[1];
    return RUN_ALL_TESTS();
}
