// Built into the test programs of a sanitizer build only.
#include <dlfcn.h>

#include <cstdlib>
#include <initializer_list>

// LeakSanitizer reads its default options from here, so the suppressions for
// system libraries (tests/lsan.supp) apply however a test is started (ctest,
// by hand, or a test running itself again under a virtual display).
// LSAN_OPTIONS in the environment still add to them.
extern "C" const char* __lsan_default_options() {
    return "suppressions=" VK_LSAN_SUPPRESSIONS ":print_suppressions=0";
}

namespace {
// Mesa unloads its GL driver when the display connection closes, and what
// the driver still held is then reported as leaked from an unknown module,
// which no suppression can name. In the front-end tests' run under the
// virtual display the driver stays loaded to the end, so its memory is seen
// as still in use, as it is in every run that does not unload it.
struct KeepGlDriverLoaded {
    KeepGlDriverLoaded() {
        if (!std::getenv("VK_FRONTEND_TEST_DIR")) return;
        for (const char* path : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "/usr/lib/aarch64-linux-gnu/dri/swrast_dri.so",
                                 "/usr/lib64/dri/swrast_dri.so", "/usr/lib/dri/swrast_dri.so"})
            if (dlopen(path, RTLD_LAZY | RTLD_NODELETE)) return;
    }
} keepGlDriverLoaded;
}  // namespace
