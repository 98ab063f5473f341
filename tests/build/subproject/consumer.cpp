// A program of the project that takes Quillmark in; configured, never built.
#include "commands/banner.h"

int main() { return 0; }
