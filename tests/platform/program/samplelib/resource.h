// Ids of the sample library.
#pragma once

#define IDS_FROM_LIBRARY 3001
