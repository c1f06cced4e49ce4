/*
 * Tests the rectangle tracker, a resizable frame widget inside a parent with eight handles and an
 * outline. ZoneAt maps a point to a corner, an edge handle, the outlined inside or outside; the
 * fixture shows a 400 by 300 parent holding one tracker and drives it with mouse presses, moves
 * and releases. The tests check its minimum size, how drags move the held edges within the parent
 * and the minimum, the callbacks it fires, the cursor per zone, its painting over light and dark
 * pictures and a carried widget kept five pixels inside.
 */
#include "ui/editing/rectangle_tracker.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace varno::test {
namespace {

using ui::TrackerZone;

// The default size at a place well inside the parent, so drags of a few pixels hit no limit.
const QRect kStart(100, 80, 65, 65);

// Formats as (x,y,w,h) so failed comparisons and recorded calls read as plain numbers.
std::string Text(QRect rect)
{
    return "(" + std::to_string(rect.x()) + "," + std::to_string(rect.y()) + "," +
           std::to_string(rect.width()) + "," + std::to_string(rect.height()) + ")";
}

class RectangleTrackerTest : public testing::Test
{
protected:
    RectangleTrackerTest()
    {
        parent_.resize(400, 300);
        tracker_->setGeometry(kStart);
        parent_.show();
        // Lets the show take effect before any mapping, dragging or grabbing.
        QApplication::processEvents();
    }

    // Presses `button` at `press` (tracker coordinates), moves the pointer by each of `shifts` in turn
    // (distances in the parent from the press point) and releases the button where the pointer is.
    void Drag(QPoint press, const std::vector<QPoint>& shifts, Qt::MouseButton button = Qt::LeftButton)
    {
        const QPoint start = tracker_->mapToParent(press);
        QPoint pointer = start;
        QTest::mousePress(tracker_, button, {}, Local(pointer));
        for (QPoint shift : shifts) {
            pointer = start + shift;
            QTest::mouseMove(tracker_, Local(pointer));
        }
        QTest::mouseRelease(tracker_, button, {}, Local(pointer));
    }

    // The pointer in tracker coordinates. QTest takes (0, 0) for "the centre", so it is never used.
    QPoint Local(QPoint inParent)
    {
        const QPoint local = tracker_->mapFromParent(inParent);
        EXPECT_FALSE(local.isNull()) << "choose another point";
        return local;
    }

