/*
 * Checks OpenedCopyStepAfter against a table from each DatabaseCopyResult, with and without
 * commits held in the -wal, to the step that follows: a failed or non-database copy falls back to
 * a plain copy only when the -wal holds no commits.
 */
#include "OpenedCopy.h"

#include <gtest/gtest.h>

namespace {

TEST(OpenedCopy, WhatFollowsTheDatabaseCopy)
{
    using R = DatabaseCopyResult;
    using S = OpenedCopyStep;
    const struct {
        R result;
        bool walHoldsCommits;
        S step;
    } cases[] = {
        {R::Ok, false, S::Made},
        {R::NotADatabase, false, S::CopyAsItIs},
        {R::Failed, false, S::CopyAsItIs},
        // A plain copy would leave out the -wal's commits.
        {R::NotADatabase, true, S::Refused},
        {R::Failed, true, S::Refused},
        {R::Busy, false, S::InUse},
        {R::Damaged, false, S::Damaged},
        {R::DiskFull, false, S::Refused},
        {R::RenameFailed, false, S::Refused},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OpenedCopyStepAfter(c.result, c.walHoldsCommits), c.step) << (int)c.result << " " << c.walHoldsCommits;
}

}  // namespace
