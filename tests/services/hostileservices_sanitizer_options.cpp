// Linked into the hostile-services suite alone: no other suite's
// use-after-free checks are weakened by it.
//
// Two habits of the sanitizer's allocator hold whichever call frees or
// allocates next for over 100 ms: handing freed pages back to the system,
// and emptying a tenth of its quarantine of freed blocks (25 MB by default)
// in one go. Those are pauses of the sanitizer, not of the window; the suite
// that judges window pauses keeps its pages and a quarantine of 16 MB, still
// many times what one step frees.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char *__asan_default_options()
{
    return "allocator_release_to_os_interval_ms=-1:quarantine_size_mb=16";
}
#endif
