#pragma once

#include <algorithm>

// The pause before a link to another program tries again after a failure: 1 s first, then twice
// the one before, at most `longestMs`. A link that works again starts over from 1 s.
constexpr int FirstRetryPauseMs = 1000;
constexpr int LongestRetryPauseMs = 30000;

// `latestMs` is the pause before the latest try, 0 when there was none.
constexpr int NextRetryPauseMs(int latestMs, int longestMs = LongestRetryPauseMs)
{
    return latestMs == 0 ? FirstRetryPauseMs : std::min(2 * latestMs, longestMs);
}
