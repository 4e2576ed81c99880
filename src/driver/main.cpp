// Korvale's entry point: everything happens in runMain (driver/entry.cpp).
#include "driver/entry.h"

int main(int argc, char** argv) { return kvl::runMain(argc, argv); }
