/*
 * Sends JSON messages to the page bridge as the page would and checks the text that comes back.
 * The fixture joins the bridge to a fake platform and a fake host; its send method passes on a
 * message with the address of the sending page, and a recording reply stores the outcome in an
 * Answer. The fakes answer within the call, so results can be read as soon as send returns.
 * Afterwards the tests look at what the fakes recorded, to show that a refused request had no
 * effect. The last test checks the script text that carries events the other way, to the page.
 */
#include "page_bridge.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "settings_store.h"

namespace qm {
namespace {

// This address lies under the origin given to the bridge in the fixture, so messages sent with the
// default page pass the origin check.
constexpr std::string_view kPage = "quillmere://localhost/index.html";

// What a page request was answered with.
struct Answer {
    // Kept apart from ok, so that a request nobody answered can be told from one that was
    // rejected.
    bool answered = false;
    bool ok = false;
    std::string text;  // JSON text on success, error text on failure
};

class RecordingReply final : public PageReply {
public:
    explicit RecordingReply(Answer& answer) : m_answer(answer) {}
    void resolve(OutlinedJson value) override { record(true, value.text()); }
    void reject(std::string_view text) override { record(false, text); }

private:
    void record(bool ok, std::string_view text) {
        // Checked before the answer is overwritten, because a second reply would otherwise hide
        // the first one without a trace.
        EXPECT_FALSE(m_answer.answered) << "answered twice";
        m_answer = Answer{true, ok, std::string(text)};
    }
    Answer& m_answer;
};

// A platform whose dialogs answer at once with what the test set up.
class FakePlatform final : public Platform {
public:
    int run(PlatformClient&) override { return 0; }
    void open_window(const WindowSpec&) override {}
    Status install_menu(const MenuBar&) override { return std::monostate{}; }
    void quit(int) override {}
    void run_page_script(std::string_view) override {}
    void pick_folder(const std::string& title,
                     std::function<void(std::optional<std::filesystem::path>)> done) override {
        picker_titles.push_back(title);
        // The callback runs before pick_folder returns, with whatever the test has put in
        // picked_folder. An empty optional stands for a cancelled dialog.
        done(picked_folder);
    }
    void show_message(const MessageBox& box, std::function<void()> done) override {
        messages.push_back(box);
        done();
    }
    void ask(const QuestionBox& box, std::function<void(bool)> done) override {
        questions.push_back(box);
        done(confirm);
    }
    Status open_url(const std::string& url) override {
        // The address is recorded before the error is considered, so opened lists attempts,
        // including those that fail.
        opened.push_back(url);
        if (open_error) {
            return Error{*open_error};
        }
        return std::monostate{};
    }

    std::optional<std::filesystem::path> picked_folder;
    bool confirm = false;
    std::optional<std::string> open_error;
    std::vector<std::string> picker_titles;
    std::vector<MessageBox> messages;
    std::vector<QuestionBox> questions;
    std::vector<std::string> opened;
};

class FakeHost final : public CommandHost {
public:
    // The store starts from a record in memory, so the settings command has a known answer without
    // any file being read. The path lies in a folder that is not expected to exist.
    FakeHost()
        : m_store(std::filesystem::path("/nonexistent/settings.json"), Json{{"theme", "light"}}) {}
    SettingsStore& settings_store() override { return m_store; }
    std::filesystem::path resource_dir() const override { return {}; }
    // Counts the calls instead of ending the process, which lets a test prove both that quitting
    // happened once and that it did not happen.
    void quit_application() override { ++quits; }
    int quits = 0;

private:
    SettingsStore m_store;
};

class PageBridgeTest : public ::testing::Test {
protected:
    // Ownership of the reply moves to the bridge, but the reply refers to the local answer. The
    // bridge must therefore answer before handle returns, and the check after the call reports a
    // request left open.
    Answer send(std::string_view message, std::string_view page = kPage) {
        Answer answer;
        bridge.handle(page, message, std::make_unique<RecordingReply>(answer));
        EXPECT_TRUE(answer.answered) << message;
        return answer;
    }

