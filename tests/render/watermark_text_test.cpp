/*
 * Tests the watermark text code: WatermarkQFont, which turns a WatermarkFont into a QFont, and
 * DrawWatermarkText, which draws text onto a Bitmap with the top-left corner of its cell at a
 * given point. Helpers draw either on a patterned frame to collect the changed pixels or on white
 * to read colours in an area. Results are compared with QFontMetrics, with shifted or separately
 * drawn text, and with a fallback font.
 */
#include "frame_pixels.h"
#include "render/watermark_text.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <gtest/gtest.h>

namespace varno {
namespace {

using test::Bgr;

TEST(WatermarkQFont, PointsOfA96DpiDisplayAndStyleBits)
{
    struct Case
    {
        int Points;
        unsigned Style;
        int Pixels;
    };
    // Pixels are points times 96/72, rounded: 12 gives 16, 8 gives 10.67 and so 11, 9 gives 12, 24
    // gives 32. Zero or negative points give a pixel size of 1.
    const Case cases[] = {
        {12, 0, 16},
        {8, StyleBits(FontStyle::Bold), 11},
        {9, FontStyle::Italic | FontStyle::Underline, 12},
        {24, StyleBits(FontStyle::StrikeOut), 32},
        {0, 0, 1},
        {-5, 0, 1},
    };
    for (const Case& c : cases) {
        WatermarkFont font;
        font.Size = c.Points;
        font.Style = c.Style;
        const QFont qtFont = WatermarkQFont(font);
        EXPECT_EQ(qtFont.pixelSize(), c.Pixels) << c.Points << " points";
        EXPECT_EQ(qtFont.bold(), HasStyle(c.Style, FontStyle::Bold));
        EXPECT_EQ(qtFont.italic(), HasStyle(c.Style, FontStyle::Italic));
        EXPECT_EQ(qtFont.underline(), HasStyle(c.Style, FontStyle::Underline));
        EXPECT_EQ(qtFont.strikeOut(), HasStyle(c.Style, FontStyle::StrikeOut));
        // With Name left at its default, the QFont family comes out as MS Sans Serif.
        EXPECT_EQ(qtFont.family(), "MS Sans Serif");
    }
}

WatermarkFont TestFont(std::string name = "DejaVu Sans")
{
    WatermarkFont font;
    font.Name = std::move(name);
    font.Size = 12;
    font.Color = 0xFF0000; // red
    font.Style = StyleBits(FontStyle::Bold);
    return font;
}

// The pixels the text changes on a patterned frame, where every pixel around the glyphs must stay.
std::vector<QPoint> InkOf(const std::string& text, const WatermarkFont& font, int x, int y,
                          QSize size = QSize(120, 60))
{
    Bitmap original(size.width(), size.height()), frame;
    // The pattern makes every pixel the text touches show up as a change against original.
    test::FillPattern(original);
    test::CopyBitmap(original, frame);
    DrawWatermarkText(frame, text, font, x, y);
    return test::ChangedPixels(original, frame);
}

// The text drawn on white, as the pixels' colours.
std::vector<Bgr> TextOnWhite(const std::string& text, const WatermarkFont& font, int x, int y, QRect area)
{
    Bitmap frame(120, 60);
    test::Fill(frame, {255, 255, 255});
    DrawWatermarkText(frame, text, font, x, y);
    std::vector<Bgr> pixels;
    // The area is read row by row, so two results are equal only if every pixel in the area
    // matches.
    for (int row = area.top(); row <= area.bottom(); ++row) {
        for (int column = area.left(); column <= area.right(); ++column)
            pixels.push_back(test::PixelAt(frame, column, row));
    }
    return pixels;
}

TEST(DrawWatermarkText, DrawsOnlyInsideTheTextCellAtItsTopLeftCorner)
{
    const WatermarkFont font = TestFont();
    const QFontMetrics metrics(WatermarkQFont(font));
    const std::vector<QPoint> ink = InkOf("Hg", font, 20, 10);
    ASSERT_FALSE(ink.empty());
    // The cell starts at the given (20,10) and is one advance wide and one font height tall, so
    // the point places the top-left of the text, not its baseline.
    const QRect cell(20, 10, metrics.horizontalAdvance("Hg"), metrics.height());
    const QRect box = test::BoundingBox(ink);
    EXPECT_TRUE(cell.contains(box)) << "ink " << box.x() << "," << box.y() << " " << box.width() << "x"
                                    << box.height();
    // The capital's top sits one ascent minus its height below the cell's top, its stem close to the
    // left edge.
    EXPECT_NEAR(box.top(), 10 + metrics.ascent() - metrics.capHeight(), 1);
    // The capital H's stem may sit up to 3 pixels in from the cell's left edge, which allows for
    // the glyph's side bearing.
    EXPECT_LE(box.left() - 20, 3);
}

TEST(DrawWatermarkText, MovingThePositionMovesTheTextByTheSameDistance)
{
    const WatermarkFont font = TestFont();
    const QRect area(0, 0, 70, 25);
    const std::vector<Bgr> here = TextOnWhite("Varno 7", font, 4, 6, area);
    // Shifting the point by (7,23) and reading the shifted area gives identical pixels, while a
    // one-pixel shift in x must change them.
    EXPECT_EQ(TextOnWhite("Varno 7", font, 11, 29, area.translated(7, 23)), here);
    EXPECT_NE(TextOnWhite("Varno 7", font, 5, 6, area), here);
}

TEST(DrawWatermarkText, FullyCoveredPixelsTakeTheFontColour)
{
    Bitmap frame(80, 40);
    test::Fill(frame, {255, 255, 255});
    WatermarkFont font = TestFont();
    font.Size = 24;
    font.Color = 0x2080C0; // r 0x20, g 0x80, b 0xC0
    DrawWatermarkText(frame, "HH", font, 2, 2);
    int exact = 0;
    for (int y = 0; y < frame.Height(); ++y) {
        for (int x = 0; x < frame.Width(); ++x)
            exact += test::PixelAt(frame, x, y) == Bgr{0xC0, 0x80, 0x20};
    }
    EXPECT_GT(exact, 50);
}

TEST(DrawWatermarkText, TextAcrossTheFrameEdgesIsCut)
{
    const WatermarkFont font = TestFont();
    const QSize size(60, 30);
    struct Case
    {
        int X, Y;
        bool Visible;
    };
    // In the 60x30 frame, text that reaches in from the right or from above-left shows in part,
    // and text starting exactly at x 60 or y 30 lies wholly outside. The extreme ints are written
    // as -2147483647 - 1 because 2147483648 does not fit an int, and they must draw nothing.
    const Case cases[] = {
        {50, 20, true},
        {-12, -8, true},
        {60, 0, false},
        {0, 30, false},
        {-2147483647 - 1, 5, false},
        {5, 2147483647, false},
        {3, -2147483647 - 1, false},
    };
    for (const Case& c : cases) {
        const std::vector<QPoint> ink = InkOf("Hello", font, c.X, c.Y, size);
        EXPECT_EQ(!ink.empty(), c.Visible) << "text at " << c.X << "," << c.Y;
    }
}

TEST(DrawWatermarkText, UnknownFontsFallBackToTheSansFont)
{
    // The system's sans family is the reference; the serif check first shows that the comparison
    // can tell two fonts apart.
    const std::string sans = QFontInfo(QFont("sans-serif")).family().toStdString();
    const std::vector<Bgr> expected = TextOnWhite("Fallback", TestFont(sans), 2, 2, QRect(0, 0, 120, 60));
    ASSERT_NE(TextOnWhite("Fallback", TestFont("DejaVu Serif"), 2, 2, QRect(0, 0, 120, 60)), expected)
        << "a serif font draws differently";
    // MS Sans Serif, an unknown name, an empty name and a blank name must all draw exactly like
    // the sans family.
    for (const std::string name : {"MS Sans Serif", "No Such Font At All", "", "  "}) {
        EXPECT_EQ(TextOnWhite("Fallback", TestFont(name), 2, 2, QRect(0, 0, 120, 60)), expected)
            << "font \"" << name << "\"";
    }
}

// A text box's text: each line starts at the same x, one line spacing below the one before, whichever
// line break it ends with.
TEST(DrawWatermarkText, LineBreaksStartNewLines)
{
    const WatermarkFont font = TestFont();
    const int spacing = QFontMetrics(WatermarkQFont(font)).lineSpacing();
    Bitmap expected(120, 60);
    test::Fill(expected, {255, 255, 255});
    DrawWatermarkText(expected, "Top", font, 5, 3);
    DrawWatermarkText(expected, "Mid", font, 5, 3 + spacing);
    DrawWatermarkText(expected, "Low", font, 5, 3 + 2 * spacing);
    // LF and CRLF endings must both give the bytes of the three lines drawn one by one at
    // lineSpacing steps, so a CR leaves no mark.
    for (const char* text : {"Top\nMid\nLow", "Top\r\nMid\r\nLow"}) {
        Bitmap frame(120, 60);
        test::Fill(frame, {255, 255, 255});
        DrawWatermarkText(frame, text, font, 5, 3);
        EXPECT_TRUE(test::SameBytes(frame, expected)) << text;
    }
}

// Letters of other scripts come out as themselves, not as one box for any character the font lacks.
TEST(DrawWatermarkText, LettersOfOtherScriptsAreDrawn)
{
    const WatermarkFont font = TestFont();
    const std::pair<const char*, const char*> pairs[] = {
        {"\xD0\x96", "\xD0\xA9"}, // Cyrillic Zhe and Shcha
        {"\xCE\xA9", "\xCE\xA8"}, // Greek Omega and Psi
        {"\xD7\x90", "\xD7\x91"}, // Hebrew Alef and Bet
        {"\xD8\xB3", "\xD8\xB5"}, // Arabic Seen and Sad
        {"\xC5\x81\xC3\xB3"
         "d\xC5\xBA",
         "Lodz"}, // Latin letters with marks
    };
    for (const auto& [first, second] : pairs) {
        const std::vector<QPoint> ink = InkOf(first, font, 2, 2);
        // More than 10 changed pixels show that the letter was drawn. Different ink within a pair
        // shows that the two letters are not the same replacement glyph.
        EXPECT_GT(ink.size(), 10u) << first;
        EXPECT_NE(ink, InkOf(second, font, 2, 2)) << first << " and " << second;
    }
}

TEST(DrawWatermarkText, EmptyTextDrawsNothing)
{
    EXPECT_TRUE(InkOf("", TestFont(), 2, 2).empty());
}

TEST(DrawWatermarkText, Utf8TextIsDrawnAsItsCharacters)
{
    const WatermarkFont font = TestFont();
    EXPECT_NE(InkOf("\xC3\xA9", font, 2, 2), InkOf("\xC3\xA8", font, 2, 2)); // é and è
}

} // namespace
} // namespace varno
