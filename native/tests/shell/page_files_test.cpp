#include "page_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "sample_page_table.h"

namespace fs = std::filesystem;

namespace {

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const fs::path kFixture = QM_PAGE_FIXTURE_DIR;

}  // namespace

TEST(PageRelativePath, DropsSlashesDecodesAndDefaultsToTheHostPage) {
    struct Case {
        const char* request;
        std::string expected;
    };
    const Case cases[] = {
        {"", "index.html"},
        {"/", "index.html"},
        {"//", "index.html"},  // one trailing "/" goes, then the leading one
        {"/index.html", "index.html"},
        {"/guide/", "guide"},
        {"/guide//", "guide/"},  // only one trailing "/" is dropped
        {"guide", "guide"},
        {"/a%20b.txt", "a b.txt"},
        {"/%e3%83%87%E3%83%BC%E3%82%BF.json", "\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF.json"},
        {"/100%25.txt", "100%.txt"},
        {"/100%.txt", "100%.txt"},  // not an escape: kept as it stands
        {"/bad%zz", "bad%zz"},      // not hex
        {"/end%4", "end%4"},        // cut short
        {"/end%", "end%"},          // cut short
        {"/%2F", "/"},              // decoded after the trailing "/" was looked at
        {"/%2Fx", "/x"},            // and only the one leading "/" goes
        {"/a%2Fb%3Fc", "a/b?c"},    // escaped separators decode like any byte
        {"/%25%32%30", "%20"},      // decoded once, not twice
        {"%2F", "index.html"},      // the leading "/" is dropped after decoding
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qm::page_relative_path(c.request), c.expected) << '"' << c.request << '"';
    }
}

