/*
 * Tests the way from a request path to the bytes of an image near the open folder: taking a
 * relative file name out of a /_local/ path, telling the image type from content, and reading the
 * file. The first two work on strings alone and are checked by tables. Reading is checked on a
 * real folder tree that SetUp builds anew for each test, with good images beside links, a pipe and
 * oversized files. The parser lets ".." through, so keeping reads inside the permitted area falls
 * to read_local_image.
 */
#include "local_image.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <optional>
#include <string>

#include "temp_folder.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// Only the eight signature bytes are real PNG; the plain text after them shows that the type is
// told without decoding the image.
const std::string kPng = std::string("\x89PNG\r\n\x1A\n", 8) + "rest of a png";
const std::string kSvg = "<?xml version=\"1.0\"?>\n<!-- drawn -->\n<svg xmlns=\"x\"></svg>";

TEST(LocalImageRequest, TakesTheKeyOffAndDecodesThePathOnce) {
    struct Case {
        std::string path;
        std::optional<std::string> relative;
    };
    // One decoding pass turns "%252e" into "%2e"; a second would make it ".". An encoded slash
    // stays inside the single segment and becomes a separator only after decoding, while a literal
    // slash there is refused.
    const Case cases[] = {
        {"/_local/3/img%2Fa%20b.png", "img/a b.png"},
        {"/_local/k/%2e%2e%2Fassets%2Fa.png", "../assets/a.png"},
        {"/_local/k/%252e", "%2e"},
        {"/_local/k/a/b.png", std::nullopt},  // the path is one segment
        {"/_local/a.png", std::nullopt},      // no key
        {"/_local//a.png", std::nullopt},
        {"/_local/k/", std::nullopt},
        {"/index.html", std::nullopt},
        {"/_localx/k/a.png", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(local_image_request(c.path), c.relative) << c.path;
    }
}

TEST(SniffImageType, KnowsImagesByTheirFirstBytes) {
    struct Case {
        std::string bytes;
        std::string_view type;
    };
    // Literals with zero bytes are given as std::string with a length, since a plain C string
    // would end at the first zero. The WebP case is 16 bytes: "RIFF", a four-byte size, "WEBP" and
    // "VP8 ". An empty type means "not an image". For SVG, a byte order mark, blanks, an XML
    // declaration, a comment or a doctype may come first, but the root element must be exactly
    // svg, so "<svgx>" and an HTML root give nothing.
    const Case cases[] = {
        {kPng, "image/png"},
        {"\xFF\xD8\xFF\xE0 jfif", "image/jpeg"},
        {"GIF89a....", "image/gif"},
        {std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), "image/webp"},
        {std::string("\0\0\0\x1C", 4) + "ftypavif....", "image/avif"},
        {kSvg, "image/svg+xml"},
        {"\xEF\xBB\xBF  <svg viewBox=\"0 0 1 1\"/>", "image/svg+xml"},
        {"<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\">\n<svg>", "image/svg+xml"},
        {"<!doctype html><html><script>alert(1)</script>", ""},
        {"<?xml version=\"1.0\"?><html xmlns=\"http://www.w3.org/1999/xhtml\"/>", ""},
        {"<svgx>", ""},
        {"<!-- never closed <svg>", ""},
        {"GIF8", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sniff_image_type(c.bytes), c.type) << c.bytes;
    }
}

