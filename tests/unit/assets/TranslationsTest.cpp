// The translation tables are data, so nothing but these checks stands between a forgotten key
// and a raw key on a player's screen, or between a mistyped placeholder and a text that shows
// "{[MinPlayer]}" instead of a number.

#include "AssetTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <regex>
#include <set>

namespace {

using namespace assets_test;

// Keys that popups and screens pass exactly as written; the English table must hold them all.
const std::vector<std::string> kGameKeys = {
    "NoInternet", "Close", "Retry", "Something went wrong!", "BattleFinishHost",
    "BattleFinishLast", "SomeoneLeftGame", "Reconnected!, Tap on continue to proceed", "Continue",
    "Do you want to exit", "Yes", "No", "Update Available", "Update", "Image was not uploaded",
    "GENERAL SHARE", "Please Enter a Name", "Player name must not be empty",
    "Please add profile image", "Profile image must not be empty",
    "Need file and media permission", "Need Camera Permission", "Redirecting to App Settings",
    "Open Settings", "CannotShareSnapchat", "CannotShareInstagram",
    "Cannot Share your Victory\nWhatsapp not installed", "MIN_PLAYERS", "MIN_PLAYERS.one",
    "PERCENTAGE_VOTES_WINNER_SELF", "PERCENTAGE_VOTES_WINNER", "YOUR_VOTES", "PERCENTAGE_VOTE",
    "ZERO_VOTES", "2 Random players are picked",
    // Our own screen texts that code looks up by name.
    "LANGUAGE_NAME", "BTN_DONE", "BTN_CREATE", "BTN_JOIN", "ENTER_PLAYER_OR", "GAME_PIN",
    "LEVEL_MILD", "LEVEL_SPICY", "LEVEL_WILD", "THEME_FRIENDS", "THEME_FAMILY", "THEME_PARTY",
    "THEME_OFFICE", "THEME_SECRETS", "THEME_LOVE", "HOST_WAITING", "HOST_CHANGED", "KICKED_BY_HOST", "KICK_CONFIRM"};

// Placeholders that the screens fill in after translation, with the key that carries them.
const std::map<std::string, std::multiset<std::string>> kGamePlaceholders = {
    {"MIN_PLAYERS", {"{[MinPlayer]}"}},
    {"MIN_PLAYERS.one", {"{[MinPlayer]}"}},
    {"PERCENTAGE_VOTES_WINNER_SELF", {"{[percentVote]}"}},
    {"PERCENTAGE_VOTES_WINNER", {"{[percentVote]}", "{[maxVotedPlayer.name]}"}},
    {"YOUR_VOTES", {"{[selfVotes]}"}},
    {"PERCENTAGE_VOTE", {"{[percentVote]}"}},
    {"2 Random players are picked", {"{[BATTLEPLAYER1]}", "{[BATTLEPLAYER2]}"}},
    {"HOST_WAITING", {"{[HostName]}"}},
    {"HOST_CHANGED", {"{[HostName]}"}},
    {"KICK_CONFIRM", {"{[PlayerName]}"}}};

// Texts that are rightly the same word as in English (checked by a speaker, not copied).
const std::set<std::pair<std::string, std::string>> kSameAsEnglish = {
    {"da", "LEVEL_MILD"}, {"nb", "LEVEL_MILD"}, {"nl", "LEVEL_MILD"}, {"sv", "LEVEL_MILD"},
    {"de", "LEVEL_WILD"}, {"nl", "LEVEL_WILD"}, {"de", "THEME_PARTY"}, {"fr", "THEME_SECRETS"},
    {"es", "No"}, {"it", "No"}};

// Collects each well-formed placeholder with its delimiters, so "{[a]} and {[a]}" gives two equal
// entries. The multiset keeps that count but drops the order, which lets a translation move its
// placeholders around but not lose or repeat one.
std::multiset<std::string> Placeholders(const std::string& text) {
    // The inner class excludes braces and square brackets, so one match can't run from the start
    // of one placeholder to the end of the next.
    static const std::regex placeholder(R"(\{\[[^\]\[{}]*\]\})");
    std::multiset<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder);
         it != std::sregex_iterator(); ++it)
        found.insert(it->str());
    return found;
}

// A "{[" or "]}" outside a well-formed placeholder is a typo that would show on screen.
bool HasBrokenPlaceholder(const std::string& text) {
    // This must stay the same pattern as in Placeholders(). Whatever counts as well formed there
    // is cut out here, and a delimiter still left in the rest has lost its partner: "{[MinPlayer]
    // Spieler" matches nothing and keeps its "{[".
    static const std::regex placeholder(R"(\{\[[^\]\[{}]*\]\})");
    const auto rest = std::regex_replace(text, placeholder, "");
    return rest.find("{[") != std::string::npos || rest.find("]}") != std::string::npos;
}

// An empty text counts as blank too, since all_of holds on an empty range. The range from tab to
// carriage return covers the ASCII line and tab controls, and the unsigned char keeps UTF-8 bytes
// above 127 from turning negative; those bytes count as text.
bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

