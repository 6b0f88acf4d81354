#ifndef SCRATCHHOME_H
#define SCRATCHHOME_H

// Every benchmark program runs in a home of its own, set up before main()
// (ScratchHome.cpp is linked into each): HOME and the XDG settings, data,
// state, cache and runtime folders point into a temporary folder that goes
// when the program ends, so no benchmark reads the user's settings, appends
// to the status log in the user's data folder or leaves a file behind.

namespace bench {

// Moves the program into its scratch folder as its working folder. The
// benchmark library's output file (--benchmark_out=FILE) named relative to
// the folder the program was started in stays there: call before
// benchmark::Initialize, with main's arguments.
void enter_scratch_folder(int argc, char **argv);

} // namespace bench

#endif // SCRATCHHOME_H
