#include <cstdio>

int main()
{
    // The window arrives with the app shell; until then the build only proves the layers link.
    std::puts("Vendral is built; its window comes in a later change.");
    return 0;
}
