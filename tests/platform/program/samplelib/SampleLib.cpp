// The sample library: its code gives the id of its one string.
#include "resource.h"

extern "C" int SampleLibraryStringId() { return IDS_FROM_LIBRARY; }
