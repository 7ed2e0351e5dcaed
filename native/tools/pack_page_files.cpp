// Build-time packer: turns every file of the page build folder into its own Brotli stream and
// writes a C++ source holding them in a read-only table with a perfect hash over the keys.
//
//   pack_page_files <folder> <output.cpp> [--function NAME] [--depfile FILE] [--quality N]
//
// NAME is the qualified name of the generated accessor (default qm::embedded_page_table). The
// depfile lists every file and folder read, so the build reruns the packer when any changes.

#include <brotli/encode.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "page_table.h"

namespace fs = std::filesystem;

namespace {

struct Options {
    fs::path folder;
    fs::path output;
    std::string function = "qm::embedded_page_table";
    std::optional<fs::path> depfile;
    int quality = BROTLI_MAX_QUALITY;
};

struct PackedFile {
    std::string key;
    std::size_t stream;  // index into the stored streams
    std::uint32_t raw_size;
};

struct Stream {
    std::string bytes;
    std::uint32_t offset = 0;
};

struct PerfectHash {
    std::vector<std::uint32_t> seeds;
    std::vector<std::optional<std::size_t>> slots;  // file index held by each slot
};

[[noreturn]] void fail(const std::string& message) {
    throw std::runtime_error(message);
}

Options parse_options(int argc, char** argv) {
    Options options;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                fail(std::string(arg) + " needs a value");
            }
            return argv[++i];
        };
        if (arg == "--function") {
            options.function = value();
        } else if (arg == "--depfile") {
            options.depfile = value();
        } else if (arg == "--quality") {
            options.quality = std::stoi(value());
        } else {
            positional.emplace_back(arg);
        }
    }
    if (positional.size() != 2) {
        fail(
            "usage: pack_page_files <folder> <output.cpp> [--function NAME] [--depfile FILE] "
            "[--quality N]");
    }
    options.folder = fs::absolute(positional[0]);
    options.output = fs::absolute(positional[1]);
    return options;
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        fail("cannot read " + path.string());
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

std::string compress(const std::string& raw, int quality) {
    std::size_t size = BrotliEncoderMaxCompressedSize(raw.size());
    if (size == 0) {
        size = raw.size() + 64;  // the bound overflowed or the input is empty
    }
    std::string out(size, '\0');
    if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, raw.size(),
                               reinterpret_cast<const std::uint8_t*>(raw.data()), &size,
                               reinterpret_cast<std::uint8_t*>(out.data()))) {
        fail("Brotli could not compress a file");
    }
    out.resize(size);
    return out;
}

std::uint32_t checked_u32(std::size_t value, const std::string& what) {
    if (value > UINT32_MAX) {
        fail(what + " is too large for the table");
    }
    return static_cast<std::uint32_t>(value);
}

// Hash and displace: keys are spread over buckets, and each bucket, largest first, gets the first
// seed that sends all its keys to distinct free slots. Lookup is then two hashes and one compare.
std::optional<PerfectHash> try_build_hash(const std::vector<PackedFile>& files,
                                          std::size_t slot_count) {
    const std::size_t bucket_count = std::max<std::size_t>(1, (files.size() + 3) / 4);
    std::vector<std::vector<std::size_t>> buckets(bucket_count);
    for (std::size_t i = 0; i < files.size(); ++i) {
        buckets[qm::page_bucket(files[i].key, bucket_count)].push_back(i);
    }
    std::vector<std::size_t> order(bucket_count);
    for (std::size_t b = 0; b < bucket_count; ++b) {
        order[b] = b;
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return buckets[a].size() > buckets[b].size();
    });

    PerfectHash hash{std::vector<std::uint32_t>(bucket_count, 0),
                     std::vector<std::optional<std::size_t>>(slot_count)};
    constexpr std::uint32_t kMaxSeed = 1u << 20;
    std::vector<std::size_t> taken;
    for (std::size_t b : order) {
        if (buckets[b].empty()) {
            continue;
        }
        bool placed = false;
        for (std::uint32_t seed = 0; seed < kMaxSeed && !placed; ++seed) {
            taken.clear();
            placed = true;
            for (std::size_t file : buckets[b]) {
                const std::size_t slot = qm::page_slot(files[file].key, seed, slot_count);
                if (hash.slots[slot] ||
                    std::find(taken.begin(), taken.end(), slot) != taken.end()) {
                    placed = false;
                    break;
                }
                taken.push_back(slot);
            }
            if (placed) {
                hash.seeds[b] = seed;
                for (std::size_t k = 0; k < taken.size(); ++k) {
                    hash.slots[taken[k]] = buckets[b][k];
                }
            }
        }
        if (!placed) {
            return std::nullopt;
        }
    }
    return hash;
}