    FakePlatform platform;
    FakeHost host;
    // Declared after the platform and the host because members are built in this order, and both
    // must exist when the bridge is constructed from them.
    PageBridge bridge{platform, host, "quillmere://localhost"};
};

TEST_F(PageBridgeTest, RefusesMessagesFromAnyOtherPage) {
    // The second address begins with the full text of the origin but has a different host, so a
    // plain prefix comparison would let it in. An empty address is refused as well.
    for (std::string_view page :
         {"https://example.com/", "quillmere://localhost.evil.example/", "about:blank", ""}) {
        const Answer answer = send(R"({"kind":"command","name":"app_quit","args":{}})", page);
        EXPECT_FALSE(answer.ok);
        EXPECT_EQ(answer.text, "request refused: it does not come from the application's page");
    }
    // The message itself is a valid quit command, so the sender alone decides here, and the count
    // shows that the refusal came before the command ran.
    EXPECT_EQ(host.quits, 0);
}

TEST_F(PageBridgeTest, AnswersMalformedAndUnknownRequestsWithAnError) {
    struct Case {
        std::string message;
        std::string error;
    };
    // The cases follow the message inwards: JSON object, then kind and name as strings, then a
    // known kind, then a known name, then the arguments. Names are matched exactly, so neither
    // capitals nor the trailing space in "app_quit " are forgiven. Arguments given as an array are
    // refused even for a service that needs none.
    const Case cases[] = {
        {"not json", "malformed request: not a JSON object"},
        {"[1,2]", "malformed request: not a JSON object"},
        {R"({"kind":"command"})", "malformed request: kind and name must be strings"},
        {R"({"kind":1,"name":"app_quit"})", "malformed request: kind and name must be strings"},
        {R"({"kind":"plugin","name":"shell|open"})", "unknown request kind plugin"},
        {R"({"kind":"command","name":"DB_GET_SETTINGS"})", "unknown command DB_GET_SETTINGS"},
        {R"({"kind":"command","name":"app_quit "})", "unknown command app_quit "},
        {R"({"kind":"service","name":"save_dialog","args":{}})", "unknown service save_dialog"},
        {R"({"kind":"service","name":"app_version","args":[]})",
         "invalid arguments for service app_version: the arguments are not a JSON object"},
    };
    for (const Case& c : cases) {
        const Answer answer = send(c.message);
        EXPECT_FALSE(answer.ok) << c.message;
        EXPECT_EQ(answer.text, c.error) << c.message;
    }
}

TEST_F(PageBridgeTest, RunsCommandsAndRejectsWithTheirErrorText) {
    const Answer settings = send(R"({"kind":"command","name":"db_get_settings","args":{}})");
    EXPECT_TRUE(settings.ok);
    EXPECT_EQ(settings.text, R"({"theme":"light"})");

    // This message has no args at all, which is accepted, in contrast to args of the wrong type. A
    // command without a result answers with JSON null.
    const Answer quit = send(R"({"kind":"command","name":"app_quit"})");
    EXPECT_TRUE(quit.ok);
    EXPECT_EQ(quit.text, "null");
    EXPECT_EQ(host.quits, 1);

    // The page gets the error as plain text.
    const Answer missing = send(
        R"({"kind":"command","name":"md_read_folder","args":{"folder":"/nonexistent/quillmere-test"}})");
    EXPECT_FALSE(missing.ok);
    // Success carries JSON text, but an error is the bare message without quotes, so the page must
    // not parse it as JSON.
    EXPECT_EQ(missing.text, "フォルダが見つかりません");
}

TEST_F(PageBridgeTest, ServicesAnswerFromTheirDialogs) {
    // The answer is a JSON string, so the quotation marks are part of the expected text. The
    // version is written out here and has to change together with the application's.
    EXPECT_EQ(send(R"({"kind":"service","name":"app_version","args":{}})").text, "\"1.0.0\"");

    platform.picked_folder = std::filesystem::path(u8"/home/user/メモ");
    Answer picked = send(
        R"({"kind":"service","name":"pick_folder","args":{"title":"Markdown フォルダを選択"}})");
    EXPECT_TRUE(picked.ok);
    EXPECT_EQ(picked.text, "\"/home/user/メモ\"");
    EXPECT_EQ(platform.picker_titles.back(), "Markdown フォルダを選択");
    platform.picked_folder.reset();
    // A cancelled picker is a success with null, not an error. The request also shows that the
    // title may be left out.
    EXPECT_EQ(send(R"({"kind":"service","name":"pick_folder","args":{}})").text, "null");

    platform.confirm = true;
    const Answer asked = send(
        R"({"kind":"service","name":"ask_confirm","args":{"message":"a\nb","title":"t","kind":"info","okLabel":"はい","cancelLabel":"いいえ"}})");
    EXPECT_EQ(asked.text, "true");
    // An ASSERT rather than an EXPECT, because the lines below index the first question and would
    // read past an empty list.
    ASSERT_EQ(platform.questions.size(), 1u);
    EXPECT_EQ(platform.questions[0].ok_label, "はい");
    EXPECT_EQ(platform.questions[0].cancel_label, "いいえ");
    EXPECT_EQ(platform.questions[0].kind, MessageKind::Info);

    const Answer shown = send(
        R"({"kind":"service","name":"show_message","args":{"message":"m","title":"t","kind":"warning"}})");
    EXPECT_EQ(shown.text, "null");
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].kind, MessageKind::Warning);
}

