// Times the command md_read_folder, from the call to the finished JSON reply, against merely
// reading the same files, on a folder made by bench/make-book.mjs (see bench/folder-read.sh).
//
//   folder_read_bench <folder> [runs]
//
// Prints the medians of both, their MB/s (10^6 bytes per second of Markdown read), the ratio
// (aim: at most 3 on a warm cache), where the command's time goes, and the peak memory of one
// read, taken in a child process so that earlier runs do not hide it.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "command_table.h"
#include "folder_reader.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// md_read_folder needs none of the host's services.
class BenchHost : public qm::CommandHost {
public:
    // A reference has to be returned and there is no store to refer to, so an unexpected call ends
    // the process rather than letting the benchmark go on.
    qm::SettingsStore& settings_store() override { std::abort(); }
    fs::path resource_dir() const override { return {}; }
    void quit_application() override {}
};

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Takes a copy, so sorting leaves the caller's samples in run order. An even count averages the
// two middle values: {4, 1, 3, 2} sorts to 1, 2, 3, 4 and gives (2 + 3) / 2 = 2.5. The input must
// hold at least one value, which main ensures by doing at least one run.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// The floor: list the folder and read every Markdown file whole into memory, nothing else.
std::size_t plain_read(const fs::path& folder) {
    // The texts stay alive until the function returns, so the floor includes the cost of holding
    // the whole folder in memory, not of refilling one buffer.
    std::vector<std::string> contents;
    std::size_t total = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".md") {
            continue;
        }
        const int fd = open(entry.path().c_str(), O_RDONLY);
        if (fd < 0) {
            continue;
        }
        std::string bytes(entry.file_size(), '\0');
        std::size_t got = 0;
        // read may deliver less than was asked for, so the loop continues from where the last call
        // stopped. End of file or an error ends it early, and the resize below cuts the
        // zero-filled rest so that the total counts bytes really read.
        while (got < bytes.size()) {
            const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
            if (n <= 0) {
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        close(fd);
        bytes.resize(got);
        total += got;
        contents.push_back(std::move(bytes));
    }
    return total;
}

// Goes through the command table as a call by name, so dispatch and the JSON writing are both in
// the measured time. A failure ends the process; in the child of measure_peak that closes the pipe
// without any figures, and the parent keeps its zeros.
std::string run_command(const qm::Json& args, BenchHost& host) {
    qm::CommandReply reply = qm::dispatch_command("md_read_folder", args, host);
    if (reply.kind != qm::ReplyKind::Success) {
        std::fprintf(stderr, "md_read_folder failed: %s\n", reply.error.c_str());
        std::exit(1);
    }
    return std::move(reply.value).take_text();
}

