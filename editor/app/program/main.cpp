// The Glimret program: its one application object and the entry point.
#include "editor/app/glimret_app.h"

CGlimretApp theApp;

int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
