#pragma once

// A configuration of the plug-in at eighths/8 of the largest one, built through its own classes,
// with the tag database that holds every tag it names.

#include <memory>
#include <string>

class CTelvaneStorage;

// The tag file of the tags the configurations name (all sizes share it).
std::string BenchTagText();

// Counts of items scale with eighths (1..8); each item keeps its full size (20 value fields a
// message, 64 entries a topic), so the configuration grows linearly.
std::unique_ptr<CTelvaneStorage> BuildBenchStorage(int eighths);

// The capability function the compilers ask.
intptr_t BenchCapabilities(void* model, int capability, int reserved, unsigned firmware);
