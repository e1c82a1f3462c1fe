#include "app/core/JoinLink.h"

#include <gtest/gtest.h>

namespace {

using Problem = JoinLink::Problem;

struct LinkCase {
    const char* text;
    Problem problem;
    const char* pin = "";
    const char* socketUrl = "";
    const char* apiUrl = "";
};

class JoinLinkParse : public testing::TestWithParam<LinkCase> {};

TEST_P(JoinLinkParse, ReadsTheRoomAndServerOrSaysWhatIsWrong) {
    const LinkCase& c = GetParam();
    const JoinLink::Parsed parsed = JoinLink::Parse(c.text);
    EXPECT_EQ(parsed.problem, c.problem) << c.text;
    EXPECT_EQ(parsed.pin, c.pin) << c.text;
    EXPECT_EQ(parsed.socketUrl, c.socketUrl) << c.text;
    EXPECT_EQ(parsed.apiUrl, c.apiUrl) << c.text;
}

const std::string LONG_HOST = "http://" + std::string(3000, 'a') + ".example/join/ABC123";

INSTANTIATE_TEST_SUITE_P(
    Cases, JoinLinkParse,
    testing::Values(
        // The two forms, and what each gives.
        LinkCase{"whovote://join/K7Q2ZD?server=http://10.0.0.5:3000", Problem::None, "K7Q2ZD", "http://10.0.0.5:3000",
                 "http://10.0.0.5:3000/api/v1"},
        LinkCase{"http://10.0.0.5:3000/join/K7Q2ZD", Problem::None, "K7Q2ZD", "http://10.0.0.5:3000",
                 "http://10.0.0.5:3000/api/v1"},
        LinkCase{"https://games.example/join/k7q2zd/", Problem::None, "K7Q2ZD", "https://games.example",
                 "https://games.example/api/v1"},
        LinkCase{"  WHOVOTE://JOIN/K7Q2ZD?server=wss%3A%2F%2Fgames.example%3A8443  ", Problem::None, "K7Q2ZD",
                 "wss://games.example:8443", "https://games.example:8443/api/v1"},
        LinkCase{"whovote://join/K7Q2ZD?server=http://[::1]:3000", Problem::None, "K7Q2ZD", "http://[::1]:3000",
                 "http://[::1]:3000/api/v1"},
        // No server: the room on the server the game already uses.
        LinkCase{"whovote://join/K7Q2ZD", Problem::None, "K7Q2ZD"},
        LinkCase{"whovote://join/K7Q2ZD?lang=fi", Problem::None, "K7Q2ZD"},
        // Not a join link at all.
        LinkCase{"", Problem::NotALink},
        LinkCase{"K7Q2ZD", Problem::NotALink},
        LinkCase{"whovote://play/K7Q2ZD", Problem::NotALink},
        LinkCase{"whovote://join", Problem::NotALink},
        LinkCase{"whovote://join/K7Q2ZD/extra", Problem::NotALink},
        LinkCase{"whovote://eve@join/K7Q2ZD", Problem::NotALink},
        LinkCase{"whovote://join/K7Q2ZD#x", Problem::NotALink},
        LinkCase{"file:///join/K7Q2ZD", Problem::NotALink},
        LinkCase{"javascript:alert(1)//join/K7Q2ZD", Problem::NotALink},
        LinkCase{"http://10.0.0.5:3000/K7Q2ZD", Problem::NotALink},
        LinkCase{"http://10.0.0.5:3000/join/K7Q2ZD?next=http://evil.example", Problem::NotALink},
        LinkCase{LONG_HOST.c_str(), Problem::NotALink},
        // The PIN.
        LinkCase{"whovote://join/K7Q2Z?server=http://10.0.0.5:3000", Problem::BadPin},
        LinkCase{"whovote://join/K7Q2ZDX", Problem::BadPin},
        LinkCase{"whovote://join/K7%20Q2Z", Problem::BadPin},
        LinkCase{"http://10.0.0.5:3000/join/K7Q2Z%C3%96", Problem::BadPin},
        LinkCase{"whovote://join/?server=http://10.0.0.5:3000", Problem::BadPin},
        // The server.
        LinkCase{"whovote://join/K7Q2ZD?server=", Problem::BadServer},
        LinkCase{"whovote://join/K7Q2ZD?server=10.0.0.5:3000", Problem::BadServer},
        LinkCase{"whovote://join/K7Q2ZD?server=file:///etc/passwd", Problem::BadServer},
        LinkCase{"whovote://join/K7Q2ZD?server=ftp://10.0.0.5", Problem::BadServer},
        LinkCase{"whovote://join/K7Q2ZD?server=http://eve:secret@10.0.0.5:3000", Problem::BadServer},
        LinkCase{"whovote://join/K7Q2ZD?server=http://10.0.0.5:3000/other/path", Problem::BadServer},
        LinkCase{"whovote://join/K7Q2ZD?server=http://a.example&server=http://b.example", Problem::BadServer},
        LinkCase{"http://eve:secret@10.0.0.5:3000/join/K7Q2ZD", Problem::BadServer}));

TEST(JoinLink, BothFormsAreMadeFromTheSocketServerAndReadBack) {
    const struct {
        const char* socketUrl;
        const char* app;
        const char* web;
    } cases[] = {
        {"http://192.168.1.20:3000", "whovote://join/K7Q2ZD?server=http://192.168.1.20:3000",
         "http://192.168.1.20:3000/join/K7Q2ZD"},
        {"wss://games.example/", "whovote://join/K7Q2ZD?server=wss://games.example", "https://games.example/join/K7Q2ZD"},
    };
    for (const auto& c : cases) {
        const std::string app = JoinLink::AppLink("k7q2zd", c.socketUrl);
        const std::string web = JoinLink::WebLink("k7q2zd", c.socketUrl);
        EXPECT_EQ(app, c.app);
        EXPECT_EQ(web, c.web);
        for (const std::string& link : {app, web}) {
            const JoinLink::Parsed back = JoinLink::Parse(link);
            EXPECT_TRUE(back.ok()) << link;
            EXPECT_EQ(back.pin, "K7Q2ZD") << link;
        }
    }
    // Nothing is made of a PIN or a server that would not read back.
    EXPECT_EQ(JoinLink::AppLink("K7Q2", "http://192.168.1.20:3000"), "");
    EXPECT_EQ(JoinLink::WebLink("K7Q2ZD", "http://192.168.1.20:3000/api/v1"), "");
    EXPECT_EQ(JoinLink::WebLink("K7Q2ZD", ""), "");
}

TEST(JoinLink, EveryProblemHasItsOwnText) {
    EXPECT_STREQ(JoinLink::ProblemText(Problem::None), "");
    EXPECT_STRNE(JoinLink::ProblemText(Problem::NotALink), JoinLink::ProblemText(Problem::BadPin));
    EXPECT_STRNE(JoinLink::ProblemText(Problem::BadPin), JoinLink::ProblemText(Problem::BadServer));
}

} // namespace
