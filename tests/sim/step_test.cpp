/*
 * Checks the text form of step points: ParseStepPoint must accept each listed spelling with its
 * index and refuse the malformed ones, and FormatStepPoint's output must parse back to the same
 * point.
 */
#include "sim/step.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace velstro::sim {
namespace {

// One case: the text, and the point it must parse to, or nullopt when the text must be refused.
struct StepText {
    const char* text;
    std::optional<StepPoint> point;
};

class ParseStepPointTest : public ::testing::TestWithParam<StepText> {};

// The text as a test name: letters and digits kept, anything else '_'.
std::string NameOf(const ::testing::TestParamInfo<StepText>& info) {
    std::string name = info.param.text;
    // An empty text would leave an empty test name, which gtest does not accept, so it gets a word
    // of its own.
    if (name.empty()) return "Empty";
    for (char& c : name) {
        // The cast to unsigned char keeps isalnum defined for bytes above 127; "frame:512", for
        // example, becomes "frame_512".
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) c = '_';
    }
    return name;
}

TEST_P(ParseStepPointTest, ReadsTheText) {
    std::optional<StepPoint> got = ParseStepPoint(GetParam().text);
    // On a mismatch it prints what came, as formatted text, or "nothing" when parsing refused the
    // text.
    EXPECT_EQ(got, GetParam().point)
        << "for \"" << GetParam().text << "\" came " << (got ? FormatStepPoint(*got) : "nothing");
}

// The cases fix these rules: a bare "loader" means index 1 and "loader:0" means index 0, frame
// indices run from 1 to 512, erase takes no index, and names are case-sensitive.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseStepPointTest,
    ::testing::Values(StepText{"sync", StepPoint{Step::kSync}},
                      StepText{"after-sync", StepPoint{Step::kAfterSync}},
                      StepText{"loader", StepPoint{Step::kLoader, 1}},
                      StepText{"loader:0", StepPoint{Step::kLoader, 0}},
                      StepText{"erase", StepPoint{Step::kErase}},
                      StepText{"before-ready", StepPoint{Step::kBeforeReady}},
                      StepText{"frame:512", StepPoint{Step::kFrame, 512}},
                      StepText{"after-last-frame", StepPoint{Step::kAfterLastFrame}},
                      StepText{"frame", std::nullopt}, StepText{"frame:0", std::nullopt},
                      StepText{"frame:513", std::nullopt}, StepText{"erase:2", std::nullopt},
                      StepText{"loader:x", std::nullopt}, StepText{"Sync", std::nullopt},
                      StepText{"", std::nullopt}),
    NameOf);

// A round trip over points with and without an index.
TEST(FormatStepPointTest, ReadsBackAsTheSamePoint) {
    for (StepPoint point : {StepPoint{Step::kLoader, 7}, StepPoint{Step::kFrame, 3},
                            StepPoint{Step::kAfterLastFrame}}) {
        EXPECT_EQ(ParseStepPoint(FormatStepPoint(point)), point) << FormatStepPoint(point);
    }
}

}  // namespace
}  // namespace velstro::sim
