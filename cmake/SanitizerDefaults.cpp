// Built into every executable of the sanitizer build: the address sanitizer's defaults, which
// ASAN_OPTIONS set by hand still override.
//
// intercept_tls_get_addr=0: the runtime shipped with g++ 12 takes a thread-local block that a
// loaded library (Mesa's drivers among them) allocated at one offset in a page for the header
// older C libraries put there, and reads an address and a length from before it. The leak check
// at exit then stops every thread, follows those words and can die on them ("Tracer caught
// signal 11"): a test that passed fails now and then. Without the interception the leak check
// scans those blocks through the threads' ordinary memory instead.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
