// The decoder's promises on the fuzzer's seed corpus and on every input it found a fault with.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/decoder_properties.h"

namespace {

// Adds to `checked` rather than resetting it. It returns void because ASSERT_TRUE needs that, and
// a failed assertion leaves only this helper, not the calling test.
void check_directory(const std::filesystem::path& directory, std::size_t& checked)
{
    ASSERT_TRUE(std::filesystem::is_directory(directory)) << directory;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        if (!entry.is_regular_file() || entry.path().filename().string().starts_with(".")) continue;
        std::ifstream file(entry.path(), std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(file), {}};
        // EXPECT, not ASSERT, so one failing input doesn't keep the remaining files from being
        // checked.
        EXPECT_EQ(check_decoder_properties(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                           bytes.size()),
                  "")
            << entry.path();
        ++checked;
    }
}

TEST(DecoderProperties, HoldOnTheSeedCorpus)
{
    std::size_t checked = 0;
    // FUZZ_DIRECTORY must expand to a string literal, since it is joined to the path by literal
    // concatenation.
    check_directory(FUZZ_DIRECTORY "/corpus", checked);
    // Without this, an empty corpus directory would pass; 51 files is the least accepted.
    EXPECT_GT(checked, 50u);
}

TEST(DecoderProperties, HoldOnEveryInputOnceFoundFaulty)
{
    std::size_t checked = 0;
    // No minimum here: an empty directory passes, a missing one fails.
    check_directory(FUZZ_DIRECTORY "/regressions", checked);
}

}  // namespace
