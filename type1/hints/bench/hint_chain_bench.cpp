// Defines one global integer, zero at start since nothing initialises it.
int x;
