#include "folder_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "error_text.h"
#include "file_links.h"
#include "natural_order.h"
#include "path_text.h"
#include "utf8_valid.h"
#ifdef _WIN32
#include "wide_text.h"
#endif

namespace qm {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFolderMissing = "フォルダが見つかりません";
constexpr std::string_view kFolderUnreadable = "フォルダを読み込めません: ";
constexpr std::string_view kReadError = "> ⚠ 読み込みエラー: ";
constexpr std::string_view kInvalidUtf8 = "stream did not contain valid UTF-8";
constexpr std::string_view kCutNote = "\n\n> *（ファイルが大きいため先頭 1MB のみ表示）*";

struct Candidate {
    std::string name;  // UTF-8 text of the file name
    fs::path file_name;
};

// The UTF-8 text of a file name, or nothing when the name is not valid Unicode.
std::optional<std::string> name_text(const fs::path& file_name) {
#ifdef _WIN32
    if (!is_valid_utf16(file_name.native())) {
        return std::nullopt;
    }
    return path_to_text(file_name);
#else
    if (!is_valid_utf8(file_name.native())) {
        return std::nullopt;
    }
    return file_name.native();
#endif
}

}  // namespace

bool has_markdown_extension(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || name.size() - dot != 3) {
        return false;
    }
    const char m = name[dot + 1];
    const char d = name[dot + 2];
    return (m == 'm' || m == 'M') && (d == 'd' || d == 'D');
}

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Opens a file for reading without a stream buffer: every read here is large, and a buffer would
// only split it into more system calls and copies.
FileHandle open_for_reading(const fs::path& path) {
#ifdef _WIN32
    FileHandle file(_wfopen(path.c_str(), L"rb"));
#else
    // The entry was a regular file when listed, but may have been replaced since: opened without
    // waiting (a FIFO would wait for a writer forever) and read only if it still is one.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return nullptr;
    }
    struct stat info {};
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        errno = EINVAL;
        return nullptr;
    }
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    FileHandle file(::fdopen(descriptor, "rb"));
    if (!file) {
        ::close(descriptor);
    }
#endif
    if (file) {
        std::setvbuf(file.get(), nullptr, _IONBF, 0);
    }
    return file;
}

// Reads from `file` until `limit` bytes or the end (fread repeats short reads itself and stops
// short only at the end or on an error). Sets `error_number` to the errno of a failure (0 on
// success).
std::string read_up_to(std::FILE* file, std::size_t limit, int& error_number) {
    std::string bytes(limit, '\0');
    errno = 0;
    const std::size_t got = std::fread(bytes.data(), 1, limit, file);
    if (got < limit && std::ferror(file)) {
        error_number = errno != 0 ? errno : EIO;
    }
    bytes.resize(got);
    return bytes;
}

// The content of a file of at most MAX_FILE_BYTES: its text, or the read error line.
std::string read_small_file(const fs::path& path, std::uintmax_t size) {
    errno = 0;
    const FileHandle file = open_for_reading(path);
    if (!file) {
        return std::string(kReadError) + errno_text(errno != 0 ? errno : EIO);
    }
    // One byte more than the size tells whether the file grew after its size was taken; it is
    // then read to its end all the same, as a whole file is.
    int error_number = 0;
    std::string bytes = read_up_to(file.get(), static_cast<std::size_t>(size) + 1, error_number);
    if (error_number == 0 && bytes.size() > size) {
        std::string rest;
        do {
            rest = read_up_to(file.get(), 64 * 1024, error_number);
            bytes += rest;
        } while (error_number == 0 && !rest.empty() && bytes.size() <= MAX_FILE_BYTES);
        // One that keeps growing (a log being written) is cut as a large file is.
        if (bytes.size() > MAX_FILE_BYTES) {
            bytes.resize(MAX_FILE_BYTES);
            return utf8_lossy(bytes) + std::string(kCutNote);
        }
    }
    if (error_number != 0) {
        return std::string(kReadError) + errno_text(error_number);
    }
    if (!is_valid_utf8(bytes)) {
        return std::string(kReadError) + std::string(kInvalidUtf8);
    }
    return bytes;
}

// The content of a file larger than MAX_FILE_BYTES: its first MAX_FILE_BYTES bytes decoded with
// replacement (a character cut at the end becomes U+FFFD), then the note that it was cut.
std::string read_cut_file(const fs::path& path) {
    std::string text;
    if (const FileHandle file = open_for_reading(path)) {
        int error_number = 0;
        std::string bytes = read_up_to(file.get(), MAX_FILE_BYTES, error_number);
        if (error_number == 0) {
            text = utf8_lossy(bytes);
        }
    }
    text += kCutNote;
    return text;
}

std::string count_warning(std::size_t found) {
    return "ファイル数が " + std::to_string(MAX_FILES) + " を超えるため、先頭 " +
           std::to_string(MAX_FILES) + " 件のみ読み込みました（全 " + std::to_string(found) +
           " 件中）";
}