    QWidget parent_;
    // A Qt child of parent_, declared after it so the parent exists when the tracker is built;
    // destroying the parent deletes it.
    ui::RectangleTracker* tracker_ = new ui::RectangleTracker(&parent_);
};

// The cases pin the layout: handles are 5 px squares, corners at 0..4 and size−5..size−1, middle
// handles centred on (size−1)/2, so for 65 wide the top handle spans x 30..34 and for 80 wide
// 37..41; the outline sits 2 px in, so x 2 counts as Inside and x 1 off a handle as Outside.
TEST(RectangleTrackerZones, CornersComeBeforeTheEdgesAndTheEdgesBeforeTheOutlinedInside)
{
    struct Case
    {
        QSize size;
        QPoint point;
        TrackerZone zone;
    };
    const Case cases[] = {
        {{65, 65}, {4, 4}, TrackerZone::TopLeft},
        {{65, 65}, {6, 6}, TrackerZone::Inside},
        {{65, 65}, {2, 20}, TrackerZone::Inside},
        {{65, 65}, {1, 20}, TrackerZone::Outside},
        {{65, 65}, {62, 20}, TrackerZone::Inside},
        {{65, 65}, {63, 20}, TrackerZone::Outside},
        {{65, 65}, {20, 62}, TrackerZone::Inside},
        {{65, 65}, {20, 63}, TrackerZone::Outside},
        {{65, 65}, {29, 0}, TrackerZone::Outside},
        {{65, 65}, {30, 0}, TrackerZone::TopEdge},
        {{65, 65}, {34, 4}, TrackerZone::TopEdge},
        {{65, 65}, {35, 0}, TrackerZone::Outside},
        {{65, 65}, {0, 30}, TrackerZone::LeftEdge},
        {{65, 65}, {4, 34}, TrackerZone::LeftEdge},
        {{65, 65}, {0, 35}, TrackerZone::Outside},
        {{65, 65}, {60, 32}, TrackerZone::RightEdge},
        {{65, 65}, {32, 64}, TrackerZone::BottomEdge},
        {{65, 65}, {64, 0}, TrackerZone::TopRight},
        {{65, 65}, {0, 64}, TrackerZone::BottomLeft},
        {{65, 65}, {60, 60}, TrackerZone::BottomRight},
        {{65, 65}, {64, 64}, TrackerZone::BottomRight},
        {{65, 65}, {65, 30}, TrackerZone::Outside},
        // An even width and a height that differs: the middle handles follow each side on its own.
        {{80, 40}, {36, 0}, TrackerZone::Outside},
        {{80, 40}, {37, 0}, TrackerZone::TopEdge},
        {{80, 40}, {41, 39}, TrackerZone::BottomEdge},
        {{80, 40}, {0, 16}, TrackerZone::Outside},
        {{80, 40}, {0, 17}, TrackerZone::LeftEdge},
        {{80, 40}, {79, 21}, TrackerZone::RightEdge},
        // The smallest tracker: the corners overlap the middle handles and win.
        {{10, 10}, {4, 4}, TrackerZone::TopLeft},
        {{10, 10}, {5, 5}, TrackerZone::BottomRight},
        {{10, 10}, {2, 5}, TrackerZone::BottomLeft},
        {{10, 10}, {7, 2}, TrackerZone::TopRight},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::ZoneAt(c.size, c.point), c.zone)
            << c.size.width() << "x" << c.size.height() << " at " << c.point.x() << "," << c.point.y();
}

// A new tracker is 65 by 65; resize and setGeometry raise each side below 10 to 10 and leave the
// other side alone.
TEST_F(RectangleTrackerTest, StartsAt65By65AndIsNeverSmallerThan10By10)
{
    ui::RectangleTracker fresh(&parent_);
    EXPECT_EQ(fresh.size(), QSize(65, 65));
    fresh.resize(3, 40);
    EXPECT_EQ(fresh.size(), QSize(10, 40));
    fresh.setGeometry(5, 5, 0, 0);
    EXPECT_EQ(fresh.size(), QSize(10, 10));
}

// Worked numbers: the left edge pressed at x 1 and shifted −7 moves x from 100 to 93 and widens 65
// to 72; shifted +100 it stops at 155, 10 short of the right edge at 165; the top edge pulled −500
// stops at 0 and the height becomes 80 + 65 = 145; a move past the bottom-right stops at 400 − 65
// = 335 and 300 − 65 = 235.
TEST_F(RectangleTrackerTest, DragsMoveTheHeldEdgesWithThePointerWithinTheParentAndTheMinimumSize)
{
    struct Case
    {
        const char* name;
        QRect start;
        QPoint press;
        std::vector<QPoint> shifts;
        QRect expected;
        bool handleStaysUnderPointer;
    };
    const Case cases[] = {
        {"move", kStart, {30, 40}, {{5, 5}, {20, -15}}, {120, 65, 65, 65}, true},
        {"left edge out", kStart, {1, 31}, {{-3, 0}, {-7, 0}}, {93, 80, 72, 65}, true},
        {"left edge in", kStart, {1, 31}, {{8, 2}}, {108, 80, 57, 65}, true},
        {"right edge", kStart, {63, 32}, {{9, 2}}, {100, 80, 74, 65}, true},
        {"top edge", kStart, {32, 1}, {{0, -6}}, {100, 74, 65, 71}, true},
        {"bottom edge", kStart, {32, 63}, {{2, 5}}, {100, 80, 65, 70}, true},
        {"top-left", kStart, {2, 2}, {{-4, -3}}, {96, 77, 69, 68}, true},
        {"top-right", kStart, {62, 2}, {{6, -2}}, {100, 78, 71, 67}, true},
        {"bottom-left", kStart, {2, 62}, {{-3, 8}}, {97, 80, 68, 73}, true},
        {"bottom-right out", kStart, {62, 62}, {{7, 3}}, {100, 80, 72, 68}, true},
        {"bottom-right in", kStart, {62, 62}, {{-20, -30}}, {100, 80, 45, 35}, true},
        {"press on no handle", kStart, {1, 20}, {{10, 10}}, kStart, false},
        // The minimum size stops the held edge; the opposite edge stays.
        {"left edge past the right", kStart, {1, 31}, {{100, 0}}, {155, 80, 10, 65}, false},
        {"right edge past the left", kStart, {63, 32}, {{-100, 0}}, {100, 80, 10, 65}, false},
        {"top edge past the bottom", kStart, {32, 1}, {{0, 100}}, {100, 135, 65, 10}, false},
        {"bottom edge past the top", kStart, {32, 63}, {{0, -100}}, {100, 80, 65, 10}, false},
        {"top-left past both", kStart, {2, 2}, {{100, 100}}, {155, 135, 10, 10}, false},
        {"bottom-right past both", kStart, {62, 62}, {{-100, -100}}, {100, 80, 10, 10}, false},
        {"back from the minimum", kStart, {1, 31}, {{100, 0}, {8, 0}}, {108, 80, 57, 65}, true},
        {"left edge at 10 wide", {100, 80, 10, 65}, {1, 31}, {{5, 0}}, {100, 80, 10, 65}, false},
        {"left edge out at 10 wide", {100, 80, 10, 65}, {1, 31}, {{5, 0}, {-6, 0}}, {94, 80, 16, 65}, true},
        // The parent's edges stop the held edges and a move.
        {"left edge past the parent", kStart, {1, 31}, {{-500, 0}}, {0, 80, 165, 65}, false},
        {"right edge past the parent", kStart, {63, 32}, {{500, 0}}, {100, 80, 300, 65}, false},
        {"top edge past the parent", kStart, {32, 1}, {{0, -500}}, {100, 0, 65, 145}, false},
        {"bottom edge past the parent", kStart, {32, 63}, {{0, 500}}, {100, 80, 65, 220}, false},
        {"move past the top-left", kStart, {30, 40}, {{-500, -500}}, {0, 0, 65, 65}, false},
        {"move past the bottom-right", kStart, {30, 40}, {{500, 500}}, {335, 235, 65, 65}, false},
        {"back from the parent's edge", kStart, {30, 40}, {{-500, 0}, {-10, 0}}, {90, 80, 65, 65}, true},
        // An edge the owner placed outside the parent is not pulled in, only kept from going further.
        {"already outside", {-20, 80, 65, 65}, {30, 40}, {{-5, 0}, {10, 0}}, {-10, 80, 65, 65}, true},
        {"already outside, further", {-20, 80, 65, 65}, {30, 40}, {{-5, 0}}, {-20, 80, 65, 65}, false},
    };
    // Each shift is taken from the press, not from the last clamped place: back from the parent's
    // edge ends at 100 − 10 = 90, and already outside ends at −20 + 10 = −10.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tracker_->setGeometry(c.start);
        // The pointer's last position in the parent, used to check that the held handle still lies
        // under it.
        const QPoint pointer = tracker_->mapToParent(c.press) + c.shifts.back();
        Drag(c.press, c.shifts);
        EXPECT_EQ(Text(tracker_->geometry()), Text(c.expected));
        // Skipped where a limit stopped the edge, since the pointer has then left the handle.
        if (c.handleStaysUnderPointer) {
            EXPECT_EQ(ui::ZoneAt(tracker_->size(), tracker_->mapFromParent(pointer)),
                      ui::ZoneAt(c.start.size(), c.press));
        }
    }
}