TEST(ServePageFile, MapsRequestPathsToKeys) {
    struct Case {
        const char* request;
        const char* key;
    };
    const Case cases[] = {
        {"/", "/index.html"},
        {"", "/index.html"},
        {"/index.html", "/index.html"},
        {"/index.html/", "/index.html"},
        {"/guide", "/guide.html"},
        {"/guide/", "/guide.html"},
        {"/manual", "/manual/index.html"},
        {"/manual/", "/manual/index.html"},
        {"/both", "/both"},  // the exact key wins over "/both.html"
        {"/both.html", "/both.html"},
        {"/docs", "/docs.html"},  // ".html" comes before "/index.html"
        {"/docs/", "/docs.html"},
        {"/docs/index.html", "/docs/index.html"},
        {"/a%20b.txt", "/a b.txt"},
        {"/%E3%83%87%E3%83%BC%E3%82%BF.json", "/\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF.json"},
        {"/100%25.txt", "/100%.txt"},
        {"/100%.txt", "/100%.txt"},
        {"/assets-build/app-Ab12Cd34.js", "/assets-build/app-Ab12Cd34.js"},
        {"/empty.txt", "/empty.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        const auto file = qm::serve_page_file(qm::testing::sample_page_table(), c.request);
        ASSERT_TRUE(file.has_value());
        EXPECT_EQ(file->key, c.key);
        const std::string_view name = c.key + 1;  // UTF-8 on every system
        EXPECT_EQ(file->body, read_bytes(kFixture / std::u8string(name.begin(), name.end())));
        EXPECT_EQ(file->content_type, qm::page_content_type(c.key));
    }
}

TEST(ServePageFile, AnswersPathsThatNameNothingWithTheHostPage) {
    const std::string host = read_bytes(kFixture / "index.html");
    for (const char* request : {
             "/assets-build/app-Ab12Cd3.js",   // misspelt module name
             "/assets-build/app-Ab12Cd34.JS",  // keys are case-sensitive
             "/readme.txt",
             "/assets-build",  // a folder without an index.html
             "/assets-build/",
             "/nothing/here.png",
             "/a b.txt%",
             "/..%2Findex.html",
             "/%00",
         }) {
        SCOPED_TRACE(request);
        const auto file = qm::serve_page_file(qm::testing::sample_page_table(), request);
        ASSERT_TRUE(file.has_value());
        EXPECT_EQ(file->key, "/index.html");
        EXPECT_EQ(file->content_type, "text/html");
        EXPECT_EQ(file->body, host);
    }
}

TEST(ServePageFile, FailsOnlyWithoutAHostPageOrWithADamagedStream) {
    const qm::PageTable& sample = qm::testing::sample_page_table();

    const std::uint32_t no_seeds[] = {0};
    const qm::PageEntry no_slots[] = {{{}, 0, 0, 0}};
    const qm::PageTable empty{no_seeds, no_slots, {}};
    EXPECT_FALSE(qm::serve_page_file(empty, "/").has_value());
    EXPECT_FALSE(qm::serve_page_file(empty, "/index.html").has_value());

    const qm::PageEntry* good = qm::find_page_entry(sample, "/guide.html");
    ASSERT_NE(good, nullptr);
    qm::PageEntry longer = *good;
    longer.raw_size += 1;
    qm::PageEntry shorter = *good;
    shorter.raw_size -= 1;
    qm::PageEntry cut = *good;
    cut.stored_size -= 1;
    qm::PageEntry outside = *good;
    outside.offset = static_cast<std::uint32_t>(sample.blob.size());
    for (const qm::PageEntry& damaged : {longer, shorter, cut, outside}) {
        EXPECT_FALSE(qm::decompress_page_entry(sample, damaged).has_value());
    }
}

TEST(PageContentType, FollowsTheExtension) {
    struct Case {
        const char* key;
        const char* type;
    };
    const Case cases[] = {
        {"/index.html", "text/html"},
        {"/assets-build/index-CfnTC8jw.js", "text/javascript"},
        {"/m.mjs", "text/javascript"},
        {"/s.css", "text/css"},
        {"/i.png", "image/png"},
        {"/i.jpg", "image/jpeg"},
        {"/i.jpeg", "image/jpeg"},
        {"/i.svg", "image/svg+xml"},
        {"/i.gif", "image/gif"},
        {"/i.webp", "image/webp"},
        {"/favicon.ico", "image/x-icon"},
        {"/f.woff", "font/woff"},
        {"/f.woff2", "font/woff2"},
        {"/f.ttf", "font/ttf"},
        {"/f.otf", "font/otf"},
        {"/d.json", "application/json"},
        {"/m.js.map", "application/json"},
        {"/w.wasm", "application/wasm"},
        {"/t.txt", "text/plain"},
        {"/I.PNG", "image/png"},  // extensions in any case
        {"/s.Css", "text/css"},
        {"/both", "application/octet-stream"},
        {"/a.b/c", "application/octet-stream"},  // a dot in a folder name is no extension
        {"/x.", "application/octet-stream"},
        {"/x.htm", "application/octet-stream"},
        {"/x.jsx", "application/octet-stream"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qm::page_content_type(c.key), c.type) << c.key;
    }
}

TEST(EmbeddedPageTable, HoldsEveryFileOfThePageBuildByteForByte) {
    const fs::path dist = QM_PAGE_DIST_DIR;
    std::size_t files = 0;
    for (const auto& item : fs::recursive_directory_iterator(dist)) {
        if (!item.is_regular_file()) {
            continue;
        }
        std::string key = "/";
        key += item.path().lexically_relative(dist).generic_string();
        SCOPED_TRACE(key);
        const auto file = qm::serve_page_file(key);
        ASSERT_TRUE(file.has_value());
        EXPECT_EQ(file->key, key);
        EXPECT_EQ(file->body, read_bytes(item.path()));
        ++files;
    }
    EXPECT_GT(files, 0u);
    std::size_t slots = 0;
    for (const qm::PageEntry& slot : qm::embedded_page_table().slots) {
        slots += slot.key.empty() ? 0 : 1;
    }
    EXPECT_EQ(slots, files);

    const auto root = qm::serve_page_file("/");
    const auto host = qm::serve_page_file("/index.html");
    ASSERT_TRUE(root.has_value() && host.has_value());
    EXPECT_EQ(root->body, host->body);
    EXPECT_EQ(root->content_type, "text/html");
}
