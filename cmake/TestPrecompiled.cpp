// The target that compiles TestPrecompiled.h once for every test program needs a source.