// Callbacks record each press, each move with the geometry after it and each release; onChanged
// fires only after a left drag that ended with other bounds, and reports the outlined rectangle 2
// px inside each side, so (110,85,65,65) gives (112,87,61,61). A drag back to the start, one held
// at the minimum, one from no handle and a right-button drag report no change.
TEST_F(RectangleTrackerTest, ReportsTheOutlinedRectangleAfterALeftDragThatChangedTheBounds)
{
    struct Case
    {
        const char* name;
        QRect start;
        QPoint press;
        std::vector<QPoint> shifts;
        Qt::MouseButton button;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"moved",
         kStart,
         {30, 40},
         {{10, 5}},
         Qt::LeftButton,
         {"press", "move (110,85,65,65)", "release", "change (112,87,61,61)"}},
        {"resized",
         kStart,
         {62, 62},
         {{-10, 4}, {7, 3}},
         Qt::LeftButton,
         {"press", "move (100,80,55,69)", "move (100,80,72,68)", "release", "change (102,82,68,64)"}},
        {"pressed and released", kStart, {30, 40}, {}, Qt::LeftButton, {"press", "release"}},
        {"moved and back",
         kStart,
         {30, 40},
         {{20, 20}, {0, 0}},
         Qt::LeftButton,
         {"press", "move (120,100,65,65)", "move (100,80,65,65)", "release"}},
        {"pressed on no handle",
         kStart,
         {1, 20},
         {{10, 10}},
         Qt::LeftButton,
         {"press", "move (100,80,65,65)", "release"}},
        {"held at the minimum",
         {100, 80, 10, 65},
         {1, 31},
         {{5, 0}},
         Qt::LeftButton,
         {"press", "move (100,80,10,65)", "release"}},
        {"right button",
         kStart,
         {30, 40},
         {{10, 5}},
         Qt::RightButton,
         {"press", "move (100,80,65,65)", "release"}},
    };
    // Shared by all cases and cleared before each; the callbacks stay set throughout.
    std::vector<std::string> calls;
    tracker_->onMousePressed = [&](QMouseEvent&) {
        calls.push_back("press");
    };
    tracker_->onMouseMoved = [&](QMouseEvent&) {
        calls.push_back("move " + Text(tracker_->geometry()));
    };
    tracker_->onMouseReleased = [&](QMouseEvent&) {
        calls.push_back("release");
    };
    tracker_->onChanged = [&](const QRect& trackRect) {
        calls.push_back("change " + Text(trackRect));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        tracker_->setGeometry(c.start);
        Drag(c.press, c.shifts, c.button);
        EXPECT_EQ(calls, c.calls);
    }
}

