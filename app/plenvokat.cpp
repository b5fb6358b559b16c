#include "hauptblock.h"
#include "tform1.h"

int main(int /*argc*/, char** argv)
{
    return plenvokat::hauptblock(argv[0], plenvokat::formularerzeugen);
}