// Builds the reply a second way, both as a speed comparison and as a check, because main compares
// the texts byte for byte. That is why the keys go in as name, path, content, then truncated,
// which ordered_json keeps, and why truncated appears just for files that were cut.
std::string nlohmann_json_text(const qm::FolderResult& result) {
    nlohmann::ordered_json files = nlohmann::ordered_json::array();
    for (const qm::MarkdownFile& file : result.files) {
        nlohmann::ordered_json entry = {
            {"name", file.name}, {"path", file.path}, {"content", file.content}};
        if (file.truncated) {
            entry["truncated"] = true;
        }
        files.push_back(std::move(entry));
    }
    const nlohmann::ordered_json json = {
        {"folder", result.folder}, {"files", std::move(files)}, {"warnings", result.warnings}};
    // An indent of -1 gives compact text without line breaks. The replace handler writes U+FFFD
    // for invalid UTF-8, where the default handler would throw.
    return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// ru_maxrss is a high-water mark, in KiB on Linux, and does not fall when memory is freed. A
// second reading therefore shows growth only past the earlier peak.
long max_rss_kib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Peak resident memory of a fresh child around one command: {before, after} in KiB.
std::pair<long, long> measure_peak(const qm::Json& args) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) {
        return {0, 0};
    }
    const pid_t child = fork();
    if (child == 0) {
        close(pipe_fds[0]);
        BenchHost host;
        const long before = max_rss_kib();
        const std::string json = run_command(args, host);
        const long figures[2] = {before, max_rss_kib()};
        (void)!write(pipe_fds[1], figures, sizeof figures);
        // _exit skips the exit handlers and the stdio buffers that fork copied from the parent, so
        // nothing runs or prints twice.
        _exit(json.empty() ? 1 : 0);
    }
    // With the parent's write end closed, the read below sees end of file if the child ends
    // without writing; otherwise it would wait for ever.
    close(pipe_fds[1]);
    long figures[2] = {0, 0};
    (void)!read(pipe_fds[0], figures, sizeof figures);
    close(pipe_fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return {figures[0], figures[1]};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: folder_read_bench <folder> [runs]\n");
        return 2;
    }
    const fs::path folder = argv[1];
    // atoi gives 0 for text that is no number, and max lifts that and negative counts to 1. With
    // the default of 9 the median is the fifth fastest run.
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
    const qm::Json args = {{"folder", folder.string()}};
    BenchHost host;

    // First, while this process is still small: the memory of one read in a child.
    const auto [rss_before, rss_after] = measure_peak(args);

    // Warm the page cache and the allocator.
    const std::size_t plain_bytes = plain_read(folder);
    // Besides warming up, this call supplies the reply size that is printed at the end.
    const std::size_t json_bytes = run_command(args, host).size();

    std::vector<double> plain_s;
    std::vector<double> command_s;
    std::vector<double> reader_s;
    std::vector<double> writer_s;
    std::vector<double> nlohmann_s;
    std::size_t content_bytes = 0;
    std::size_t file_count = 0;
    for (int run = 0; run < runs; ++run) {
        auto start = Clock::now();
        plain_read(folder);
        plain_s.push_back(seconds_since(start));

        start = Clock::now();
        const std::string json = run_command(args, host);
        command_s.push_back(seconds_since(start));

        start = Clock::now();
        // Repeats the command's work in two separately timed steps, reading here and writing JSON
        // below, to show where its time goes.
        qm::Result<qm::FolderResult> result = qm::read_markdown_folder(folder);
        reader_s.push_back(seconds_since(start));
        if (!result.ok()) {
            std::fprintf(stderr, "read_markdown_folder failed: %s\n", result.error().c_str());
            return 1;
        }
        start = Clock::now();
        const std::string ours = qm::folder_result_to_json(result.value());
        writer_s.push_back(seconds_since(start));
        start = Clock::now();
        const std::string theirs = nlohmann_json_text(result.value());
        nlohmann_s.push_back(seconds_since(start));
        // Timings are comparable only if all three ways produce the same text. The check lies
        // outside the timed spans; a file changed between the two reads of a run would also trip
        // it.
        if (ours != theirs || ours != json) {
            std::fprintf(stderr, "the JSON texts differ\n");
            return 1;
        }
        // Reset in each run, so the printed figure is the size of one read and not the sum over
        // all runs.
        content_bytes = 0;
        for (const qm::MarkdownFile& file : result.value().files) {
            content_bytes += file.content.size();
        }
        file_count = result.value().files.size();
    }

    const double plain = median(plain_s);
    const double command = median(command_s);
    // Both rates divide the same plain_bytes, so they differ by time alone: 50,000,000 bytes in
    // 0.025 s is 50 / 0.025 = 2000 MB/s.
    const auto mb_per_s = [&](double s) { return static_cast<double>(plain_bytes) / 1e6 / s; };
    std::printf("folder: %s\n", folder.c_str());
    std::printf("files: %zu, Markdown bytes: %zu (plain read: %zu), JSON reply: %zu bytes\n",
                file_count, content_bytes, plain_bytes, json_bytes);
    std::printf("runs: %d, medians on a warm cache\n", runs);
    std::printf("plain read:           %8.2f ms  %8.0f MB/s\n", plain * 1e3, mb_per_s(plain));
    std::printf("md_read_folder:       %8.2f ms  %8.0f MB/s  (call to finished JSON text)\n",
                command * 1e3, mb_per_s(command));
    std::printf("ratio:                %8.2f     (target <= 3)\n", command / plain);
    std::printf("  read_markdown_folder %7.2f ms\n", median(reader_s) * 1e3);
    std::printf("  folder_result_to_json %6.2f ms  (nlohmann::ordered_json dump: %.2f ms)\n",
                median(writer_s) * 1e3, median(nlohmann_s) * 1e3);
    std::printf(
        "peak memory of one read: %.1f MiB resident (%.1f MiB before the read, +%.1f MiB)\n",
        static_cast<double>(rss_after) / 1024, static_cast<double>(rss_before) / 1024,
        static_cast<double>(rss_after - rss_before) / 1024);
    return 0;
}
