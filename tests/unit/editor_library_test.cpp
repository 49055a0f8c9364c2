/*
 * Runs the editor's library page against a librarian wired to a virtual instrument: listing,
 * searching, loading, writing, saving and opening patches. A click only starts a fetch, which
 * moves forward as the rig runs blocks, so a test runs it to its end before reading the names or
 * parameters it brings. Patch slots count from 0 in the code and from 1 in the texts, so slot 36
 * is "Bass 37" and user:037. Results are read from the librarian's status text, the engine's
 * parameters and the delivery queue.
 */
#include "device/RolandVSynthXT.h"
#include "editor/Editor.h"
#include "platform/Files.h"
#include "unit/EditorFixture.h"
#include "unit/LibraryRig.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

namespace halyard::test {
namespace {

using Device = device::RolandVSynthXT;
using editor::Editor;
using editor::Key;
using Part = editor::LibraryView::Control;

// The editor over the engine's own session, its librarian wired to a virtual instrument that
// holds named user patches.
struct LibraryView : ::testing::Test {
    // Takes the name of the running test, which is available here because GoogleTest builds the
    // fixture while that test is current. The rig comes before the view, which is built on its
    // session.
    LibraryRig rig{::testing::UnitTest::GetInstance()->current_test_info()->name()};
    Editor view{rig.session};