PerfectHash build_hash(const std::vector<PackedFile>& files) {
    std::size_t slot_count = std::max<std::size_t>(1, files.size() + files.size() / 4);
    for (;;) {
        if (auto hash = try_build_hash(files, slot_count)) {
            return *hash;
        }
        slot_count += slot_count / 2 + 1;
    }
}

// Bytes as the body of a C++ string literal. Octal escapes are always three digits long, so a
// digit that follows one can never be read as part of it.
void write_literal_body(std::ostream& out, std::string_view bytes) {
    static constexpr char kDigits[] = "01234567";
    for (char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7f && c != '"' && c != '\\' && c != '?') {
            out.put(c);
        } else {
            out.put('\\');
            out.put(kDigits[(u >> 6) & 7]);
            out.put(kDigits[(u >> 3) & 7]);
            out.put(kDigits[u & 7]);
        }
    }
}

void write_blob(std::ostream& out, const std::vector<Stream>& streams) {
    out << "constexpr char kBlob[] =\n";
    constexpr std::size_t kLine = 96;
    bool any = false;
    for (const Stream& stream : streams) {
        for (std::size_t at = 0; at < stream.bytes.size(); at += kLine) {
            out << "    \"";
            write_literal_body(out, std::string_view(stream.bytes).substr(at, kLine));
            out << "\"\n";
            any = true;
        }
    }
    if (!any) {
        out << "    \"\"\n";
    }
    out << "    ;\n\n";
}

void write_source(std::ostream& out, const Options& options, const std::vector<PackedFile>& files,
                  const std::vector<Stream>& streams, const PerfectHash& hash,
                  std::size_t blob_size) {
    std::string ns;
    std::string name = options.function;
    if (const auto colon = name.rfind("::"); colon != std::string::npos) {
        ns = name.substr(0, colon);
        name = name.substr(colon + 2);
    }

    out << "// Generated by pack_page_files from the page build; do not edit.\n\n"
        << "#include <cstdint>\n#include <string_view>\n\n#include \"page_table.h\"\n\n"
        << "namespace {\n\nusing namespace std::string_view_literals;\n\n";
    write_blob(out, streams);

    out << "constexpr std::uint32_t kSeeds[] = {";
    for (std::size_t i = 0; i < hash.seeds.size(); ++i) {
        out << (i % 12 == 0 ? "\n    " : " ") << hash.seeds[i] << "u,";
    }
    out << "\n};\n\nconstexpr qm::PageEntry kSlots[] = {\n";
    for (const auto& slot : hash.slots) {
        if (!slot) {
            out << "    {{}, 0, 0, 0},\n";
            continue;
        }
        const PackedFile& file = files[*slot];
        const Stream& stream = streams[file.stream];
        out << "    {\"";
        write_literal_body(out, file.key);
        out << "\"sv, " << stream.offset << "u, " << stream.bytes.size() << "u, " << file.raw_size
            << "u},\n";
    }
    out << "};\n\nconstexpr qm::PageTable kTable{kSeeds, kSlots, std::string_view(kBlob, "
        << blob_size << ")};\n\n}  // namespace\n\n";

    if (!ns.empty()) {
        out << "namespace " << ns << " {\n";
    }
    out << "const qm::PageTable& " << name << "();\n";
    out << "const qm::PageTable& " << name << "() {\n    return kTable;\n}\n";
    if (!ns.empty()) {
        out << "}  // namespace " << ns << "\n";
    }
}

