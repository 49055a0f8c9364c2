/*
 * Plays the host's side of the effect's editor: the flag, the size request, open, idle and close,
 * then an edit made from inside the view. The tests swap the effect's view factory for one that
 * notes each view's EditorHost in globals, and reach the effect through its dispatcher. A size
 * request is enough to create the view, so a test that edits asks for the rectangle first.
 */
#include "editor/EditorHost.h"
#include "formats/vst2/Halyard.h"
#include "support/TestEditorView.h"
#include "unit/FakeHost.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace halyard::formats::vst2 {
namespace {

// The EditorHost the effect handed to the last view it made, so the test can edit through it
// the way the editor does.
editor::EditorHost* gEditorHost = nullptr;
// Counts factory calls since SetUp, which shows whether a second size request built a second view.
int gViewsMade = 0;

// The factory is handed nothing of the fixture, so what it learns goes back to the test through
// the globals.
std::unique_ptr<editor::EditorView> makeTestView(editor::EditorHost& host) {
    gEditorHost = &host;
    ++gViewsMade;
    return std::make_unique<test::TestEditorView>(host, 0);
}

class EditorGlueTest : public testing::Test {
protected:
    // The globals outlive each fixture. Without the reset, a pointer from an earlier test's
    // destroyed effect and its view count would carry over.
    void SetUp() override {
        gEditorHost = nullptr;
        gViewsMade = 0;
    }
    std::intptr_t dispatch(std::int32_t opcode, void* ptr = nullptr) {
        return effect.effect()->dispatcher(effect.effect(), opcode, 0, 0, ptr, 0.0F);
    }
    std::int32_t index(const char* name) const {
        return static_cast<std::int32_t>(effect.device().indexOf(name));
    }

    test::FakeHost host;
    platform::ManualClock clock{1'000'000, 10'000'000};
    Halyard effect{&test::FakeHost::callback, clock};
};

TEST_F(EditorGlueTest, WithoutAViewFactoryThereIsNoEditor) {
    EXPECT_EQ(effect.effect()->flags & vst::effFlagsHasEditor, vst::effFlagsHasEditor)
        << "the effect offers its editor";
    // Taking the factory away on a live effect must clear the flag at once, with no reopening.
    effect.setEditorFactory(nullptr);
    vst::ERect* rect = nullptr;
    EXPECT_EQ(effect.effect()->flags & vst::effFlagsHasEditor, 0);
    EXPECT_EQ(dispatch(vst::effEditGetRect, &rect), 0);
    EXPECT_EQ(rect, nullptr);
    // A made-up handle that is not null, so the refusal comes from the missing view and not from a
    // missing parent.
    auto* parent = reinterpret_cast<void*>(std::uintptr_t{0x400001});
    EXPECT_EQ(dispatch(vst::effEditOpen, parent), 0);
    // Nothing to compare here: the two calls only have to return when no view exists.
    dispatch(vst::effEditIdle);
    dispatch(vst::effEditClose);
}

TEST_F(EditorGlueTest, TheSizeIsTheViewsAndTheFlagFollowsTheFactory) {
    effect.setEditorFactory(&makeTestView);
    EXPECT_EQ(effect.effect()->flags & vst::effFlagsHasEditor, vst::effFlagsHasEditor);
    vst::ERect* rect = nullptr;
    ASSERT_EQ(dispatch(vst::effEditGetRect, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, test::TestEditorView::kHeight);
    EXPECT_EQ(rect->right, test::TestEditorView::kWidth);
    // Asking again keeps the view the host is about to open.
    ASSERT_EQ(dispatch(vst::effEditGetRect, &rect), 1);
    EXPECT_EQ(gViewsMade, 1);
    // A parent that is no window opens nothing.
    EXPECT_EQ(dispatch(vst::effEditOpen, nullptr), 0);
    // Closing after a refused open must be harmless too, as a host may send it regardless.
    dispatch(vst::effEditClose);

    effect.setEditorFactory(nullptr);
    EXPECT_EQ(effect.effect()->flags & vst::effFlagsHasEditor, 0);
}

TEST_F(EditorGlueTest, AnEditGestureSetsTheParameterAndTellsTheHost) {
    effect.setEditorFactory(&makeTestView);
    vst::ERect* rect = nullptr;
    // This request makes the view and so fills gEditorHost; the editor need not be opened.
    ASSERT_EQ(dispatch(vst::effEditGetRect, &rect), 1);
    ASSERT_NE(gEditorHost, nullptr);
    const std::int32_t shift = index("SysCom: Master Key Shift");
    const auto at = static_cast<std::size_t>(shift);
    EXPECT_EQ(gEditorHost->parameterCount(), effect.device().parameterCount());
    EXPECT_EQ(gEditorHost->parameter(at).name(), "SysCom: Master Key Shift");

    host.clear();
    gEditorHost->beginEdit(at);
    gEditorHost->performEdit(at, 1.5F); // brought into the range like a host's value
    gEditorHost->endEdit(at);
    EXPECT_EQ(effect.getParameter(shift), 1.0F);
    EXPECT_EQ(gEditorHost->value(at), 1.0F);
    // The 0 beside each opcode is not the parameter's index, so this list proves the order of
    // begin and end; the index is checked through the automated list.
    const std::vector<std::pair<std::int32_t, std::intptr_t>> expected = {
        {vst::audioMasterBeginEdit, 0}, {vst::audioMasterEndEdit, 0}};
    EXPECT_EQ(host.otherCalls, expected);
    EXPECT_EQ(host.automated, (std::vector<std::pair<std::int32_t, float>>{{shift, 1.0F}}));

    // An index outside the list is nobody's edit.
    host.clear();
    // The count is the first index past the end.
    const std::size_t outside = effect.device().parameterCount();
    gEditorHost->beginEdit(outside);
    gEditorHost->performEdit(outside, 0.5F);
    gEditorHost->endEdit(outside);
    EXPECT_EQ(gEditorHost->value(outside), 0.0F);
    EXPECT_TRUE(host.otherCalls.empty());
    EXPECT_TRUE(host.automated.empty());
}

} // namespace
} // namespace halyard::formats::vst2