TEST_F(PageBridgeTest, RefusesBadServiceArguments) {
    struct Case {
        std::string message;
        std::string error;
    };
    // The error names the service and the exact argument at fault. A missing label, an unknown box
    // kind and a value of the wrong type each have their own wording.
    const Case cases[] = {
        {R"({"kind":"service","name":"ask_confirm","args":{"message":"m","cancelLabel":"c"}})",
         "invalid arguments for service ask_confirm: missing argument okLabel"},
        {R"({"kind":"service","name":"show_message","args":{"message":"m","kind":"loud"}})",
         "invalid arguments for service show_message: unknown box kind loud"},
        {R"({"kind":"service","name":"show_message","args":{"message":3}})",
         "invalid arguments for service show_message: argument message is not a string"},
    };
    for (const Case& c : cases) {
        const Answer answer = send(c.message);
        EXPECT_FALSE(answer.ok);
        EXPECT_EQ(answer.text, c.error);
    }
    // Arguments are checked in full before a dialog opens, so a bad request never puts a box on
    // the screen.
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_TRUE(platform.questions.empty());
}

TEST_F(PageBridgeTest, OpensOnlyAllowedAddresses) {
    const Answer refused =
        send(R"({"kind":"service","name":"open_url","args":{"url":"file:///etc/passwd"}})");
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.text, "address not allowed: file:///etc/passwd");
    // The scheme is checked in the bridge, before the platform is asked, so the file address never
    // gets as far as being opened.
    EXPECT_TRUE(platform.opened.empty());

    EXPECT_EQ(
        send(R"({"kind":"service","name":"open_url","args":{"url":"https://example.com/"}})").text,
        "null");
    EXPECT_EQ(platform.opened, std::vector<std::string>{"https://example.com/"});

    platform.open_error = "Operation not supported";
    const Answer failed =
        send(R"({"kind":"service","name":"open_url","args":{"url":"https://example.com/"}})");
    EXPECT_FALSE(failed.ok);
    // The platform's own error text reaches the page unchanged, without a prefix from the bridge.
    EXPECT_EQ(failed.text, "Operation not supported");
}

TEST(PageEventScript, CallsTheDispatcherWithJsonText) {
    // The typeof test comes first, so the script gives false instead of throwing while the page
    // has not yet defined its dispatcher. Comparing with true makes the result a plain boolean
    // that tells whether the event was taken. The second argument goes in as ready JSON text, so
    // null appears without quotes.
    EXPECT_EQ(
        page_event_script("menu:reload", "null"),
        R"((typeof window.__qmDispatch === "function") && window.__qmDispatch("menu:reload", "null") === true)");
    // A space is not allowed in an event name, so no script is made. Callers have to treat the
    // empty text as an event that cannot be sent.
    EXPECT_EQ(page_event_script("menu reload", "null"), "");
}

}  // namespace
}  // namespace qm
