// Shared object loaded by the dynamic-library test.
extern "C" int tavik_test_add(int a, int b) {
  return a + b;
}
