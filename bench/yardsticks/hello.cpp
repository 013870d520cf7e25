// The smallest console program that prints a line: the yardstick of a command's start.
#include <cstdio>

int main() {
    std::puts("Hallo");
    return 0;
}