std::string Join(const std::vector<std::string>& items) {
    std::string out;
    // The inner parentheses build a std::string first; without them the expression would try to
    // add two character pointers. The items Yes and No come out as "Yes", "No", each in its own
    // quotes.
    for (const auto& item : items) out += (out.empty() ? "" : ", ") + ("\"" + item + "\"");
    return out;
}

// Loads the tables once and shares them between the tests below, which only read them. A file that
// can't be used still gets an entry, with its problems filled in, so at(code) finds one for each
// listed language.
class TranslationsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        for (const auto& code : kLanguageCodes) tables()[code] = LoadTable(code);
    }
    // The map is a local static, so it is built on first use and does not depend on the order in
    // which globals of different files are set up.
    static std::map<std::string, Table>& tables() {
        static std::map<std::string, Table> loaded;
        return loaded;
    }
    // at() throws instead of adding an empty table, so a missing "en" entry can't pass for a table
    // without keys.
    static const Table& english() { return tables().at("en"); }
};

// --- The reader itself: each broken file must be reported, not half-read. ---

struct BadTableCase {
    const char* name;
    const char* text;
    const char* problem;
    // GoogleTest finds this through the argument's type and prints the short name for a parameter,
    // not the raw bytes of the struct, one of which is deliberately not valid UTF-8.
    friend void PrintTo(const BadTableCase& c, std::ostream* os) { *os << c.name; }
};

class TableReader : public ::testing::TestWithParam<BadTableCase> {};

TEST_P(TableReader, ReportsWhyAFileIsNotATable) {
    const auto table = ParseTable(GetParam().text);
    // This has to be an ASSERT: the next check calls front(), which is undefined on an empty
    // vector.
    ASSERT_FALSE(table.problems.empty()) << GetParam().name;
    EXPECT_NE(table.problems.front().find(GetParam().problem), std::string::npos)
        << table.problems.front();
}

// The first three cases end in the parser's exception, the others in a check made by ParseTable
// itself. The bad UTF-8 literal is split after \xdf because a hex escape takes in each hex digit
// that follows, and the "e" of "en" is one.
INSTANTIATE_TEST_SUITE_P(Files, TableReader, ::testing::Values(
    BadTableCase{"truncated", R"({"Close": "Close")", "not valid JSON"},
    BadTableCase{"trailing comma", R"({"Close": "Close",})", "not valid JSON"},
    BadTableCase{"bad UTF-8", "{\"Close\": \"Schlie\xdf" "en\"}", "not valid JSON"},
    BadTableCase{"array", R"(["Close"])", "not an object"},
    BadTableCase{"nested object", R"({"Close": {"text": "Close"}})", "is not a text"},
    BadTableCase{"number", R"({"MIN_PLAYERS": 3})", "is not a text"},
    BadTableCase{"duplicate", R"({"Close": "Luk", "Close": "Lukk"})", "duplicate key"}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter name, and the
        // names must differ from each other. "bad UTF-8" becomes "bad_UTF_8".
        std::string name = info.param.name;
        std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
        return name;
    });

// The parameterized cases run under "Files/TableReader", so this plain test with the same suite
// name does not clash with them. Its third value holds JSON inside a string: it must stay one
// text, and "b" must not turn up among the keys.
TEST(TableReader, ReadsAFlatTableInFileOrder) {
    const auto table = ParseTable(R"({"No": "Nej", "Close": "Luk", "nested": "a {\"b\": 1}"})");
    EXPECT_TRUE(table.problems.empty());
    EXPECT_EQ(table.keyOrder, (std::vector<std::string>{"No", "Close", "nested"}));
    EXPECT_EQ(table.texts.at("Close"), "Luk");
}

TEST(PlaceholderScan, FindsWellFormedAndBrokenOnes) {
    EXPECT_EQ(Placeholders("{[a]} and {[b.c]} and {[a]}"),
              (std::multiset<std::string>{"{[a]}", "{[a]}", "{[b.c]}"}));
    EXPECT_FALSE(HasBrokenPlaceholder("Mindestens {[MinPlayer]} Spieler"));
    EXPECT_TRUE(HasBrokenPlaceholder("Mindestens {[MinPlayer] Spieler"));
    EXPECT_TRUE(HasBrokenPlaceholder("Mindestens MinPlayer]} Spieler"));
}

// --- The shipped tables. ---

TEST_F(TranslationsTest, EveryLanguageHasAUsableTable) {
    // A file that doesn't parse leaves its texts empty, and the tests that loop over texts then
    // pass without checking anything. This is the test that names the reason.
    for (const auto& code : kLanguageCodes)
        EXPECT_TRUE(tables().at(code).problems.empty())
            << code << ".json: " << Join(tables().at(code).problems);
}

TEST_F(TranslationsTest, NoTableForALanguageTheGameDoesNotOffer) {
    for (const auto& entry : std::filesystem::directory_iterator(AssetsDir() / "translations")) {
        // The key list, KEYS.md, lives in the same folder and is passed over here.
        if (entry.path().extension() != ".json") continue;
        const auto code = entry.path().stem().string();
        EXPECT_NE(std::find(kLanguageCodes.begin(), kLanguageCodes.end(), code),
                  kLanguageCodes.end())
            << entry.path();
    }
}

