// Ids of the shared classes' test resources.
#pragma once

#define IDD_LINK_TEST 300
#define IDC_LINK 1136
