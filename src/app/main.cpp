// vornakeltrix: the game executable.
#include "app/options.h"

int main(int argc, char** argv) { return vk::app::run(argc, argv); }
