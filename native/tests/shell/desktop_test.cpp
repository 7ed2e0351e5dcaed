/*
 * Checks the desktop parts around the page: start options, the target of an open request, window
 * placement, debouncing, link copying, menu tidying and the services the page can call. Most of
 * these are tested as plain functions over tables of input and expected result. The service tests
 * send JSON through ask_service to a DesktopServices object, whose calls land in a recording
 * platform and whose answer comes back as text. Time, monitors and platform callbacks are supplied
 * by the tests, so no waiting, screen or real folder watcher is involved.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "command_line.h"
#include "debounce.h"
#include "desktop_services.h"
#include "link_address.h"
#include "menu_tidy.h"
#include "open_target.h"
#include "temp_folder.h"
#include "window_placement.h"

namespace qm {
namespace {

TEST(CommandLine, ReadsThePathAndTheOptions) {
    struct Case {
        // The views point at string literals, which live for the whole program, so the table can
        // hold them without copies.
        std::vector<std::string_view> args;
        StartAction action;
        std::string path;
    };
    // The table fixes which option wins. Help beats an unknown option even when it comes later,
    // while version does not: "--version --bogus" is misuse. A lone "-" is an ordinary path, "--"
    // ends the options so that "-notes.md" can be a path, and a second path is misuse. The path
    // stays empty for every action except Run, even where one was given.
    const Case cases[] = {
        {{}, StartAction::Run, ""},
        {{"docs"}, StartAction::Run, "docs"},
        {{"-"}, StartAction::Run, "-"},
        {{"--", "-notes.md"}, StartAction::Run, "-notes.md"},
        {{"--help"}, StartAction::Help, ""},
        {{"-h", "docs"}, StartAction::Help, ""},
        {{"docs", "--bogus", "--help"}, StartAction::Help, ""},
        {{"--version"}, StartAction::Version, ""},
        {{"-V", "docs"}, StartAction::Version, ""},
        {{"--bogus"}, StartAction::Misuse, ""},
        {{"-x", "docs"}, StartAction::Misuse, ""},
        {{"--version", "--bogus"}, StartAction::Misuse, ""},
        {{"a", "b"}, StartAction::Misuse, ""},
    };
    for (const Case& c : cases) {
        const CommandLine line = parse_command_line(c.args);
        std::string shown;
        for (std::string_view arg : c.args) {
            shown += std::string(arg) + " ";
        }
        EXPECT_EQ(line.action, c.action) << shown;
        EXPECT_EQ(line.path, c.path) << shown;
        // A problem text is present exactly when the action is Misuse, so the two fields can never
        // disagree.
        EXPECT_EQ(line.problem.empty(), c.action != StartAction::Misuse) << shown;
    }
    EXPECT_EQ(parse_command_line({"--bogus"}).problem, "unknown option: --bogus");
    // The expected text is joined from adjacent literals, so QM_APP_VERSION has to expand to a
    // quoted string.
    EXPECT_EQ(version_text(), "Quillmere " QM_APP_VERSION "\n");
    EXPECT_NE(usage_text("quillmere").find("Usage: quillmere [OPTION] [PATH]"), std::string::npos);
}

TEST(OpenTarget, AFolderIsTheBookAndAFileLandsInItsFolder) {
    test::TempFolder temp;
    temp.write("book/guide.md", "# Guide\n");
    temp.mkdir("book/sub");
    const auto book = temp.path() / "book";
    struct Case {
        std::filesystem::path path;
        std::filesystem::path folder;
        std::string file;
    };
    // The folder comes back in plain form: the trailing separator of book / "" is gone and
    // "sub/.." is resolved, which matters because path comparison treats "book/" and "book" as
    // different. A missing path is kept whole as the folder with no file, even when its name ends
    // in .md.
    const Case cases[] = {
        {book, book, ""},
        {book / "", book, ""},
        {book / "sub" / ".." / "guide.md", book, "guide.md"},
        {book / "guide.md", book, "guide.md"},
        // Missing: the reader gets the path and says what is wrong.
        {book / "missing", book / "missing", ""},
        {book / "missing.md", book / "missing.md", ""},
    };
    for (const Case& c : cases) {
        const OpenTarget target = open_target_for(c.path);
        EXPECT_EQ(target.folder, c.folder) << c.path;
        EXPECT_EQ(target.file, c.file) << c.path;
    }
}

TEST(WindowPlacement, KeptFormReadsBackAndRefusesWhatIsNotSound) {
    // The negative x is deliberate: a monitor to the left of the primary one has negative
    // coordinates, so they must survive the round trip.
    const WindowPlacement placement{{-20, 40, 1100, 700}, true};
    EXPECT_EQ(placement_from_json(placement_to_json(placement)), placement);
    // Each entry breaks one rule of the kept form, in this order: absent fields, a height of zero,
    // a fractional position, a width given as text, a number in place of a boolean, a width beyond
    // 32 bits, and an array instead of an object.
    const char* refused[] = {
        R"({"x":0,"y":0,"width":800})",
        R"({"x":0,"y":0,"width":800,"height":0,"maximized":false})",
        R"({"x":0.5,"y":0,"width":800,"height":600,"maximized":false})",
        R"({"x":0,"y":0,"width":"800","height":600,"maximized":false})",
        R"({"x":0,"y":0,"width":800,"height":600,"maximized":1})",
        R"({"x":0,"y":0,"width":99999999999,"height":600,"maximized":false})",
        R"([0,0,800,600])",
    };
    for (const char* text : refused) {
        // Each text is valid JSON, so the parse result can be dereferenced and the refusal comes
        // from placement_from_json itself.
        EXPECT_EQ(placement_from_json(*parse_json(text)), std::nullopt) << text;
    }
}

TEST(WindowPlacement, FitsTheWindowOnAMonitor) {
    // A primary 1920×1040 work area (a panel below) and a second monitor to its right.
    const std::vector<ScreenRect> monitors{{0, 0, 1920, 1040}, {1920, 0, 1280, 1024}};
    struct Case {
        const char* what;
        ScreenRect kept;
        ScreenRect fitted;
    };
    // The window is first matched to a monitor, then sized, then moved the shortest way inside. A
    // window from 1800 to 2800 covers 120 columns of the first monitor and 880 of the second, so
    // it moves to x 1920. One at x 4000 touches neither, so it goes to the primary, where the
    // right edge allows 1920 - 1000 = 920. A size of 300×200 grows to the minimum of 720×560, and
    // 2500×1500 is cut to the work area.
    const Case cases[] = {
        {"inside stays", {100, 80, 1280, 800}, {100, 80, 1280, 800}},
        {"on the second monitor stays there", {2000, 50, 1000, 700}, {2000, 50, 1000, 700}},
        {"across the edge goes to the monitor it covers most",
         {1800, 100, 1000, 700},
         {1920, 100, 1000, 700}},
        {"on a monitor that is gone comes to the primary's nearest edge",
         {4000, 100, 1000, 700},
         {920, 100, 1000, 700}},
        {"above the screen comes down", {100, -300, 800, 600}, {100, 0, 800, 600}},
        {"larger than the area shrinks to it", {-50, -50, 2500, 1500}, {0, 0, 1920, 1040}},
        {"never below the minimum", {10, 10, 300, 200}, {10, 10, 720, 560}},
    };
    for (const Case& c : cases) {
        const auto fitted = fit_to_monitors({c.kept, false}, monitors, 720, 560);
        ASSERT_TRUE(fitted) << c.what;
        EXPECT_EQ(fitted->frame, c.fitted) << c.what;
    }
    // The maximized flag passes through the fitting unchanged. With no monitors there is nothing
    // to fit to, and the result is empty rather than a guess.
    EXPECT_TRUE(fit_to_monitors({{0, 0, 800, 600}, true}, monitors, 720, 560)->maximized);
    EXPECT_EQ(fit_to_monitors({{0, 0, 800, 600}, false}, {}, 720, 560), std::nullopt);
}

TEST(Debounce, ABurstCountsOnceWhenItHasBeenQuiet) {
    using namespace std::chrono_literals;
    // The caller passes in the time at each step, so the test runs on invented moments and never
    // sleeps.
    const auto t0 = Debounce::Clock::time_point{};
    Debounce debounce(250ms);
    // With nothing noted there is no deadline: no wait to report and nothing due.
    EXPECT_EQ(debounce.wait_from(t0), std::nullopt);
    EXPECT_FALSE(debounce.take_due(t0));
    // Write, rename, delete of a save through a temporary file, 40 ms apart.
    debounce.note(t0);
    // Every note restarts the quiet period. The last one falls at 80 ms, so the burst is due at 80
    // + 250 = 330 ms, not at 250 ms as the first note alone would give.
    debounce.note(t0 + 40ms);
    debounce.note(t0 + 80ms);
    // At 250 ms the wait still left is 330 - 250 = 80 ms, so a timer set from the first note wakes
    // too early and has to be set again.
    EXPECT_EQ(debounce.wait_from(t0 + 250ms), 80ms);
    EXPECT_FALSE(debounce.take_due(t0 + 250ms));
    // Taking the due event also clears it, which is why the same question at 600 ms gets no: one
    // burst gives one reaction.
    EXPECT_TRUE(debounce.take_due(t0 + 330ms));
    EXPECT_FALSE(debounce.take_due(t0 + 600ms));
    debounce.note(t0 + 700ms);
    // This note would have been due at 950 ms. Clearing drops it for good, so even at 2 s nothing
    // is due.
    debounce.clear();
    EXPECT_FALSE(debounce.take_due(t0 + 2s));
}

TEST(LinkAddress, OwnPageAddressesAreCopiedAsTheBookWroteThem) {
    const std::string_view origin = "quillmere://localhost";
    // For the page's own origin the copied text is what follows it, and index.html or a bare slash
    // disappears before a fragment. The name must match in full, so index.html.md stays. A _local
    // address loses its prefix and is percent-decoded, turning ..%2Fassets%2Fa%20b.png into
    // ../assets/a b.png. The host localhost.example merely starts like the origin, so that address
    // is left alone, as are other schemes.
    const std::pair<const char*, const char*> cases[] = {
        {"quillmere://localhost/index.html#intro", "#intro"},
        {"quillmere://localhost/#intro", "#intro"},
        {"quillmere://localhost/guide.md#setup", "guide.md#setup"},
        {"quillmere://localhost/index.html.md", "index.html.md"},
        {"quillmere://localhost/_local/3/..%2Fassets%2Fa%20b.png", "../assets/a b.png"},
        {"quillmere://localhost.example/x", "quillmere://localhost.example/x"},
        {"https://example.com/a?b=1#c", "https://example.com/a?b=1#c"},
        {"mailto:someone@example.com", "mailto:someone@example.com"},
    };
    for (const auto& [uri, copied] : cases) {
        EXPECT_EQ(address_for_copy(uri, origin), copied) << uri;
    }
}

TEST(MenuTidy, DropsItemsAndTheSeparatorsTheyLeaveBehind) {
    // Removing three items from the first menu leaves About, two separators in a row, Hide, a
    // separator and Quit. The doubled separator must collapse into one. The second menu loses its
    // one real item, so its leading separator has nothing left to divide.
    const MenuBar menu{
        {{"app",
          {PredefinedItem{StandardItem::About, "About"}, Separator{},
           PredefinedItem{StandardItem::Services, ""}, Separator{},
           PredefinedItem{StandardItem::Hide, ""}, PredefinedItem{StandardItem::HideOthers, ""},
           PredefinedItem{StandardItem::ShowAll, ""}, Separator{},
           PredefinedItem{StandardItem::Quit, ""}}},
         {"only", {Separator{}, PredefinedItem{StandardItem::ShowAll, ""}}}},
        {"Quillmere", "1.0.0", "©"}};
    // The predicate answers true for the kinds that should go, not for those that stay.
    const MenuBar tidy = without_items(menu, [](StandardItem kind) {
        return kind == StandardItem::Services || kind == StandardItem::HideOthers ||
               kind == StandardItem::ShowAll;
    });
    std::vector<std::string> lines;
    for (const MenuEntry& entry : tidy.menus[0].entries) {
        lines.push_back(
            std::holds_alternative<Separator>(entry)
                ? "-"
                : std::to_string(static_cast<int>(std::get<PredefinedItem>(entry).kind)));
    }
    const auto id = [](StandardItem kind) { return std::to_string(static_cast<int>(kind)); };
    EXPECT_EQ(lines, (std::vector<std::string>{id(StandardItem::About), "-", id(StandardItem::Hide),
                                               "-", id(StandardItem::Quit)}));
    // The emptied menu keeps its place in the bar, so the indexes of the menus do not shift. A
    // caller that wants no empty menus has to look for them.
    EXPECT_TRUE(tidy.menus[1].entries.empty());
    EXPECT_EQ(tidy.about.name, "Quillmere");
}

// A platform that records what the desktop services ask of it.
class DesktopPlatform final : public Platform {
public:
    int run(PlatformClient&) override { return 0; }
    void open_window(const WindowSpec&) override {}
    Status install_menu(const MenuBar&) override { return std::monostate{}; }
    void quit(int) override {}
    // The view is copied into a string of its own, because the script text may be gone once the
    // call returns.
    void run_page_script(std::string_view script) override { scripts.emplace_back(script); }
    void pick_folder(const std::string&,
                     std::function<void(std::optional<std::filesystem::path>)> done) override {
        done(std::nullopt);
    }
    void show_message(const MessageBox&, std::function<void()> done) override { done(); }
    void ask(const QuestionBox&, std::function<void(bool)> done) override { done(false); }
    Status open_url(const std::string&) override { return std::monostate{}; }
    void set_zoom(double level) override { zooms.push_back(level); }
    // Each call replaces the stored callback, so on_change belongs to the latest watch request,
    // while watched keeps the full sequence of folders.
    void watch_folder(const std::filesystem::path& folder, std::function<void()> changed) override {
        watched.push_back(folder);
        on_change = std::move(changed);
    }

    std::vector<std::string> scripts;
    std::vector<double> zooms;
    std::vector<std::filesystem::path> watched;
    std::function<void()> on_change;
};

// Writes the reply into a string owned by the caller, which must outlive this object. A rejection
// gets the prefix "error: " so that both results fit into one string.
class Answered final : public PageReply {
public:
    explicit Answered(std::string& out) : m_out(out) {}
    void resolve(OutlinedJson value) override { m_out = value.text(); }
    void reject(std::string_view text) override { m_out = "error: " + std::string(text); }

private:
    std::string& m_out;
};

// Sends one request and returns its answer as text. Only an answer given before handle returns is
// seen; otherwise the result is "unanswered". The reply refers to the local string, so a service
// that kept it and answered later would write to a string that no longer exists. The arguments
// must be valid JSON, since the parse result is dereferenced unchecked.
std::string ask_service(DesktopServices& services, std::string_view name, const char* args) {
    std::string answer = "unanswered";
    std::shared_ptr<PageReply> reply = std::make_shared<Answered>(answer);
    if (!services.handle(name, *parse_json(args), reply)) {
        // A false return means the name belongs to another handler, which is different from a
        // request that was taken and refused.
        return "not ours";
    }
    return answer;
}

TEST(DesktopServices, AnOpenRequestIsAnnouncedAndTakenOnce) {
    test::TempFolder temp;
    const auto file = temp.write("book/guide.md", "# Guide\n");
    DesktopPlatform platform;
    DesktopServices services(platform);
    EXPECT_EQ(ask_service(services, "take_open_request", "{}"), "null");
    // The script only announces that something is waiting. The page then fetches the folder and
    // file itself, so a request made before the page is ready can still be picked up.
    services.request_open(file);
    ASSERT_EQ(platform.scripts.size(), 1u);
    EXPECT_NE(platform.scripts[0].find("app:open-request"), std::string::npos);
    const Json taken = *parse_json(ask_service(services, "take_open_request", "{}"));
    EXPECT_EQ(taken, (Json{{"folder", (temp.path() / "book").string()}, {"file", "guide.md"}}));
    // The first take emptied the slot, so a page that asks again does not open the same file
    // twice.
    EXPECT_EQ(ask_service(services, "take_open_request", "{}"), "null");
    EXPECT_EQ(ask_service(services, "pick_folder", "{}"), "not ours");
}

TEST(DesktopServices, ZoomIsHeldInItsRangeAndBadArgumentsAreRefused) {
    DesktopPlatform platform;
    DesktopServices services(platform);
    EXPECT_EQ(ask_service(services, "set_zoom", R"({"level":1.5})"), "null");
    EXPECT_EQ(ask_service(services, "set_zoom", R"({"level":40})"), "null");
    EXPECT_EQ(ask_service(services, "set_zoom", R"({"level":0})"), "null");
    // A level outside the range is moved to the nearest limit, not refused: 40 becomes 3.0 and 0
    // becomes 0.5, while 1.5 passes unchanged.
    EXPECT_EQ(platform.zooms, (std::vector<double>{1.5, 3.0, 0.5}));
    // A result of 0 from rfind with start position 0 means that the text begins with "error: ".
    // Values of the wrong type are refused here, unlike numbers out of range.
    EXPECT_EQ(ask_service(services, "set_zoom", R"({"level":"2"})").rfind("error: ", 0), 0u);
    EXPECT_EQ(ask_service(services, "watch_folder", R"({"folder":3})").rfind("error: ", 0), 0u);
    EXPECT_EQ(ask_service(services, "folders_exist", R"({"folders":"/"})").rfind("error: ", 0), 0u);
}

TEST(DesktopServices, WatchesOnlyExistingFoldersAndTellsThePageOfChanges) {
    test::TempFolder temp;
    temp.mkdir("book");
    DesktopPlatform platform;
    DesktopServices services(platform);
    const std::string book = (temp.path() / "book").string();
    const std::string missing = (temp.path() / "gone").string();
    ask_service(services, "watch_folder", (R"({"folder":")" + book + R"("})").c_str());
    ask_service(services, "watch_folder", (R"({"folder":")" + missing + R"("})").c_str());
    // The missing folder reaches the platform as an empty path instead of being skipped, so the
    // watch on the earlier folder does not simply carry on.
    EXPECT_EQ(platform.watched, (std::vector<std::filesystem::path>{book, {}}));
    // The existing folder is watched again because the stored callback now belongs to the request
    // for the missing one.
    ask_service(services, "watch_folder", (R"({"folder":")" + book + R"("})").c_str());
    platform.on_change();
    ASSERT_FALSE(platform.scripts.empty());
    EXPECT_NE(platform.scripts.back().find("folder:changed"), std::string::npos);

    const std::string exists =
        ask_service(services, "folders_exist",
                    (R"({"folders":[")" + book + R"(",")" + missing + R"(",3,""]})").c_str());
    // The answer has one boolean per entry in the order of the request, so the page can match them
    // by position. The number 3 and the empty text count as false instead of failing the whole
    // request.
    EXPECT_EQ(*parse_json(exists), (Json{true, false, false, false}));
    EXPECT_EQ(picker_start(book), std::filesystem::path(book));
    // A start folder that no longer exists becomes an empty path, which names no folder at all.
    EXPECT_EQ(picker_start(missing), std::filesystem::path());
}

}  // namespace
}  // namespace qm