// Each handle gives its resize cursor, diagonal at the corners and horizontal or vertical at the
// middles; the outlined inside gives the move cursor and an outline point off any handle the
// arrow.
TEST_F(RectangleTrackerTest, TheCursorShowsWhatAPressWouldDrag)
{
    struct Case
    {
        QPoint point;
        Qt::CursorShape shape;
    };
    const Case cases[] = {
        {{1, 31}, Qt::SizeHorCursor},   {{1, 20}, Qt::ArrowCursor},    {{63, 31}, Qt::SizeHorCursor},
        {{31, 1}, Qt::SizeVerCursor},   {{31, 63}, Qt::SizeVerCursor}, {{63, 1}, Qt::SizeBDiagCursor},
        {{1, 63}, Qt::SizeBDiagCursor}, {{1, 1}, Qt::SizeFDiagCursor}, {{63, 63}, Qt::SizeFDiagCursor},
        {{30, 40}, Qt::SizeAllCursor},  {{63, 20}, Qt::ArrowCursor},
    };
    for (const Case& c : cases) {
        // Moving with no button held is enough to set the cursor.
        QTest::mouseMove(tracker_, c.point);
        EXPECT_EQ(tracker_->cursor().shape(), c.shape) << c.point.x() << "," << c.point.y();
    }
}

