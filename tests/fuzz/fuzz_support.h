// Shared by the fuzz targets: a scratch folder of the process and the Qt
// application some parsers need.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A folder made once per process under the temporary folder, ending in "/".
const std::string& FuzzScratchFolder();
// Writes the input to `path`; false when it cannot.
bool FuzzWriteFile(const std::string& path, const uint8_t* data, size_t size);
// Starts a windowless Qt GUI application once (pictures, fonts, metrics).
void FuzzStartGuiApplication();
