// The shipped Windows module's editor under Wine on a virtual X server, reached only the way a
// host reaches it: LoadLibrary, VSTPluginMain and the dispatcher's editor opcodes. A click on the
// first slider of the block the editor opens on is an edit gesture the host hears in order, the
// value it reports is the one the effect now holds, and closing leaves no window behind.
// Messages go to the editor's window directly: that checks the module's own window and mapping,
// which is what ships; how Windows turns a real click into them is not ours.
#include "ModuleLoader.h"
#include "vst/VstAbi.h"
#include "windows/HostWindows.h"
#include "windows/PumpMessages.h"

#include <gtest/gtest.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace halyard::test {
namespace {

using namespace std::chrono_literals;

std::string gModulePath; // NOLINT: set once by main

// One notification from the effect, as the host got it.
struct Notification {
    std::int32_t opcode;
    std::int32_t index;
    float value;
};
std::vector<Notification> gNotifications; // NOLINT: the callback is a plain function

std::intptr_t HALYARD_VSTCALL hostCallback(vst::AEffect* /*effect*/, std::int32_t opcode,
                                           std::int32_t index, std::intptr_t /*value*/,
                                           void* /*ptr*/, float opt) {
    switch (opcode) {
    case vst::audioMasterVersion:
        return vst::kVstVersion;
    case vst::audioMasterBeginEdit:
    case vst::audioMasterEndEdit:
        gNotifications.push_back({opcode, index, 0.0F});
        return 1;
    case vst::audioMasterAutomate:
        gNotifications.push_back({opcode, index, opt});
        return 1;
    default:
        return 0;
    }
}

// Handles the messages queued for this thread now, and answers.
void pumpPending() {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

class ModuleEditorTest : public testing::Test {
protected:
    void SetUp() override {
        gNotifications.clear();
        ASSERT_TRUE(module.loaded()) << "cannot load " << gModulePath;
        const auto entry = module.symbol<vst::PluginEntryProc>("VSTPluginMain");
        ASSERT_NE(entry, nullptr);
        effect = entry(&hostCallback);
        ASSERT_NE(effect, nullptr);
        dispatch(vst::effOpen);
        dispatch(vst::effMainsChanged, 0, 1);
    }
    void TearDown() override {
        if (effect != nullptr) {
            dispatch(vst::effClose);
        }
    }
    std::intptr_t dispatch(std::int32_t opcode, std::int32_t index = 0, std::intptr_t value = 0,
                           void* ptr = nullptr, float opt = 0.0F) {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
    std::int32_t indexOf(const std::string& name) {
        for (std::int32_t i = 0; i < effect->numParams; ++i) {
            std::array<char, 256> text{};
            dispatch(vst::effGetParamName, i, 0, text.data());
            if (name == text.data()) {
                return i;
            }
        }
        ADD_FAILURE() << "no parameter " << name;
        return -1;
    }

    LoadedModule module{gModulePath};
    vst::AEffect* effect = nullptr;
};

TEST_F(ModuleEditorTest, AClickOnTheFirstSliderIsAGestureTheHostHearsAndClosingLeavesNoWindow) {
    ASSERT_NE(effect->flags & vst::effFlagsHasEditor, 0);
    vst::ERect* rect = nullptr;
    ASSERT_EQ(dispatch(vst::effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, 960);
    EXPECT_EQ(rect->bottom - rect->top, 640);
    const std::int32_t patchName = indexOf("PchCom: Patch Name 1");
    ASSERT_GE(patchName, 0);

    // The frame a host makes for the editor, large enough for the rectangle it answered.
    const HWND parent = makeFrame(L"HalyardTestHostFrame", 1000, 700);
    ASSERT_NE(parent, nullptr);
    const std::set<HWND> before = topLevelWindows();
    ASSERT_EQ(dispatch(vst::effEditOpen, 0, 0, parent), 1);
    const HWND child = FindWindowExW(parent, nullptr, L"HalyardEditorWindow", nullptr);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(childCount(parent), 1U);
    EXPECT_EQ(topLevelWindows(), before) << "the editor opened a window outside the host's";
    WNDCLASSEXW editorClass{};
    editorClass.cbSize = sizeof editorClass;
    const HMODULE instance = GetModuleHandleA(gModulePath.c_str());
    ASSERT_NE(instance, nullptr);
    EXPECT_TRUE(GetClassInfoExW(instance, L"HalyardEditorWindow", &editorClass));
    RECT client{};
    GetClientRect(child, &client);
    EXPECT_EQ(client.right, 960);
    EXPECT_EQ(client.bottom, 640);
    // The click comes once the editor has shown itself, as a user's would.
    EXPECT_TRUE(pumpUntil([&] { return GetUpdateRect(child, nullptr, FALSE) == FALSE; }));
    EXPECT_TRUE(gNotifications.empty()) << "notifications before any input";

    // Row 1's slider spans x 552..792 of the view; a press and release at 700 set it there.
    SendMessageW(child, WM_LBUTTONDOWN, MK_LBUTTON, point(700, 100));
    SendMessageW(child, WM_LBUTTONUP, 0, point(700, 100));
    EXPECT_TRUE(pumpUntil([] { return gNotifications.size() >= 3; }));
    dispatch(vst::effEditIdle);
    pumpPending(); // nothing more may follow
    ASSERT_EQ(gNotifications.size(), 3U);
    EXPECT_EQ(gNotifications[0].opcode, vst::audioMasterBeginEdit);
    EXPECT_EQ(gNotifications[0].index, patchName);
    EXPECT_EQ(gNotifications[1].opcode, vst::audioMasterAutomate);
    EXPECT_EQ(gNotifications[1].index, patchName);
    // The slider snaps to the parameter's nearest step (a character code: 95 steps), so the
    // value is within half a step of the position.
    EXPECT_NEAR(gNotifications[1].value, (700.0F - 552.0F) / 240.0F, 0.006F);
    EXPECT_EQ(gNotifications[2].opcode, vst::audioMasterEndEdit);
    EXPECT_EQ(gNotifications[2].index, patchName);
    // What the host recorded is what the effect holds.
    EXPECT_EQ(effect->getParameter(effect, patchName), gNotifications[1].value);

    dispatch(vst::effEditClose);
    EXPECT_EQ(childCount(parent), 0U);
    // The class goes with the last window, so nothing refers to the module's code once the
    // host unloads it.
    EXPECT_FALSE(GetClassInfoExW(instance, L"HalyardEditorWindow", &editorClass));
    dispatch(vst::effClose);
    effect = nullptr;
    DestroyWindow(parent);
    pumpPending();
    // No window of the process is left: the host's frame was the last, and the system windows
    // a thread gets with its first window (the input method's) go with it.
    EXPECT_EQ(classesOf(topLevelWindows()), "") << "windows left after the editor and host closed";
}

} // namespace
} // namespace halyard::test

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s MODULE [gtest options]\n", argv[0]);
        return 2;
    }
    halyard::test::gModulePath = argv[1];
    return RUN_ALL_TESTS();
}
