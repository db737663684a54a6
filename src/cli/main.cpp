// Placeholder entry point until the front end is in place.
int main() { return 0; }
