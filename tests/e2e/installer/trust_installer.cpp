// A tiny installer for the signature tests: a PE file with a version resource, signed and
// altered at test time.
int main() { return 0; }
