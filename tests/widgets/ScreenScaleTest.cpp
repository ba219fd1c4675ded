// The factor a full-screen screen is drawn at, for the common screens.
#include "widgets/ScreenScale.h"
#include "tests/support/CaseLabelName.h"

#include <gtest/gtest.h>

namespace {

// One screen and its expected scale.
struct ScaleCase {
    const char *label;
    QSize screen;
    double setting; // 0: auto
    double factor;
    // Rounded to whole pixels, e.g. 225 × 1.40625 = 316.4 gives 316 and 297 × 1.40625 = 417.7
    // gives 418.
    QSize login_box; // the 225 x 297 box at that factor
};

// Lets gtest print a failing case by its label alone.
void PrintTo(const ScaleCase &c, std::ostream *os) {
    *os << c.label;
}

class ScreenScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ScreenScaleTest, FollowsTheScreensHeightOrTheSetting) {
    const ScaleCase c = GetParam();
    const auto scale = widgets::ScreenScale::for_screen(c.screen, c.setting);
    EXPECT_DOUBLE_EQ(scale.factor(), c.factor);
    // Checks that applying the scale to a size multiplies and rounds both sides.
    EXPECT_EQ(scale(QSize(225, 297)), c.login_box);
}

// Without a setting, the expected factor is the height over 768, never below 1: 1080/768 =
// 1.40625, 1440/768 = 1.875, 1024/768 = 4/3, and 600 gives 1. A setting of 1.25 overrides the
// 1.40625 of 1920 × 1080.
INSTANTIATE_TEST_SUITE_P(Screens, ScreenScaleTest,
                         ::testing::Values(ScaleCase{"1024 x 768", {1024, 768}, 0, 1, {225, 297}},
                                           ScaleCase{"1366 x 768", {1366, 768}, 0, 1, {225, 297}},
                                           ScaleCase{"1920 x 1080", {1920, 1080}, 0, 1.40625, {316, 418}},
                                           ScaleCase{"2560 x 1440", {2560, 1440}, 0, 1.875, {422, 557}},
                                           ScaleCase{"1280 x 1024", {1280, 1024}, 0, 4.0 / 3, {300, 396}},
                                           ScaleCase{"smaller than the design", {800, 600}, 0, 1, {225, 297}},
                                           ScaleCase{"set", {1920, 1080}, 1.25, 1.25, {281, 371}}),
                         CaseLabelName());

// A 1186-wide room on a 1280 screen narrows 4/3 to 1280/1186. A 1024 screen would give less than
// 1, so it stays 1. A 720 × 728 room on 2560 × 1440 keeps 4/3, and the text factor stays 1.25.
TEST(ScreenScaleFitTest, NarrowsToTheRoomButNeverBelowTheDesign) {
    const widgets::ScreenScale scale(4.0 / 3, 1.25);
    EXPECT_DOUBLE_EQ(scale.fitted({1186, 768}, {1280, 1024}).factor(), 1280.0 / 1186);
    EXPECT_DOUBLE_EQ(scale.fitted({1186, 768}, {1024, 768}).factor(), 1);
    EXPECT_DOUBLE_EQ(scale.fitted({720, 728}, {2560, 1440}).factor(), 4.0 / 3);
    EXPECT_DOUBLE_EQ(scale.fitted({720, 728}, {2560, 1440}).text_factor(), 1.25);
    // Larger text on top of the screen's factor.
    EXPECT_EQ(scale.font_pixels(14), 23);
}

} // namespace