std::string depfile_path(const fs::path& path) {
    std::string escaped;
    for (char c : path.generic_string()) {
        if (c == ' ' || c == '#' || c == '\\') {
            escaped += '\\';
        } else if (c == '$') {
            escaped += '$';
        }
        escaped += c;
    }
    return escaped;
}

// Leaves an unchanged file alone, so a page rebuild with the same output recompiles nothing.
void write_atomically(const fs::path& path, const std::string& text) {
    if (fs::is_regular_file(path) && fs::file_size(path) == text.size() &&
        read_file(path) == text) {
        return;
    }
    const fs::path temp = path.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) {
            fail("cannot write " + temp.string());
        }
    }
    fs::rename(temp, path);
}

int run(const Options& options) {
    if (!fs::is_directory(options.folder)) {
        fail("page build folder not found: " + options.folder.string());
    }

    std::vector<fs::path> folders{options.folder};
    std::vector<std::pair<std::string, fs::path>> found;
    for (const auto& item : fs::recursive_directory_iterator(options.folder)) {
        if (item.is_directory()) {
            folders.push_back(item.path());
        } else if (item.is_regular_file()) {
            found.emplace_back(
                "/" + item.path().lexically_relative(options.folder).generic_string(), item.path());
        }
    }
    // A fixed order keeps the generated source identical from one build to the next.
    std::sort(found.begin(), found.end());

    std::vector<PackedFile> files;
    std::vector<Stream> streams;
    std::map<std::string, std::size_t> stream_of_content;
    std::size_t raw_total = 0;
    std::size_t offset = 0;
    for (const auto& [key, path] : found) {
        std::string raw = read_file(path);
        raw_total += raw.size();
        const std::uint32_t raw_size = checked_u32(raw.size(), key);
        auto [it, inserted] = stream_of_content.try_emplace(std::move(raw), streams.size());
        if (inserted) {
            Stream stream{compress(it->first, options.quality), checked_u32(offset, "the blob")};
            offset += stream.bytes.size();
            streams.push_back(std::move(stream));
        }
        files.push_back(PackedFile{key, it->second, raw_size});
    }
    checked_u32(offset, "the blob");
    if (std::none_of(files.begin(), files.end(),
                     [](const PackedFile& f) { return f.key == "/index.html"; })) {
        fail("no index.html in " + options.folder.string());
    }

    const PerfectHash hash = build_hash(files);
    std::ostringstream source;
    write_source(source, options, files, streams, hash, offset);
    write_atomically(options.output, std::move(source).str());

    if (options.depfile) {
        std::ostringstream deps;
        deps << depfile_path(options.output) << ":";
        for (const fs::path& folder : folders) {
            deps << " \\\n  " << depfile_path(folder);
        }
        for (const auto& item : found) {
            deps << " \\\n  " << depfile_path(item.second);
        }
        deps << "\n";
        write_atomically(*options.depfile, std::move(deps).str());
    }

    // One line in the build log: what the page costs inside the executable.
    std::cout << "Page files of " << options.folder.filename().string() << ": " << files.size()
              << " files, " << raw_total << " bytes -> " << streams.size() << " stored streams, "
              << offset << " bytes embedded ("
              << (raw_total == 0 ? 0 : (offset * 100 + raw_total / 2) / raw_total) << "%)\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(parse_options(argc, argv));
    } catch (const std::exception& e) {
        std::cerr << "pack_page_files: " << e.what() << "\n";
        return 1;
    }
}
