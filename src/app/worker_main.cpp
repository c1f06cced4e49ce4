// varno-worker: converts one job for the desktop program or the command-line converter that started it.
#include "app/conversion_worker.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 3 || std::strcmp(argv[1], "--parent") != 0) {
        std::fprintf(stderr, "varno-worker converts for varno and varno-convert, which start it.\n");
        return 2;
    }
    return varno::RunConversionWorker(std::atoi(argv[2]));
}
