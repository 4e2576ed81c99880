#pragma once

namespace kvl {

// Runs one invocation of Korvale and returns its exit status.
int runMain(int argc, char** argv);

}  // namespace kvl
