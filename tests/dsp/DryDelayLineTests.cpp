#include "dsp/BV_DryDelayLine.h"

#include <gtest/gtest.h>

#include <vector>

using brevane::DryDelayLine;

// A block pushed at once must leave the line as the same samples pushed one by one: the HQ dry
// path and the oversampler's priming read it back by position.
TEST (DryDelayLine, ABlockLeavesWhatSinglePushesLeave)
{
    struct Case { int capacity, alreadyPushed, blockLength; };
    const Case cases[] = {
        { 8, 0, 0 },  { 8, 3, 4 },  { 8, 6, 5 },   // inside, and wrapping at the end
        { 8, 5, 8 },  { 8, 2, 11 }, { 8, 7, 29 },  // the whole line, and more than it holds
        { 1, 0, 3 },  { 300, 123, 1024 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.capacity << " / " << c.alreadyPushed << " / " << c.blockLength);
        DryDelayLine single, block;
        single.allocate (c.capacity);
        block.allocate (c.capacity);

        float next = 1.0f;
        for (int i = 0; i < c.alreadyPushed; ++i, ++next)
        {
            single.push (next);
            block.push (next);
        }

        std::vector<float> samples ((size_t) c.blockLength);
        for (auto& x : samples)
            x = next++;
        for (auto x : samples)
            single.push (x);
        block.push (samples.data(), c.blockLength);

        EXPECT_EQ (block.writeIndex, single.writeIndex);
        EXPECT_EQ (block.samples, single.samples);
        EXPECT_EQ (block.delayed (0), single.delayed (0));
    }
}
