// Ids of the sample program: the same names as the editor's, other values.
#pragma once

#define IDS_ABOUTBOX 1201
#define IDS_ERROR 1202
#define VS_VERSION_INFO 1