TEST_F(TranslationsTest, EnglishHoldsEveryKeyTheGameUses) {
    // The missing keys are gathered first, so a single failure lists them all.
    std::vector<std::string> missing;
    for (const auto& key : kGameKeys)
        if (!english().texts.count(key)) missing.push_back(key);
    EXPECT_TRUE(missing.empty()) << "missing from en.json: " << Join(missing);
    for (const auto& [key, expected] : kGamePlaceholders) {
        // A missing key has been reported just above; the guard keeps at() from throwing and
        // ending the test before the other placeholders are compared.
        if (english().texts.count(key)) {
            EXPECT_EQ(Placeholders(english().texts.at(key)), expected) << key;
        }
    }
}

TEST_F(TranslationsTest, EveryTableHasExactlyTheEnglishKeys) {
    for (const auto& code : kLanguageCodes) {
        // The comparison runs both ways, because equal sizes alone would hide one missing key
        // paired with one misspelled key.
        const auto& texts = tables().at(code).texts;
        std::vector<std::string> missing, extra;
        for (const auto& [key, text] : english().texts)
            if (!texts.count(key)) missing.push_back(key);
        for (const auto& [key, text] : texts)
            if (!english().texts.count(key)) extra.push_back(key);
        EXPECT_TRUE(missing.empty()) << code << ".json lacks " << Join(missing);
        EXPECT_TRUE(extra.empty()) << code << ".json has keys English lacks: " << Join(extra);
    }
}

TEST_F(TranslationsTest, NoTextIsBlank) {
    for (const auto& code : kLanguageCodes)
        for (const auto& [key, text] : tables().at(code).texts)
            EXPECT_FALSE(IsBlank(text)) << code << ": \"" << key << "\"";
}

TEST_F(TranslationsTest, PlaceholdersAndLineBreaksMatchEnglish) {
    for (const auto& code : kLanguageCodes) {
        for (const auto& [key, text] : tables().at(code).texts) {
            // Placeholders() skips malformed ones, so a typo in the English text as well would
            // give two equal sets. This check catches that, and it also covers the English table
            // itself.
            EXPECT_FALSE(HasBrokenPlaceholder(text)) << code << ": \"" << key << "\": " << text;
            const auto en = english().texts.find(key);
            // A key that English lacks is the business of EveryTableHasExactlyTheEnglishKeys; here
            // there is nothing to compare it with.
            if (en == english().texts.end()) continue;
            EXPECT_EQ(Placeholders(text), Placeholders(en->second))
                << code << ": \"" << key << "\": " << text;
            // The parser has already turned \n escapes into real line feeds, so these are the
            // breaks a reader would see.
            EXPECT_EQ(std::count(text.begin(), text.end(), '\n'),
                      std::count(en->second.begin(), en->second.end(), '\n'))
                << code << ": \"" << key << "\" breaks into a different number of lines";
        }
    }
}

TEST_F(TranslationsTest, NoEnglishLeftInOtherTables) {
    for (const auto& code : kLanguageCodes) {
        if (code == "en") continue;
        for (const auto& [key, text] : tables().at(code).texts) {
            const auto en = english().texts.find(key);
            // Only an exact match counts as left over. An entry in kSameAsEnglish permits a match
            // but doesn't demand one, so a listed text may later differ without failing here.
            if (en == english().texts.end() || text != en->second) continue;
            EXPECT_TRUE(kSameAsEnglish.count({code, key}))
                << code << ": \"" << key << "\" is still the English \"" << text << "\"";
        }
    }
}

TEST_F(TranslationsTest, KeysAreWrittenInSortedOrder) {
    // Sorted files keep diffs between languages line-for-line comparable.
    for (const auto& code : kLanguageCodes) {
        // The order as written is needed here: texts is a std::map and would look sorted whatever
        // the file says.
        const auto& order = tables().at(code).keyOrder;
        // Strings compare byte by byte, so capitals come before small letters and a prefix comes
        // first: "MIN_PLAYERS" before "MIN_PLAYERS.one".
        const auto unsorted = std::is_sorted_until(order.begin(), order.end());
        // The message is evaluated only when the check fails, so *unsorted is never read at end().
        EXPECT_TRUE(unsorted == order.end())
            << code << ".json: \"" << *unsorted << "\" is out of order";
    }
}

TEST_F(TranslationsTest, KeyListDocumentsEveryKey) {
    const auto doc = ReadFile(AssetsDir() / "translations" / "KEYS.md");
    // ReadFile returns an empty string for a file it can't open, so this stops on a missing
    // KEYS.md before each key is reported as undocumented.
    ASSERT_FALSE(doc.empty());
    for (const auto& [key, text] : english().texts) {
        // A line feed inside a key is looked up as a backslash followed by "n", which keeps the
        // key on one line of the document.
        auto written = std::regex_replace(key, std::regex("\n"), "\\n");
        // The backticks make the match exact; without them "Update" would be found inside "Update
        // Available".
        EXPECT_NE(doc.find("`" + written + "`"), std::string::npos) << "KEYS.md lacks " << written;
    }
}

}  // namespace
