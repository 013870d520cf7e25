/*
 * Checks that TipText puts the example folders of the "not a full path" message on a line of their
 * own and returns other reasons unchanged. The cases form one table of a reason and the text
 * expected for it, and a single parameterised test compares the two.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/texts.h"
#include "core/tip_text.h"

namespace tarnwick {
namespace {

struct TipCase {
    // Becomes the last part of the test's name, so it must be unique in the table and consist of
    // letters and digits.
    const char* name;
    std::wstring reason;
    std::wstring shown;
};

class TipTextTest : public ::testing::TestWithParam<TipCase> {};

TEST_P(TipTextTest, SetsTheExampleFoldersApart) {
    EXPECT_EQ(TipText(GetParam().reason), GetParam().shown);
}

const std::wstring kRelative =
    std::wstring(texts::kNotFullPathBefore) + L"Updates" + texts::kNotFullPathAfter;

// The line break takes the place of the space before the examples at the end: "zum Beispiel
// \\Server..." becomes "zum Beispiel", a break and "\\Server...". Without that space, as after
// "x:", or with nothing before the examples, the text stays whole.
INSTANTIATE_TEST_SUITE_P(
    Reasons, TipTextTest,
    ::testing::Values(
        TipCase{"RelativePath", kRelative,
                L"Der Pfad \"Updates\" ist kein vollständiger Pfad. Bitte geben Sie das "
                L"Verzeichnis mit Laufwerk oder Server an, zum Beispiel\r\n"
                L"\\\\Server\\Freigabe\\Updates oder D:\\Updates"},
        // A typed name with spaces and the examples' words in it stays on its line.
        TipCase{"NameWithTheExamplesInIt",
                std::wstring(texts::kNotFullPathBefore) + L"a \\\\Server\\Freigabe\\Updates" +
                    texts::kNotFullPathAfter,
                L"Der Pfad \"a \\\\Server\\Freigabe\\Updates\" ist kein vollständiger Pfad. Bitte "
                L"geben Sie das Verzeichnis mit Laufwerk oder Server an, zum Beispiel\r\n"
                L"\\\\Server\\Freigabe\\Updates oder D:\\Updates"},
        TipCase{"OtherReason", L"Zugriff verweigert", L"Zugriff verweigert"},
        TipCase{"NoReason", L"", L""},
        TipCase{"OnlyTheExamples", texts::kFullPathExamples, texts::kFullPathExamples},
        TipCase{"ExamplesWithoutSpace", std::wstring(L"x:") + texts::kFullPathExamples,
                std::wstring(L"x:") + texts::kFullPathExamples}),
    [](const auto& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace tarnwick
