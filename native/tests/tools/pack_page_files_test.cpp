#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "page_files.h"
#include "sample_page_table.h"

namespace fs = std::filesystem;

namespace {

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every regular file below `folder`, by its key ("/" + relative path with "/" separators).
std::map<std::string, std::string> files_by_key(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        if (item.is_regular_file()) {
            std::string key = "/";
            key += item.path().lexically_relative(folder).generic_string();
            files[key] = read_bytes(item.path());
        }
    }
    return files;
}

std::size_t filled_slots(const qm::PageTable& table) {
    std::size_t count = 0;
    for (const qm::PageEntry& slot : table.slots) {
        count += slot.key.empty() ? 0 : 1;
    }
    return count;
}

const fs::path kFixture = QM_PAGE_FIXTURE_DIR;

}  // namespace

TEST(PackPageFiles, EveryFileComesBackByteIdenticalUnderItsKey) {
    const qm::PageTable& table = qm::testing::sample_page_table();
    const auto files = files_by_key(kFixture);
    ASSERT_EQ(files.size(), 18u);
    EXPECT_EQ(filled_slots(table), files.size());
    for (const auto& [key, bytes] : files) {
        SCOPED_TRACE(key);
        const qm::PageEntry* entry = qm::find_page_entry(table, key);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->key, key);
        EXPECT_EQ(entry->raw_size, bytes.size());
        const auto body = qm::decompress_page_entry(table, *entry);
        ASSERT_TRUE(body.has_value());
        EXPECT_EQ(*body, bytes);
    }
}

TEST(PackPageFiles, StoresByteIdenticalFilesOnce) {
    const qm::PageTable& table = qm::testing::sample_page_table();
    const qm::PageEntry* copy = qm::find_page_entry(table, "/brand.jpg");
    const qm::PageEntry* original = qm::find_page_entry(table, "/assets-build/brand-Qq11Ww22.jpg");
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(original, nullptr);
    EXPECT_EQ(copy->offset, original->offset);
    EXPECT_EQ(copy->stored_size, original->stored_size);

    // Distinct contents get distinct streams, and the blob holds nothing but the streams.
    std::map<std::string, std::set<std::uint32_t>> offsets_of_content;
    std::map<std::uint32_t, std::uint32_t> stream_sizes;
    for (const auto& [key, bytes] : files_by_key(kFixture)) {
        const qm::PageEntry* entry = qm::find_page_entry(table, key);
        ASSERT_NE(entry, nullptr) << key;
        offsets_of_content[bytes].insert(entry->offset);
        stream_sizes[entry->offset] = entry->stored_size;
    }
    EXPECT_EQ(offsets_of_content.size(), 17u);
    EXPECT_EQ(stream_sizes.size(), 17u);
    for (const auto& [content, offsets] : offsets_of_content) {
        EXPECT_EQ(offsets.size(), 1u);
    }
    std::size_t stored = 0;
    for (const auto& [offset, size] : stream_sizes) {
        EXPECT_EQ(offset, stored);
        stored += size;
    }
    EXPECT_EQ(stored, table.blob.size());
}

TEST(PackPageFiles, KeysMatchOnlyExactly) {
    const qm::PageTable& table = qm::testing::sample_page_table();
    EXPECT_NE(qm::find_page_entry(table, "/Readme.txt"), nullptr);
    for (const char* key : {"/readme.txt", "/README.txt", "Readme.txt", "/Readme.txt/",
                            "//Readme.txt", "/Readme.txt ", "/Readme", "", "/"}) {
        EXPECT_EQ(qm::find_page_entry(table, key), nullptr) << key;
    }
}
