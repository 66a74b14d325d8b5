// Writes the bench's largest configuration as a project file and the tag file of the tags it
// names, for the host stand-in's runs whose peak memory `make bench` reports.

#include <cstdio>

#include "bench/config_builder.h"
#include "examples/project_file.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make-bench-project PROJECT TAGS\n");
    return 2;
  }
  auto storage = BuildBenchStorage(8);
  std::string error;
  if (!WriteProjectFile(*storage, argv[1], error)) {
    std::fprintf(stderr, "make-bench-project: %s\n", error.c_str());
    return 1;
  }
  const std::string tags = BenchTagText();
  FILE* out = std::fopen(argv[2], "wb");
  bool ok = out && std::fwrite(tags.data(), 1, tags.size(), out) == tags.size();
  if (out && std::fclose(out) != 0) ok = false;
  if (!ok) {
    std::fprintf(stderr, "make-bench-project: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
