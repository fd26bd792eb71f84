// tessary-pool: makes, fills, shows and exports render pools from the command line.

#include <iostream>
#include <string>
#include <vector>

#include "tools/pool_tool/pool_tool.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return tessary::RunPoolTool(args, std::cout, std::cerr);
}
