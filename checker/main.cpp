// The Orlisk program: its one application object and the entry point.
#include "checker/orlisk_app.h"

COrliskApp theApp;

int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
