/*
 * Maps a database copy's result to what an open does next; a failed copy of a file whose -wal
 * holds commits is refused, not copied as it is.
 */
#include "OpenedCopy.h"
#include "sqlite/DatabaseStamp.h"

OpenedCopyStep OpenedCopyStepAfter(DatabaseCopyResult result, bool walHoldsCommits)
{
    switch (result) {
    case DatabaseCopyResult::Ok: return OpenedCopyStep::Made;
    case DatabaseCopyResult::Busy: return OpenedCopyStep::InUse;
    case DatabaseCopyResult::Damaged: return OpenedCopyStep::Damaged;
    case DatabaseCopyResult::NotADatabase:
    case DatabaseCopyResult::Failed: return walHoldsCommits ? OpenedCopyStep::Refused : OpenedCopyStep::CopyAsItIs;
    default: return OpenedCopyStep::Refused;
    }
}

OpenedCopyStep OpenedCopyStepFor(const CString& source, DatabaseCopyResult result)
{
    // The -wal is read only when the copy failed.
    return OpenedCopyStepAfter(result, result != DatabaseCopyResult::Ok && HoldsCommittedWalFrames(source));
}