    LibraryView() {
        // Every third slot, starting at 0, is a Bass and the others are Pads: slot 3 is "Bass 4"
        // and slot 4 is "Pad 5".
        for (std::uint32_t slot = 0; slot < Device::kUserPatches; ++slot) {
            rig.instrument.nameUserPatch(rig.engine.device(), slot,
                                         slot % 3 == 0 ? "Bass " + std::to_string(slot + 1)
                                                       : "Pad " + std::to_string(slot + 1));
        }
        rig.set("Int: MIDI Link", 1.0F);
        view.update();
    }
    void click(const editor::Rect& r) {
        // A fatal failure here ends only this helper: the test is marked as failed but goes on
        // after the call.
        ASSERT_FALSE(r.empty());
        const auto [x, y] = centre(r);
        view.mouseDown(x, y, 0, false);
        view.mouseUp(x, y, 0);
        view.update();
    }
    // Runs blocks with the editor drawing between them, as the window does, until the
    // librarian's fetch ended.
    void runFetch() {
        // The limit of 6000 blocks turns a fetch that never ends into a failure instead of a hang.
        for (int k = 0; k < 6000 && rig.library.busy(); ++k) {
            rig.block();
            view.update();
        }
        ASSERT_FALSE(rig.library.busy());
    }
    // Dereferences without a check; the first test below establishes that the view has a library.
    const editor::LibraryView& library() { return *view.library(); }
};

TEST_F(LibraryView, TheHeaderOpensItAndANavigationBlockLeavesIt) {
    ASSERT_NE(view.library(), nullptr);
    EXPECT_TRUE(view.libraryRect(Part::Load).empty()) << "not shown yet";
    click(view.controlRect(Editor::Control::Library));
    ASSERT_TRUE(view.libraryShown());
    EXPECT_EQ(view.hitTest(centre(view.libraryRect(Part::Load)).first,
                           centre(view.libraryRect(Part::Load)).second)
                  .part,
              Part::Load);
    // No Refresh has been asked for yet: the list is one of slots, whether or not their names are
    // known.
    EXPECT_EQ(library().patches().size(), Device::kUserPatches);
    click(view.controlRect(Editor::Control::Block, static_cast<int>(editor::BlockKind::Mfx)));
    EXPECT_FALSE(view.libraryShown());
    EXPECT_EQ(view.blockKind(), editor::BlockKind::Mfx);
}

TEST_F(LibraryView, NamesComeListedAndTheSearchKeepsTheMatches) {
    click(view.controlRect(Editor::Control::Library));
    click(view.libraryRect(Part::Refresh));
    // No block has run since the click, so the fetch has begun but cannot have ended.
    EXPECT_TRUE(rig.library.busy());
    runFetch();
    EXPECT_EQ(std::string(rig.library.patchName(36)), "Bass 37");

    click(view.libraryRect(Part::Search));
    view.text("bass 3");
    view.update();
    // The "Bass" patches (every third) whose number holds a 3.
    const std::span<const std::uint16_t> matches = library().patches();
    // Guards the loop below, which would pass on an empty list.
    ASSERT_GT(matches.size(), 2U);
    for (const std::uint16_t slot : matches) {
        EXPECT_EQ(slot % 3, 0);
        EXPECT_NE(std::to_string(slot + 1).find('3'), std::string::npos) << slot;
    }
    // The Bass slots 0, 3, 6, 9 and 12 have the numbers 1, 4, 7, 10 and 13, and 13 is the first
    // that holds a 3.
    EXPECT_EQ(matches.front(), 12U) << "user:013 Bass 13";
    click(view.libraryRect(Part::Patch, 36));
    EXPECT_EQ(library().selectedPatch(), 36);
    // Down moves through the matches, not the slots: after 36 comes 39, "Bass 40", which holds no
    // 3, and then 42.
    view.key(Key::Down, 0);
    EXPECT_EQ(library().selectedPatch(), 42) << "the next match: user:043 Bass 43";
    EXPECT_TRUE(writePicture(view, "editor-library-search.png"));
}

TEST_F(LibraryView, LoadFetchesTheSelectedPatchIntoTheParameters) {
    // The numbering that patchBaseFor takes has the temporary patches before the user ones, so the
    // user slot is added to kTempPatches.
    rig.instrument.fillRandom(rig.engine.device(), Device::patchBaseFor(Device::kTempPatches + 36),
                              37);
    // Named after the fill, so that the name stands whatever the fill put there.
    rig.instrument.nameUserPatch(rig.engine.device(), 36, "Loaded 37");
    click(view.controlRect(Editor::Control::Library));
    click(view.libraryRect(Part::Search));
    // A slot's label can be searched as well as its name, so the patch is found without a Refresh.
    view.text("user:037");
    view.update();
    ASSERT_EQ(library().patches().size(), 1U);
    click(view.libraryRect(Part::Patch, 36));
    click(view.libraryRect(Part::Load));
    runFetch();
    EXPECT_EQ(std::string(rig.library.status()), "Loaded user:037 \"Loaded 37\"");
    // Reads one parameter, the first character of the name, so the expected text is only the L of
    // "Loaded 37".
    std::array<char, 64> shown{};
    rig.engine.device()
        .parameter(rig.engine.device().layout().patchName().characters.first)
        .getDisplay(shown.size(), shown.data());
    EXPECT_EQ(std::string(shown.data()), "L");
    EXPECT_FALSE(rig.gestures.of.empty()) << "the host heard the changes";
}

TEST_F(LibraryView, WriteAsksFirstNamingTheSlotAndTheNameItReplaces) {
    click(view.controlRect(Editor::Control::Library));
    click(view.libraryRect(Part::Refresh));
    runFetch();
    // Empties the delivery queue, so that the counts below tell of this write alone.
    rig.drain();
    click(view.libraryRect(Part::Patch, 3));
    click(view.libraryRect(Part::Write));
    // The first click on Write only puts the question; the patch is queued on Confirm.
    ASSERT_TRUE(library().confirming());
    EXPECT_TRUE(writePicture(view, "editor-library-write.png"));
    view.key(Key::Escape, 0);
    view.update();
    EXPECT_FALSE(library().confirming());
    EXPECT_EQ(rig.engine.delivery().waiting(), 0U) << "nothing written";
    EXPECT_EQ(std::string(rig.library.patchName(3)), "Bass 4");

    click(view.libraryRect(Part::Write));
    click(view.libraryRect(Part::Confirm));
    EXPECT_FALSE(library().confirming());
    // Read before another block runs, so the patch is still waiting in the queue.
    EXPECT_GT(rig.engine.delivery().waiting(), 0U) << "the patch goes to user:004";
    // The librarian's name for the slot changes at once, without another fetch.
    EXPECT_EQ(std::string(rig.library.patchName(3)), "") << "the edited patch has no name";
}

TEST_F(LibraryView, SaveListsTheFileAndOpenLoadsIt) {
    click(view.controlRect(Editor::Control::Library));
    const auto nameIndex = rig.engine.device().layout().patchName().characters.first;
    // Parameters are set by normalized value, so the character code is converted through the
    // parameter's own range.
    rig.set(nameIndex, rig.engine.device().bits(nameIndex).normalizedOf('Z'));
    click(view.libraryRect(Part::Save));
    // The file takes its name from the patch, here the single letter Z.
    EXPECT_EQ(std::string(rig.library.status()), "Saved Z.syx");
    ASSERT_FALSE(view.libraryRect(Part::File, 0).empty());
    // Changes the name away from Z, so that finding Z again shows that the file was loaded.
    rig.set(nameIndex, rig.engine.device().bits(nameIndex).normalizedOf('Y'));
    click(view.libraryRect(Part::File, 0));
    click(view.libraryRect(Part::Open));
    EXPECT_EQ(std::string(rig.library.status()), "Opened Z.syx (temp:1 \"Z\")");
    EXPECT_EQ(rig.engine.device().bits(nameIndex).intValue(), static_cast<std::uint32_t>('Z'));
}

// The picture of the Library view the README shows (docs/library.png is a copy).
TEST_F(LibraryView, WritesAPictureOfTheLibrary) {
    const std::array<const char*, 12> names = {
        "Glass Choir", "Analog Brass", "Fat Bass",  "Warm Pad",  "Vox Morph", "Bell Tree",
        "Sync Lead",   "Time Trip",    "Strings 2", "Pulse Arp", "Voice Pad", "Wire Bass"};
    for (std::uint32_t slot = 0; slot < Device::kUserPatches; ++slot) {
        // Replaces the names given by the fixture; the twelve repeat over the slots.
        rig.instrument.nameUserPatch(rig.engine.device(), slot, names[slot % names.size()]);
    }
    rig.library.useFolder(platform::joinPath(::testing::TempDir(), "home/.local/share/halyard"));
    // Deletes the tree that holds the folder just set, so that files of an earlier run are not
    // left beside the two saved below.
    std::filesystem::remove_all(platform::joinPath(::testing::TempDir(), "home"));
    click(view.controlRect(Editor::Control::Library));
    click(view.libraryRect(Part::Refresh));
    runFetch();
    const auto nameIndex = rig.engine.device().layout().patchName().characters.first;
    for (const std::string name : {"Glass Choir", "Morph Pad 2"}) {
        // Writes all twelve places, so nothing of an earlier name remains. Both names have 11
        // characters, so the last place gets a space.
        for (std::size_t k = 0; k < 12; ++k) {
            rig.set(nameIndex + k,
                    rig.engine.device()
                        .bits(nameIndex + k)
                        .normalizedOf(static_cast<unsigned char>(k < name.size() ? name[k] : ' ')));
        }
        click(view.libraryRect(Part::Save));
    }
    click(view.libraryRect(Part::Patch, 4));
    // Leaves the question open so that it shows in the picture; it is never confirmed.
    click(view.libraryRect(Part::Write));
    view.update();
    EXPECT_TRUE(writePicture(view, "editor-library.png"));
}

} // namespace
} // namespace halyard::test