std::string size_warning(std::size_t read, std::size_t listed) {
    return "合計サイズが " + std::to_string(MAX_TOTAL_BYTES / (1024 * 1024)) + "MB を超えたため、" +
           std::to_string(read) + "/" + std::to_string(listed) + " ファイルで打ち切りました";
}

}  // namespace

Result<FolderResult> read_markdown_folder(const fs::path& folder) {
    std::vector<MarkdownFile> files;
    Result<FolderResult> result = read_markdown_folder(
        folder, [&files](MarkdownFile&& file) { files.push_back(std::move(file)); });
    if (result.ok()) {
        result.value().files = std::move(files);
    }
    return result;
}

Result<FolderResult> read_markdown_folder(const fs::path& folder, const FileSink& sink) {
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec) || ec) {
        return Error{std::string(kFolderMissing)};
    }
    fs::directory_iterator it(folder, ec);
    if (ec) {
        return Error{std::string(kFolderUnreadable) + error_text(ec)};
    }

    std::vector<Candidate> candidates;
    // An entry that cannot be read ends the listing there (the iterator cannot step past it).
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) {
            break;
        }
        const fs::directory_entry& entry = *it;
        std::error_code type_ec;
        // The entry's own type: links are skipped even when they point at a file.
        if (is_link_entry(entry) || !entry.is_regular_file(type_ec) || type_ec) {
            continue;
        }
        fs::path file_name = entry.path().filename();
        std::optional<std::string> name = name_text(file_name);
        if (!name || !has_markdown_extension(*name)) {
            continue;
        }
        candidates.push_back({std::move(*name), std::move(file_name)});
    }

    std::stable_sort(
        candidates.begin(), candidates.end(),
        [](const Candidate& a, const Candidate& b) { return natural_less(a.name, b.name); });

    FolderResult result;
    result.folder = path_to_text(folder);
    if (candidates.size() > MAX_FILES) {
        result.warnings.push_back(count_warning(candidates.size()));
        candidates.resize(MAX_FILES);
    }
    const std::size_t listed = candidates.size();

    std::size_t read = 0;
    std::uintmax_t total = 0;
    for (Candidate& candidate : candidates) {
        const fs::path path = folder / candidate.file_name;
        MarkdownFile file{std::move(candidate.name), path_to_text(path), {}, false};
        std::error_code size_ec;
        const std::uintmax_t size = fs::file_size(path, size_ec);
        if (size_ec) {
            file.content = std::string(kReadError) + error_text(size_ec);
            sink(std::move(file));
            ++read;
            continue;
        }
        // Sizes are checked before any file is opened, so a file over the budget is never read.
        const std::uintmax_t counted = std::min<std::uintmax_t>(size, MAX_FILE_BYTES);
        if (total + counted > MAX_TOTAL_BYTES) {
            result.warnings.push_back(size_warning(read, listed));
            break;
        }
        total += counted;
        if (size <= MAX_FILE_BYTES) {
            file.content = read_small_file(path, size);
        } else {
            file.content = read_cut_file(path);
            file.truncated = true;
        }
        sink(std::move(file));
        ++read;
    }
    return result;
}

FolderJsonWriter::FolderJsonWriter(std::string_view folder, std::size_t content_bytes) {
    // Room for the contents with some escapes, and for the names and paths around them.
    m_out.reserve(64 + folder.size() + content_bytes + content_bytes / 8 + MAX_FILES * 512);
    m_out.open_object();
    m_out.string("folder", folder);
    m_out.open_array("files");
}

void FolderJsonWriter::add(const MarkdownFile& file) {
    m_out.open_object();
    m_out.string("name", file.name);
    m_out.string("path", file.path);
    m_out.string("content", file.content);
    if (file.truncated) {
        m_out.literal("truncated", "true");
    }
    m_out.close();
}

OutlinedJson FolderJsonWriter::finish(
    const std::vector<std::string>& warnings,
    const std::optional<std::vector<std::string>>& subfolders) && {
    m_out.close();
    m_out.open_array("warnings");
    for (const std::string& warning : warnings) {
        m_out.string({}, warning);
    }
    m_out.close();
    if (subfolders) {
        m_out.open_array("subfolders");
        for (const std::string& name : *subfolders) {
            m_out.string({}, name);
        }
        m_out.close();
    }
    m_out.close();
    return std::move(m_out).finish();
}

std::string folder_result_to_json(const FolderResult& result) {
    std::size_t content_bytes = 0;
    for (const MarkdownFile& file : result.files) {
        content_bytes += file.content.size();
    }
    FolderJsonWriter writer(result.folder, content_bytes);
    for (const MarkdownFile& file : result.files) {
        writer.add(file);
    }
    return std::move(writer).finish(result.warnings).take_text();
}

bool is_markdown_name(std::string_view name) {
    return has_markdown_extension(name);
}

}  // namespace qm
