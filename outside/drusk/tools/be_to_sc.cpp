// be_to_sc: makes an SC font of a BE font, every cubic section flattened.
//   be_to_sc input.be output.sc [steps per section, default 8]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "outside/drusk/drusk.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: be_to_sc input.be output.sc [steps]\n");
    return 2;
  }
  const int steps = argc == 4 ? std::atoi(argv[3]) : 8;
  int count = 0;
  const int st = drusk::SCFromBE(argv[1], argv[2], steps, 60, &count);
  if (st != 0) {
    std::fprintf(stderr, "be_to_sc: status %d (%d characters written)\n", st, count);
    return 1;
  }
  std::printf("%d characters\n", count);
  return 0;
}
