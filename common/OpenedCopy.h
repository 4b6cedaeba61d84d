// What an open does with a chosen database file once the layer's database copy
// (CopyDatabaseFile) has tried to make its working copy: the editor's open and the viewer's.
#pragma once

#include "vafx.h"
#include "sqlite/DatabaseCopy.h"

enum class OpenedCopyStep {
    Made,        // the copy is the working copy
    InUse,       // a writer held the file past the busy time-out
    Damaged,     // the file claims pages that it and its -wal do not hold
    CopyAsItIs,  // SQLite does not read it whole as a database: copied as it is, for the
                 // open's own checks to name it
    Refused,     // a copy of the file alone would leave out its -wal's commits, or no copy
                 // could be written
};

// The step after a copy that gave `result`, where `walHoldsCommits` says whether the file's
// -wal holds committed work.
OpenedCopyStep OpenedCopyStepAfter(DatabaseCopyResult result, bool walHoldsCommits);

// The same for the file `source`, its -wal read only when the copy was not made.
OpenedCopyStep OpenedCopyStepFor(const CString& source, DatabaseCopyResult result);
