/*
 * Checks how translation tables are found, read and applied, and how plural forms are chosen. The
 * fixture writes small JSON tables, two of them unusable, into a temporary folder, and each test
 * builds its own localization object on that folder, so what one object has cached does not reach
 * another. Log lines are counted to prove that a bad table or a missing key is reported once. The
 * last tests turn to the shipped tables and to the plural rules, and those that need the shipped
 * tables skip themselves when there are none.
 */
#include "platform/PluralRules.h"
#include "platform/qt/QtLocalization.h"

#include "LogCapture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::QtLocalization;

namespace {

class QtLocalizationTest : public ::testing::Test {
protected:
    // The tables differ on purpose of the tests: German lacks "Two" and "Count", "Count" holds a
    // number instead of a text, one file breaks off in the middle of its JSON, and one is valid
    // JSON but an array at the top.
    void SetUp() override {
        Write("en.json", R"({"NoInternet":"No internet connection","NeedPlayers":"Need {[MinPlayer]} players",
                            "Two":"{[A]} and {[B]} and {[A]}","Count":5})");
        Write("de.json", R"({"NoInternet":"Keine Internetverbindung","NeedPlayers":"Mindestens {[MinPlayer]} Spieler"})");
        Write("ar.json", R"({"NoInternet":"لا يوجد اتصال"})");
        Write("broken.json", R"({"NoInternet": )");
        Write("list.json", R"(["not", "a", "table"])");
    }
    // Opening for writing empties an existing file, so a test can call this again to replace a
    // table while a localization object is alive. A failed assertion here leaves only this helper;
    // the test goes on, marked as failed.
    void Write(const QString& name, const QByteArray& text) {
        QFile f(dir.path() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    std::string Folder() const { return dir.path().toStdString(); }
    QTemporaryDir dir;
};

TEST_F(QtLocalizationTest, LoadsOnlyTablesThatAreFlatObjects) {
    LogCapture logs;
    QtLocalization l10n(Folder());
    // Asking for the list comes before the log counts because it makes the object look at every
    // table, and only then are the two bad ones reported. The list comes back sorted by code.
    EXPECT_EQ(l10n.Languages(), (std::vector<std::string>{"ar", "de", "en"}));
    EXPECT_EQ(logs.Count("broken.json"), 1u);
    EXPECT_EQ(logs.Count("list.json"), 1u);
    EXPECT_EQ(l10n.CurrentLanguage(), "en");
    // A number is not a text: skipped, so the key shows.
    EXPECT_EQ(l10n.Translate("Count"), "Count");
}

TEST_F(QtLocalizationTest, PlaceholdersAreReplacedAfterTranslation) {
    QtLocalization l10n(Folder(), "de");
    EXPECT_EQ(l10n.Translate("NeedPlayers", {{"MinPlayer", "3"}}), "Mindestens 3 Spieler");
    ASSERT_TRUE(l10n.SetCurrentLanguage("en"));
    EXPECT_EQ(l10n.Translate("NeedPlayers", {{"MinPlayer", "3"}}), "Need 3 players");
    // Every occurrence; unknown placeholders stay; a value is not expanded again.
    EXPECT_EQ(l10n.Translate("Two", {{"A", "x"}}), "x and {[B]} and x");
    // The value of A looks like the placeholder B but must stay as it is. Replacing A first and
    // then B over the whole text would give "y and y and y".
    EXPECT_EQ(l10n.Translate("Two", {{"A", "{[B]}"}, {"B", "y"}}), "{[B]} and y and {[B]}");
    EXPECT_EQ(l10n.Translate("NeedPlayers"), "Need {[MinPlayer]} players");
}

TEST_F(QtLocalizationTest, MissingKeyShowsAsTheKeyAndIsLoggedOncePerLanguage) {
    // English has "Two" and German does not, so the result shows that a missing key is not looked
    // up in English. Three calls, one of them with placeholders, still leave a single log line.
    QtLocalization l10n(Folder(), "de");
    LogCapture logs;
    EXPECT_EQ(l10n.Translate("Two"), "Two");
    EXPECT_EQ(l10n.Translate("Two"), "Two");
    EXPECT_EQ(l10n.Translate("Two", {{"A", "x"}}), "Two");
    EXPECT_EQ(logs.Count("Two"), 1u);
    EXPECT_EQ(l10n.Translate("Something went wrong!"), "Something went wrong!");
    EXPECT_EQ(logs.Count("Something went wrong!"), 1u);
}

TEST_F(QtLocalizationTest, LanguageChangesOnlyToKnownTablesAndTellsListeners) {
    QtLocalization l10n(Folder(), "en");
    std::vector<std::string> changes;
    auto sub = l10n.OnLanguageChanged().Subscribe([&](const std::string& code) { changes.push_back(code); });
    EXPECT_FALSE(l10n.SetCurrentLanguage("fi"));
    EXPECT_EQ(l10n.CurrentLanguage(), "en");
    // Choosing the language already in use succeeds but tells nobody, and the refused "fi" tells
    // nobody either, so the recorded changes hold only "de" and "ar".
    EXPECT_TRUE(l10n.SetCurrentLanguage("en"));
    EXPECT_TRUE(l10n.SetCurrentLanguage("de"));
    EXPECT_EQ(l10n.Translate("NoInternet"), "Keine Internetverbindung");
    EXPECT_FALSE(l10n.IsRightToLeft());
    EXPECT_TRUE(l10n.SetCurrentLanguage("ar"));
    EXPECT_TRUE(l10n.IsRightToLeft());
    EXPECT_EQ(changes, (std::vector<std::string>{"de", "ar"}));
    EXPECT_TRUE(l10n.HasLanguage("de"));
    EXPECT_FALSE(l10n.HasLanguage("fi"));
    // The name of a language is known without a table for it: there is no "nb" file here. An
    // unknown code gives no value rather than an empty name.
    EXPECT_NE(l10n.LanguageName("nb").value_or("").find("Norwegian"), std::string::npos);
    EXPECT_EQ(l10n.LanguageName("zz"), std::nullopt);
}

// The start reads only the table it shows; another is read (and a bad one reported) once, when
// first asked for.
TEST_F(QtLocalizationTest, TablesAreReadWhenFirstNeededAndOnce) {
    LogCapture logs;
    QtLocalization l10n(Folder(), "de");
    EXPECT_EQ(l10n.Translate("NoInternet"), "Keine Internetverbindung");
    EXPECT_EQ(logs.Count("broken.json"), 0u);
    // Rewritten after the object was built but before English was first needed, so the new text
    // must appear. The second rewrite comes after that first read and must not be seen, even when
    // the language is left and chosen again.
    Write("en.json", R"({"NoInternet":"Offline"})");
    ASSERT_TRUE(l10n.SetCurrentLanguage("en"));
    EXPECT_EQ(l10n.Translate("NoInternet"), "Offline");
    Write("en.json", R"({"NoInternet":"Read twice"})");
    ASSERT_TRUE(l10n.SetCurrentLanguage("de"));
    ASSERT_TRUE(l10n.SetCurrentLanguage("en"));
    EXPECT_EQ(l10n.Translate("NoInternet"), "Offline");
    // Four requests for the same bad table, through two different methods, must all fail yet add
    // up to one log line: the failure is remembered too.
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(l10n.HasLanguage("broken"));
        EXPECT_FALSE(l10n.SetCurrentLanguage("broken"));
    }
    EXPECT_EQ(logs.Count("broken.json"), 1u);
    EXPECT_EQ(l10n.CurrentLanguage(), "en");
    // A start language whose table is bad falls back to English (as the file is now).
    QtLocalization fallback(Folder(), "list");
    EXPECT_EQ(fallback.CurrentLanguage(), "en");
    EXPECT_EQ(fallback.Translate("NoInternet"), "Read twice");
}

TEST_F(QtLocalizationTest, UnknownStartLanguageFallsBackToEnglish) {
    QtLocalization l10n(Folder(), "xx");
    EXPECT_EQ(l10n.CurrentLanguage(), "en");
    // With no folder there is no English to fall back to either, and the key itself is the text.
    QtLocalization none((dir.path() + "/empty").toStdString(), "de");
    EXPECT_EQ(none.Translate("NoInternet"), "NoInternet");
}

// The tables the game ships, when they are there: each must load as a table of texts.
TEST(ShippedTranslations, EveryTableLoads) {
    // The environment variable takes precedence over the folder compiled in, so the same test
    // program can check another set of assets.
    const QString folder = qEnvironmentVariable("WHOVOTE_ASSETS_DIR", WHOVOTE_ASSETS_DIR) + "/translations";
    const QStringList files = QDir(folder).entryList({"*.json"}, QDir::Files);
    if (files.isEmpty()) GTEST_SKIP() << "no translation tables in " << folder.toStdString();
    LogCapture logs;
    QtLocalization l10n(folder.toStdString());
    // A table that fails to load is left out of the list, so the two numbers agree only if every
    // file is usable.
    EXPECT_EQ(l10n.Languages().size(), std::size_t(files.size()));
    EXPECT_EQ(logs.Count("skipped"), 0u);
}

TEST(PluralRules, CategoriesOfTheGamesLanguages) {
    struct Case {
        const char* code;
        long long n;
        const char* category;
    };
    // English takes "one" for 1 alone, not for numbers ending in 1, so 21 is "other"; the sign is
    // ignored, so -1 is "one". An exact million is "many" in French and two million in Spanish. An
    // unknown code behaves like English here.
    const Case cases[] = {
        {"en", 1, "one"}, {"en", 0, "other"}, {"en", 2, "other"}, {"en", 21, "other"}, {"en", -1, "one"},
        {"de", 1, "one"}, {"fi", 1, "one"}, {"fi", 12, "other"}, {"sv", 1, "one"}, {"da", 0, "other"},
        {"nb", 1, "one"}, {"nl", 2, "other"},
        // French: 0 and 1 are singular.
        {"fr", 0, "one"}, {"fr", 1, "one"}, {"fr", 2, "other"}, {"fr", 1000000, "many"},
        {"es", 1, "one"}, {"es", 0, "other"}, {"es", 2000000, "many"}, {"it", 1, "one"}, {"pt", 1, "one"},
        {"pt", 0, "other"},
        {"xx", 1, "one"}, {"xx", 3, "other"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(platform::PluralRules::Category(c.code, c.n), c.category) << c.code << " " << c.n;
}

// A counting text takes the form of its count in every shipped language, and a key without
// plural forms is the plain translation.
TEST(ShippedTranslations, CountedTextsTakeThePluralFormOfTheirCount) {
    const QString folder = qEnvironmentVariable("WHOVOTE_ASSETS_DIR", WHOVOTE_ASSETS_DIR) + "/translations";
    if (QDir(folder).entryList({"*.json"}, QDir::Files).isEmpty()) GTEST_SKIP() << "no translation tables";
    QtLocalization l10n(folder.toStdString());
    struct Case {
        const char* code;
        long long n;
        const char* text;
    };
    const Case cases[] = {
        {"en", 1, "You need at least 1 player"},
        {"en", 3, "You need at least 3 players"},
        {"fi", 1, "Tarvitaan vähintään 1 pelaaja"},
        {"fi", 3, "Tarvitaan vähintään 3 pelaajaa"},
        {"de", 1, "Ihr braucht mindestens 1 Spieler"},
        {"fr", 1, "Il faut au moins 1 joueur"},
        {"es", 2, "Necesitáis al menos 2 jugadores"},
        {"it", 1, "Serve almeno 1 giocatore"},
        {"nl", 1, "Jullie hebben minstens 1 speler nodig"},
        {"pt", 1, "É preciso pelo menos 1 jogador"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(l10n.SetCurrentLanguage(c.code));
        // The count is passed twice: as a number it selects the form, and as a placeholder value
        // it appears in the text. With 3 in English, the plural text is chosen and then "3" filled
        // in.
        EXPECT_EQ(l10n.TranslatePlural("MIN_PLAYERS", c.n, {{"MinPlayer", std::to_string(c.n)}}), c.text) << c.code;
    }
    for (const std::string& code : l10n.Languages()) {
        ASSERT_TRUE(l10n.SetCurrentLanguage(code));
        EXPECT_TRUE(l10n.HasTerm("MIN_PLAYERS.one")) << code << " has the singular";
        EXPECT_EQ(l10n.TranslatePlural("NoInternet", 1), l10n.Translate("NoInternet")) << code;
    }
}

} // namespace
