// A library with the kit's file name but without its entry point.
extern "C" int EZS_SomethingElse() { return 1; }
