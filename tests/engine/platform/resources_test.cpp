/*
 * Checks the order in which findResourceDir picks an asset folder: the flag's path before the
 * installed assets, folders found from the binary's place before the source tree, and the source
 * tree as the fallback. Each test lays out real folders in its own scratch tree, then passes the
 * binary's folder and the source assets in. An empty first argument means that no flag was given.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "engine/platform/platform.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A scratch tree of folders, removed with the object.
class Tree {
  public:
    // Only the name is chosen here; the folder appears with the first make(). The random number
    // keeps test runs at the same time apart.
    Tree() : root_(fs::temp_directory_path() / ("wf-resources-" + std::to_string(std::random_device{}()))) {}
    ~Tree() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    fs::path make(const fs::path& relative) const {
        fs::create_directories(root_ / relative);
        return root_ / relative;
    }
    fs::path at(const fs::path& relative) const { return root_ / relative; }

  private:
    fs::path root_;
};

TEST(FindResourceDir, InstalledBinaryFindsItsInstalledAssetsWhereverThePrefixMoved) {
    Tree tree;
    const fs::path bin = tree.make("opt/wf/bin");
    const fs::path installed = tree.make("opt/wf/share/wraithfall/assets");
    const fs::path source = tree.make("src/assets");
    EXPECT_EQ(findResourceDir({}, bin, source), installed);
}

TEST(FindResourceDir, BuildOutsideTheSourceTreeFallsBackToTheSourceAssets) {
    Tree tree;
    const fs::path bin = tree.make("elsewhere/build/src");
    const fs::path source = tree.make("checkout/assets");
    EXPECT_EQ(findResourceDir({}, bin, source), source);
}

TEST(FindResourceDir, AssetsBesideOrAboveTheBinaryComeBeforeTheSourceTree) {
    struct Case {
        const char* binary;
        const char* assets;
    };
    const Case cases[] = {
        {"a/bin", "a/bin/assets"},
        {"b/build/src", "b/build/assets"},
        {"c/build/src", "c/assets"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.binary);
        // A new tree for each case, so one layout's folders cannot be found by the next.
        Tree tree;
        const fs::path bin = tree.make(c.binary);
        const fs::path found = tree.make(c.assets);
        EXPECT_EQ(findResourceDir({}, bin, tree.make("src/assets")), found);
    }
}

TEST(FindResourceDir, TheFlagWinsEvenOverInstalledAssets) {
    Tree tree;
    const fs::path bin = tree.make("p/bin");
    tree.make("p/share/wraithfall/assets");
    // This test creates no /my/assets, so the flag's path is expected back as given.
    EXPECT_EQ(findResourceDir("/my/assets", bin, tree.make("src/assets")), "/my/assets");
}

}  // namespace
}  // namespace engine