class ReadLocalImage : public ::testing::Test {
protected:
    // The open folder is area/mid/docs, so two levels above it is area. outside.png lies one level
    // higher still and holds valid PNG bytes, so a refusal of it can only come from its place.
    void SetUp() override {
        m_folder = m_temp.mkdir("area/mid/docs");
        m_temp.write("area/mid/docs/img/a.png", kPng);
        m_temp.write("area/mid/docs/d.svg", kSvg);
        m_temp.write("area/assets/up.png", kPng);
        m_temp.write("area/mid/sibling/s.png", kPng);
        m_temp.write("outside.png", kPng);
        m_temp.write("area/mid/docs/page.png", "<!doctype html><script>alert(1)</script>");
#ifndef _WIN32
        // Windows lets only privileged programs make links, and has no named pipes in folders.
        fs::create_symlink(m_temp.path() / "outside.png", m_folder / "out-link.png");
        // This link stays inside the area and must keep working, so links cannot simply be
        // refused.
        fs::create_symlink(m_folder / "img/a.png", m_folder / "in-link.png");
        fs::create_symlink(m_temp.path(), m_folder / "root-link");
        ::mkfifo((m_folder / "pipe.png").c_str(), 0600);
#endif
        // Sparse, so no disk is written for it.
        m_temp.write("area/mid/docs/huge.png", kPng);
        // Growing a file fills it with zeros and keeps the PNG signature, so size alone decides
        // here. One byte past the cap is refused, while edge.png at exactly the cap is served.
        fs::resize_file(m_folder / "huge.png", MAX_IMAGE_BYTES + 1);
        m_temp.write("area/mid/docs/edge.png", kPng);
        fs::resize_file(m_folder / "edge.png", MAX_IMAGE_BYTES);
    }

    test::TempFolder m_temp;
    fs::path m_folder;
};

TEST_F(ReadLocalImage, AnswersImagesInTheFolderAndUpToTwoLevelsAbove) {
    struct Case {
        std::string relative;
        std::string_view type;
    };
    const Case cases[] = {
        {"img/a.png", "image/png"},        {"./img/../img/a.png", "image/png"},
        {"d.svg", "image/svg+xml"},        {"../../assets/up.png", "image/png"},
        {"../sibling/s.png", "image/png"}, {"edge.png", "image/png"},
#ifndef _WIN32
        {"in-link.png", "image/png"},
#endif
    };
    for (const Case& c : cases) {
        const std::optional<LocalImage> image = read_local_image(m_folder, c.relative);
        // ASSERT stops the test before the next line would read an empty optional.
        ASSERT_TRUE(image.has_value()) << c.relative;
        EXPECT_EQ(image->content_type, c.type) << c.relative;
    }
    EXPECT_EQ(read_local_image(m_folder, "img/a.png")->body, kPng);
}

TEST_F(ReadLocalImage, RefusesEverythingElse) {
    const std::string outside_absolute = (m_temp.path() / "outside.png").string();
    // From docs, three steps up reach the temporary root. "../../../area/../outside.png" passes
    // through area and leaves it again, so the place where the path ends counts. The last entry
    // has an explicit length of 11 to keep its zero byte; cut at that byte, it would name the
    // existing img/a.png.
    const std::string refused[] = {
        "../../../outside.png",  // above the area
        "../../../area/../outside.png",
        "out-link.png",           // a link that leads out
        "root-link/outside.png",  // a folder link that leads out
        outside_absolute,         // absolute paths
        "pipe.png",               // not a regular file
        "img",                    // a folder
        "huge.png",               // past the size cap
        "page.png",               // HTML renamed to .png
        "missing.png",
        "",
        std::string("img/a.png\0x", 11),
    };
    for (const std::string& relative : refused) {
        EXPECT_FALSE(read_local_image(m_folder, relative).has_value()) << relative;
    }
    EXPECT_FALSE(read_local_image({}, "img/a.png").has_value()) << "no folder open";
    EXPECT_FALSE(read_local_image(m_folder / "gone", "a.png").has_value());
}

#ifndef _WIN32
TEST_F(ReadLocalImage, TheAreaFollowsTheOpenFolderThroughLinks) {
    // A folder opened through a link counts from where it really is.
    fs::create_symlink(m_folder, m_temp.path() / "docs-link");
    // Two steps up from the real docs folder give area/assets/up.png. Counted from the link's own
    // place in the temporary root, the path would miss it.
    EXPECT_TRUE(read_local_image(m_temp.path() / "docs-link", "../../assets/up.png").has_value());
    // Beside the link there is an outside.png, but from the real folder this path means
    // area/mid/outside.png, which does not exist.
    EXPECT_FALSE(read_local_image(m_temp.path() / "docs-link", "../outside.png").has_value());
}
#endif

}  // namespace
}  // namespace qm
