// The fuzz targets' committed seed inputs replayed through the same harness in every build,
// the plain and the sanitized one, so that they keep holding the invariants without clang.
// A violated invariant aborts the program with what was seen.
#include "fuzz_script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<std::filesystem::path> seeds(const std::string& target) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(VALDRA_SOURCE_DIR) + "/fuzz/corpus/" + target)) {
        files.push_back(entry.path());
    }
    return files;
}

std::vector<uint8_t> bytesOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void replay(const std::string& target, void (FuzzScript::*step)()) {
    const std::vector<std::filesystem::path> files = seeds(target);
    ASSERT_FALSE(files.empty());
    for (const std::filesystem::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const std::vector<uint8_t> bytes = bytesOf(file);
        runFuzzScript(bytes.data(), bytes.size(), step);
    }
}

TEST(FuzzCorpus, ClipboardSeedsHoldTheInvariants) {
    replay("clipboard", &FuzzScript::clipboardStep);
}

TEST(FuzzCorpus, CommandSeedsHoldTheInvariants) {
    replay("command", &FuzzScript::commandStep);
}

}  // namespace
