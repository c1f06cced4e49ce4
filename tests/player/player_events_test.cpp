// The player's pending events: only the newest of a kind waits, a full ring loses its oldest entry, and a
// receiver that was busy gets the latest state once it looks again.
#include "player/event_ring.h"
#include "player_fixture.h"

#include <gtest/gtest.h>
#include <vector>

namespace varno::test {
namespace {

PlayerEvent StateEvent(PlayState state)
{
    PlayerEvent event;
    event.Kind = PlayerEventKind::State;
    event.State = state;
    return event;
}

PlayerEvent PositionEvent(std::int64_t position)
{
    PlayerEvent event;
    event.Position = position;
    return event;
}

std::vector<PlayerEvent> Drain(EventRing& ring)
{
    std::vector<PlayerEvent> events;
    PlayerEvent event;
    while (ring.Pop(event))
        events.push_back(event);
    return events;
}

TEST(EventRing, ANewEntryReplacesTheNewestOfItsKindOnly)
{
    EventRing ring;
    EXPECT_TRUE(ring.Push(PositionEvent(1)));
    EXPECT_FALSE(ring.Push(PositionEvent(2)));
    ring.Push(StateEvent(PlayState::Pause));
    ring.Push(StateEvent(PlayState::Resume));
    ring.Push(PositionEvent(3));
    const std::vector<PlayerEvent> events = Drain(ring);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].Kind, PlayerEventKind::Position);
    EXPECT_EQ(events[0].Position, 2);
    EXPECT_EQ(events[1].Kind, PlayerEventKind::State);
    EXPECT_EQ(events[1].State, PlayState::Resume);
    EXPECT_EQ(events[2].Position, 3);
    EXPECT_TRUE(ring.Push(PositionEvent(4))) << "empty again";
}

TEST(EventRing, AFullRingDropsItsOldestEntry)
{
    EventRing ring;
    // Kinds taking turns, so none replaces another; each entry carries its number.
    const int pushed = EventRing::kSlots + 3;
    for (int i = 0; i < pushed; ++i) {
        PlayerEvent event;
        event.Kind = i % 2 == 0 ? PlayerEventKind::Position : PlayerEventKind::State;
        event.Position = i;
        ring.Push(event);
    }
    const std::vector<PlayerEvent> events = Drain(ring);
    // One slot tells a full ring from an empty one.
    const int kept = EventRing::kSlots - 1;
    ASSERT_EQ(events.size(), static_cast<std::size_t>(kept));
    for (int k = 0; k < kept; ++k)
        EXPECT_EQ(events[k].Position, pushed - kept + k);
}

TEST(EventRing, ClearEmpties)
{
    EventRing ring;
    ring.Push(StateEvent(PlayState::End));
    ring.Push(PositionEvent(5));
    ring.Clear();
    EXPECT_TRUE(Drain(ring).empty());
    EXPECT_TRUE(ring.Push(PositionEvent(6)));
}

TEST_F(PlayerTest, AReceiverThatWasBusyGetsOnlyTheLatestState)
{
    DeadlockWatch watch("coalescing states");
    player->SetOnPosition(nullptr); // only states in the ring
    ASSERT_TRUE(OpenAndWait(media.VideoWithAudio(), false)) << player->LastErrMsg();
    // Not pumping: the event thread hangs in handing over the first state, so what follows waits.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    player->Pause();
    player->Resume();
    EXPECT_EQ(player->State(), PlayState::Resume);
    PumpFor(0.3);
    EXPECT_FALSE(Saw(PlayState::Pause));
    EXPECT_EQ(Count(PlayState::Resume), 1);
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back(), PlayState::Resume);
}

} // namespace
} // namespace varno::test
