/*
 * Tests the spell checker: single-word checks and suggestions, scanning a text for misspellings,
 * an interactive run that edits a target through decide and confirm callbacks, saving the user
 * dictionary, and using dictionary files placed in the checker's folder. Each test works in its
 * own scratch folder, so the user dictionary starts empty.
 */
#include "platform/spell/SpellCheck.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace spell;

namespace {

// A text held in memory, as an editor would hold it.
class TextTarget : public TSpellTarget {
public:
    explicit TextTarget(QString t) : value(std::move(t)) {}
    QString text() const override { return value; }
    // Edits go into value, so a test can compare the final text after a run.
    void replace(int Start, int Length, const QString &With) override { value.replace(Start, Length, With); }
    void select(int, int) override {}
    QString value;
};

// Each scan restarts just past the last hit, so "cieling x" finds start 0 and length 7, then scans
// from 7. The loop ends when NextMisspelling returns nothing.
std::vector<QString> misspellings(const TSpellChecker &c, const QString &text)
{
    std::vector<QString> out;
    int from = 0;
    while (auto s = NextMisspelling(c, text, from)) {
        out.push_back(text.mid(s->start, s->length));
        from = s->start + s->length;
    }
    return out;
}

}  // namespace

TEST(SpellCheck, FindsUnknownWordsIncludingCapitalsAndDigits)
{
    testsupport::ScratchDir dir;
    TSpellChecker c(dir.path());
    EXPECT_TRUE(c.check("ceiling"));
    EXPECT_FALSE(c.check("cieling"));
    EXPECT_TRUE(c.suggest("cieling").contains("ceiling"));
    EXPECT_LE(c.suggest("xq", 10).size(), 10);
    // Apostrophes, bare numbers and the foot mark pass, but a word in capitals and a digit-letter
    // mix are flagged.
    EXPECT_EQ(misspellings(c, "The cieling is wet; don't panic. CIELING 12x 8'"),
              (std::vector<QString>{"cieling", "CIELING", "12x"}));
}

TEST(SpellCheck, RunChangesIgnoresAndAddsAfterConfirming)
{
    testsupport::ScratchDir dir;
    TSpellChecker c(dir.path());
    TextTarget t("Teh cieling over teh sink, per Okafor and Brandvold. Zzyzx zzyzx.");
    std::vector<QString> asked;
    // Words with no listed decision are ignored once, and every word asked is recorded in order.
    auto decide = [&](const QString &w, const QStringList &) -> TSpellDecision {
        asked.push_back(w);
        if (w == "Teh")
            return {TSpellDecision::Change, "The"};
        if (w == "teh")
            return {TSpellDecision::ChangeAll, "the"};
        if (w == "cieling")
            return {TSpellDecision::Change, "ceiling"};
        if (w == "Okafor" || w == "Brandvold")
            return {TSpellDecision::Add, {}};
        if (w == "Zzyzx")
            return {TSpellDecision::IgnoreAll, {}};
        return {TSpellDecision::Ignore, {}};
    };
    std::vector<QString> confirmed;
    // Only Add decisions reach confirm here, so only the two names are recorded.
    auto confirm = [&](const QString &w) {
        confirmed.push_back(w);
        return w == "Okafor";   // the user declines the second
    };
    EXPECT_TRUE(RunSpellCheck(c, t, decide, confirm));
    EXPECT_EQ(t.value, "The ceiling over the sink, per Okafor and Brandvold. Zzyzx zzyzx.");
    // "zzyzx" is still asked after IgnoreAll on "Zzyzx", so ignoring matches the exact case.
    EXPECT_EQ(asked, (std::vector<QString>{"Teh", "cieling", "teh", "Okafor", "Brandvold", "Zzyzx", "zzyzx"}));
    EXPECT_EQ(confirmed, (std::vector<QString>{"Okafor", "Brandvold"}));
    // Only the confirmed name is saved, ending with CRLF.
    EXPECT_EQ(testsupport::readFile(dir / "USERDCT.TXT"), "Okafor\r\n");

    // The user dictionary is read by the next checker.
    TSpellChecker again(dir.path());
    EXPECT_TRUE(again.check("Okafor"));
    EXPECT_FALSE(again.check("Brandvold"));

    // Stop ends the run where it is.
    TextTarget stop("cieling cieling");
    int n = 0;
    // Stop makes the run return false after the first decision, leaving the second word unasked.
    EXPECT_FALSE(RunSpellCheck(
        again, stop, [&](const QString &, const QStringList &) { ++n; return TSpellDecision{TSpellDecision::Stop, {}}; },
        [](const QString &) { return true; }));
    EXPECT_EQ(n, 1);
}

TEST(SpellCheck, DictionaryOfTheFolderWins)
{
    testsupport::ScratchDir dir;
    // These folder files replace the built-in word list, so "ceiling" becomes unknown.
    testsupport::writeFile(dir / "english.aff", "SET UTF-8\n");
    testsupport::writeFile(dir / "english.dic", "1\nqjvword\n");
    testsupport::writeFile(dir / "userdct.txt", "Harmon\r\n");
    TSpellChecker c(dir.path());
    EXPECT_TRUE(c.check("qjvword"));
    EXPECT_FALSE(c.check("ceiling"));
    EXPECT_TRUE(c.check("Harmon")) << "the user dictionary found without regard to case";
}
