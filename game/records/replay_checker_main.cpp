int main() { return 2; }  // stub