// Paints the tracker over white, black and grey and checks that each side's outline is one pixel
// wide and shows somewhere, that each handle changes some pixel of its 5 by 5 square and that the
// centre shows the background, so the inside is transparent.
TEST_F(RectangleTrackerTest, OutlineAndHandlesShowOnLightAndDarkPicturesAndTheRestIsTransparent)
{
    const QColor backgrounds[] = {Qt::white, Qt::black, QColor(128, 128, 128)};
    // 81 by 61 puts the middle handles on whole pixels: centres at (81−1)/2 = 40 and (61−1)/2 =
    // 30, with corner centres at 2 and at size−3, that is 78 and 58.
    tracker_->setGeometry(40, 30, 81, 61);
    const QSize size = tracker_->size();
    // Runs of the outline between the handles, with the pixels just outside and inside it.
    struct Side
    {
        QPoint first, step, outward;
    };
    // Runs start 6 px in, past the corner handles, and their 20 pixels end at 25, before the
    // middle handles that begin at 28 or 38.
    const Side sides[] = {{{6, 2}, {1, 0}, {0, -1}},
                          {{6, size.height() - 3}, {1, 0}, {0, 1}},
                          {{2, 6}, {0, 1}, {-1, 0}},
                          {{size.width() - 3, 6}, {0, 1}, {1, 0}}};
    const QPoint handleCentres[] = {{2, 2}, {2, 30}, {2, 58}, {40, 2}, {40, 58}, {78, 2}, {78, 30}, {78, 58}};
    // Makes the parent paint its palette's window colour, which every pixel check compares
    // against.
    parent_.setAutoFillBackground(true);
    for (const QColor& background : backgrounds) {
        SCOPED_TRACE(background.name().toStdString());
        QPalette palette;
        palette.setColor(QPalette::Window, background);
        parent_.setPalette(palette);
        const QImage picture = parent_.grab().toImage();
        const auto pixel = [&](QPoint local) {
            return picture.pixelColor(tracker_->mapToParent(local));
        };
        for (const Side& side : sides) {
            bool shows = false;
            for (int i = 0; i < 20; ++i) {
                const QPoint point = side.first + side.step * i;
                // Any one differing pixel counts, so the outline need not be solid.
                shows = shows || pixel(point) != background;
                EXPECT_EQ(pixel(point + side.outward), background);
                EXPECT_EQ(pixel(point - side.outward), background);
            }
            EXPECT_TRUE(shows) << side.first.x() << "," << side.first.y();
        }
        for (QPoint centre : handleCentres) {
            bool shows = false;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    shows = shows || pixel(centre + QPoint(dx, dy)) != background;
            EXPECT_TRUE(shows) << centre.x() << "," << centre.y();
        }
        EXPECT_EQ(pixel({size.width() / 2, size.height() / 2}), background);
    }
}

// Setting a carried widget grows the tracker to the widget's geometry plus 5 px on each side; the
// widget then follows drags and geometry changes 5 px inside. Carrying the tracker itself clears
// the carried widget, deleting the carried widget clears it too, and the tracker then takes its
// geometry freely.
TEST_F(RectangleTrackerTest, ACarriedWidgetStaysFivePixelsInsideUntilReleasedOrDestroyed)
{
    auto* picture = new QWidget(&parent_);
    picture->setGeometry(50, 50, 100, 60);
    tracker_->SetCarriedWidget(picture);
    EXPECT_EQ(tracker_->geometry(), QRect(45, 45, 110, 70));
    EXPECT_EQ(picture->geometry(), QRect(50, 50, 100, 60));

    Drag({30, 40}, {{10, 10}});
    EXPECT_EQ(picture->geometry(), QRect(60, 60, 100, 60));
    // After the first drag the tracker is 110 by 70 at (55,55), so local (107,67) hits the
    // bottom-right handle; +20 and +10 give a 130 by 80 tracker and a 120 by 70 widget.
    Drag({107, 67}, {{20, 10}});
    EXPECT_EQ(picture->geometry(), QRect(60, 60, 120, 70));
    // A 40 by 30 tracker leaves 30 by 20 for the widget at (5,5).
    tracker_->setGeometry(0, 0, 40, 30);
    EXPECT_EQ(picture->geometry(), QRect(5, 5, 30, 20));

    tracker_->SetCarriedWidget(tracker_);
    EXPECT_EQ(tracker_->CarriedWidget(), nullptr);
    tracker_->move(100, 100);
    // The former widget no longer follows the tracker.
    EXPECT_EQ(picture->geometry(), QRect(5, 5, 30, 20));

    tracker_->SetCarriedWidget(picture);
    delete picture;
    EXPECT_EQ(tracker_->CarriedWidget(), nullptr);
    tracker_->setGeometry(kStart);
    // With the widget deleted, the tracker takes the geometry exactly as given.
    EXPECT_EQ(tracker_->geometry(), kStart);
}

} // namespace
} // namespace varno::test
