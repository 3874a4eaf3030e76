// quorla: the desktop program. Everything it does is in app/Program.cpp.
#include "app/Program.h"

int main(int argc, char** argv) {
    return app::programMain(argc, argv);
}
