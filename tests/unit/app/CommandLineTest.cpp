/*
 * Feeds argument lists to the command line parser, first to see which are accepted and then to see
 * where the values end up. Parse returns an optional that is empty when the arguments are refused,
 * and each list gets a new CommandLine, so nothing carries over between them.
 */
#include "QtTestApp.h"
#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace {

// The arguments come without the program name, which the loop puts in front.
struct ParseCase {
    QStringList args;
    bool ok;
};

TEST(CommandLineTest, ProfileLanguageAddressesAndDebugNamesAreChecked) {
    testsupport::EnsureQtApp();
    // Most options have a value that passes beside ones that do not: "fi" is a language, "FI" and
    // "finnish" are not. A popup may be named several times, but only one join link is allowed,
    // whether given by option or as a bare argument.
    const ParseCase cases[] = {
        {{"--profile", "alice_2"}, true},
        {{"--profile", "../evil"}, false},
        {{"--profile", "a b"}, false},
        {{"--lang", "fi"}, true},
        {{"--lang", "FI"}, false},
        {{"--lang", "finnish"}, false},
        {{"--api-url", "http://127.0.0.1:3000/api/v1"}, true},
        {{"--api-url", "ftp://127.0.0.1/api"}, false},
        {{"--api-url", "ws://127.0.0.1:3000"}, false},
        {{"--socket-url", "wss://games.example.org"}, true},
        {{"--socket-url", "127.0.0.1:3000"}, false},
        {{"--show", "LobbyView"}, true},
        {{"--show", "JoinGameView:ABC123"}, true},
        {{"--show", "NoSuchView"}, false},
        {{"--popup", "loader", "--popup", "info-two"}, true},
        {{"--popup", "fireworks"}, false},
        // A link is checked by the App (which can show why it is refused), not here.
        {{"--join", "not a link"}, true},
        {{"whovote://join/K7Q2ZD"}, true},
        {{"--join", "whovote://join/K7Q2ZD", "whovote://join/ABCDEF"}, false},
        {{"whovote://join/K7Q2ZD", "whovote://join/ABCDEF"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        CommandLine commandLine;
        const auto options = commandLine.Parse(QStringList{"whovote"} + c.args);
        EXPECT_EQ(options.has_value(), c.ok);
    }
}

TEST(CommandLineTest, ValuesReachTheOptions) {
    testsupport::EnsureQtApp();
    CommandLine commandLine;
    const auto o = commandLine.Parse({"whovote", "--profile", "bob", "--lang", "nb", "--api-url", "http://h:1/api/v1",
                                      "--socket-url", "http://h:1", "--popup", "loader", "--popup", "common"});
    // Asserted first, because reading through an empty optional is undefined.
    ASSERT_TRUE(o);
    EXPECT_EQ(o->profile, "bob");
    EXPECT_EQ(o->language, "nb");
    EXPECT_EQ(o->apiUrl, "http://h:1/api/v1");
    EXPECT_EQ(o->socketUrl, "http://h:1");
    // A repeated option adds to the list and keeps the order given.
    EXPECT_EQ(o->debugPopups, (QStringList{"loader", "common"}));
    // With no arguments the profile is still named, "default", while language and link stay empty
    // to mark them as not given.
    const auto d = CommandLine().Parse({"whovote"});
    ASSERT_TRUE(d);
    EXPECT_EQ(d->profile, "default");
    EXPECT_TRUE(d->language.isEmpty());
    EXPECT_TRUE(d->joinLink.isEmpty());
    // The desktop opens a link as the one argument; --join says the same.
    for (const QStringList& args : {QStringList{"whovote", "whovote://join/K7Q2ZD?server=http://h:1"},
                                    QStringList{"whovote", "--join", "whovote://join/K7Q2ZD?server=http://h:1"}}) {
        const auto j = CommandLine().Parse(args);
        ASSERT_TRUE(j);
        EXPECT_EQ(j->joinLink, "whovote://join/K7Q2ZD?server=http://h:1");
    }
}

} // namespace
