// The target that compiles Precompiled.h once for the libraries and programs needs a source.
